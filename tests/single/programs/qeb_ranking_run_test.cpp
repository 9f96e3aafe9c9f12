// Runs the first game's programs against a running server through a whole
// ranking run: a new game, a town person's talk into the ranking
// screen, the service dialog, the ten battles of the month's battle file
// (stored in the ScratchPad earlier this month), the tally, the upload and
// the list the server sends back, which is compared with an expected picture.
//
// After a deliberate change of these screens or of the battles' length,
// write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebRanking*'
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/process.h"
#include "tests/single/programs/qeb_program.h"
#include "tools/fixtures/qeb_cartridge.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

using tovra::platform::read_file;
namespace cart = tovra::fixtures::qeb_cartridge;

namespace {

constexpr int kLeft = 16, kRight = 18, kSelect = 20, kBuster = 7;
// The frame of the list the upload's reply fills.
constexpr int kListFrame = 1760;
// With the Buster boosted: the ranking screen after the tally, its refusal
// notice standing.
constexpr int kRefusedFrame = 1560;

// SELECT on the title starts a new game, SELECT closes its opening message;
// RIGHT and SELECT open the talk list, RIGHT moves past the story's person
// to the one on the right, whose talk ends in the ranking screen on SELECT. From there on the same four keys
// repeat every ten frames: LEFT (the yes answer; in the custom screen the
// move from the first chip onto OK), SELECT, and two buster shots. No chip
// is ever picked, so SELECT in a fight does nothing.
std::vector<std::string> ranking_script() {
  std::vector<std::pair<int, int>> presses = {{500, kSelect}, {520, kSelect}, {530, kRight}, {540, kSelect}, {545, kRight}, {550, kSelect}};
  for (int f = 560; f < kListFrame; f += 10)
    for (auto [d, k] : {std::pair{0, kLeft}, {1, kSelect}, {2, kBuster}, {7, kBuster}}) presses.push_back({f + d, k});
  std::vector<std::string> keys;
  for (const auto& [frame, key] : presses) {
    keys.push_back("--inject-key");
    keys.push_back(std::to_string(frame) + ":" + std::to_string(key));
  }
  return keys;
}

void put_word(std::string& image, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}

// The ScratchPad as this month's battle file left it: the file in its place
// and its month in the system block, so that the dialog keeps it; and as a
// quest's install left event source 1, which the town's slot-2 person
// talks from.
void stored_ranking_data(const std::string& work, const Build& b) {
  const std::string sp = work + "/assets/" + (std::string(b.name) == "jp" ? "QeB_jp" : "QeB") + "/sp/QeB.sp";
  std::string image;
  ASSERT_TRUE(read_file(sp, image));
  std::tm now{};
  ASSERT_TRUE(tovra::platform::local_time(tovra::platform::unix_time_seconds(), now));
  put_word(image, 4 * 55, now.tm_year + 1900);
  put_word(image, 4 * 56, now.tm_mon + 1);
  const std::vector<uint8_t> file = cart::ranking_battle_file();
  image.replace(static_cast<size_t>(cart::kRankingFilePos), file.size(), std::string(file.begin(), file.end()));
  const std::vector<uint8_t> talk = cart::ranking_talk_table();
  image.replace(static_cast<size_t>(cart::kRankingTalkPos), talk.size(), std::string(talk.begin(), talk.end()));
  put_word(image, 4 * 40, static_cast<int32_t>(talk.size()));
  ASSERT_TRUE(tovra::platform::write_file_atomic(save_file(work, b), image));
}

// The list's heading names the service's month: blanked for the comparison.
Picture without_month(Picture p) {
  const int scale = p.width / 240;
  for (int y = 24 * scale; y < 40 * scale && y < p.height; ++y)
    p.rgb.replace(static_cast<size_t>(y) * p.width * 3, static_cast<size_t>(p.width) * 3, static_cast<size_t>(p.width) * 3, '\0');
  return p;
}

// Another player's upload, sent by hand: the server's reply to it.
std::string other_upload(uint16_t port) {
  tovra::test::Client c(port);
  if (!c.connected()) return {};
  const std::string request =
      "POST /i/salon/sreg/isr.php?uid=OTHER&ty=qunsr&s=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "X-TOVRA-UID: QEBRANKOTHER\r\nX-TOVRA-NAME: OTHER\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  c.send_some(request);
  const int64_t give_up = tovra::platform::steady_ms() + 10000;
  while (!c.closed() && tovra::platform::steady_ms() < give_up) {
    c.read_available();
    tovra::platform::sleep_ms(5);
  }
  return c.body();
}

class QebRanking : public QebProgram {
 protected:
  QebRanking() : QebProgram("tovra_qeb_ranking") {}
};

TEST_F(QebRanking, RunOfTenBattlesIsUploadedAndRanked) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    tovra::test::TempDir data;
    tovra::test::LoopbackServer server(data.file("data"), data.path());
    ASSERT_TRUE(server.listening()) << server.err();
    const uint16_t port = server.port();
    std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(port), "--uid", "QEBRANK" + std::string(b.name),
                                     "--name", "RUNNER"};
    for (const std::string& k : ranking_script()) args.push_back(k);
    Outcome r = run_keys(b, kListFrame, false, args, [&b](const std::string& work) { stored_ranking_data(work, b); });
    ASSERT_EQ(r.code, 0) << r.err;
    expect_golden(b, "ranking_list", without_month(r.frame));

    // The month's file was kept: no battle file was asked for.
    const std::string log = server.out();
    EXPECT_EQ(log.find("rank%2F"), std::string::npos) << log;
    const size_t up = log.find("&ty=qunsr&");
    ASSERT_NE(up, std::string::npos) << log;
    const size_t s = log.find("&s=", up);
    ASSERT_NE(s, std::string::npos) << log;
    const int32_t score = std::stoi(log.substr(s + 3));
    EXPECT_GT(score, 0);
    // The tally's total is the best kept in the system block, first place.
    std::string sav;
    ASSERT_TRUE(read_file(save_file(r.work, b), sav));
    EXPECT_EQ(sp_word(sav, 4 * 54), score);
    EXPECT_EQ(sp_word(sav, 4 * 57), 1);

    // The server keeps the run: another player's lower score is placed
    // below it, and the reply's first row is this run.
    const std::string reply = other_upload(port);
    ASSERT_GE(reply.size(), 269u) << reply.size();
    EXPECT_GT(sp_word(reply, 1), 1);
    EXPECT_EQ(sp_word(reply, 9), score);
    EXPECT_EQ(reply.substr(49, 7), std::string("RUNNER\0", 7));
  }
}

