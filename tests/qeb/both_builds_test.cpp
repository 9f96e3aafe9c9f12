// Both builds of the first game in one program: separate statics, their own
// descriptors.
#include <gtest/gtest.h>

#include <string>

#include "runtime/app_descriptor.h"
#include "games/qeb/qeb.h"
#include "runtime/doja_runtime.h"

namespace {

TEST(QebBothBuilds, DescriptorsNameTheirBuild) {
  const tovra::AppDescriptor* jp = tovra::get_qeb_app_descriptor();
  const tovra::AppDescriptor* en = tovra::get_qeb_en_app_descriptor();
  ASSERT_NE(jp, nullptr);
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(std::string(jp->name), "qeb::jp");
  EXPECT_EQ(std::string(en->name), "qeb::en");
  EXPECT_EQ(jp, tovra::get_qeb_app_descriptor());  // one table for the whole run
  EXPECT_NE(jp->clinit, en->clinit);
  EXPECT_NE(jp->start, en->start);
  EXPECT_NE(jp->process_event, en->process_event);
  EXPECT_EQ(jp->app_init, en->app_init);  // App.<init> is shared by every build
}

TEST(QebBothBuilds, EachBuildHasItsOwnStatics) {
  tovra::DojaRuntime rt;
  tovra::get_qeb_app_descriptor()->clinit(rt);
  tovra::get_qeb_en_app_descriptor()->clinit(rt);

  tovra::StaticsSnapshot jp, en;
  qeb::jp::capture_game_statics(jp);
  qeb::en::capture_game_statics(en);
  ASSERT_EQ(jp.size(), 453u);
  ASSERT_EQ(en.size(), 457u);
  // The EN build made its statics after the JP build on the same heap.
  EXPECT_LT(jp[51], en[51]);  // ata

  // A key press reaches only the build it is given to (key_push is slot 156
  // of the JP build, 157 of the EN build after its EN-only static).
  tovra::get_qeb_app_descriptor()->process_event(rt, 0, 0, 20);
  qeb::jp::capture_game_statics(jp);
  qeb::en::capture_game_statics(en);
  EXPECT_EQ(jp[156], 1 << 20);
  EXPECT_EQ(en[157], 0);

  // Restoring one build's snapshot leaves the other build alone.
  tovra::StaticsSnapshot jp_changed = jp;
  jp_changed[295] = 6;  // scene
  qeb::jp::restore_game_statics(jp_changed);
  tovra::StaticsSnapshot en_after;
  qeb::en::capture_game_statics(en_after);
  EXPECT_EQ(en_after, en);
  // A snapshot of the JP build's size is too short for the EN build.
  tovra::StaticsSnapshot too_short(453, 99);
  qeb::en::restore_game_statics(too_short);
  qeb::en::capture_game_statics(en_after);
  EXPECT_EQ(en_after, en);
}

}  // namespace
