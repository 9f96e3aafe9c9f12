// The server's state store: strict reading of the state file and its
// journal, saves appended to the journal, the snapshot rewritten from it,
// and nothing answered as stored lost to a kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>

#include <zlib.h>

#include "apps/server/lib/state_writer.h"
#include "net/service_state.h"
#include "tests/server/support.h"

using namespace tovra;
using namespace tovra::test;
using tovra::server::StateWriter;

namespace {

using Bytes = std::vector<uint8_t>;

std::string read_text(const std::string& path) {
  std::string s;
  p::read_file(path, s);
  return s;
}

void write_text(const std::string& path, const std::string& text) { ASSERT_TRUE(p::write_file_atomic(path, text)); }

// A server state of `players` accounts with saves and a ranking row.
std::string sealed_file(size_t players) {
  ServiceState s;
  s.server_file_form = true;
  s.fill_npc_ranking();
  for (size_t i = 0; i < players; ++i) {
    ServiceAccount& a = s.find_or_create_account("P" + std::to_string(i), "N" + std::to_string(i));
    a.qeb_save.assign(40, static_cast<uint8_t>(0x10 + i));
    a.vyr_save.assign(30, static_cast<uint8_t>(0x80 + i));
  }
  s.next_id = 2002;
  return s.serialize();
}

struct Opened {
  StateFileRead read;
  std::unique_ptr<ServiceState> state;
};

Opened open_server_state(const std::string& path) {
  auto s = std::make_unique<ServiceState>();
  s->server_file_form = true;
  s->fill_npc_ranking();
  const StateFileRead read = s->open_state_file(path);
  return {read, std::move(s)};
}

// A sealed snapshot of `players` accounts written at `path`, then opened.
Opened open_sealed_state(const std::string& path, size_t players) {
  write_text(path, sealed_file(players));
  return open_server_state(path);
}

// Number of the line holding `needle` (1 = the first).
size_t line_of(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  return at == std::string::npos ? 0 : 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

std::string save_request(ServiceState& s, const std::string& uid, const Bytes& record, PendingWrite* pending) {
  const HttpResponse r = s.handle_request("POST", "/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", uid}}, record,
                                          pending);
  return std::string(r.body.begin(), r.body.end());
}

bool same_state(const ServiceState& a, const ServiceState& b) {
  if (a.next_id != b.next_id || a.accounts.size() != b.accounts.size() || a.ranking.size() != b.ranking.size())
    return false;
  for (const auto& [uid, x] : a.accounts) {
    auto it = b.accounts.find(uid);
    if (it == b.accounts.end() || x.name != it->second.name || x.qeb_save != it->second.qeb_save ||
        x.vyr_save != it->second.vyr_save || x.reserved != it->second.reserved)
      return false;
  }
  for (size_t i = 0; i < a.ranking.size(); ++i) {
    const RankRow &x = a.ranking[i], &y = b.ranking[i];
    if (x.row_id != y.row_id || x.score != y.score || x.uid != y.uid || x.name != y.name || x.data != y.data)
      return false;
  }
  return true;
}

// A start on the files at `path` loads what `served` serves.
void expect_start_loads(const ServiceState& served, const std::string& path) {
  Opened back = open_server_state(path);
  ASSERT_EQ(back.read, StateFileRead::Loaded) << back.state->read_fault.text();
  EXPECT_TRUE(same_state(served, *back.state));
}

// Waits until the writer has ended write `n`.
StateWriter::Outcome wait_for(StateWriter& w, uint64_t n) {
  StateWriter::Outcome o;
  while ((o = w.outcome(n)) == StateWriter::Outcome::Pending) p::sleep_ms(1);
  return o;
}

}  // namespace

// Each damaged state file is refused with the file and the line, and left
// as it is; a torn last journal record alone is dropped, with a line.
TEST(StateStore, DamagedFilesAreRefusedWithTheirLine) {
  const std::string good = sealed_file(5);
  const std::string third = "ACCOUNT P2 ";
  const size_t third_at = good.find(third);
  ASSERT_NE(third_at, std::string::npos);
  const size_t third_end = good.find('\n', third_at) + 1;
  const size_t third_line = line_of(good, third);
  std::string bad_digit = good;
  bad_digit[good.find(" 12121212", third_at) + 5] = 'z';
  std::string shifted = good;
  shifted.replace(third_at, third.size() + 2, third);  // the reserved field is gone
  const std::string last_lines = good.substr(0, good.rfind('\n', good.size() - 2) + 1);  // no end line
  const std::string cut_at_line_end = good.substr(0, third_end);
  const std::string cut_in_field = good.substr(0, third_at + 40);
  std::string legacy_cut = good.substr(0, third_at + 40);
  legacy_cut.erase(legacy_cut.find(std::string(kSealLine)), kSealLine.size() + 1);
  std::string changed_byte = good;
  changed_byte[good.find("11111111", 0) + 2] = '2';  // still hex, but not what was written

  struct Case {
    const char* what;
    std::string text;
    size_t line;
    const char* says;
  } cases[] = {
      {"cut at a line end", cut_at_line_end, third_line + 1, "the file ends before its end line"},
      {"end line cut off", last_lines, line_of(good, "# end"), "the file ends before its end line"},
      {"cut inside a field", cut_in_field, third_line, "the file ends inside this line"},
      {"an unsealed file cut inside a field", legacy_cut, third_line - 1, "the file ends inside this line"},
      {"a bad hex digit", bad_digit, third_line, "the first game's save is not whole hex"},
      {"a shifted line", shifted, third_line, "ACCOUNT needs 5 fields"},
      {"a changed byte", changed_byte, line_of(good, "# end"), "the end line does not match"},
      {"a line after the end", good + "ACCOUNT X 0 - - -\n", line_of(good, "# end") + 1, "a line after the end line"},
      {"an unknown line", good.substr(0, third_at) + "ACCOUNTS x\n" + good.substr(third_at), third_line, "not a record"},
      // The server never writes a state file without its NEXT_ID line.
      {"an empty file", "", 0, "is empty (0 bytes)"},
      {"blank lines only", "\n \n", 0, "holds no NEXT_ID line"},
      {"an unsealed file cut after its first line", good.substr(0, good.find('\n') + 1), 0, "holds no NEXT_ID line"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    write_text(path, c.text);
    Opened o = open_server_state(path);
    EXPECT_EQ(o.read, StateFileRead::Unparsable) << c.what;
    EXPECT_EQ(o.state->read_fault.file, path) << c.what;
    EXPECT_EQ(o.state->read_fault.line, c.line) << c.what << ": " << o.state->read_fault.text();
    EXPECT_NE(o.state->read_fault.reason.find(c.says), std::string::npos) << c.what << ": " << o.state->read_fault.text();
    EXPECT_EQ(read_text(path), c.text) << c.what;
  }

  // The whole file, and the same file as the earlier writer wrote it
  // (no seal), load.
  for (const std::string& text : {good, std::string("# c\nNEXT_ID 2002\nACCOUNT P0 0 4e30 10 -\n")}) {
    TempDir dir;
    write_text(dir.file("helvar_state.db"), text);
    Opened o = open_server_state(dir.file("helvar_state.db"));
    EXPECT_EQ(o.read, StateFileRead::Loaded) << o.state->read_fault.text();
    EXPECT_EQ(o.state->accounts.count("P0"), 1u);
  }
}

TEST(StateStore, JournalRecordsCountOnlyWhenWholeAndChecked) {
  const std::string a1 = "ACCOUNT A 0 41 0101 -\n", a2 = "ACCOUNT A 0 41 0202 -\n", b1 = "ACCOUNT B 0 42 03 -\n";
  const std::string r1 = journal_record({a1}), r2 = journal_record({a2, b1}), r3 = journal_record({b1});
  std::string bad_crc = r2;
  bad_crc[bad_crc.size() - 2] = bad_crc[bad_crc.size() - 2] == '0' ? '1' : '0';
  std::string bad_line = journal_record({"ACCOUNT A 0 41 01z1 -\n"});
  std::string bad_lines = journal_record({"ACCOUNT A 0 41 01z1 -\n", "ACCOUNT B 0 4z 01 -\n"});
  const std::string cut = r2.substr(0, r2.size() - 7);  // inside its commit line
  auto bytes = [](const std::string& s) { return std::to_string(s.size()) + " bytes"; };
  struct Case {
    const char* what;
    std::string text;
    StateFileRead read;
    size_t line;         // of the fault
    std::string notice;  // what was found after the last whole record and dropped
    uint8_t a_save;      // A's first save byte after reading (0: no A)
    size_t whole;        // journal bytes kept
  } cases[] = {
      {"whole records", r1 + r2, StateFileRead::Loaded, 0, "", 2, (r1 + r2).size()},
      {"a failed checksum in the middle", r1 + bad_crc + r3, StateFileRead::Unparsable, 5, "", 0, 0},
      {"a checked record holding a bad line", r1 + bad_line + r3, StateFileRead::Unparsable, 3, "", 0, 0},
      {"a checked record holding two bad lines", r1 + bad_lines, StateFileRead::Unparsable, 3, "", 0, 0},
      {"a torn last record: cut inside", r1 + cut, StateFileRead::Loaded, 0,
       "j line 3: the file ends inside its last record (lines 3 to 5, " + bytes(cut) +
           ", no commit line); it is dropped, the 1 record before it is kept",
       1, r1.size()},
      {"a torn last record: checksum fails", r1 + bad_crc, StateFileRead::Loaded, 0,
       "j line 3: its last record (lines 3 to 5, " + bytes(bad_crc) +
           ") fails its checksum; it is dropped, the 1 record before it is kept",
       1, r1.size()},
      {"a torn last record: no commit line", r1 + a2, StateFileRead::Loaded, 0,
       "j line 3: the file ends inside its last record (line 3, " + bytes(a2) +
           ", no commit line); it is dropped, the 1 record before it is kept",
       1, r1.size()},
      {"two records, then a cut", r3 + r1 + cut, StateFileRead::Loaded, 0,
       "j line 5: the file ends inside its last record (lines 5 to 7, " + bytes(cut) +
           ", no commit line); it is dropped, the 2 records before it are kept",
       1, (r3 + r1).size()},
      {"a commit line alone", r1 + commit_line(0, 0), StateFileRead::Loaded, 0,
       "j line 3: its last record (line 3, " + bytes(commit_line(0, 0)) +
           ") fails its checksum; it is dropped, the 1 record before it is kept",
       1, r1.size()},
      {"nothing whole", cut, StateFileRead::Loaded, 0,
       "j line 1: the file ends inside its last record (lines 1 to 3, " + bytes(cut) +
           ", no commit line); it is dropped, no record stands before it",
       0, 0},
  };
  for (const Case& c : cases) {
    ServiceState s;
    s.server_file_form = true;
    const StateFileRead read = s.load_journal_text(c.text, "j");
    EXPECT_EQ(read, c.read) << c.what << ": " << s.read_fault.text();
    if (c.read == StateFileRead::Unparsable) {
      EXPECT_EQ(s.read_fault.line, c.line) << c.what << ": " << s.read_fault.text();
      continue;
    }
    EXPECT_EQ(s.journal_whole_bytes, c.whole) << c.what;
    EXPECT_EQ(s.read_notice, c.notice) << c.what;
    ASSERT_EQ(s.accounts.count("A"), c.a_save != 0 ? 1u : 0u) << c.what;
    if (c.a_save != 0) {
      EXPECT_EQ(s.accounts["A"].qeb_save, Bytes(2, c.a_save)) << c.what;
    }
  }
}

// A save goes to the journal, never into the snapshot; when the journal
// outgrows the snapshot, the two are merged into a new snapshot that holds
// the same state.
TEST(StateStore, SavesGoToTheJournalAndCompactionKeepsEverything) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  write_text(path, sealed_file(3));
  const std::string snapshot = read_text(path);
  Opened o = open_server_state(path);
  ASSERT_EQ(o.read, StateFileRead::Loaded);
  ServiceState& s = *o.state;
  StateWriter w(s);
  w.set_compaction_floor(4096);
  ASSERT_TRUE(w.start());
  for (int i = 0; i < 60; ++i) {
    PendingWrite pending;
    ASSERT_EQ(save_request(s, "P" + std::to_string(i % 5), Bytes(1748, static_cast<uint8_t>(i)), &pending), "\x03\x03");
    ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
    while (w.compacting()) p::sleep_ms(1);
    // A save's record holds its account alone, whatever the records before
    // it held (unless a merge has just begun a fresh journal).
    const std::string journal = read_text(journal_path(path));
    if (!journal.empty()) {
      const size_t last = journal.rfind(kCommitLinePrefix);
      ASSERT_NE(last, std::string::npos) << i;
      EXPECT_EQ(journal.compare(last, kCommitLinePrefix.size() + 2, std::string(kCommitLinePrefix) + "1 "), 0)
          << i << ": " << journal.substr(last);
    }
    if (i == 0) {
      EXPECT_EQ(read_text(path), snapshot);
      EXPECT_NE(read_text(journal_path(path)).find("ACCOUNT P0 0 "), std::string::npos);
    }
    if (i % 7 == 3) {
      PendingWrite upload;
      s.handle_request("GET", "/salon/sreg/isr.php?ty=qunsr&s=" + std::to_string(100 * i),
                       {{"X-TOVRA-UID", "R" + std::to_string(i % 4)}}, Bytes(60, static_cast<uint8_t>(i)), &upload);
      ASSERT_EQ(wait_for(w, upload.write), StateWriter::Outcome::Stored);
    }
  }
  w.stop();
  EXPECT_TRUE(w.take_failures().empty());
  EXPECT_GE(w.compactions_done(), 2u);
  // Each merge took the journal that had outgrown the snapshot.
  EXPECT_LE(read_text(journal_path(path)).size(), std::max<size_t>(read_text(path).size(), 4096));
  Opened back = open_server_state(path);
  ASSERT_EQ(back.read, StateFileRead::Loaded) << back.state->read_fault.text();
  EXPECT_TRUE(same_state(s, *back.state));
  EXPECT_EQ(back.state->ranking.size(), 14u);  // the computer rows and four players
  // The snapshot alone, without its journal, is whole and sealed.
  std::filesystem::remove(journal_path(path));
  EXPECT_EQ(open_server_state(path).read, StateFileRead::Loaded);
}

