// Runs the second game's programs against a running server through the
// title's resume dialog over an interrupted service load (operation 6, its
// mark left in the system block): SELECT through its two messages and the
// question's yes redoes the load from the server. A record stored on the
// phone again marks the operation done; a save file that cannot be written
// is a failed redo, as in the options menu: the failure's message, the
// question again, the mark kept and the save file as it was.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='VyrResume*'
#include <cstdint>
#include <string>
#include <vector>

#include "tests/server/process.h"
#include "tests/single/programs/vyr_program.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

// A new game saved from the menu in town 0 (vyr_vod_test.cpp).
const Keys kNewGameSave = {"1100:20", "1140:20", "1170:22", "1190:17", "1210:20", "1220:20", "1230:20"};
constexpr int kNewGameSaved = 1250;
// The dialog stands from the title's first frame near 1095: SELECT closes
// message 90, SELECT message 91 and opens the question with yes preset,
// SELECT answers it; message 96 and the redo follow at once and its outcome
// stands from near 1143. SELECT closes that.
const Keys kResume = {"1100:20", "1120:20", "1140:20", "1160:20"};
constexpr int kOutcome = 1150, kAfter = 1175;

// The system block's word of the interrupted operation; the record's zenny.
constexpr size_t kMarkAt = 4 * 65, kZennyAt = kRecordAt + 4 * 5;
constexpr int32_t kStoredZenny = 999;

int32_t word_at(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b.at(at + i));
  return static_cast<int32_t>(v);
}
void put_word(std::string& b, size_t at, int32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}

// The record stored on the server for `uid`, as the game's own upload sends
// it; the server's reply body.
std::string upload(uint16_t port, const std::string& uid, const std::string& record) {
  tovra::test::Client c(port);
  if (!c.connected()) return {};
  c.send_some("POST /zuviz/sreg/isr.php?ty=save&b0=" + std::to_string(record.size()) +
              " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-TOVRA-UID: " + uid +
              "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(record.size()) +
              "\r\nConnection: close\r\n\r\n" + record);
  const int64_t give_up = tovra::platform::steady_ms() + 10000;
  while (!c.closed() && tovra::platform::steady_ms() < give_up) {
    c.read_available();
    tovra::platform::sleep_ms(5);
  }
  return c.body();
}

class VyrResume : public VyrProgram {
 protected:
  VyrResume() : VyrProgram("tovra_vyr_resume") {}
};

TEST_F(VyrResume, RedoneLoadIsDoneOnlyWhenTheRecordIsStored) {
  tovra::test::TempDir data;
  tovra::test::LoopbackServer server(data.file("data"), data.path());
  ASSERT_TRUE(server.listening()) << server.err();
  const uint16_t port = server.port();
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    // The phone's save: the new game with the load marked as interrupted.
    // The server's: the same record with other zenny.
    const Outcome made = run_keys(b, kNewGameSaved, kNewGameSave);
    ASSERT_EQ(made.code, 0) << made.err;
    ASSERT_GE(made.sav.size(), kRecordAt + 4 * kRecordInts);
    std::string phone = made.sav;
    ASSERT_EQ(word_at(phone, kMarkAt), 0);
    put_word(phone, kMarkAt, 6);
    std::string record = made.sav.substr(kRecordAt, 4 * kRecordInts);
    put_word(record, kZennyAt - kRecordAt, kStoredZenny);
    ASSERT_NE(word_at(phone, kZennyAt), kStoredZenny);
    const std::string uid = std::string("VYRRESUME") + b.name;
    ASSERT_EQ(upload(port, uid, record), std::string("\x03\x03", 2)) << "stored on the server";

    RunOptions service;
    service.args = {"--server", "127.0.0.1:" + std::to_string(port), "--uid", uid};
    RunOptions blocked = service;
    blocked.block_save = true;

    // Stored: the record installed and saved, the mark cleared once its
    // message is closed.
    const Outcome done = run_keys(b, kAfter, kResume, phone, service);
    ASSERT_EQ(done.code, 0) << done.err;
    ASSERT_GE(done.sav.size(), kRecordAt + 4 * kRecordInts);
    EXPECT_EQ(word_at(done.sav, kZennyAt), kStoredZenny) << "the server's record on the phone";
    EXPECT_EQ(word_at(done.sav, kMarkAt), 0) << "the operation marked done";

    // Not stored: the server's record came, but the phone keeps its save and
    // the mark; the failure is said and the question asked again.
    const size_t loads = server.out().size();
    const std::pair<int, const char*> shots[] = {{kOutcome, "resume_failed"}, {kAfter, "resume_asked_again"}};
    for (const auto& [frame, what] : shots) {
      const Outcome r = run_keys(b, frame, kResume, phone, blocked);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      EXPECT_NE(r.err.find("Cannot write the save file"), std::string::npos) << what << "\n" << r.err;
      EXPECT_TRUE(r.sav == phone) << what << ": the save file as it was, the mark kept";
      expect_golden(std::string("vyr_") + what + "_" + b.name, r.frame);
    }
    EXPECT_NE(server.out().find("&ty=load&", loads), std::string::npos) << "the redo asked the server";
  }
}

}  // namespace

#endif
