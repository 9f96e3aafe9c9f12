// The collection program with stand-in builds:
//   qeb_jp  plays a few frames (marking the ScratchPad dirty) and returns;
//           with TOVRA_TEST_LOOP set it plays until the program is ended.
//   qeb_en  throws a JavaException from its static initialiser.
//   vyr_jp  throws another exception from its start entry.
//   vyr_en  is marked compiled but has no entry points.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "apps/collection/lib/options.h"
#include "runtime/app_descriptor.h"
#include "host/shell/game_host.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

namespace {

using tovra::DojaRuntime;

void clinit_ok(DojaRuntime&) { std::printf("CLINIT\n"); }
int32_t app_init(DojaRuntime& rt) { return tovra::new_object(rt, 1, 0, 0); }

void start_play(DojaRuntime& rt, int32_t app) {
  rt.current_frame = app;
  if (rt.scratchpad.size() > rt.data_offset) {
    rt.scratchpad[rt.data_offset] = 0x5A;
    rt.dirty = 1;
  }
  const bool forever = std::getenv("TOVRA_TEST_LOOP") != nullptr;
  for (int i = 0; forever || i < 5; ++i) {
    std::printf("FRAME %d\n", rt.frame_count + 1);
    std::fflush(stdout);
    rt.current_time_millis();
    tovra::game_sleep(rt, forever ? 20 : 0);
    rt.end_frame();
  }
  std::printf("RETURNED\n");
}

void key_event(DojaRuntime&, int32_t, int32_t type, int32_t key) { std::printf("KEY %d %d\n", type, key); }

void clinit_throws_java(DojaRuntime&) { throw tovra::JavaException(7, "java", 0, 0); }
void start_throws_other(DojaRuntime&, int32_t) { throw std::runtime_error("stand-in build failed"); }

const tovra::AppDescriptor kPlays{clinit_ok, app_init, start_play, key_event};
const tovra::AppDescriptor kJavaThrow{clinit_throws_java, app_init, start_play, key_event};
const tovra::AppDescriptor kOtherThrow{clinit_ok, app_init, start_throws_other, key_event};

}  // namespace

int main(int argc, char** argv) {
  tovra::BuildDescriptors builds;
  builds.qeb_jp = &kPlays;
  builds.qeb_en = &kJavaThrow;
  builds.vyr_jp = &kOtherThrow;
  builds.vyr_en = nullptr;
  builds.all_compiled = true;
  return tovra::collection_main(argc, argv, builds);
}