// Killed at random moments of saves and compactions, the store never loses
// a save it answered as stored, and every restart loads.
TEST(StateStore, KillsLoseNoAcknowledgedSave) {
  const char* rounds_text = std::getenv("TOVRA_STATE_KILLS");
  const int rounds = rounds_text ? std::atoi(rounds_text) : 50;
  constexpr int kPlayers = 7;
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  std::mt19937 random(4242);
  uint32_t next = 1;
  uint32_t acknowledged[kPlayers] = {};
  uint64_t acknowledged_total = 0;
  for (int round = 0; round < rounds; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const uint32_t first = next;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      Opened o = open_server_state(path);
      if (o.read != StateFileRead::Loaded && o.read != StateFileRead::Missing) ::_exit(3);
      StateWriter w(*o.state);
      w.set_compaction_floor(16384);
      if (!w.start()) ::_exit(4);
      for (uint32_t n = first;; ++n) {
        Bytes record(1748, static_cast<uint8_t>(n));
        for (int b = 0; b < 4; ++b) record[b] = static_cast<uint8_t>(n >> (8 * (3 - b)));
        PendingWrite pending;
        if (save_request(*o.state, "K" + std::to_string(n % kPlayers), record, &pending) != "\x03\x03") ::_exit(5);
        if (wait_for(w, pending.write) != StateWriter::Outcome::Stored) ::_exit(6);
        if (::write(pipe_fds[1], &n, sizeof n) != sizeof n) ::_exit(7);
      }
    }
    ::close(pipe_fds[1]);
    uint32_t n = 0;
    auto take = [&] {
      acknowledged[n % kPlayers] = n;
      ++acknowledged_total;
      next = n + 1;
    };
    // Every other kill waits for the first answered save, so that on a slow
    // disk the kills still meet saves and not only start-ups; the others can
    // fall anywhere, start-up and reading back included.
    if (round % 2 == 1 && ::read(pipe_fds[0], &n, sizeof n) == sizeof n) take();
    p::sleep_ms(5 + static_cast<int>(random() % 40));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " exit " << WEXITSTATUS(status);
    while (::read(pipe_fds[0], &n, sizeof n) == sizeof n) take();
    ::close(pipe_fds[0]);
    next += 1000;  // a save stored but not yet answered keeps a number of its own

    Opened back = open_server_state(path);
    ASSERT_TRUE(back.read == StateFileRead::Loaded || back.read == StateFileRead::Missing)
        << "round " << round << ": " << back.state->read_fault.text();
    for (int k = 0; k < kPlayers; ++k) {
      if (acknowledged[k] == 0) continue;
      const auto it = back.state->accounts.find("K" + std::to_string(k));
      ASSERT_NE(it, back.state->accounts.end()) << "round " << round << " player " << k;
      const Bytes& save = it->second.qeb_save;
      ASSERT_EQ(save.size(), 1748u);
      const uint32_t held = (uint32_t{save[0]} << 24) | (uint32_t{save[1]} << 16) | (uint32_t{save[2]} << 8) | save[3];
      EXPECT_GE(held, acknowledged[k]) << "round " << round << " player " << k;
      EXPECT_EQ(save[1747], static_cast<uint8_t>(held)) << "round " << round;
    }
  }
  // The snapshot only ever comes from a compaction: the kills met them.
  EXPECT_TRUE(p::path_exists(path));
  std::cout << "[kills] " << rounds << " kills, " << acknowledged_total << " acknowledged saves, none lost\n";
  EXPECT_GT(acknowledged_total, static_cast<uint64_t>(rounds / 2));
}

// A kill can leave the journal set aside for a merge with no new journal
// yet, and no snapshot at all: the restart reads it, finishes the merge and
// goes on storing.
TEST(StateStore, RestartFinishesAMergeThatAKillCut) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  write_text(merging_journal_path(path), journal_record({"ACCOUNT A 0 41 0101 -\n"}) +
                                             journal_record({"ACCOUNT B 0 42 0202 -\n"}));
  Opened o = open_server_state(path);
  ASSERT_EQ(o.read, StateFileRead::Loaded) << o.state->read_fault.text();
  EXPECT_EQ(o.state->journal_whole_bytes, 0u);  // the new journal starts empty
  {
    StateWriter w(*o.state);
    ASSERT_TRUE(w.start());
    PendingWrite pending;
    ASSERT_EQ(save_request(*o.state, "C", Bytes(1748, 3), &pending), "\x03\x03");
    ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
    w.stop();
    EXPECT_TRUE(w.take_failures().empty());
    EXPECT_EQ(w.compactions_done(), 1u);
  }
  EXPECT_FALSE(p::path_exists(merging_journal_path(path)));
  Opened back = open_server_state(path);
  ASSERT_EQ(back.read, StateFileRead::Loaded) << back.state->read_fault.text();
  EXPECT_TRUE(same_state(*o.state, *back.state));
  EXPECT_EQ(back.state->accounts.size(), 3u);
  EXPECT_EQ(back.state->ranking.size(), 10u);  // the merge kept the computer rows' place
}

// A merge that cannot be written is said, saves go on into the journal, and
// it is tried again only as the journal grows, not at every save.
TEST(StateStore, FailedMergeIsRetriedAsTheJournalGrows) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  Opened o = open_sealed_state(path, 1);
  ASSERT_EQ(o.read, StateFileRead::Loaded);
  // The merge's temporary copy cannot be made: folders hold every name it
  // may take (one in its way alone is passed over).
  const std::string blocker = path + ".tmp" + std::to_string(::getpid());
  auto name = [&](int n) { return n == 0 ? blocker : blocker + "." + std::to_string(n); };
  for (int n = 0; n < 100; ++n) std::filesystem::create_directories(name(n));
  StateWriter w(*o.state);
  w.set_compaction_floor(65536);  // about 18 saves
  ASSERT_TRUE(w.start());
  auto saves = [&](int n, int from) {
    for (int i = from; i < from + n; ++i) {
      PendingWrite pending;
      ASSERT_EQ(save_request(*o.state, "P" + std::to_string(i % 3), Bytes(1748, static_cast<uint8_t>(i)), &pending),
                "\x03\x03");
      ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
      while (w.compacting()) p::sleep_ms(1);
    }
  };
  saves(30, 0);  // a merge is due from the 19th save on
  const auto failures = w.take_failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Failed to rewrite state file " + path + " from its journal: cannot create " + blocker),
            std::string::npos)
      << failures[0];
  for (int n = 0; n < 100; ++n) std::filesystem::remove(name(n));
  saves(30, 30);
  w.stop();
  EXPECT_TRUE(w.take_failures().empty());
  EXPECT_GE(w.compactions_done(), 1u);
  EXPECT_FALSE(p::path_exists(merging_journal_path(path)));
  expect_start_loads(*o.state, path);
}

