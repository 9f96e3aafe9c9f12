/*
 * Checks how ServiceState keeps accounts, ranking rows and the next id in a text file, and how it
 * answers requests from them. A typical test fills a state in a private temporary folder, saves it
 * directly or through handle_request, then reads the file with a second ServiceState and compares
 * the two. Others write the file by hand to pin the reader's rules, or put something unusual in
 * its place and match the stderr text exactly. The same_* helpers do the comparing, and rank_hex
 * builds the expected form of ranking data.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "net/service_state.h"
#include "platform/platform.h"
#include "tests/common/file_nodes.h"

using namespace tovra;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Owns a private folder for the life of one test scope. The destructor removes the whole tree, so
// states and files that use it must be finished with before it goes out of scope.
class TempDir {
 public:
  TempDir() : path(platform::make_private_temp_dir("tovra-net-")) {}
  ~TempDir() { platform::remove_tree(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Binary mode keeps CR LF in a test's text as given. The stream is a temporary, so the file is
// flushed and closed when the statement ends and can be read straight after; an existing file is
// truncated.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const std::string& path) {
  std::string s;
  platform::read_file(path, s);
  return s;
}

// Equal sizes plus finding each uid of a in b means the two key sets match, so there is no need to
// search the other way round.
bool same_accounts(const ServiceState& a, const ServiceState& b) {
  if (a.accounts.size() != b.accounts.size()) return false;
  for (const auto& [uid, x] : a.accounts) {
    auto it = b.accounts.find(uid);
    if (it == b.accounts.end()) return false;
    const ServiceAccount& y = it->second;
    if (x.uid != y.uid || x.name != y.name || x.qeb_save != y.qeb_save || x.vyr_save != y.vyr_save ||
        x.reserved != y.reserved)
      return false;
  }
  return true;
}

// Compares row by row at the same index, so the order of the ranking counts as well as its
// contents.
bool same_ranking(const ServiceState& a, const ServiceState& b) {
  if (a.ranking.size() != b.ranking.size()) return false;
  for (size_t i = 0; i < a.ranking.size(); ++i) {
    const RankRow &x = a.ranking[i], &y = b.ranking[i];
    if (x.row_id != y.row_id || x.score != y.score || x.uid != y.uid || x.name != y.name || x.data != y.data)
      return false;
  }
  return true;
}

// Covers what the file stores. The path, the server_file_form flag and the loaded images are left
// out, so a state read back under other settings can still be equal.
bool same_state(const ServiceState& a, const ServiceState& b) {
  return a.next_id == b.next_id && same_accounts(a, b) && same_ranking(a, b);
}

// Builds the hex form of a RANK line's data, low byte of each value first: 469 is 0x01D5 and
// becomes "d501". Going byte by byte keeps the result independent of the machine's byte order.
std::string rank_hex(const RankData& d) {
  std::string bytes;
  for (uint16_t v : d) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  }
  return hex_encode(bytes);
}

}  // namespace

// An empty string encodes as "-", so a field in a space-separated line is never blank. Decoding
// takes both digit cases and stops at the first pair that is not whole: "abc" gives AB, "12zz34"
// gives 12 and "1g" gives nothing.
TEST(HexCoding, EncodeDecode) {
  EXPECT_EQ(hex_encode(std::string()), "-");
  // The explicit length 3 is needed because the text starts with a zero byte, which would
  // otherwise end it at once.
  EXPECT_EQ(hex_encode(std::string("\x00\xab\x7f", 3)), "00ab7f");
  struct Case {
    const char* text;
    Bytes bytes;
  } cases[] = {{"", {}},          {"-", {}},           {"00aB7f", {0x00, 0xAB, 0x7F}},
               {"abc", {0xAB}},   {"12zz34", {0x12}},  {"1g", {}}};
  for (const Case& c : cases) EXPECT_EQ(hex_decode(c.text), c.bytes) << c.text;
}

TEST(StateFile, ExactTextAndRoundTrip) {
  TempDir dir;
  ServiceState s;
  s.state_path = dir.file("helvar_local.db");
  ServiceAccount& a = s.find_or_create_account("U1", "AB");
  a.qeb_save = {0x01, 0x02};
  ServiceAccount& e = s.find_or_create_account("EMPTY", "");
  // Cleared by hand so that the name is empty whatever account creation put there for the empty
  // argument.
  e.name.clear();
  RankRow r;
  r.row_id = 5;
  r.score = -10;
  r.uid = "U1";
  r.name = "AB";
  r.data = default_rank_data(1);
  s.ranking.push_back(r);
  s.next_id = 2050;
  s.save();

  std::string text = read_text(s.state_path);
  const std::string head = "# tovra Helvar i-mode persistent service state\nNEXT_ID 2050\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // The newline in front ties the match to the start of a line. 4142 is "AB" in hex, and the last
  // "-" is the vyr_save that was never filled.
  EXPECT_NE(text.find("\nACCOUNT U1 4142 0102 -\n"), std::string::npos);
  EXPECT_NE(text.find("\nACCOUNT EMPTY - - -\n"), std::string::npos);
  const std::string rank_line = "RANK 5 -10 U1 4142 " + rank_hex(default_rank_data(1)) + "\n";
  // Compares the tail of the text, so the ranking row must be the last line, with nothing after
  // it.
  EXPECT_EQ(text.substr(text.size() - rank_line.size()), rank_line);
  // 30 values of two bytes, two hex digits a byte: 30 * 2 * 2 = 120.
  EXPECT_EQ(rank_hex(default_rank_data(1)).size(), 120u);

  ServiceState back;
  back.fill_npc_ranking();  // replaced by the file's rows
  back.state_path = s.state_path;
  back.load();
  EXPECT_TRUE(same_state(s, back));
  // operator[] would create a missing account with an empty name; the same_state check before it
  // is what shows that the account came from the file.
  EXPECT_TRUE(back.accounts["EMPTY"].name.empty());
}

TEST(StateFile, FullRoundTripOfRequests) {
  TempDir dir;
  ServiceState s;
  s.fill_npc_ranking();
  s.open_state_file(dir.file("helvar_local.db"));
  EXPECT_FALSE(platform::path_exists(s.state_path));  // nothing is written at start
  // The two records differ in length and direction, q counting up and v counting down, so swapped,
  // cut or shifted saves show up in the comparisons.
  Bytes q(1748), v(2192);
  for (size_t i = 0; i < q.size(); ++i) q[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(255 - i % 256);
  s.handle_request("POST", "/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", "P"}, {"X-TOVRA-NAME", "Pat"}}, q);
  // This request carries no name header; the check for "Pat" further down shows that it leaves the
  // name from the first request in place.
  s.handle_request("POST", "/zuviz/sreg/isr.php?ty=save&b0=2192", {{"X-TOVRA-UID", "P"}}, v);
  // The 60 body bytes match the size of a row's data, 30 values of two bytes. The new row takes id
  // 2001, which leaves next_id at 2002.
  s.handle_request("GET", "/salon/sreg/isr.php?ty=qunsr&s=8000", {{"X-TOVRA-UID", "Q"}}, Bytes(60, 0x33));
  // A load for an unknown uid creates the account in memory but does not write the file.
  s.handle_request("GET", "/salon/sreg/isr.php?ty=load", {{"X-TOVRA-UID", "NotSaved"}}, {});
  ASSERT_TRUE(platform::path_exists(s.state_path));
  // What it stored is what it serves.
  for (const auto& [target, record] : {std::pair<const char*, const Bytes&>{"/salon/sreg/isr.php?ty=load", q},
                                       {"/zuviz/sreg/isr.php?ty=load&b0=2192", v}}) {
    // A load is answered with the two bytes 03 03, then the saved record unchanged.
    Bytes loaded{0x03, 0x03};
    loaded.insert(loaded.end(), record.begin(), record.end());
    EXPECT_EQ(s.handle_request("GET", target, {{"X-TOVRA-UID", "P"}}, {}).body, loaded) << target;
  }

  ServiceState back;
  back.open_state_file(s.state_path);
  // The account of the last request reaches the file only with a later write.
  EXPECT_EQ(back.accounts.count("NotSaved"), 0u);
  // Taken out of the live state so that the rest can be compared with the file, which does not
  // have it.
  s.accounts.erase("NotSaved");
  EXPECT_TRUE(same_state(s, back));
  EXPECT_EQ(back.next_id, 2002);
  EXPECT_EQ(back.accounts["P"].name, "Pat");
  EXPECT_EQ(back.accounts["P"].qeb_save, q);
  EXPECT_EQ(back.accounts["P"].vyr_save, v);
  // The ten computer rows plus the one for Q.
  EXPECT_EQ(back.ranking.size(), 11u);
  EXPECT_EQ(back.ranking[2].uid, "Q");  // 8000 sits below 9200 and 8500
  // Only the file itself is there: no temporary copies are left behind.
  int files = 0;
  for (auto& entry : fs::directory_iterator(dir.path)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(StateFile, ReaderRules) {
  TempDir dir;
  const std::string path = dir.file("helvar_local.db");
  const std::string data0 = rank_hex(default_rank_data(0));
  // Expected values after loading into a state that already holds the ten computer rows: 10 rows
  // means no RANK line was accepted, while one good RANK line replaces them all. A row id at or
  // above NEXT_ID moves it to id + 1, so 2010 gives 2011, and 2147483647 wraps to INT32_MIN. Row
  // id 3 is below the starting 2001 and changes nothing.
  struct Case {
    const char* what;
    std::string text;
    int32_t next_id;
    size_t rank_rows;
    size_t accounts;
  } cases[] = {
      {"only NEXT_ID keeps the computer rows", "NEXT_ID 3000\n", 3000, 10, 0},
      {"ids past NEXT_ID raise it", "NEXT_ID 2003\nRANK 2010 5 a - -\nRANK 2004 9 b - -\n", 2011, 2, 0},
      {"CR LF lines, comments and blank lines", "# c\r\n\r\nNEXT_ID 7\r\nACCOUNT u - - -\r\n", 7, 10, 1},
      {"short and unknown lines are skipped",
       "ACCOUNT u 41 -\nRANK 1 2 u -\nRANK x 2 u - -\nNEXT_ID\nFOO 1\nACCOUNT ok - - -\n", 2001, 10, 1},
      {"the server's form with its decimal field", "ACCOUNT s 17 4142 - -\nACCOUNT t x - - -\n", 2001, 10, 1},
      {"the largest id wraps the next one instead of overflowing", "RANK 2147483647 1 z - -\n", INT32_MIN, 1, 0},
      {"tabs and runs of blanks separate tokens", "ACCOUNT   w\t- -  -\nRANK 3\t4 w - " + data0 + "\n", 2001, 1,
       1},
  };
  for (const Case& c : cases) {
    write_text(path, c.text);
    ServiceState s;
    // Filled first so that the row count tells whether the file's rows replaced these or were
    // absent.
    s.fill_npc_ranking();
    s.state_path = path;
    s.load();
    EXPECT_EQ(s.next_id, c.next_id) << c.what;
    EXPECT_EQ(s.ranking.size(), c.rank_rows) << c.what;
    EXPECT_EQ(s.accounts.size(), c.accounts) << c.what;
  }

  // Fields as read: "-" and short data give the variant 0 block; a field
  // ends at its first bad digit or an odd last one.
  write_text(path, "ACCOUNT s 17 41424 0a0Bzz11 -\nRANK 2010 5 a 5a5a -\nRANK 2011 5 b - 0102\n");
  ServiceState s;
  s.state_path = path;
  s.load();
  ASSERT_EQ(s.accounts.count("s"), 1u);
  EXPECT_EQ(s.accounts["s"].reserved, 17);
  // "41424" has an odd last digit, which is dropped, leaving 4142.
  EXPECT_EQ(s.accounts["s"].name, "AB");
  // Reading "0a0Bzz11" stops at "zz"; the valid "11" after it is not picked up again.
  EXPECT_EQ(s.accounts["s"].qeb_save, (Bytes{0x0A, 0x0B}));
  EXPECT_TRUE(s.accounts["s"].vyr_save.empty());
  ASSERT_EQ(s.ranking.size(), 2u);
  EXPECT_EQ(s.ranking[0].uid, "a");  // equal scores keep the file's order
  EXPECT_EQ(s.ranking[0].name, "ZZ");
  EXPECT_EQ(s.ranking[0].data, default_rank_data(0));
  // "0102" is two bytes where a row needs 60, so the whole block falls back to variant 0 and the
  // two bytes are not kept.
  EXPECT_EQ(s.ranking[1].data, default_rank_data(0));

  // The server writes its field back; the game programs' form has none.
  s.server_file_form = true;
  // The decimal 17 sits between uid and name. Names and saves come out normalised: the odd digit
  // is gone and the hex is in lower case.
  EXPECT_NE(s.serialize().find("ACCOUNT s 17 4142 0a0b -\n"), std::string::npos);
  s.server_file_form = false;
  EXPECT_NE(s.serialize().find("ACCOUNT s 4142 0a0b -\n"), std::string::npos);

  // A missing file leaves the state as it was.
  ServiceState fresh;
  fresh.fill_npc_ranking();
  fresh.state_path = dir.file("absent.db");
  fresh.load();
  EXPECT_EQ(fresh.ranking.size(), 10u);
  EXPECT_EQ(fresh.next_id, 2001);
}

TEST(StateFile, UnwritableFileKeepsTheChangeInMemory) {
  TempDir dir;
  ServiceState s;
  // The parent folder does not exist, so the write fails with ENOENT, whoever runs the test.
  s.state_path = dir.file("missing-folder/helvar_local.db");
  ::testing::internal::CaptureStderr();
  HttpResponse r = s.handle_request("POST", "/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", "P"}}, Bytes(1748, 4));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot write the local service state file " + s.state_path +
                                                          ": " + std::strerror(ENOENT) +
                                                          "; its accounts hold for this run only\n");
  // The reply is the same as for a save that reached the disk; the failure shows on stderr alone.
  EXPECT_EQ(r.body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(s.accounts["P"].qeb_save.size(), 1748u);
  EXPECT_FALSE(platform::path_exists(s.state_path));
  // The game goes on with what it saved, as the service answered.
  Bytes loaded{0x03, 0x03};
  // resize keeps the two leading bytes and fills the added 1748 with 4, the value that was posted.
  loaded.resize(2 + 1748, 4);
  EXPECT_EQ(s.handle_request("GET", "/salon/sreg/isr.php?ty=load", {{"X-TOVRA-UID", "P"}}, {}).body, loaded);
}

// The game programs' state file that is a FIFO, a device node, a socket
// (the test's own) or a folder, or a link to one: never opened nor replaced.
// Said at the load and at the first save, once each; the accounts hold in
// memory.
TEST(StateFile, ALocalStateFileThatIsNoRegularFileIsSaidAndNeverReplaced) {
  TempDir dir;
  const std::vector<std::pair<mode_t, bool>> cases = {{S_IFIFO, false}, {S_IFIFO, true}, {S_IFCHR, false},
                                                      {S_IFCHR, true},  {S_IFSOCK, false}, {S_IFDIR, false},
                                                      {S_IFDIR, true}};
  int n = 0;
  for (const auto& [kind, through_link] : cases) {
    const char* name = kind == S_IFIFO ? "fifo" : kind == S_IFCHR ? "device" : kind == S_IFSOCK ? "socket" : "folder";
    SCOPED_TRACE(std::string(name) + (through_link ? " through a link" : ""));
    // The reason names what the path leads to, so a link to a folder is reported as a folder and
    // not as a link.
    const std::string why = kind == S_IFDIR ? "it is a folder" : "it is not a regular file";
    const std::string node = dir.file("node" + std::to_string(++n));
    const std::string path = through_link ? dir.file("link" + std::to_string(n)) : node;
    // Some kinds may not be possible for the current user, such as a device node without
    // privileges; those cases are skipped, not failed.
    if (!tovra::test::make_node(node, kind)) continue;
    if (through_link) fs::create_symlink(node, path);
    ServiceState s;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(s.open_state_file(path), StateFileRead::Unreadable);
    for (int i = 0; i < 2; ++i) {
      const HttpResponse r =
          s.handle_request("POST", "/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", "P"}}, Bytes(1748, 4));
      EXPECT_EQ(r.body, (Bytes{0x03, 0x03}));
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "The local service state file " + path + " is passed over: " + why +
                       "\nCannot write the local service state file " + path + ": " + why +
                       "; its accounts hold for this run only\n");
    EXPECT_EQ(s.accounts["P"].qeb_save.size(), 1748u) << "held in memory";
    tovra::test::expect_node_kept(node, kind);
    if (through_link) {
      // Checked apart from the node: renaming a new file over the path would replace the link and
      // leave its target untouched.
      EXPECT_TRUE(fs::is_symlink(path));
    }
    tovra::test::expect_no_temporaries(dir.path);
  }
}

// The local state's temporary is made anew by the program: a link there (to
// a file of the user's), a FIFO or a file is passed over and left as it is,
// and the state file is a regular file with the accounts.
TEST(StateFile, ATemporaryAtItsNameIsPassedOver) {
  for (const mode_t kind : {S_IFLNK, S_IFIFO, S_IFREG}) {
    SCOPED_TRACE(kind);
    // A new folder for each kind, since the process id, and with it the temporary's name, stays
    // the same between passes.
    TempDir dir;
    const std::string outside = dir.file("outside.txt");
    write_text(outside, "mine");
    ServiceState s;
    s.state_path = dir.file("helvar_local.db");
    s.find_or_create_account("U1", "AB");
    // The state path, ".tmp" and this process's id: the name is occupied before save() runs, which
    // must still succeed.
    const std::string at = s.state_path + ".tmp" + std::to_string(::getpid());
    if (kind == S_IFLNK) {
      // A relative target is resolved from the link's own folder, so this leads to the outside.txt
      // written above.
      ASSERT_EQ(::symlink("outside.txt", at.c_str()), 0);
    } else {
      ASSERT_TRUE(tovra::test::make_node(at, kind));
    }
    ASSERT_TRUE(s.save());
    struct stat st {};
    // lstat does not follow links, so a state file that had itself become a link would fail the
    // next check.
    ASSERT_EQ(::lstat(s.state_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(read_text(s.state_path).find("\nACCOUNT U1 4142 "), std::string::npos);
    EXPECT_EQ(read_text(outside), "mine") << "nothing written through the link";
    tovra::test::expect_node_kept(at, kind);
  }
}

// The state file must be whole at whatever moment the writer dies: a child saves two states in
// turn without pause, is killed, and the parent must read back exactly one of the two, never a
// mixture or a cut file.
TEST(StateFile, SurvivesKillDuringSaves) {
  TempDir dir;
  const std::string path = dir.file("helvar_local.db");
  // Two states whose files differ in every save byte and in length.
  auto make = [&](uint8_t fill, size_t players) {
    auto s = std::make_unique<ServiceState>();
    s->fill_npc_ranking();
    s->state_path = path;
    for (size_t i = 0; i < players; ++i) {
      ServiceAccount& a = s->find_or_create_account("P" + std::to_string(i), "N" + std::to_string(fill));
      a.qeb_save.assign(1748, fill);
      a.vyr_save.assign(2192, static_cast<uint8_t>(fill + 1));
    }
    s->next_id = 2001 + fill;
    return s;
  };
  auto old_state = make(0x11, 40);
  auto new_state = make(0x22, 60);
  // Puts a complete file in place before the first round, so a child killed before finishing any
  // save still leaves something valid to read.
  old_state->save();

  for (int round = 0; round < 4; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child must not leave this loop: returning would run the rest of the test in a second
      // process and the TempDir destructor would delete the folder under the parent.
      for (;;) {
        new_state->save();
        old_state->save();
      }
    }
    // Waits of 60, 97, 134 and 171 ms, so that the kill lands at different points of the save
    // cycle.
    platform::sleep_ms(60 + round * 37);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Reaping the child first makes sure that nothing is still writing when the file is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    ServiceState back;
    back.state_path = path;
    back.load();
    // A failed load would leave this state empty, which equals neither of the two, so it fails
    // here as well.
    EXPECT_TRUE(same_state(back, *old_state) || same_state(back, *new_state)) << "round " << round;
  }
}

TEST(ServiceImages, LoadFromScratchPadFiles) {
  TempDir dir;
  ServiceState s;
  // 420764 is a 64-byte header plus the 420700 bytes of the image.
  Bytes with_header(420764);
  // The period of 251 is not a divisor of 64, so an image taken from the wrong offset does not
  // compare equal.
  for (size_t i = 0; i < with_header.size(); ++i) with_header[i] = static_cast<uint8_t>(i % 251);
  std::string p1 = dir.file("a.sp"), p2 = dir.file("b.sp"), p3 = dir.file("c.sp");
  platform::write_file_atomic(p1, with_header);
  platform::write_file_atomic(p2, Bytes(with_header.begin(), with_header.begin() + 420700));
  platform::write_file_atomic(p3, Bytes(64, 9));

  ASSERT_TRUE(s.load_sp_image(0, p1));
  // Image 0 goes to qeb_sp with the header cut off; image 1, loaded next from a file without a
  // header, goes to vyr_sp whole.
  EXPECT_EQ(s.qeb_sp, Bytes(with_header.begin() + 64, with_header.end()));
  ASSERT_TRUE(s.load_sp_image(1, p2));
  EXPECT_EQ(s.vyr_sp.size(), 420700u);
  EXPECT_FALSE(s.load_sp_image(1, p3));  // only a header
  EXPECT_FALSE(s.load_sp_image(1, dir.file("missing.sp")));
  // Both refused loads leave the image loaded before them in place.
  EXPECT_EQ(s.vyr_sp.size(), 420700u);
}

TEST(ServiceStateProcess, StartsWithComputerEntries) {
  ServiceState& g = service_state();
  // This state is shared by the whole process, so it is read under its mutex and checked against
  // lower bounds; the exact rows are checked on a private state below.
  std::lock_guard<std::mutex> lock(g.mutex);
  ASSERT_GE(g.ranking.size(), 10u);
  EXPECT_EQ(g.next_id >= 2001, true);
  const char* names[] = {"VELDRAKE", "BRASKET", "TALVIRNE", "OSKEL", "VENA",
                         "DROMBLE",  "KESTRIN", "QUILLAND", "ULMAR", "ZELA"};
  const int32_t scores[] = {9200, 8500, 7800, 7100, 6400, 5600, 4800, 3900, 3100, 2200};
  ServiceState fresh;
  fresh.fill_npc_ranking();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(fresh.ranking[i].row_id, 1001 + i);
    EXPECT_EQ(fresh.ranking[i].uid, "NPC_" + std::to_string(1001 + i));
    EXPECT_EQ(fresh.ranking[i].name, names[i]);
    EXPECT_EQ(fresh.ranking[i].score, scores[i]);
    // The data variant alternates with the row: row 0 has variant 0, row 1 variant 1, row 2
    // variant 0 again.
    EXPECT_EQ(fresh.ranking[i].data, default_rank_data(i % 2));
  }
  EXPECT_EQ(fresh.next_id, 2001);
  EXPECT_EQ(default_rank_data(0)[0], 3);
  EXPECT_EQ(default_rank_data(0)[29], 469);
  EXPECT_EQ(default_rank_data(3)[29], 440);
}

// The game programs' file that holds a line it cannot read: the accounts it
// could be read for are used, the line is said at the start, and the file
// itself is moved aside (beside an earlier copy, never over it) before the
// first save, once; nothing of it is lost.
TEST(StateFile, ALocalStateFileReadInPartIsSaidAndKeptAsideBeforeTheFirstSave) {
  // The first line with its newline is 13 characters long, so good.substr(13) is the ACCOUNT line
  // alone, which the cases put after a bad line.
  const std::string good = "NEXT_ID 2005\nACCOUNT u 0 41 - -\n";
  struct Case {
    const char* what;
    std::string text;
    const char* said;  // what the start line gives as the reason
    bool earlier_copy;  // a .unreadable of an earlier run stands beside it
  } cases[] = {
      {"an unknown line", good + "GARBAGE 1 2\n", "line 3: not a record", false},
      {"a cut account line", "NEXT_ID 2005\nACCOUNT v 0\n" + good.substr(13), "line 2: ACCOUNT needs 4 fields", false},
      {"a bad number, beside an earlier copy", "NEXT_ID x\n" + good.substr(13), "line 1: NEXT_ID is not a number", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("helvar_local.db");
    write_text(path, c.text);
    if (c.earlier_copy) write_text(path + ".unreadable", "an earlier run's copy\n");
    ServiceState s;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(s.open_state_file(path), StateFileRead::Unparsable);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "The local service state file " + path + " cannot be read whole (" + c.said +
                       "): the accounts it could be read for are used, and the file is kept as " + path +
                       ".unreadable before the first save replaces it\n");
    // In two of the cases the bad line comes before this account, so reading must go on past it.
    EXPECT_EQ(s.accounts.count("u"), 1u);
    EXPECT_EQ(read_text(path), c.text) << "nothing is written at the start";
    ::testing::internal::CaptureStderr();
    // The first save moves the old file aside and the second must not do so again; the exact
    // stderr match below allows one message.
    for (int i = 0; i < 2; ++i) {
      const HttpResponse r =
          s.handle_request("POST", "/salon/sreg/isr.php?ty=save", {{"X-TOVRA-UID", "P"}}, Bytes(1748, 4));
      EXPECT_EQ(r.body, (Bytes{0x03, 0x03}));
    }
    err = ::testing::internal::GetCapturedStderr();
    // With ".unreadable" already taken, the copy gets ".unreadable.1" and the earlier one keeps
    // its text.
    const std::string aside = path + (c.earlier_copy ? ".unreadable.1" : ".unreadable");
    EXPECT_EQ(err, "The unreadable local service state file " + path + " is kept as " + aside + "\n");
    EXPECT_EQ(read_text(aside), c.text);
    if (c.earlier_copy) {
      EXPECT_EQ(read_text(path + ".unreadable"), "an earlier run's copy\n");
    }
    ServiceState again;
    // The save rewrote the file from memory, so the bad line is gone from it and it now reads as
    // whole.
    EXPECT_EQ(again.open_state_file(path), StateFileRead::Loaded);
    EXPECT_EQ(again.accounts.count("u"), 1u) << "the account read at the start is written again";
    EXPECT_EQ(again.accounts["P"].qeb_save.size(), 1748u);
  }
}

// What reading found, so that a caller can refuse a file it would otherwise
// replace: only a file that is not there at all counts as missing.
TEST(StateFile, ReadReportsWhatItFound) {
  TempDir dir;
  const std::string good = "# c\nNEXT_ID 2005\nACCOUNT u 0 41 - -\nRANK 2001 5 u - -\n";
  // Each case gets a path of its own. The Missing case writes nothing at all, whereas the "empty
  // file" case writes two newlines and must count as Loaded with no accounts.
  struct Case {
    const char* what;
    std::string text;  // "" with folder: a folder in the file's place
    bool folder;
    StateFileRead expect;
    size_t accounts;
  } cases[] = {
      {"nothing there", "", false, StateFileRead::Missing, 0},
      {"whole records", good, false, StateFileRead::Loaded, 1},
      {"empty file", "\n\n", false, StateFileRead::Loaded, 0},
      {"a folder", "", true, StateFileRead::Unreadable, 0},
      {"an unknown line", good + "GARBAGE 1 2\n", false, StateFileRead::Unparsable, 1},
      {"a cut account line", good + "ACCOUNT v 0\n", false, StateFileRead::Unparsable, 1},
      {"a bad number", "NEXT_ID x\n", false, StateFileRead::Unparsable, 0},
      {"a bad rank line", good + "RANK a b c d e\n", false, StateFileRead::Unparsable, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.file("state" + std::to_string(n++) + ".db");
    if (c.folder)
      fs::create_directories(path);
    else if (c.expect != StateFileRead::Missing)
      write_text(path, c.text);
    ServiceState s;
    EXPECT_EQ(s.open_state_file(path), c.expect) << c.what;
    // The records that are whole are read all the same (the game programs
    // go on with them).
    EXPECT_EQ(s.accounts.size(), c.accounts) << c.what;
  }
}
