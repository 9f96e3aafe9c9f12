// A single-game program whose game is a stand-in of translated code: its
// start entry draws from java/util/Random and divides through the games'
// helper layer by a divisor it only learns at run time (TOVRA_TEST_DIVISOR),
// then prints both results. Used only by the program-level tests.
#include <cstdio>
#include <cstdlib>

#include "apps/single/single_game.h"
#include "games/common/jlib.h"
#include "platform/platform.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"

namespace {

using tovra::DojaRuntime;

void clinit(DojaRuntime&) {}
int32_t app_init(DojaRuntime& rt) { return tovra::new_object(rt, 1, 0, 0); }

void start(DojaRuntime& rt, int32_t) {
  const int32_t n = std::atoi(tovra::platform::env_var("TOVRA_TEST_DIVISOR").c_str());
  const int32_t random = tovra::new_object(rt, 0, 4, 0);
  tovra::games::jcall(rt, "java/util/Random", "<init>", "(J)V", random, int64_t{11});
  const int32_t drawn = tovra::games::draw_random(rt, random, n);
  std::printf("DRAWN %d\n", drawn);
  std::printf("QUOTIENT %d REMAINDER %d\n", tovra::java::div_i32(1000, n), tovra::java::rem_i32(1000, n));
  std::fflush(stdout);
}

void key_event(DojaRuntime&, int32_t, int32_t, int32_t) {}

const tovra::AppDescriptor kGame{clinit, app_init, start, key_event, "test::divisor"};

}  // namespace

int main(int argc, char** argv) {
  tovra::SingleGameBuild build;
  build.default_jar = "assets/Test/bin/Test.jar";
  build.default_sp = "assets/Test/sp/Test.sp";
  build.window_title = "Stand-in divisor game";
  build.app = &kGame;
  return tovra::single_main(argc, argv, build);
}