// A snapshot of many megabytes is read in parts on several threads: what it
// loads, and where and why it refuses a damaged one, are what the reader of
// the same text line by line finds, with the damage in any part.
TEST(StateStore, LargeSnapshotReadsAsTheLineByLineReaderDoes) {
  ServiceState big;
  big.server_file_form = true;
  big.fill_npc_ranking();
  for (size_t i = 0; i < 1300; ++i) {
    ServiceAccount& a = big.find_or_create_account("P" + std::to_string(i), "N" + std::to_string(i));
    a.qeb_save.assign(1748, static_cast<uint8_t>(i));
    a.vyr_save.assign(2192, static_cast<uint8_t>(i * 7));
  }
  const std::string good = big.serialize();
  ASSERT_GT(good.size(), size_t(9) << 20);  // several parts
  const size_t end_at = good.rfind("# end");
  const size_t late = good.rfind("\nACCOUNT ", end_at) + 1;        // the last account line
  const size_t middle = good.find("\nACCOUNT ", good.size() / 2) + 1;  // one in a middle part
  std::string bad_digit = good;
  bad_digit[good.find(' ', good.find(' ', good.find(' ', late) + 1) + 1) + 1 + 3000] = 'g';
  std::string changed_byte = good;
  changed_byte[middle + 2000] = changed_byte[middle + 2000] == '0' ? '1' : '0';
  std::string tabbed = good;
  tabbed[good.find(' ', middle) + 1 + 1] = '\t';
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"whole", good},
      {"whole with CR LF line ends", [&] {
         std::string out;
         for (size_t at = 0; at < good.size();) {
           const size_t e = good.find('\n', at);
           out += good.substr(at, e - at) + "\r\n";
           at = e + 1;
         }
         return out;
       }()},
      {"a bad hex digit late", bad_digit},
      {"a changed byte in the middle", changed_byte},
      {"a blank inside a field", tabbed},
      {"cut inside the last account", good.substr(0, late + 5000)},
      {"cut at the last account's end", good.substr(0, end_at)},
      {"a line after the end", good + "NEXT_ID 5\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    write_text(path, c.text);
    Opened o = open_server_state(path);
    ServiceState by_lines;
    by_lines.server_file_form = true;
    by_lines.state_path = path;
    by_lines.fill_npc_ranking();
    const StateFileRead expected = by_lines.load_text(c.text);
    EXPECT_EQ(o.read, expected) << c.what << ": " << o.state->read_fault.text();
    EXPECT_EQ(o.state->read_fault.line, by_lines.read_fault.line) << c.what;
    EXPECT_EQ(o.state->read_fault.reason, by_lines.read_fault.reason) << c.what;
    if (expected == StateFileRead::Loaded) {
      EXPECT_TRUE(same_state(*o.state, big)) << c.what;
    }
  }

  // No line of the limit's length is held, wherever it is; one byte less is
  // read (and then found not to be what was written).
  for (const size_t length : {kMaxStateLineBytes, kMaxStateLineBytes - 1}) {
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    write_text(path, good.substr(0, middle) + "#" + std::string(length - 1, 'x') + "\n" + good.substr(middle));
    Opened o = open_server_state(path);
    EXPECT_EQ(o.read, StateFileRead::Unparsable);
    const bool too_long = o.state->read_fault.reason.find("a line longer than") != std::string::npos;
    EXPECT_EQ(too_long, length == kMaxStateLineBytes) << o.state->read_fault.text();
    if (too_long) {
      EXPECT_EQ(o.state->read_fault.line, line_of(good, good.substr(middle, 12)));
    }
  }
}

// A save's hex field is read whole or not at all: every digit form counts,
// and a byte that is no digit is found wherever it stands.
TEST(StateStore, HexFieldsAreReadWholeOrRefused) {
  Bytes save(19);
  for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<uint8_t>(i * 37 + 5);
  std::string lower, upper;
  for (uint8_t b : save) {
    static const char* kLower = "0123456789abcdef";
    static const char* kUpper = "0123456789ABCDEF";
    lower += {kLower[b >> 4], kLower[b & 15]};
    upper += {kUpper[b >> 4], kUpper[b & 15]};
  }
  auto read = [](const std::string& field, StateRecord& out) {
    return parse_state_record("ACCOUNT U 0 - " + field + " -", true, true, out);
  };
  for (const std::string& field : {lower, upper}) {
    StateRecord r;
    EXPECT_EQ(read(field, r), "") << field;
    EXPECT_EQ(r.account.qeb_save, save) << field;
  }
  // Each position, with bytes just outside the digits' ranges.
  for (size_t at = 0; at < lower.size(); ++at) {
    for (char bad : {'/', ':', '@', 'G', '`', 'g', '\x80', '\xe1'}) {
      std::string field = lower;
      field[at] = bad;
      StateRecord r;
      EXPECT_EQ(read(field, r), "the first game's save is not whole hex") << at << " " << int(bad);
    }
  }
}

// A rank row's data block: strictly whole hex of exactly 60 bytes;
// leniently the first 60 bytes before any bad digit, else the variant 0 block.
TEST(StateStore, RankDataBlockIsReadStrictlyOrLeniently) {
  const RankData words = default_rank_data(1);
  std::string hex;
  for (uint16_t w : words) {
    static const char* kDigits = "0123456789abcdef";
    for (int b : {w & 0xFF, w >> 8}) hex += {kDigits[b >> 4], kDigits[b & 15]};
  }
  ASSERT_EQ(hex.size(), 120u);
  std::string bad_last = hex, bad_first = hex, bad_tail = hex + "00zz";
  bad_last[119] = 'g';
  bad_first[0] = 'z';
  const char* kNotHex = "the data block is not whole hex";
  const char* kNot60 = "the data block is not 60 bytes";
  struct Case {
    const char* what;
    std::string field;
    bool strict;
    const char* why;  // "" when read
    bool words;       // the row holds `words`, else the variant 0 block
  } cases[] = {
      {"strict whole", hex, true, "", true},
      {"strict dash", "-", true, kNot60, false},
      {"strict two digits short", hex.substr(0, 118), true, kNot60, false},
      {"strict two digits over", hex + "00", true, kNot60, false},
      {"strict odd count", hex.substr(0, 119), true, kNotHex, false},
      {"strict bad last digit", bad_last, true, kNotHex, false},
      {"strict bad first digit", bad_first, true, kNotHex, false},
      {"strict bad digit past 60 bytes", bad_tail, true, kNotHex, false},
      {"lenient whole", hex, false, "", true},
      {"lenient longer", hex + "0102", false, "", true},
      {"lenient odd tail", hex + "0", false, "", true},
      {"lenient bad digit past 60 bytes", bad_tail, false, "", true},
      {"lenient bad last digit", bad_last, false, "", false},
      {"lenient two digits short", hex.substr(0, 118), false, "", false},
      {"lenient dash", "-", false, "", false},
  };
  for (const Case& c : cases) {
    StateRecord r;
    EXPECT_EQ(parse_state_record("RANK 7 1 u - " + c.field, false, c.strict, r), c.why) << c.what;
    if (*c.why == '\0') {
      EXPECT_EQ(r.row.data, c.words ? words : default_rank_data(0)) << c.what;
    }
  }
}

// The snapshot's and the journal's checksum is zlib's CRC-32 whatever way
// it is summed: at every length around the wide steps, from every alignment,
// chained from a running value, and over a large run.
TEST(StateStore, ChecksumIsZlibsAtEveryLengthAndAlignment) {
  std::mt19937 random(51);
  std::string data(300000, '\0');
  for (char& c : data) c = static_cast<char>(random());
  auto zlib = [](uint32_t crc, std::string_view s) {
    return static_cast<uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
  };
  for (size_t offset = 0; offset < 16; ++offset)
    for (size_t n = 0; n <= 300; ++n) {
      const std::string_view s(data.data() + offset, n);
      ASSERT_EQ(state_crc(0, s), zlib(0, s)) << offset << " " << n;
      ASSERT_EQ(state_crc(0x9E3779B9u, s), zlib(0x9E3779B9u, s)) << offset << " " << n;
    }
  for (size_t n : {size_t{4096}, size_t{65536 + 13}, data.size() - 7}) {
    const std::string_view s(data.data() + 7, n);
    EXPECT_EQ(state_crc(0, s), zlib(0, s)) << n;
    // Summed in two pieces, as the snapshot's segments are.
    EXPECT_EQ(state_crc(state_crc(0, s.substr(0, 1000)), s.substr(1000)), zlib(0, s)) << n;
  }
}

namespace tovra::test {
namespace {

// The journal appends of a writer under a test's hand: a planned append
// fails with ENOSPC; one the test asks to hold waits until the test has
// asked the write after it, so that the two are written one by one, as when
// saves keep arriving.
class AppendPlan {
 public:
  // Appends fail where `failing` says, in call order (1 = the first); the
  // calls past the plan succeed.
  explicit AppendPlan(std::vector<bool> failing) : failing_(std::move(failing)) {}
  int on_append() {
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t call = ++entered_;
    const bool fails = call <= failing_.size() && failing_[call - 1];
    changed_.notify_all();
    // Bounded, so that an unplanned call can never hold the test up.
    if (call == held_) changed_.wait_for(lock, std::chrono::seconds(5), [&] { return released_ >= call; });
    return fails ? ENOSPC : 0;
  }
  // Whether the next append is planned to fail.
  bool next_fails() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_ < failing_.size() && failing_[entered_];
  }
  // Holds the next append, made after `first`, until `second` is done.
  void hold_between(const std::function<void()>& first, const std::function<void()>& second) {
    size_t call;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = call = entered_ + 1;
    }
    first();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(5), [&] { return entered_ >= call; });
    }
    second();
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = call;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> failing_;
  size_t entered_ = 0, held_ = 0, released_ = 0;
};

uint32_t counter_of(const Bytes& save) {
  return save.size() < 4 ? 0
                         : (uint32_t{save[0]} << 24) | (uint32_t{save[1]} << 16) | (uint32_t{save[2]} << 8) | save[3];
}

// A save record that carries its number.
Bytes numbered_record(uint32_t n) {
  Bytes record(1748, static_cast<uint8_t>(n));
  for (int b = 0; b < 4; ++b) record[b] = static_cast<uint8_t>(n >> (8 * (3 - b)));
  return record;
}

// Storing goes on: a later save of `uid` is stored, the writer stops with
// nothing left to say, and a start loads what was served.
void expect_storing_goes_on(ServiceState& s, StateWriter& w, const std::string& path, const std::string& uid,
                            uint32_t n) {
  PendingWrite later;
  ASSERT_EQ(save_request(s, uid, numbered_record(n), &later), "\x03\x03");
  EXPECT_EQ(wait_for(w, later.write), StateWriter::Outcome::Stored);
  while (w.compacting()) p::sleep_ms(1);
  w.stop();
  EXPECT_TRUE(w.take_failures().empty());
  expect_start_loads(s, path);
}