// The same run with the Buster doubled from the command line: the run is
// void, so the ranking screen keeps no record, says so on the notice line,
// and nothing is uploaded.
TEST_F(QebRanking, BoostedRunIsNeitherKeptNorUploaded) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    tovra::test::TempDir data;
    tovra::test::LoopbackServer server(data.file("data"), data.path());
    ASSERT_TRUE(server.listening()) << server.err();
    const uint16_t port = server.port();
    std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(port), "--uid", "QEBBOOST" + std::string(b.name),
                                     "--name", "BOOSTED", "--buster-mult", "2"};
    for (const std::string& k : ranking_script()) args.push_back(k);
    // The tally's ranking screen refuses to keep the run and says so.
    const Outcome refused = run_keys(b, kRefusedFrame, false, args, [&b](const std::string& work) { stored_ranking_data(work, b); });
    ASSERT_EQ(refused.code, 0) << refused.err;
    expect_golden(b, "ranking_refused", without_month(refused.frame));
    Outcome r = run_keys(b, kListFrame, false, args, [&b](const std::string& work) { stored_ranking_data(work, b); });
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = server.out();
    EXPECT_EQ(log.find("&ty=qunsr&"), std::string::npos) << log;
    std::string sav;
    ASSERT_TRUE(read_file(save_file(r.work, b), sav));
    EXPECT_LE(sp_word(sav, 4 * 54), 0) << "no best score kept";
    EXPECT_NE(sp_word(sav, 4 * 57), 1) << "no place kept";
  }
}

}  // namespace

#endif
