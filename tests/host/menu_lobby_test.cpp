// The settings menu's online battle rows against the in-process lobby on
// 127.0.0.1: creating and leaving a room, what the rows refuse while a room
// is open, and the room list the online worker brings in.
#include <gtest/gtest.h>

#include "host/links/wiring.h"
#include "host/menus/menu_rows.h"
#include "host/menus/settings_menu.h"
#include "host/shell/modal_menu.h"
#include "menu_fixture.h"
#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pvp_session.h"

using namespace tovra;
using namespace tovra::testing_menu;

namespace {

class MenuLobbyTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    ASSERT_TRUE(relay_.start());
    s().config.server_address = relay_.address();
    reset_menu_state(s(), false);
  }
  void TearDown() override {
    leave_room(get_pvp_session());
    reset_session(get_pvp_session());
    relay_.stop();
    MenuFixture::TearDown();
  }
  std::string value(int row) { return menu_row_view(s(), s().menu.page, row).value; }
  // Applies worker results until the notice starts with `prefix` (2 s at most).
  bool wait_for_notice(const std::string& prefix) {
    for (int i = 0; i < 200; ++i) {
      net_apply_results();
      if (s().overlay.notice_text.compare(0, prefix.size(), prefix) == 0) return true;
      platform::sleep_ms(10);
    }
    return false;
  }
  LoopbackRelay relay_;
};

TEST_F(MenuLobbyTest, CreateRefuseWhileInTheRoomThenLeave) {
  press(SDLK_RETURN);  // row 0: create a room
  ASSERT_TRUE(battle_session_active()) << s().overlay.notice_text;
  const uint32_t room = get_pvp_session().room_id;
  EXPECT_EQ(s().overlay.notice_text, "已创建房间 #" + std::to_string(room) + " 等待挑战者...");
  EXPECT_EQ(s().overlay.notice_frames, 180);
  EXPECT_FALSE(s().menu.open);
  EXPECT_TRUE(cfg_has("online_mode=1"));

  // In a room the pump's menu keys open the overlay without a loop of its own.
  open_window();
  EXPECT_FALSE(open_settings_menu(*rt_));
  ASSERT_TRUE(s().menu.open);
  EXPECT_EQ(value(0), "[ 取消等待 #" + std::to_string(room) + " ]");
  EXPECT_EQ(value(1), "一回战 (Single)") << "the agreed format, without arrows";
  press(SDLK_LEFT);
  EXPECT_EQ(s().lobby.room_choice, 0) << "no room choice while in a room";

  struct Refusal {
    int page, row;
    const char* notice;
  };
  const Refusal refusals[] = {
      {0, 1, "对战房间进行中，无法更改赛制"},
      {0, 2, "请先退出当前对战房间再修改地址"},
      {0, 4, "请先在第一行退出当前对战房间"},
      {2, 1, "联机对战期间无法读取存档"},
      {2, 2, "联机对战期间无法读取存档"},
  };
  for (const Refusal& r : refusals) {
    s().menu.page = r.page;
    s().menu.row = r.row;
    s().overlay.notice_text.clear();
    press(SDLK_RETURN);
    EXPECT_EQ(s().overlay.notice_text, r.notice) << r.page << "/" << r.row;
    EXPECT_EQ(s().overlay.notice_frames, 90);
  }
  s().menu.page = 0;
  s().menu.row = 2;
  press(SDLK_RIGHT);
  EXPECT_EQ(s().overlay.notice_text, "请先退出当前对战房间再修改地址") << "no preset either";
  EXPECT_EQ(s().config.server_address, relay_.address());
  EXPECT_FALSE(s().config.pvp_bo3_mode);

  s().menu.row = 0;
  press(SDLK_RETURN);  // leave
  EXPECT_FALSE(battle_session_active());
  EXPECT_EQ(s().overlay.notice_text, "已退出对战房间 #" + std::to_string(room));
  EXPECT_FALSE(s().menu.open);
}

TEST_F(MenuLobbyTest, GoingOnlineBringsTheStatusAndTheRoomList) {
  PvpSession other;
  ASSERT_TRUE(create_room(other, relay_.address(), "NVOTHER-1", "RIVAL", "qeb"));
  s().menu.row = 4;
  press(SDLK_RETURN);  // online
  EXPECT_EQ(s().overlay.notice_text, "正在连接 " + relay_.address() + "...");
  ASSERT_TRUE(wait_for_notice("已连接 " + relay_.address())) << s().overlay.notice_text;
  EXPECT_EQ(s().overlay.notice_frames, 120);
  ASSERT_EQ(lobby_room_count(), 1u);
  s().menu.row = 0;
  press(SDLK_LEFT);  // from "create" back to the last listed room
  EXPECT_EQ(s().lobby.room_choice, 2);
  EXPECT_EQ(value(0), "< [1战]#" + std::to_string(other.room_id) + " RIVAL >");
  press(SDLK_RETURN);  // join it
  ASSERT_TRUE(battle_session_active()) << s().overlay.notice_text;
  EXPECT_EQ(s().overlay.notice_text, "已加入 #" + std::to_string(other.room_id) + " VS RIVAL");
  EXPECT_EQ(s().overlay.notice_frames, 150);
  EXPECT_FALSE(s().menu.open);
  leave_room(other);
}

TEST_F(MenuLobbyTest, UnreachableLobby) {
  s().config.server_address = "127.0.0.1:1";
  press(SDLK_RETURN);
  EXPECT_EQ(s().overlay.notice_text, "创建失败: 无法连接 127.0.0.1:1");
  EXPECT_EQ(s().overlay.notice_frames, 120);
  EXPECT_TRUE(s().menu.open);
  press(SDLK_RIGHT);  // quick join
  press(SDLK_RETURN);
  EXPECT_EQ(s().overlay.notice_text, "加入失败: 无法连接 127.0.0.1:1");
  EXPECT_EQ(s().overlay.notice_frames, 120);
  // Going online asks for the status, which fails with its own notice.
  ASSERT_TRUE(s().config.online_mode) << "the failed create switched online";
  s().menu.row = 4;
  press(SDLK_RETURN);
  EXPECT_EQ(s().overlay.notice_text, "通信模式: 本地离线模拟");
  press(SDLK_RETURN);
  ASSERT_TRUE(wait_for_notice("未连上 127.0.0.1:1")) << s().overlay.notice_text;
  EXPECT_EQ(s().overlay.notice_text, "未连上 127.0.0.1:1 (请检查地址或端口)");
}

}  // namespace