// Saves and ranking scores go on while the disk fills and empties between
// them: what each was answered is what the files hold when read back at any
// moment (as after a kill), and once the writer stops, the files hold what
// memory serves.
TEST(StateStore, FailedWritesAreNeverAnsweredAsStored) {
  struct Case {
    const char* what;
    std::vector<bool> failing;  // per append, in order
  } cases[] = {
      {"no append fails", {}},
      {"one fails, the next holds it", {false, true, false, false}},
      {"every other one fails", {true, false, true, false, true, false, true, false}},
      {"the disk stays full for several", {false, false, true, true, true, true, false}},
      {"the first ones fail", {true, true, false}},
      {"the last ones fail", {false, false, false, false, false, false, false, false, false, true, true, true, true}},
  };
  constexpr int kOps = 12;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    Opened o = open_sealed_state(path, 2);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ServiceState& s = *o.state;
    AppendPlan plan(k.failing);
    StateWriter w(s);
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      return step == StateWriter::FileStep::Append ? plan.on_append() : 0;
    });
    ASSERT_TRUE(w.start());
    std::map<std::string, uint32_t> saved;  // uid: number of the newest save answered stored
    std::map<std::string, int32_t> scored;  // uid: best score answered with its place
    struct Op {
      bool score;
      std::string uid;
      uint32_t n;
      PendingWrite pending;
      std::string answer;
    };
    auto ask = [&](Op& op) {
      if (op.score) {
        const HttpResponse r = s.handle_request("GET", "/salon/sreg/isr.php?ty=qunsr&s=" + std::to_string(op.n),
                                                {{"X-TOVRA-UID", op.uid}}, Bytes(60, 1), &op.pending);
        op.answer.assign(r.body.begin(), r.body.end());
      } else {
        op.answer = save_request(s, op.uid, numbered_record(op.n), &op.pending);
      }
    };
    // The answer each request gets as its write ends, which agrees with
    // the writer's outcome.
    auto settle = [&](Op& op) {
      const StateWriter::Outcome outcome = wait_for(w, op.pending.write);
      ASSERT_TRUE(op.pending.settled());
      EXPECT_EQ(op.pending.change->stored, outcome == StateWriter::Outcome::Stored);
      if (outcome == StateWriter::Outcome::Stored) {
        if (op.score)
          scored[op.uid] = std::max(scored[op.uid], static_cast<int32_t>(op.n));
        else
          saved[op.uid] = op.n;
      }
    };
    auto check_disk = [&](const char* when) {
      while (w.compacting()) p::sleep_ms(1);
      Opened back = open_server_state(path);
      ASSERT_EQ(back.read, StateFileRead::Loaded) << when << ": " << back.state->read_fault.text();
      for (const auto& [uid, n] : saved) {
        const auto it = back.state->accounts.find(uid);
        ASSERT_NE(it, back.state->accounts.end()) << when << " " << uid;
        EXPECT_GE(counter_of(it->second.qeb_save), n) << when << " " << uid;
      }
      for (const auto& [uid, score] : scored) {
        const auto row = std::find_if(back.state->ranking.begin(), back.state->ranking.end(),
                                      [&](const RankRow& r) { return r.uid == uid; });
        ASSERT_NE(row, back.state->ranking.end()) << when << " " << uid;
        EXPECT_GE(row->score, score) << when << " " << uid;
      }
    };
    for (int i = 0; i < kOps; ++i) {
      Op op{i % 3 == 2, (i % 3 == 2 ? "R" : "S") + std::to_string(i % 2), 100u + static_cast<uint32_t>(i), {}, {}};
      if (!plan.next_fails()) {
        ask(op);
        settle(op);
      } else {
        // The write after a failing one is asked while it is being made.
        Op next{false, "T" + std::to_string(i), 500u + static_cast<uint32_t>(i), {}, {}};
        plan.hold_between([&] { ask(op); }, [&] { ask(next); });
        settle(next);
        settle(op);
      }
      check_disk("while running");
    }
    w.stop();
    check_disk("after the stop");
    Opened back = open_server_state(path);
    EXPECT_TRUE(same_state(s, *back.state));
  }
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// Lines said by the writer until one holding `needle` came (bounded, so a
// writer that never says it fails the test instead of holding it up).
std::vector<std::string> lines_until(StateWriter& w, const std::string& needle) {
  std::vector<std::string> lines;
  const int64_t give_up = p::steady_ms() + 20000;
  while (p::steady_ms() < give_up) {
    for (std::string& line : w.take_failures()) lines.push_back(std::move(line));
    for (const std::string& line : lines)
      if (line.find(needle) != std::string::npos) return lines;
    p::sleep_ms(10);
  }
  return lines;
}

// The journal moved away, removed or replaced by a copy while the server
// runs: every account is written anew from memory, with a line, and storing
// goes on; whatever was answered as stored is in the files where a restart
// reads them, whether a save comes after or not.
TEST(StateStore, AJournalMovedUnderTheWriterIsWrittenAnew) {
  struct Case {
    const char* what;
    std::function<void(const std::string& journal)> change;
    const char* why;  // after the journal's name
  } cases[] = {
      {"removed", [](const std::string& j) { std::filesystem::remove(j); },
       " is no longer in its place: No such file or directory"},
      {"moved away", [](const std::string& j) { std::filesystem::rename(j, j + ".away"); },
       " is no longer in its place: No such file or directory"},
      {"replaced by a copy",
       [](const std::string& j) {
         std::filesystem::copy_file(j, j + ".copy");
         std::filesystem::rename(j + ".copy", j);
       },
       " was replaced by another file"},
  };
  for (const Case& k : cases) {
    for (const bool save_after : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (save_after ? ", a save after" : ", no save after"));
      TempDir dir;
      const std::string path = dir.file("helvar_state.db");
      const std::string journal = journal_path(path);
      Opened o = open_sealed_state(path, 2);
      ASSERT_EQ(o.read, StateFileRead::Loaded);
      ServiceState& s = *o.state;
      StateWriter w(s);
      ASSERT_TRUE(w.start());
      for (const char* uid : {"A", "B"}) {
        PendingWrite pending;
        ASSERT_EQ(save_request(s, uid, numbered_record(1), &pending), "\x03\x03");
        ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
      }
      PendingWrite score;
      s.handle_request("GET", "/salon/sreg/isr.php?ty=qunsr&s=777", {{"X-TOVRA-UID", "B"}}, Bytes(60, 2), &score);
      ASSERT_EQ(wait_for(w, score.write), StateWriter::Outcome::Stored);
      const std::string before = read_text(journal);
      k.change(journal);
      if (save_after) {
        PendingWrite pending;
        ASSERT_EQ(save_request(s, "A", numbered_record(2), &pending), "\x03\x03");
        EXPECT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
      }
      const std::string line =
          "[tovra_server] Wrote every account anew to " + journal + " (the journal " + journal + k.why + "); storing goes on\n";
      const std::vector<std::string> lines = lines_until(w, "anew");
      ASSERT_EQ(lines, std::vector<std::string>{line});
      while (w.compacting()) p::sleep_ms(1);
      expect_start_loads(s, path);
      if (std::string("moved away") == k.what) {
        EXPECT_EQ(read_text(journal + ".away"), before);
      }
      // Storing goes on in the new journal.
      expect_storing_goes_on(s, w, path, "C", 3);
    }
  }
}

// A folder put in the journal's place: every account cannot be renamed
// into place over it. The failure is said once with its cause, and a save
// after it is only counted; the saves meanwhile are answered as not stored,
// and once the folder is gone every account is written anew and storing
// goes on.
TEST(StateStore, AFolderInTheJournalsPlaceIsSaidUntilItGoes) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  const std::string journal = journal_path(path);
  Opened o = open_sealed_state(path, 2);
  ASSERT_EQ(o.read, StateFileRead::Loaded);
  ServiceState& s = *o.state;
  StateWriter w(s);
  ASSERT_TRUE(w.start());
  PendingWrite first;
  ASSERT_EQ(save_request(s, "A", numbered_record(1), &first), "\x03\x03");
  ASSERT_EQ(wait_for(w, first.write), StateWriter::Outcome::Stored);
  std::filesystem::remove(journal);
  std::filesystem::create_directories(journal + "/inside");
  for (uint32_t n : {2u, 3u}) {
    PendingWrite pending;
    ASSERT_EQ(save_request(s, "A", numbered_record(n), &pending), "\x03\x03");
    EXPECT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Failed) << n;
    ASSERT_TRUE(pending.settled());
    EXPECT_EQ(pending.change->answer, (Bytes{0x01, 0x00})) << n;
  }
  EXPECT_EQ(w.take_failures(),
            std::vector<std::string>{"[tovra_server] Failed to write state file " + path + ": the journal " + journal +
                                     " was replaced by another file; writing every account anew: cannot rename " +
                                     journal + ".tmp" + std::to_string(::getpid()) + " to " + journal +
                                     ": Is a directory\n"});
  EXPECT_EQ(w.take_repeated_failures(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(journal + "/inside"));
  std::filesystem::remove_all(journal);
  const std::vector<std::string> lines = lines_until(w, "anew");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[tovra_server] Wrote every account anew to " + journal + " (the journal " + journal +
                              " was replaced by another file); storing goes on\n");
  while (w.compacting()) p::sleep_ms(1);
  expect_start_loads(s, path);
  EXPECT_EQ(counter_of(s.accounts.at("A").qeb_save), 1u);
  expect_storing_goes_on(s, w, path, "C", 4);
}

// A state file that is no longer what the writer left there: the journal
// cut short (a log tool's ": >") or grown, the snapshot moved, removed, cut
// or written over, or replaced by an older copy, the journal set aside for
// a merge cut or removed. Every account is written anew with its line, no
// record ever follows a hole or a torn one, and the files hold every save
// answered stored, however the next merge goes.
TEST(StateStore, AStateFileChangedUnderTheWriterIsWrittenAnew) {
  struct Case {
    const char* what;
    bool set_aside;  // the change meets a journal left set aside by a merge that failed
    // Makes the change (the state file's path given); the reason the line names.
    std::function<std::string(const std::string& state)> change;
    // The change is made as the next record goes into the journal; the
    // line then ends with the sizes found after it.
    bool as_a_record_goes_in = false;
  };
  auto cut_to = [](const std::string& file, uint64_t size) {
    const uint64_t was = std::filesystem::file_size(file);
    std::filesystem::resize_file(file, size);
    return std::to_string(size) + " of the " + std::to_string(was) + " bytes written";
  };
  const std::string older = sealed_file(2);  // the snapshot the run began from
  const Case cases[] = {
      {"the journal cut to nothing", false,
       [&](const std::string& state) {
         return "the journal " + journal_path(state) + " was cut short: it holds " + cut_to(journal_path(state), 0);
       }},
      {"the journal cut as a record goes in", false,
       [&](const std::string& state) {
         std::filesystem::resize_file(journal_path(state), 0);
         return std::string();
       },
       true},
      {"the journal cut inside its last record", false,
       [&](const std::string& state) {
         const std::string j = journal_path(state);
         return "the journal " + j + " was cut short: it holds " + cut_to(j, std::filesystem::file_size(j) - 10);
       }},
      {"the journal grown by another program", false,
       [&](const std::string& state) {
         const std::string j = journal_path(state);
         const uint64_t was = std::filesystem::file_size(j);
         std::ofstream(j, std::ios::app) << "ACCOUNT X\n";
         return "the journal " + j + " holds " + std::to_string(was + 10) + " bytes, more than the " +
                std::to_string(was) + " written";
       }},
      {"the snapshot removed", false,
       [&](const std::string& state) {
         std::filesystem::remove(state);
         return "the state file " + state + " is no longer in its place: No such file or directory";
       }},
      {"the snapshot moved away", false,
       [&](const std::string& state) {
         std::filesystem::rename(state, state + ".away");
         return "the state file " + state + " is no longer in its place: No such file or directory";
       }},
      {"the snapshot replaced by an older copy", false,
       [&](const std::string& state) {
         write_text(state + ".older", older);
         std::filesystem::rename(state + ".older", state);
         return "the state file " + state + " was replaced by another file";
       }},
      {"an older copy written over the snapshot", false,
       [&](const std::string& state) {
         const uint64_t was = std::filesystem::file_size(state);
         std::ofstream(state, std::ios::trunc) << older;
         return "the state file " + state + " was cut short: it holds " + std::to_string(older.size()) + " of the " +
                std::to_string(was) + " bytes written";
       }},
      {"the snapshot cut to nothing", false,
       [&](const std::string& state) {
         return "the state file " + state + " was cut short: it holds " + cut_to(state, 0);
       }},
      {"the snapshot's own bytes written over it", false,
       [&](const std::string& state) {
         const std::string same = read_text(state);
         p::sleep_ms(50);  // a later time of change than the writer's
         std::ofstream(state, std::ios::trunc) << same;
         return "the state file " + state + " was written over by another program";
       }},
      {"the set-aside journal cut to nothing", true,
       [&](const std::string& state) {
         const std::string j = merging_journal_path(state);
         return "the journal " + j + " was cut short: it holds " + cut_to(j, 0);
       }},
      {"the set-aside journal removed", true,
       [&](const std::string& state) {
         std::filesystem::remove(merging_journal_path(state));
         return "the journal " + merging_journal_path(state) + " is no longer in its place: No such file or directory";
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    const std::string journal = journal_path(path);
    write_text(path, older);
    uint32_t n = 0;
    auto save = [&](ServiceState& s, StateWriter& w) {
      ++n;
      PendingWrite pending;
      EXPECT_EQ(save_request(s, "P" + std::to_string(n % 5), numbered_record(n), &pending), "\x03\x03") << n;
      return wait_for(w, pending.write);
    };
    // A merge that cannot make its temporary leaves the journal set aside.
    const std::string blocker = path + ".tmp" + std::to_string(::getpid());
    auto block = [&](bool on) {
      for (int i = 0; i < 100; ++i) {
        const std::string name = i == 0 ? blocker : blocker + "." + std::to_string(i);
        if (on)
          std::filesystem::create_directories(name);
        else
          std::filesystem::remove(name);
      }
    };
    {
      // A first run merges, so that the snapshot holds
      // accounts the journal does not; or its merges fail, and the journal
      // it set aside holds them.
      if (k.set_aside) block(true);
      Opened o = open_server_state(path);
      ASSERT_EQ(o.read, StateFileRead::Loaded);
      StateWriter w(*o.state);
      w.set_compaction_floor(16384);  // about 4 saves
      ASSERT_TRUE(w.start());
      for (int i = 0; i < 12; ++i) ASSERT_EQ(save(*o.state, w), StateWriter::Outcome::Stored);
      if (k.set_aside) {
        ASSERT_FALSE(lines_until(w, "Failed to rewrite").empty());
      }
      w.stop();
      ASSERT_GE(w.compactions_done(), k.set_aside ? 0u : 1u);
    }
    // The run the change meets: with the usual floor no merge of its own
    // runs meanwhile, and one left over fails again first.
    Opened o = open_server_state(path);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ASSERT_EQ(p::path_exists(merging_journal_path(path)), k.set_aside);
    ServiceState& s = *o.state;
    StateWriter w(s);
    std::atomic<bool> change_in_append{false};
    std::atomic<uint64_t> cut_from{0};
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      if (step == StateWriter::FileStep::Append && change_in_append.exchange(false)) {
        cut_from = std::filesystem::file_size(journal);
        k.change(path);
      }
      return 0;
    });
    ASSERT_TRUE(w.start());
    if (k.set_aside) {
      ASSERT_FALSE(lines_until(w, "Failed to rewrite").empty());
    }
    while (w.compacting()) p::sleep_ms(1);
    ASSERT_EQ(save(s, w), StateWriter::Outcome::Stored);
    ASSERT_TRUE(w.take_failures().empty());
    std::string why;
    if (k.as_a_record_goes_in)
      change_in_append = true;
    else
      why = k.change(path);
    block(false);
    EXPECT_EQ(save(s, w), StateWriter::Outcome::Stored);
    const std::vector<std::string> lines = lines_until(w, "anew");
    if (k.as_a_record_goes_in) {
      // The record went to the journal's new end, not past a hole: the
      // journal holds it alone, short of what was written before it.
      why = "the journal " + journal + " was cut short: it holds ";
      ASSERT_EQ(lines.size(), 1u);
      const size_t at = lines[0].find(why);
      ASSERT_NE(at, std::string::npos) << lines[0];
      uint64_t held = 0, written = 0;
      ASSERT_EQ(std::sscanf(lines[0].c_str() + at + why.size(), "%" SCNu64 " of the %" SCNu64, &held, &written), 2)
          << lines[0];
      EXPECT_GT(held, 0u);
      EXPECT_EQ(written, cut_from + held) << lines[0];
      why += std::to_string(held) + " of the " + std::to_string(written) + " bytes written";
    }
    // A journal that cannot take the records is written anew; else the
    // snapshot is, behind a record of every account in the journal.
    const bool journal_changed = why.rfind("the journal " + journal + " ", 0) == 0;
    const std::string line = "[tovra_server] Wrote every account anew to " + (journal_changed ? journal : path) + " (" +
                             why + "); storing goes on\n";
    EXPECT_EQ(lines, std::vector<std::string>{line});
    while (w.compacting()) p::sleep_ms(1);
    expect_start_loads(s, path);
    // Storing goes on, never past a hole.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(save(s, w), StateWriter::Outcome::Stored);
    w.stop();
    EXPECT_TRUE(w.take_failures().empty());
    EXPECT_FALSE(p::path_exists(merging_journal_path(path)));
    EXPECT_EQ(read_text(journal).find('\0'), std::string::npos);
    Opened last = open_server_state(path);
    ASSERT_EQ(last.read, StateFileRead::Loaded) << last.state->read_fault.text();
    EXPECT_TRUE(last.state->read_notice.empty()) << last.state->read_notice;
    EXPECT_TRUE(same_state(s, *last.state));
  }
}

// The snapshot replaced, or the journal set aside cut short, as a merge is
// about to put its new snapshot in place: the merge is not put in place
// over the change, which is said, and the snapshot is written anew.
TEST(StateStore, AStateFileChangedAsAMergeEndsIsWrittenAnew) {
  const std::string older = sealed_file(2);
  struct Case {
    const char* what;
    std::function<void(const std::string& state)> change;
    const char* why;  // after the file's name
    bool set_aside;   // the file is the set-aside journal, not the snapshot
  } cases[] = {
      {"the snapshot replaced by an older copy",
       [&](const std::string& state) {
         write_text(state + ".older", older);
         std::filesystem::rename(state + ".older", state);
       },
       " was replaced by another file", false},
      {"the set-aside journal cut to nothing",
       [](const std::string& state) { std::filesystem::resize_file(merging_journal_path(state), 0); },
       " was cut short: it holds 0 of the ", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    write_text(path, older);
    Opened o = open_server_state(path);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ServiceState& s = *o.state;
    // A merge's rename is the step it takes once its temporary is written.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    std::atomic<bool> armed{false}, done{false};
    StateWriter w(s);
    w.set_compaction_floor(16384);  // about 4 saves
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      if (step == StateWriter::FileStep::NewFile && p::path_exists(tmp) && armed.exchange(false)) {
        k.change(path);
        done = true;
      }
      return 0;
    });
    ASSERT_TRUE(w.start());
    armed = true;
    for (uint32_t n = 1; n <= 40 && !done; ++n) {
      PendingWrite pending;
      ASSERT_EQ(save_request(s, "P" + std::to_string(n % 5), numbered_record(n), &pending), "\x03\x03");
      ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
      while (w.compacting()) p::sleep_ms(1);
    }
    ASSERT_TRUE(done);
    const std::vector<std::string> lines = lines_until(w, "anew");
    ASSERT_EQ(lines.size(), 1u);
    const std::string file = k.set_aside ? merging_journal_path(path) : path;
    EXPECT_EQ(lines[0].rfind("[tovra_server] Wrote every account anew to " + path + " (" +
                                 (k.set_aside ? "the journal " : "the state file ") + file + k.why,
                             0),
              0u)
        << lines[0];
    expect_storing_goes_on(s, w, path, "Q", 99);
  }
}

// The snapshot gone and its new one not to be written: a folder stands in
// its place (left as it is), the new one cannot be renamed into place, or
// the journal will not take the record of every account that goes before
// it. The failure is said once and tried again once a second, saves go on
// being stored in the journal where it takes them, and once the cause is
// gone every account is written anew.
TEST(StateStore, ASnapshotThatCannotBeWrittenAnewLosesNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& state)> change;
    // Whether a file step fails: an append (the how-many-th since the
    // change) or a new file or a rename (likewise); 0, or the errno.
    std::function<int(StateWriter::FileStep, int)> fault;
    const char* failure;  // the failure line after the state file's name
    bool journal_anew;    // every account is then written to a new journal
    std::function<void(const std::string& state)> mend;
  };
  auto gone = [](const std::string& state) { std::filesystem::rename(state, state + ".away"); };
  auto none = [](StateWriter::FileStep, int) { return 0; };
  const Case cases[] = {
      {"a folder in its place",
       [](const std::string& state) {
         std::filesystem::remove(state);
         std::filesystem::create_directories(state + "/inside");
       },
       none, ": the state file @ was replaced by another file; writing every account anew: @: it is not a regular file",
       false, [](const std::string& state) { std::filesystem::remove_all(state); }},
      {"the new snapshot not to be renamed into place", gone,
       [](StateWriter::FileStep step, int n) { return step == StateWriter::FileStep::NewFile && n % 2 == 0 ? EACCES : 0; },
       ": the state file @ is no longer in its place: No such file or directory; writing every account anew: cannot "
       "rename @.tmp# to @: Permission denied",
       false, [](const std::string&) {}},
      {"the journal refusing the record of every account", gone,
       [](StateWriter::FileStep step, int n) { return step == StateWriter::FileStep::Append && n == 2 ? ENOSPC : 0; },
       ": cannot write @.journal: No space left on device", true, [](const std::string&) {}},
  };
  auto named = [](std::string text, const std::string& state) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, state);
    for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, std::to_string(::getpid()));
    return text;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    Opened o = open_sealed_state(path, 2);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ServiceState& s = *o.state;
    std::atomic<bool> changed{false}, mended{false};
    std::atomic<int> appends{0}, new_files{0};
    StateWriter w(s);
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      if (!changed || mended) return 0;
      return k.fault(step, step == StateWriter::FileStep::Append ? ++appends : ++new_files);
    });
    ASSERT_TRUE(w.start());
    uint32_t n = 0;
    std::map<std::string, uint32_t> stored;  // uid: the newest save answered stored
    auto save = [&] {
      ++n;
      const std::string uid = "P" + std::to_string(n % 3);
      PendingWrite pending;
      EXPECT_EQ(save_request(s, uid, numbered_record(n), &pending), "\x03\x03");
      const StateWriter::Outcome outcome = wait_for(w, pending.write);
      if (outcome == StateWriter::Outcome::Stored) stored[uid] = n;
      return outcome;
    };
    ASSERT_EQ(save(), StateWriter::Outcome::Stored);
    k.change(path);
    changed = true;
    const int64_t began = p::steady_ms();
    EXPECT_EQ(save(), StateWriter::Outcome::Stored);  // its own record is in the journal
    for (int i = 0; i < 5; ++i) save();
    const int64_t took = p::steady_ms() - began;
    EXPECT_EQ(w.take_failures(),
              std::vector<std::string>{"[tovra_server] Failed to write state file " + path + named(k.failure, path) + "\n"});
    if (!k.journal_anew) {
      // Tried again once a second at most, not at every save, which goes
      // on into the journal.
      EXPECT_LE(w.take_repeated_failures(), static_cast<uint64_t>(took / 1000 + 1)) << took << " ms";
      EXPECT_EQ(stored.at("P" + std::to_string(n % 3)), n);
      // The writer's own tries while nothing is asked (seen where the
      // rename is refused, two file steps a try) are no writes of their
      // own: neither said nor counted.
      if (new_files > 0) {
        const int tried = new_files;
        for (const int64_t give_up = p::steady_ms() + 20000; new_files < tried + 4 && p::steady_ms() < give_up;)
          p::sleep_ms(10);
        ASSERT_GE(new_files.load(), tried + 4);
        EXPECT_TRUE(w.take_failures().empty());
        EXPECT_EQ(w.take_repeated_failures(), 0u);
      }
    }
    if (std::string("a folder in its place") == k.what) {
      EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    }
    k.mend(path);
    mended = true;
    const std::vector<std::string> lines = lines_until(w, "anew");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[tovra_server] Wrote every account anew to " + (k.journal_anew ? journal_path(path) : path) +
                                " (the state file " + path +
                                " is no longer in its place: No such file or directory); storing goes on\n");
    EXPECT_EQ(save(), StateWriter::Outcome::Stored);
    while (w.compacting()) p::sleep_ms(1);
    w.stop();
    Opened back = open_server_state(path);
    ASSERT_EQ(back.read, StateFileRead::Loaded) << back.state->read_fault.text();
    EXPECT_TRUE(same_state(s, *back.state));
    for (const auto& [uid, newest] : stored) EXPECT_GE(counter_of(back.state->accounts.at(uid).qeb_save), newest) << uid;
  }
}

// A failing write is said once; the same failure again is only counted,
// until a write is stored again, which is said with the count of the writes
// that had failed; a failure after that is said again.
TEST(StateStore, AFailingWriteIsSaidOnceThenCounted) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  Opened o = open_sealed_state(path, 1);
  ASSERT_EQ(o.read, StateFileRead::Loaded);
  ServiceState& s = *o.state;
  std::atomic<bool> full{true};
  std::atomic<int> appends{0};
  StateWriter w(s);
  w.set_fault_for_test([&](StateWriter::FileStep step) {
    if (step != StateWriter::FileStep::Append) return 0;
    ++appends;
    return full ? ENOSPC : 0;
  });
  // Merged after every write: the merge that follows the last try again
  // keeps the ids to come.
  w.set_compaction_floor(1);
  ASSERT_TRUE(w.start());
  auto save = [&](uint32_t n) {
    PendingWrite pending;
    EXPECT_EQ(save_request(s, "P" + std::to_string(n % 3), numbered_record(n), &pending), "\x03\x03");
    return wait_for(w, pending.write);
  };
  const std::string failed =
      "[tovra_server] Failed to write state file " + path + ": cannot write " + journal_path(path) + ": No space left on device\n";
  for (uint32_t n = 1; n <= 10; ++n) EXPECT_EQ(save(n), StateWriter::Outcome::Failed) << n;
  EXPECT_EQ(w.take_failures(), std::vector<std::string>{failed});
  for (uint32_t n = 11; n <= 14; ++n) EXPECT_EQ(save(n), StateWriter::Outcome::Failed) << n;
  EXPECT_TRUE(w.take_failures().empty());
  full = false;
  EXPECT_EQ(save(15), StateWriter::Outcome::Stored);
  // The count not yet taken comes before the line that ends it.
  EXPECT_EQ(w.take_failures(),
            (std::vector<std::string>{tovra::server::repeated_failures_line(13),
                                      "[tovra_server] Wrote state file " + path +
                                          " again, after 14 writes that had failed\n"}));
  EXPECT_EQ(w.take_repeated_failures(), 0u);
  // Stored as any write is: nothing to say.
  EXPECT_EQ(save(18), StateWriter::Outcome::Stored);
  EXPECT_TRUE(w.take_failures().empty());
  full = true;
  // A name that a load brings goes with the next write, which fails.
  s.handle_request("GET", "/salon/sreg/isr.php?ty=load", {{"X-TOVRA-UID", "P0"}, {"X-TOVRA-NAME", "RENAMED"}}, {});
  EXPECT_EQ(save(16), StateWriter::Outcome::Failed);
  EXPECT_EQ(save(17), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.take_failures(), std::vector<std::string>{failed});
  EXPECT_EQ(w.take_repeated_failures(), 1u);
  EXPECT_EQ(w.take_repeated_failures(), 0u);
  // The writer's own tries again, once a second while nothing is asked,
  // fail too: they are no writes of their own, neither said nor counted.
  const int asked = appends;
  for (const int64_t give_up = p::steady_ms() + 20000; appends < asked + 2 && p::steady_ms() < give_up;) p::sleep_ms(10);
  ASSERT_GE(appends.load(), asked + 2);
  full = false;
  w.stop();  // the last try writes what memory still serves of what failed
  EXPECT_EQ(w.take_failures(), std::vector<std::string>{"[tovra_server] Wrote state file " + path +
                                                        " again, after 2 writes that had failed\n"});
  Opened back = open_server_state(path);
  ASSERT_EQ(back.read, StateFileRead::Loaded) << back.state->read_fault.text();
  EXPECT_TRUE(same_state(s, *back.state));
  EXPECT_EQ(back.state->accounts.at("P0").name, "RENAMED");
  EXPECT_EQ(counter_of(back.state->accounts.at("P0").qeb_save), 18u);
  // P1's and P2's saves were all answered as not stored: no account.
  EXPECT_EQ(back.state->accounts.count("P1") + back.state->accounts.count("P2"), 0u);
}

// What one failed write carried and memory still serves (a name a load
// brought) is written again as memory holds it, within a second without a
// write or at the stop, said with a line; what it changed is given back,
// so a new account's failed first save leaves nothing to write, and no
// empty record is written for it.
TEST(StateStore, WhatAFailedWriteStillServesIsWrittenAgain) {
  struct Case {
    const char* what;
    bool there;  // the account was stored before
    bool stop;   // written by the stop's last try, else by the try once a second
  } cases[] = {
      {"a name it carried, tried again within a second", true, false},
      {"a name it carried, at the stop", true, true},
      {"a new account's first save, at the stop", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    Opened o = open_sealed_state(path, 1);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ServiceState& s = *o.state;
    const std::string uid = k.there ? "P0" : "NEW";
    std::atomic<bool> full{true};
    StateWriter w(s);
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      return step == StateWriter::FileStep::Append && full ? ENOSPC : 0;
    });
    ASSERT_TRUE(w.start());
    if (k.there)
      s.handle_request("GET", "/salon/sreg/isr.php?ty=load", {{"X-TOVRA-UID", uid}, {"X-TOVRA-NAME", "RENAMED"}}, {});
    PendingWrite pending;
    ASSERT_EQ(save_request(s, uid, numbered_record(5), &pending), "\x03\x03");
    ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Failed);
    EXPECT_EQ(pending.change->answer, (Bytes{0x01, 0x00}));
    full = false;
    const std::string again = "[tovra_server] Wrote state file " + path + " again, after 1 writes that had failed\n";
    if (k.stop) {
      w.stop();
      const std::vector<std::string> lines = w.take_failures();
      EXPECT_EQ(std::count(lines.begin(), lines.end(), again), k.there ? 1 : 0);
    } else {
      const std::vector<std::string> lines = lines_until(w, "again");
      EXPECT_EQ(std::count(lines.begin(), lines.end(), again), 1);
    }
    Opened back = open_server_state(path);
    ASSERT_EQ(back.read, StateFileRead::Loaded) << back.state->read_fault.text();
    EXPECT_EQ(back.state->read_notice, "");
    if (k.there) {
      const ServiceAccount& a = back.state->accounts.at(uid);
      EXPECT_EQ(a.name, "RENAMED");
      EXPECT_EQ(a.qeb_save, Bytes(40, 0x10)) << "the save stored before";
    } else {
      EXPECT_EQ(back.state->accounts.count(uid), 0u);
    }
    w.stop();
    EXPECT_TRUE(same_state(s, *back.state));
  }
}

// A data folder that refuses new files and renames (made read-only while
// the server runs): saves still go to the open journal, and the merge that
// cannot set it aside is said once and tried only as the journal grows;
// the whole state that cannot be written anew is tried once a second, and
// written once the folder takes files again.
TEST(StateStore, AFolderThatRefusesNewFilesLosesNothing) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  const std::string journal = journal_path(path);
  Opened o = open_sealed_state(path, 1);
  ASSERT_EQ(o.read, StateFileRead::Loaded);
  ServiceState& s = *o.state;
  std::atomic<bool> locked{true};
  std::atomic<int> refused{0};
  StateWriter w(s);
  w.set_compaction_floor(16384);  // about 4 saves
  w.set_fault_for_test([&](StateWriter::FileStep step) {
    if (step != StateWriter::FileStep::NewFile || !locked) return 0;
    ++refused;
    return EACCES;
  });
  ASSERT_TRUE(w.start());
  auto save = [&](uint32_t n) {
    PendingWrite pending;
    EXPECT_EQ(save_request(s, "P" + std::to_string(n % 3), numbered_record(n), &pending), "\x03\x03");
    return wait_for(w, pending.write);
  };
  for (uint32_t n = 1; n <= 40; ++n) ASSERT_EQ(save(n), StateWriter::Outcome::Stored) << n;
  EXPECT_EQ(w.take_failures(),
            std::vector<std::string>{"[tovra_server] Failed to set the journal " + journal + " aside: Permission denied\n"});
  // Tried as the journal grew by the floor, not at every save.
  EXPECT_GE(refused.load(), 2);
  EXPECT_LE(refused.load(), 20);
  EXPECT_EQ(w.take_repeated_failures(), static_cast<uint64_t>(refused.load() - 1));
  EXPECT_EQ(w.compactions_done(), 0u);

  // Now the journal goes too: nothing can be stored until the folder takes
  // the whole state.
  std::filesystem::remove(journal);
  EXPECT_EQ(save(41), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.take_failures(),
            std::vector<std::string>{"[tovra_server] Failed to write state file " + path + ": the journal " + journal +
                                     " is no longer in its place: No such file or directory; writing every account "
                                     "anew: cannot create " + journal + ".tmp" + std::to_string(::getpid()) +
                                     ": Permission denied\n"});
  locked = false;
  const std::vector<std::string> lines = lines_until(w, "anew");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[tovra_server] Wrote every account anew to " + journal + " (the journal " + journal +
                              " is no longer in its place: No such file or directory); storing goes on\n");
  EXPECT_EQ(save(42), StateWriter::Outcome::Stored);
  while (w.compacting()) p::sleep_ms(1);
  EXPECT_GE(w.compactions_done(), 1u);
  w.stop();
  expect_start_loads(s, path);
  EXPECT_FALSE(p::path_exists(merging_journal_path(path)));
}

// A writer on a data folder whose lock it holds, as the server's: the state
// loaded through the lock, as the start loads it.
struct HeldFolder {
  explicit HeldFolder(const std::string& folder) : data(folder) {
    state.server_file_form = true;
    state.fill_npc_ranking();
    p::HeldLock lock;
    locked = p::try_lock_folder(data, lock);
    writer.hold_folder(std::move(lock), data);
    read = state.open_state_file(writer.folder_path() + "/helvar_state.db");
  }
  // A save of `uid` and how its write ended.
  StateWriter::Outcome save(const std::string& uid, uint32_t n) {
    PendingWrite pending;
    EXPECT_EQ(save_request(state, uid, numbered_record(n), &pending), "\x03\x03");
    return wait_for(writer, pending.write);
  }
  std::string state_file() const { return data + "/helvar_state.db"; }

  std::string data;
  ServiceState state;
  StateWriter writer{state};
  bool locked = false;
  StateFileRead read = StateFileRead::Missing;
};

// Whether another server could take the lock of `folder` now.
bool lock_is_free(const std::string& folder) {
  p::HeldLock probe;
  return p::try_lock_folder(folder, probe);
}

// Another folder put at the data folder's name while the server runs (a
// restore's or a sync tool's copy, or a fresh folder after the old one was
// moved aside): its lock is taken and the old one's let go, every account
// is written anew into it, whether a save comes or not, and nothing more
// goes into the folder moved away; storing goes on where a restart reads.
TEST(StateStore, AnotherFolderAtTheDataFoldersNameIsLockedAndWrittenAnew) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string& data)> change;
  } cases[] = {
      {"replaced by a copy", replace_folder_by_copy},
      {"moved aside and made anew",
       [](const std::string& d) {
         fs::create_directory(d + ".fresh");
         put_in_place_of(d, d + ".fresh", d + ".old");
       }},
      {"a link to another folder put at its name",
       [](const std::string& d) {
         fs::create_directory(d + ".other");
         fs::create_directory_symlink(d + ".other", d + ".link");
         put_in_place_of(d, d + ".link", d + ".old");
       }},
  };
  for (const Case& k : cases) {
    for (const bool save_after : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (save_after ? ", a save after" : ", no save after"));
      TempDir dir;
      const std::string data = dir.file("data");
      fs::create_directory(data);
      write_text(data + "/helvar_state.db", sealed_file(2));
      HeldFolder h(data);
      ASSERT_TRUE(h.locked);
      ASSERT_EQ(h.read, StateFileRead::Loaded);
      StateWriter& w = h.writer;
      ASSERT_TRUE(w.start());
      for (const char* uid : {"A", "B"}) ASSERT_EQ(h.save(uid, 1), StateWriter::Outcome::Stored);
      EXPECT_FALSE(lock_is_free(data));
      k.change(data);
      const std::string old_folder = read_text(data + ".old/helvar_state.db.journal");
      if (save_after) {
        EXPECT_EQ(h.save("A", 2), StateWriter::Outcome::Stored);
      }
      const std::string journal = data + "/helvar_state.db.journal";
      EXPECT_EQ(lines_until(w, "anew"), std::vector<std::string>{"[tovra_server] Wrote every account anew to " +
                                                                 journal + " (the data folder " + data +
                                                                 " is another folder now); storing goes on\n"});
      while (w.compacting()) p::sleep_ms(1);
      expect_start_loads(h.state, h.state_file());
      EXPECT_FALSE(lock_is_free(data)) << "the folder at the name is held";
      EXPECT_TRUE(lock_is_free(data + ".old")) << "the folder moved away is let go";
      expect_storing_goes_on(h.state, w, h.state_file(), "C", 3);
      EXPECT_EQ(read_text(data + ".old/helvar_state.db.journal"), old_folder);
      EXPECT_EQ(h.state.accounts.count("C"), 1u);
    }
  }
}

// The folder at the name changes again between the writer's look and its
// write: the write lands in the folder it holds, wherever that is now. A
// folder another server holds is never written into: saves are answered as
// not stored, said once in a line naming the folder and then counted, and
// the folder is not taken over once that server is gone (what it stored
// there is not in this one's memory). The stop then finds the state of
// every account off the disk a restart reads.
TEST(StateStore, AFolderHeldByAnotherServerIsNeverWrittenInto) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string data = dir.file("data");
  fs::create_directory(data);
  write_text(data + "/helvar_state.db", sealed_file(2));
  std::atomic<bool> move_again{false};
  p::HeldLock other_server;
  HeldFolder h(data);
  ASSERT_TRUE(h.locked);
  StateWriter& w = h.writer;
  w.set_fault_for_test([&](StateWriter::FileStep step) {
    // As every account goes anew into the folder just taken.
    if (step == StateWriter::FileStep::NewFile && move_again.exchange(false)) {
      fs::rename(data, data + ".moved");
      fs::create_directory(data);
      EXPECT_TRUE(p::try_lock_folder(data, other_server));
    }
    return 0;
  });
  ASSERT_TRUE(w.start());
  ASSERT_EQ(h.save("A", 1), StateWriter::Outcome::Stored);
  move_again = true;
  fs::create_directory(data + ".fresh");
  put_in_place_of(data, data + ".fresh", data + ".old");
  ASSERT_EQ(h.save("A", 2), StateWriter::Outcome::Stored);
  // The writer's look of a second may say the refusal below already.
  std::vector<std::string> lines = w.take_failures();
  while (w.compacting()) p::sleep_ms(1);
  expect_start_loads(h.state, data + ".moved/helvar_state.db");
  EXPECT_TRUE(fs::is_empty(data));

  const std::string refused = "[tovra_server] Data folder " + data +
                              " is another folder now, held by another server; nothing more is stored until this "
                              "server is restarted\n";
  for (uint32_t n : {3u, 4u}) {
    PendingWrite pending;
    ASSERT_EQ(save_request(h.state, "P1", numbered_record(n), &pending), "\x03\x03");
    EXPECT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Failed) << n;
    ASSERT_TRUE(pending.settled());
    EXPECT_EQ(pending.change->answer, (Bytes{0x01, 0x00})) << n;
  }
  for (std::string& line : w.take_failures()) lines.push_back(std::move(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"[tovra_server] Wrote every account anew to " + data +
                                                 "/helvar_state.db.journal (the data folder " + data +
                                                 " is another folder now); storing goes on\n",
                                             refused}));
  // The second refusal is counted, and so is the first when the writer's
  // look of a second said the line before it.
  const uint64_t counted = w.take_repeated_failures();
  EXPECT_GE(counted, 1u);
  EXPECT_LE(counted, 2u);
  EXPECT_TRUE(fs::is_empty(data));
  other_server.release();
  EXPECT_EQ(h.save("P1", 5), StateWriter::Outcome::Failed);
  EXPECT_TRUE(fs::is_empty(data));
  EXPECT_TRUE(lock_is_free(data));
  EXPECT_EQ(h.state.accounts.at("P1").qeb_save, Bytes(40, 0x11)) << "the save the snapshot held";
  w.take_failures();
  // Yet another folder at the name is one no other server wrote into.
  fs::create_directory(data + ".fresh");
  put_in_place_of(data, data + ".fresh", data + ".other");
  EXPECT_EQ(h.save("P1", 6), StateWriter::Outcome::Stored);
  // The refusal of save 5 counted, before the line that ends the refusals.
  EXPECT_EQ(w.take_failures(), (std::vector<std::string>{server::repeated_failures_line(1),
                                                         "[tovra_server] Wrote every account anew to " + data +
                                                             "/helvar_state.db.journal (the data folder " + data +
                                                             " is another folder now); storing goes on\n"}));
  EXPECT_TRUE(fs::is_empty(data + ".other"));
  expect_storing_goes_on(h.state, w, h.state_file(), "C", 7);
}

// No folder at the data folder's name (moved away, or a file in its place):
// nothing is stored, said once and then counted; once the folder held is
// back at its name, storing goes on, said, with nothing to write anew, and
// once another folder is, every account is written anew into it.
TEST(StateStore, NoFolderAtTheDataFoldersNameStoresNothingUntilItIsBack) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string& data)> put;
    const char* why;
    bool back;  // the folder held comes back, or another one is made
  } cases[] = {
      {"moved away", [](const std::string&) {}, "No such file or directory", true},
      {"a file in its place", [](const std::string& d) { write_text(d, "x"); }, "Not a directory", true},
      {"moved away, then another made", [](const std::string&) {}, "No such file or directory", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string data = dir.file("data");
    fs::create_directory(data);
    write_text(data + "/helvar_state.db", sealed_file(2));
    HeldFolder h(data);
    StateWriter& w = h.writer;
    ASSERT_TRUE(w.start());
    ASSERT_EQ(h.save("A", 1), StateWriter::Outcome::Stored);
    fs::rename(data, data + ".away");
    k.put(data);
    const std::string journal = read_text(data + ".away/helvar_state.db.journal");
    EXPECT_EQ(h.save("A", 2), StateWriter::Outcome::Failed);
    EXPECT_EQ(h.save("B", 3), StateWriter::Outcome::Failed);
    EXPECT_EQ(w.take_failures(), std::vector<std::string>{"[tovra_server] Data folder " + data + " is no longer there: " +
                                                          k.why + "; nothing is stored until it is\n"});
    // The second refusal is counted, and so is the first when the writer's
    // look of a second said the line before it.
    const uint64_t counted = w.take_repeated_failures();
    EXPECT_GE(counted, 1u);
    EXPECT_LE(counted, 2u);
    EXPECT_EQ(read_text(data + ".away/helvar_state.db.journal"), journal);
    fs::remove(data);
    if (k.back)
      fs::rename(data + ".away", data);
    else
      fs::create_directory(data);
    EXPECT_EQ(h.save("A", 4), StateWriter::Outcome::Stored);
    EXPECT_EQ(w.take_failures(),
              std::vector<std::string>{k.back ? "[tovra_server] Data folder " + data +
                                                    " is the folder held again; storing goes on\n"
                                              : "[tovra_server] Wrote every account anew to " + data +
                                                    "/helvar_state.db.journal (the data folder " + data +
                                                    " is another folder now); storing goes on\n"});
    EXPECT_EQ(counter_of(h.state.accounts.at("A").qeb_save), 4u);
    while (w.compacting()) p::sleep_ms(1);
    expect_storing_goes_on(h.state, w, h.state_file(), "C", 5);
    EXPECT_EQ(w.unstored().accounts, 0u);
  }
}

// The lines name the files by the data folder as given, never by the path
// through its lock, however often a line names them and however long the
// folder's name.
TEST(StateStore, LinesNameTheDataFolderAsGiven) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string data = dir.file("a-data-folder-whose-name-is-longer-than-the-head-of-a-line");
  fs::create_directory(data);
  write_text(data + "/helvar_state.db", sealed_file(1));
  HeldFolder h(data);
  StateWriter& w = h.writer;
  std::atomic<bool> refused{true};
  w.set_fault_for_test([&](StateWriter::FileStep step) {
    return step == StateWriter::FileStep::NewFile && refused ? EACCES : 0;
  });
  ASSERT_TRUE(w.start());
  ASSERT_NE(w.folder_path(), data);
  fs::remove(data + "/helvar_state.db.journal");
  EXPECT_EQ(h.save("A", 1), StateWriter::Outcome::Failed);
  const std::string journal = data + "/helvar_state.db.journal";
  EXPECT_EQ(w.take_failures(),
            std::vector<std::string>{"[tovra_server] Failed to write state file " + h.state_file() + ": the journal " +
                                     journal + " is no longer in its place: No such file or directory; writing every "
                                     "account anew: cannot create " + journal + ".tmp" + std::to_string(::getpid()) +
                                     ": Permission denied\n"});
  refused = false;
  const std::vector<std::string> lines = lines_until(w, "anew");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[tovra_server] Wrote every account anew to " + journal + " (the journal " + journal +
                              " is no longer in its place: No such file or directory); storing goes on\n");
  while (w.compacting()) p::sleep_ms(1);
  expect_storing_goes_on(h.state, w, h.state_file(), "C", 2);
}

// A stop finds what the files a restart reads lack, once a write of the run
// failed: none when every failed write was given back, the accounts whose
// stored save or score went with a journal that was emptied and could not
// be written anew, and every account when a start would refuse the files.
TEST(StateStore, AStopCountsTheAccountsWhoseStateIsNotOnDisk) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Done after the saves of S0..S2, with the errno the appends and the
    // new files then fail with; the last save's outcome.
    std::function<void(const std::string& path, std::atomic<int>& append, std::atomic<int>& new_file)> change;
    StateWriter::Outcome last;
    size_t unstored;  // of 6 accounts
    bool why;
  } cases[] = {
      {"nothing failed", [](const std::string&, std::atomic<int>&, std::atomic<int>&) {},
       StateWriter::Outcome::Stored, 0, false},
      {"a failed save given back", [](const std::string&, std::atomic<int>& a, std::atomic<int>&) { a = ENOSPC; },
       StateWriter::Outcome::Failed, 0, false},
      {"the journal emptied and not to be written anew",
       [](const std::string& path, std::atomic<int>&, std::atomic<int>& f) {
         f = EFBIG;
         fs::resize_file(journal_path(path), 0);
       },
       StateWriter::Outcome::Failed, 4, false},
      {"a snapshot a start would refuse",
       [](const std::string& path, std::atomic<int>&, std::atomic<int>& f) {
         f = EFBIG;
         std::ofstream(path, std::ios::app) << "ACCOUNT\n";
       },
       StateWriter::Outcome::Stored, 6, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    Opened o = open_sealed_state(path, 3);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ServiceState& s = *o.state;
    std::atomic<int> append{0}, new_file{0};
    StateWriter w(s);
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      return step == StateWriter::FileStep::Append ? append.load() : new_file.load();
    });
    ASSERT_TRUE(w.start());
    for (uint32_t n = 0; n < 3; ++n) {
      PendingWrite pending;
      ASSERT_EQ(save_request(s, "S" + std::to_string(n), numbered_record(n), &pending), "\x03\x03");
      ASSERT_EQ(wait_for(w, pending.write), StateWriter::Outcome::Stored);
    }
    // An account the snapshot holds, whose ranking score only the journal does.
    PendingWrite score;
    s.handle_request("GET", "/salon/sreg/isr.php?ty=qunsr&s=777", {{"X-TOVRA-UID", "P1"}}, Bytes(60, 2), &score);
    ASSERT_EQ(wait_for(w, score.write), StateWriter::Outcome::Stored);
    k.change(path, append, new_file);
    PendingWrite last;
    ASSERT_EQ(save_request(s, "P0", numbered_record(9), &last), "\x03\x03");
    EXPECT_EQ(wait_for(w, last.write), k.last);
    w.stop();
    EXPECT_EQ(w.unstored().accounts, k.unstored);
    EXPECT_EQ(w.unstored().of, 6u);
    EXPECT_EQ(w.unstored().why.find(path + " line "), k.why ? 0u : std::string::npos) << w.unstored().why;
  }
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// A save answered as not stored is left in no file, whatever became of the
// journal as its record went in: cut short by a log tool (the record then
// at its start), cut as the write itself fails, or moved away with another
// file put in its place; or, behind a snapshot moved away, the journal cut
// as the record of every account that goes before the new snapshot goes
// in. New files are refused from then on, so every account cannot be
// written anew and the save is answered as not stored: no file holds its
// record, a start on the files as they are serves it to no one, and once
// new files are taken again every account is written anew from memory.
TEST(StateStore, ASaveNotStoredIsLeftInNoFile) {
  struct Case {
    const char* what;
    bool snapshot_moved;  // as the save's record goes in, so that a record of every account follows it
    int at;               // the append the change meets, counted from the save's
    // Makes the change (the journal's path given); the append's result.
    std::function<int(const std::string& journal)> change;
    bool at_move = false;  // the journal is replaced, not cut
  };
  std::string moved_held;  // what the journal moved away held as it went
  const Case cases[] = {
      {"the journal cut as the record goes in", false, 1,
       [](const std::string& journal) {
         std::filesystem::resize_file(journal, 0);
         return 0;
       }},
      {"the journal cut as the record's write fails", false, 1,
       [](const std::string& journal) {
         std::filesystem::resize_file(journal, 0);
         return ENOSPC;
       }},
      {"the journal moved away and another put in its place as the record goes in", false, 1,
       [&](const std::string& journal) {
         moved_held = read_text(journal);
         std::filesystem::rename(journal, journal + ".away");
         write_text(journal, "");
         return 0;
       },
       true},
      {"the journal cut as the record of every account goes in", true, 2,
       [](const std::string& journal) {
         std::filesystem::resize_file(journal, 0);
         return 0;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const std::string path = dir.file("helvar_state.db");
    const std::string journal = journal_path(path);
    Opened o = open_sealed_state(path, 2);
    ASSERT_EQ(o.read, StateFileRead::Loaded);
    ServiceState& s = *o.state;
    std::atomic<int> appends{-1};  // counted once armed
    std::atomic<bool> changed{false}, mended{false};
    StateWriter w(s);
    w.set_fault_for_test([&](StateWriter::FileStep step) {
      if (step == StateWriter::FileStep::NewFile) return changed && !mended ? ENOSPC : 0;
      if (appends < 0) return 0;
      const int n = ++appends;
      if (k.snapshot_moved && n == 1) std::filesystem::rename(path, path + ".away");
      if (n != k.at) return 0;
      changed = true;
      return k.change(journal);
    });
    ASSERT_TRUE(w.start());
    PendingWrite first;
    ASSERT_EQ(save_request(s, "P0", numbered_record(1), &first), "\x03\x03");
    ASSERT_EQ(wait_for(w, first.write), StateWriter::Outcome::Stored);
    appends = 0;
    PendingWrite refused;
    ASSERT_EQ(save_request(s, "P0", numbered_record(2), &refused), "\x03\x03");
    ASSERT_EQ(wait_for(w, refused.write), StateWriter::Outcome::Failed);
    EXPECT_EQ(refused.change->answer, (Bytes{0x01, 0x00}));
    EXPECT_TRUE(changed);
    // Said once, with the change: the journal can take no more records.
    const std::vector<std::string> said = w.take_failures();
    ASSERT_EQ(said.size(), 1u);
    const std::string head = "[tovra_server] Failed to write state file " + path + ": ";
    const std::string tail =
        "; writing every account anew: cannot create " + journal + ".tmp" + std::to_string(::getpid()) +
        ": No space left on device\n";
    ASSERT_GT(said[0].size(), head.size() + tail.size()) << said[0];
    EXPECT_EQ(said[0].substr(0, head.size()), head) << said[0];
    EXPECT_EQ(said[0].substr(said[0].size() - tail.size()), tail) << said[0];
    const std::string why = said[0].substr(head.size(), said[0].size() - head.size() - tail.size());
    const std::string change = k.at_move ? " was replaced by another file" : " was cut short: it holds ";
    EXPECT_EQ(why.rfind("the journal " + journal + change, 0), 0u) << why;
    EXPECT_EQ(read_text(journal), "") << "the journal holds nothing of the record";
    const std::string record = hex_encode(numbered_record(2));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string text = read_text(entry.path().string());
      EXPECT_EQ(text.find(record), std::string::npos) << entry.path();
      EXPECT_EQ(text.find('\0'), std::string::npos) << entry.path();
    }
    if (k.at_move) {
      EXPECT_EQ(read_text(journal + ".away"), moved_held) << "the journal moved away holds what it held";
    }
    {
      Opened back = open_server_state(path);
      ASSERT_NE(back.read, StateFileRead::Unparsable) << back.state->read_fault.text();
      EXPECT_EQ(back.state->read_notice, "");
      const auto it = back.state->accounts.find("P0");
      if (it != back.state->accounts.end()) {
        EXPECT_NE(counter_of(it->second.qeb_save), 2u) << "a start on the files";
      }
    }
    mended = true;
    EXPECT_EQ(lines_until(w, "anew"), std::vector<std::string>{"[tovra_server] Wrote every account anew to " + journal +
                                                                " (" + why + "); storing goes on\n"});
    expect_storing_goes_on(s, w, path, "P1", 3);
    EXPECT_EQ(counter_of(s.accounts.at("P0").qeb_save), 1u);
  }
}

// How each write turned out is told for the newest writes ended; a write
// further back than those is told as forgotten, so that the failures kept
// for it do not grow without end.
TEST(StateStore, OutcomesAreKeptForTheNewestWrites) {
  TempDir dir;
  const std::string path = dir.file("helvar_state.db");
  Opened o = open_sealed_state(path, 1);
  ASSERT_EQ(o.read, StateFileRead::Loaded);
  ServiceState& s = *o.state;
  std::atomic<bool> failing{false};
  StateWriter w(s);
  w.set_fault_for_test([&](StateWriter::FileStep step) {
    return step == StateWriter::FileStep::Append && failing ? ENOSPC : 0;
  });
  ASSERT_TRUE(w.start());
  // Write n, failing or stored.
  auto write = [&](uint32_t n, bool fails) {
    failing = fails;
    PendingWrite pending;
    EXPECT_EQ(save_request(s, "P0", numbered_record(n), &pending), "\x03\x03");
    const StateWriter::Outcome outcome = wait_for(w, pending.write);
    EXPECT_EQ(pending.write, n);
    return outcome;
  };
  // Write 2 fails between stored ones, and writes 4 to `run_end`; the two
  // after that are stored, the next fails.
  constexpr uint32_t run_end = 2 + server::kOutcomesKept;
  for (uint32_t n = 1; n <= run_end; ++n)
    ASSERT_EQ(write(n, n == 2 || n >= 4), n == 2 || n >= 4 ? StateWriter::Outcome::Failed : StateWriter::Outcome::Stored);
  EXPECT_EQ(w.outcome(1), StateWriter::Outcome::Forgotten);
  EXPECT_EQ(w.outcome(2), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.outcome(3), StateWriter::Outcome::Stored);
  EXPECT_EQ(w.outcome(4), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.outcome(run_end), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.outcome(run_end + 1), StateWriter::Outcome::Pending);
  // The failures from 4 on are told as long as any of them is among the
  // newest, though the run began before those.
  EXPECT_EQ(write(run_end + 1, false), StateWriter::Outcome::Stored);
  EXPECT_EQ(write(run_end + 2, false), StateWriter::Outcome::Stored);
  EXPECT_EQ(write(run_end + 3, true), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.outcome(4), StateWriter::Outcome::Forgotten);
  EXPECT_EQ(w.outcome(5), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.outcome(run_end), StateWriter::Outcome::Failed);
  EXPECT_EQ(w.outcome(run_end + 2), StateWriter::Outcome::Stored);
  w.stop();
}

}  // namespace
}  // namespace tovra::test
