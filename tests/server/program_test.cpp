#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "apps/server/lib/options.h"
#include "net/http_client.h"
#include "net/service_state.h"
#include "peer.h"
#include "process.h"
#include "runtime/url.h"

namespace tovra::test {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> serve_args(uint16_t port, const std::string& data_dir) {
  return {"--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data_dir};
}

HttpResponse get(uint16_t port, const std::string& method, const std::string& target,
                 const std::unordered_map<std::string, std::string>& headers = {}, const Bytes& body = {}) {
  HttpResponse r;
  r.status = -1;
  if (!http_request("127.0.0.1:" + std::to_string(port), method, target, headers, body, r, 5000)) r.status = -1;
  return r;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Each uid's save as the server loads it ("" when it has none).
std::string loaded_save(uint16_t port, const std::string& uid) {
  const HttpResponse r = get(port, "GET", "/qunvyr/isr.php?ty=load", {{"X-TOVRA-UID", uid}});
  return r.body.size() > 2 && r.body[0] == 0x03 ? text(Bytes(r.body.begin() + 2, r.body.end())) : "";
}

Bytes numbered_save(int n) {
  Bytes record(2192, static_cast<uint8_t>(n));
  record[0] = static_cast<uint8_t>(n >> 8);
  return record;
}

TEST(ServerProgram, HelpAndGuard) {
  TempDir dir;
  ServerProcess help({"--port", "1", "--help", "--bind", "x"}, dir.path());
  EXPECT_EQ(help.wait_exit(), 0);
  EXPECT_EQ(help.out(), server::usage_text(server_binary()));

  std::filesystem::create_directories(dir.file("local/farlow"));
  ServerProcess blocked({"--help"}, dir.path(), {"LOCALAPPDATA=" + dir.file("local")});
  EXPECT_EQ(blocked.wait_exit(), 1);
  EXPECT_EQ(blocked.out(), "");
  EXPECT_EQ(blocked.err().rfind("Startup blocked: detected `farlow` on this device.\n", 0), 0u) << blocked.err();
  EXPECT_NE(blocked.err().find("  - dir: " + std::filesystem::canonical(dir.path()).string() + "/local/farlow\n"),
            std::string::npos);
}

TEST(ServerProgram, StartFailures) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess bad_bind({"--bind", "999.1.1.1", "--port", std::to_string(port)}, dir.path());
  EXPECT_EQ(bad_bind.wait_exit(), 1);
  EXPECT_NE(bad_bind.err().find("[tovra_server] Invalid bind address: 999.1.1.1"), std::string::npos);
  EXPECT_EQ(bad_bind.out().find("listening"), std::string::npos);

  // A port already listened on by someone else.
  p::socket_t taken = p::open_socket(AF_INET, p::SocketKind::Stream);
  p::SocketAddress a;
  p::ipv4_address("127.0.0.1", port, a);
  ASSERT_TRUE(p::bind_socket(taken, a) && p::listen_socket(taken, 1));
  ServerProcess busy(serve_args(port, "d"), dir.path());
  EXPECT_EQ(busy.wait_exit(), 1);
  const std::string in_use =
      "[tovra_server] Failed to bind/listen TCP on 127.0.0.1:" + std::to_string(port) + ": Address already in use\n";
  EXPECT_NE(busy.err().find(in_use), std::string::npos) << busy.err();
  p::close_socket(taken);
  // A second server on the port of a running one says the same, and
  // writes nothing into its own fresh data folder.
  ServerProcess first(serve_args(port, "d"), dir.path());
  ASSERT_TRUE(first.wait_for_output("Persistent database")) << first.err();
  ServerProcess second(serve_args(port, "d2"), dir.path());
  EXPECT_EQ(second.wait_exit(), 1);
  EXPECT_NE(second.err().find(in_use), std::string::npos) << second.err();
  EXPECT_EQ(second.out().find("listening"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("d2")));
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

// An image named on the command line that does not load is said with its
// reason; a game whose image is nowhere has its downloads said to be off.
TEST(ServerProgram, ScratchPadImagesThatDoNotLoadAreSaid) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("folder.sp"));
  ASSERT_TRUE(p::write_file_atomic(dir.file("empty.sp"), std::string()));
  ASSERT_TRUE(p::write_file_atomic(dir.file("header.sp"), std::string(64, 'h')));  // a header and nothing after it
  // A FIFO that nothing writes to, and a device: neither is waited on nor read.
  ASSERT_EQ(::mkfifo(dir.file("fifo.sp").c_str(), 0600), 0);
  ASSERT_EQ(::mknod(dir.file("device.sp").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  const struct {
    std::string path, reason;
  } cases[] = {
      {"/nonexistent.sp", "No such file or directory"},
      {dir.file("folder.sp"), "Is a directory"},
      {dir.file("empty.sp"), "it holds no image (empty)"},
      {dir.file("header.sp"), "it holds no image (empty)"},
      {dir.file("fifo.sp"), "it is not a regular file"},
      {dir.file("device.sp"), "it is not a regular file"},
  };
  for (const auto& c : cases) {
    const uint16_t port = free_port();
    std::vector<std::string> args = serve_args(port, "d");
    args.insert(args.end(), {"--qeb-sp", c.path});
    ServerProcess s(args, dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_NE(s.err().find("[tovra_server] QeB ScratchPad assets " + c.path + " not loaded: " + c.reason + "\n"),
              std::string::npos)
        << s.err();
    EXPECT_NE(s.out().find("[tovra_server] No QeB ScratchPad assets (looked at " + c.path +
                           ", assets/QeB_jp/sp/QeB.sp, assets/QeB/sp/QeB.sp); its data downloads are off\n"),
              std::string::npos)
        << s.out();
    EXPECT_NE(s.out().find("[tovra_server] No VyR ScratchPad assets (looked at assets/VyR_jp/sp/VyR.sp, "
                           "assets/VyR/sp/VyR.sp); its data downloads are off\n"),
              std::string::npos)
        << s.out();
    EXPECT_EQ(s.err().find("VyR"), std::string::npos) << "only the named file is a fault: " << s.err();
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
}

// --quiet drops the per-request log and the lines of the images loaded;
// what the server cannot serve (a game's downloads off) is its set-up, said
// however quiet, and so are the banner lines.
TEST(ServerProgram, QuietKeepsTheSetUpLines) {
  TempDir dir;
  ASSERT_TRUE(p::write_file_atomic(dir.file("image.sp"), std::string(300, 'i')));
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    const uint16_t port = free_port();
    std::vector<std::string> args = serve_args(port, "d");
    args.insert(args.end(), {"--qeb-sp", dir.file("image.sp")});
    if (quiet) args.push_back("--quiet");
    ServerProcess s(args, dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_EQ(get(port, "GET", "/health").status, 200);
    EXPECT_EQ(s.stop(SIGTERM), 0);
    const std::string out = s.out();
    EXPECT_NE(out.find("[tovra_server] No VyR ScratchPad assets (looked at assets/VyR_jp/sp/VyR.sp, "
                       "assets/VyR/sp/VyR.sp); its data downloads are off\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[tovra_server] Loaded QeB ScratchPad assets from " + dir.file("image.sp") + "\n") !=
                  std::string::npos,
              !quiet)
        << out;
    EXPECT_EQ(out.find("[HTTP] GET /health") != std::string::npos, !quiet) << out;
    EXPECT_NE(out.find("listening on 127.0.0.1:" + std::to_string(port)), std::string::npos) << out;
    EXPECT_NE(out.find("[tovra_server] Persistent database: d/helvar_state.db\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[tovra_server] Shut down cleanly.\n"), std::string::npos) << out;
  }
}

namespace fs = std::filesystem;

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_bytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string bytes;
    p::read_file(e.path().string(), bytes);
    files[e.path().filename().string()] = bytes;
  }
  return files;
}

// A state file or journal that is no regular file (a FIFO a start would
// wait on for good) stops the start at once with a line, and is left as it
// is: it is the players' data, never replaced.
TEST(ServerProgram, AStateFileThatIsNoRegularFileIsRefused) {
  for (const char* name : {"helvar_state.db", "helvar_state.db.journal", "helvar_state.db.journal.old"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string data = dir.file("d");
    {
      // A folder a server has written its state in.
      ServerProcess first(serve_args(free_port(), data), dir.path());
      ASSERT_TRUE(first.wait_for_output("Persistent database")) << first.err();
      ASSERT_EQ(first.stop(SIGTERM), 0);
    }
    const std::string path = data + "/" + name;
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const auto before = folder_bytes(data);
    ServerProcess s(serve_args(free_port(), data), dir.path());
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_NE(s.err().find("[tovra_server] State file " + path +
                           ": it is not a regular file; not starting, the file is left as it is\n"),
              std::string::npos)
        << s.err();
    EXPECT_EQ(s.out().find("listening"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(folder_bytes(data), before);
  }
}

// A journal goes on from a snapshot: one whose snapshot is gone is refused
// at start, with the folder left byte for byte as it was, while a fresh
// folder starts (its snapshot written before its journal) and starts again.
TEST(ServerProgram, AJournalWithoutItsSnapshotIsRefused) {
  TempDir dir;
  const std::string data = dir.file("data");
  const std::string state = data + "/helvar_state.db";
  const uint16_t port = free_port();
  {
    ServerProcess s(serve_args(port, data), dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_TRUE(p::path_exists(state)) << "a first start writes its snapshot";
    for (const char* uid : {"ONE", "TWO"})
      EXPECT_EQ(get(port, "POST", "/isr.php?ty=save", {{"X-TOVRA-UID", uid}}, Bytes(1748, 5)).body,
                (Bytes{0x03, 0x03}));
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
  {
    // The fresh folder starts again with what it stored.
    ServerProcess s(serve_args(port, data), dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_NE(text(get(port, "GET", "/health").body).find("\"accounts\":2}"), std::string::npos);
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
  std::string journal;
  ASSERT_TRUE(p::read_file(journal_path(state), journal));
  ASSERT_NE(journal.find("ACCOUNT TWO"), std::string::npos);
  std::string snapshot;
  ASSERT_TRUE(p::read_file(state, snapshot));

  // The snapshot lost beside the journal, or beside the journal a merge
  // was taking in (also when that merge had emptied the journal). An empty
  // snapshot in its place is said as a way only where the journals would
  // start with an account, with how many: the state file's others are lost.
  const std::string one_more = journal_record({"ACCOUNT THREE 0 - - -\n"});
  const std::string start_with = "[tovra_server] Without a backup, the helvar_state.db that a start in an empty data "
                                 "folder writes lets it start with only the ";
  const std::string lost = ": every other account of the lost state file would be lost for good\n";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // each with its bytes
    std::string way;  // the second line; "" for none
  } cases[] = {
      {"journal", {{journal_path(state), journal}}, start_with + "2 accounts the journal holds" + lost},
      {"merging journal", {{merging_journal_path(state), journal}}, start_with + "2 accounts the journal holds" + lost},
      {"both journals",
       {{journal_path(state), one_more}, {merging_journal_path(state), journal}},
       start_with + "3 accounts the two journals hold" + lost},
      {"one account", {{journal_path(state), one_more}}, start_with + "1 account the journal holds" + lost},
      {"empty journal", {{journal_path(state), ""}}, ""},
      {"damaged journal", {{journal_path(state), "ACCOUNT\n" + journal}}, ""},
  };
  for (const auto& c : cases) {
    for (const auto& e : fs::directory_iterator(data)) fs::remove(e.path());
    for (const auto& [file, bytes] : c.files) ASSERT_TRUE(p::write_file_atomic(file, bytes));
    const auto before = folder_bytes(data);
    ServerProcess s(serve_args(free_port(), data), dir.path());
    EXPECT_EQ(s.wait_exit(), 1) << c.what;
    const std::string refused = "[tovra_server] Journal " + c.files.front().first + " follows the state file " +
                                state +
                                ", which is not there; not starting, the journal is left as it is (put the state "
                                "file back from a backup)\n";
    EXPECT_EQ(s.err(), refused + c.way) << c.what;
    EXPECT_EQ(s.out().find("listening"), std::string::npos) << c.what;
    EXPECT_EQ(folder_bytes(data), before) << c.what;
  }
  // A FIFO in the journal's place is never read to count its accounts: the
  // refusal comes at once, with no way offered.
  for (const auto& e : fs::directory_iterator(data)) fs::remove(e.path());
  ASSERT_EQ(::mkfifo(journal_path(state).c_str(), 0600), 0);
  {
    ServerProcess s(serve_args(free_port(), data), dir.path());
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.err(), "[tovra_server] Journal " + journal_path(state) + " follows the state file " + state +
                           ", which is not there; not starting, the journal is left as it is (put the state file "
                           "back from a backup)\n");
    EXPECT_TRUE(fs::is_fifo(journal_path(state)));
  }
  // Put back, it serves every account again.
  for (const auto& e : fs::directory_iterator(data)) fs::remove(e.path());
  ASSERT_TRUE(p::write_file_atomic(state, snapshot));
  ASSERT_TRUE(p::write_file_atomic(journal_path(state), journal));
  {
    ServerProcess s(serve_args(port, data), dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_NE(text(get(port, "GET", "/health").body).find("\"accounts\":2}"), std::string::npos);
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
  // A journal that began from nothing (as servers wrote it before the
  // snapshot came first) follows the snapshot a start in an empty folder
  // writes, as the refusal says.
  const std::string empty_data = dir.file("empty");
  {
    ServerProcess s(serve_args(free_port(), empty_data), dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
  std::string fresh;
  ASSERT_TRUE(p::read_file(empty_data + "/helvar_state.db", fresh));
  ASSERT_TRUE(p::write_file_atomic(state, fresh));
  ServerProcess s(serve_args(port, data), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  EXPECT_NE(text(get(port, "GET", "/health").body).find("\"accounts\":2}"), std::string::npos);
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

TEST(ServerProgram, ServesSavesAcrossRestartAndShutsDownCleanly) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  Bytes record(2192);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 13);
  {
    ServerProcess s(serve_args(port, data), dir.path());
    ASSERT_TRUE(s.wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n")) << s.err();
    EXPECT_NE(s.out().find("[tovra_server] Unified Helvar i-mode + PvP Wirebout Server listening on 127.0.0.1:" +
                           std::to_string(port) + " (TCP HTTP/1.1 + UDP Relay)\n[tovra_server] Persistent database: " +
                           data + "/helvar_state.db\n"),
              std::string::npos)
        << s.out();
    HttpResponse health = get(port, "GET", "/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(text(health.body), "{\"ok\":true,\"service\":\"tovra_server\",\"accounts\":0}");
    HttpResponse saved = get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "KEEPER"}}, record);
    EXPECT_EQ(saved.body, (Bytes{0x03, 0x03}));
    EXPECT_EQ(response_header_lookup(saved, "X-HELVAR-STATUS"), "OK");
    EXPECT_EQ(s.stop(SIGTERM), 0);
    EXPECT_NE(s.out().find("[HTTP] POST /qunvyr/isr.php?ty=save [uid=KEEP\xE2\x80\xA6] -> 200 (2B)\n"),
              std::string::npos)
        << s.out();
    EXPECT_EQ(s.out().substr(s.out().size() - 34), "[tovra_server] Shut down cleanly.\n");
  }
  {
    ServerProcess s(serve_args(port, data), dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    HttpResponse health = get(port, "GET", "/");
    EXPECT_EQ(text(health.body), "{\"ok\":true,\"service\":\"tovra_server\",\"accounts\":1}");
    HttpResponse loaded = get(port, "GET", "/qunvyr/isr.php?ty=load", {{"X-TOVRA-UID", "KEEPER"}});
    Bytes expected = {0x03, 0x03};
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(loaded.body, expected);
    EXPECT_EQ(s.stop(SIGINT), 0);
    EXPECT_NE(s.out().find("Shut down cleanly."), std::string::npos);
  }
}

TEST(ServerProgram, LobbyAndRelayOverTheOnePort) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, dir.file("data")), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  auto lobby = [&](const std::string& target) {
    HttpResponse r = get(port, "POST", target);
    EXPECT_EQ(response_header_lookup(r, "Content-Type"), "application/json") << target;
    return text(r.body);
  };
  const std::string created = lobby("/pvp/create?uid=HOSTUID&name=Host&game=qeb&format=single");
  EXPECT_EQ(json_field(created, "room_id"), "1001");
  EXPECT_EQ(lobby("/pvp/rooms?game=qeb"),
            "{\"ok\":true,\"rooms\":[{\"room_id\":1001,\"game\":\"qeb\",\"host\":\"Host\",\"format\":\"single\"}]}");
  const std::string joined = lobby("/pvp/join?uid=GUESTUID&name=Guest&game=qeb&room=1001");
  EXPECT_EQ(json_field(joined, "slot"), "2");

  Peer host(port), guest(port);
  host.room = guest.room = 1001;
  host.slot = 1;
  guest.slot = 2;
  host.token = static_cast<uint32_t>(std::stoul(json_field(created, "token")));
  guest.token = static_cast<uint32_t>(std::stoul(json_field(joined, "token")));
  auto wait_for = [](Peer& peer, uint8_t kind) {
    for (int i = 0; i < 200; ++i) {
      for (auto& [h, b] : peer.take())
        if (h.kind == kind) return std::make_pair(h, b);
      platform::sleep_ms(5);
    }
    return std::make_pair(TvrpHeader{}, Bytes{});
  };
  host.send(PKT_BIND);
  EXPECT_EQ(wait_for(host, PKT_BIND_ACK).first.kind, PKT_BIND_ACK);
  guest.send(PKT_BIND);
  EXPECT_EQ(wait_for(guest, PKT_BIND_ACK).first.kind, PKT_BIND_ACK);
  guest.send(PKT_BIND);  // a new address gets its START once seen twice
  auto start_h = wait_for(host, PKT_START);
  auto start_g = wait_for(guest, PKT_START);
  EXPECT_EQ(text(start_h.second), "Guest");
  EXPECT_EQ(text(start_g.second), "Host");
  EXPECT_EQ(start_h.first.seq, start_g.first.seq);  // one room seed for both

  for (uint32_t turn = 0; turn < 20; ++turn) {
    const uint32_t word = 0x1000 + turn;
    host.send(PKT_INPUTS, turn, encode_input_batch(0, &word, 1));
    auto got = wait_for(guest, PKT_INPUTS);
    ASSERT_EQ(got.first.seq, turn);
    ASSERT_EQ(got.first.token, guest.token);
    ASSERT_EQ(got.second.size(), 8u);
    EXPECT_EQ(read_u32_be(got.second.data() + 4), word);
  }
  EXPECT_NE(lobby("/pvp/status").find("\"active_matches\":1"), std::string::npos);
  EXPECT_EQ(lobby("/pvp/leave?room=1001&token=" + std::to_string(guest.token)), "{\"ok\":true}");
  EXPECT_EQ(wait_for(host, PKT_LEAVE).first.kind, PKT_LEAVE);
  EXPECT_NE(lobby("/pvp/status").find("\"open_rooms\":0,\"active_matches\":0"), std::string::npos);
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

TEST(ServerProgram, QuietWritesOnlyItsOwnLines) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", "d"}, dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database: d/helvar_state.db\n")) << s.err();
  EXPECT_EQ(get(port, "GET", "/health").status, 200);
  EXPECT_EQ(s.stop(SIGTERM), 0);
  EXPECT_EQ(s.out().find("[HTTP]"), std::string::npos);
  EXPECT_NE(s.out().find("[tovra_server] Shut down cleanly.\n"), std::string::npos);
}

// A state file that is there but cannot be read or parsed may hold every
// account: the server refuses to start rather than replace it at a save,
// names the file and the line, and leaves the folder as it found it.
TEST(ServerProgram, StateFileThatCannotBeReadStopsTheStart) {
  ServiceState sealed;
  sealed.server_file_form = true;
  sealed.find_or_create_account("P1", "A").qeb_save.assign(8, 1);
  const std::string whole = sealed.serialize();
  const std::string line = "ACCOUNT P2 0 42 0202 -\n";
  const std::string journal = line + commit_line(1, state_crc(0, line));
  struct Case {
    const char* what;
    bool as_folder;
    std::string text;
    std::string journal;  // beside it, when not empty
    std::string says;     // after the file's path
  } cases[] = {
      {"a folder in its place", true, "", "", " exists but cannot be read"},
      {"binary bytes", false, std::string("\x7f" "ELF\x02\x01\x01\0\0garbage\n", 17), "", " line 1: not a record"},
      {"a cut line", false, "# tovra Helvar i-mode persistent service state\nNEXT_ID 2001\nACCOUNT P1 0 41\n", "",
       " line 3: ACCOUNT needs 5 fields"},
      {"a bad hex digit", false, "NEXT_ID 2001\nACCOUNT P1 0 41 01z2 -\n", "",
       " line 2: the first game's save is not whole hex"},
      {"a sealed file cut at a line end", false, whole.substr(0, whole.find("ACCOUNT")), journal,
       " line " + std::to_string(std::count(whole.begin(), whole.begin() + whole.find("ACCOUNT"), '\n') + 1) +
           ": the file ends before its end line (it was cut)"},
      {"an empty file", false, "", "", " is empty (0 bytes): the server never writes an empty state file"},
      {"an empty file beside its journal", false, "", journal,
       " is empty (0 bytes): the server never writes an empty state file"},
      {"a file cut after its first line", false, "# tovra Helvar i-mode persistent service state\n", journal,
       " holds no NEXT_ID line, which every state file the server writes has (it was cut)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string data = dir.file("data");
    const std::string state = data + "/helvar_state.db";
    std::filesystem::create_directories(data);
    if (c.as_folder)
      std::filesystem::create_directories(state + "/inside");
    else
      ASSERT_TRUE(p::write_file_atomic(state, c.text));
    if (!c.journal.empty()) {
      ASSERT_TRUE(p::write_file_atomic(journal_path(state), c.journal));
    }
    const auto before = folder_bytes(data);
    ServerProcess s(serve_args(free_port(), data), dir.path());
    EXPECT_EQ(s.wait_exit(), 1) << c.what;
    EXPECT_NE(s.err().find("[tovra_server] State file " + state + c.says +
                           "; not starting, the file is left as it is\n"),
              std::string::npos)
        << c.what << ": " << s.err();
    EXPECT_EQ(s.out().find("listening"), std::string::npos) << c.what;
    EXPECT_EQ(folder_bytes(data), before) << c.what;
    if (c.as_folder) {
      EXPECT_TRUE(std::filesystem::is_directory(state + "/inside"));
    }
  }
}

// A journal whose last record is torn starts the server with a line that
// says what was found and dropped; the records before it are served.
TEST(ServerProgram, TornLastJournalRecordIsDroppedWithALine) {
  TempDir dir;
  const std::string data = dir.file("data");
  std::filesystem::create_directories(data);
  const std::string state = data + "/helvar_state.db";
  const std::string line = "ACCOUNT KEPT 0 4b 0909 -\n";
  const std::string record = line + commit_line(1, state_crc(0, line));
  ServiceState fresh;
  fresh.server_file_form = true;
  ASSERT_TRUE(p::write_file_atomic(state, fresh.serialize()));
  ASSERT_TRUE(p::write_file_atomic(journal_path(state), record + "ACCOUNT LOST 0 4c 08"));
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, data), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  EXPECT_NE(s.err().find("[tovra_server] State file " + journal_path(state) +
                         " line 3: the file ends inside its last record (line 3, 20 bytes, no commit line); it is "
                         "dropped, the 1 record before it is kept\n"),
            std::string::npos)
      << s.err();
  EXPECT_NE(text(get(port, "GET", "/health").body).find("\"accounts\":1}"), std::string::npos);
  EXPECT_EQ(get(port, "POST", "/isr.php?ty=save", {{"X-TOVRA-UID", "NEW"}}, Bytes(1748, 3)).body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(s.stop(SIGTERM), 0);
  // The torn bytes are gone, and the new record follows the kept one.
  std::string journal;
  ASSERT_TRUE(p::read_file(journal_path(state), journal));
  EXPECT_EQ(journal.substr(0, record.size()), record);
  EXPECT_EQ(journal.find("LOST"), std::string::npos);
  ServiceState back;
  back.server_file_form = true;
  ASSERT_EQ(back.open_state_file(state), StateFileRead::Loaded) << back.read_fault.text();
  EXPECT_EQ(back.accounts.size(), 2u);
  EXPECT_TRUE(back.read_notice.empty());
}

// Temporary copies that a killed run left behind are removed at the start;
// files of other names are not touched.
TEST(ServerProgram, StaleTemporaryStateFilesAreRemoved) {
  TempDir dir;
  const std::string data = dir.file("data");
  std::filesystem::create_directories(data);
  const std::string state = data + "/helvar_state.db";
  ServiceState seed;
  seed.server_file_form = true;
  seed.fill_npc_ranking();
  seed.find_or_create_account("KEPT", "K").qeb_save.assign(1748, 1);
  ASSERT_TRUE(p::write_file_atomic(state, seed.serialize()));
  for (const char* name : {"helvar_state.db.tmp4242", "helvar_state.db.tmp17"})
    ASSERT_TRUE(p::write_file_atomic(data + "/" + name, std::string(5000, 'x')));
  ASSERT_TRUE(p::write_file_atomic(data + "/helvar_state.db.tmp-notes", "mine"));
  ASSERT_TRUE(p::write_file_atomic(data + "/other.tmp99", "mine"));
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, data), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  EXPECT_NE(text(get(port, "GET", "/health").body).find("\"accounts\":1}"), std::string::npos);
  EXPECT_FALSE(p::path_exists(data + "/helvar_state.db.tmp4242"));
  EXPECT_FALSE(p::path_exists(data + "/helvar_state.db.tmp17"));
  EXPECT_TRUE(p::path_exists(data + "/helvar_state.db.tmp-notes"));
  EXPECT_TRUE(p::path_exists(data + "/other.tmp99"));
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// With standard output a pipe nobody reads, every log line fails: the
// server goes on serving and still shuts down cleanly.
TEST(ServerProgram, ClosedLogOutputIsSurvived) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s(serve_args(port, dir.file("data")), dir.path(), {}, true);
  int status = -1;
  for (int i = 0; i < 400 && status != 200; ++i) {
    status = get(port, "GET", "/health").status;
    if (status != 200) platform::sleep_ms(10);
  }
  ASSERT_EQ(status, 200) << s.err();
  const Bytes record(1748, 9);
  EXPECT_EQ(get(port, "POST", "/isr.php?ty=save", {{"X-TOVRA-UID", "PIPE"}}, record).body, (Bytes{0x03, 0x03}));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(get(port, "GET", "/pvp/status").status, 200);
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

TEST(ServerProgram, StateFileLoadsAfterKillDuringSaves) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  ServerProcess s(serve_args(port, data), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  // Several players save in a burst; the server is killed in the middle.
  std::atomic<bool> stop{false};
  std::atomic<int> stored{0};
  // Per player, the newest record answered as stored (its fill byte + 1).
  std::atomic<int> acknowledged[3] = {0, 0, 0};
  std::vector<std::thread> players;
  for (int t = 0; t < 3; ++t) {
    players.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        Bytes record(1748, static_cast<uint8_t>(i % 200));
        HttpResponse r = get(port, "POST", "/isr.php?ty=save", {{"X-TOVRA-UID", "P" + std::to_string(t)}}, record);
        if (r.body == Bytes{0x03, 0x03}) {
          acknowledged[t] = i % 200 + 1;
          ++stored;
        }
      }
    });
  }
  while (stored < 150) platform::sleep_ms(2);
  EXPECT_EQ(s.stop(SIGKILL), 128 + SIGKILL);
  stop = true;
  for (auto& t : players) t.join();

  ServiceState state;
  state.server_file_form = true;
  state.fill_npc_ranking();  // as the server starts: the saves' journal holds no ranking
  ASSERT_EQ(state.open_state_file(data + "/helvar_state.db"), StateFileRead::Loaded) << state.read_fault.text();
  ASSERT_EQ(state.accounts.size(), 3u);
  for (const auto& [uid, account] : state.accounts) {
    ASSERT_EQ(account.qeb_save.size(), 1748u) << uid;
    EXPECT_EQ(account.qeb_save, Bytes(1748, account.qeb_save[0])) << uid;  // one whole record, never a mix
    // The file holds the newest acknowledged record, or the one after it
    // that was still being answered at the kill.
    const int newest = acknowledged[uid[1] - '0'] - 1;
    const int found = account.qeb_save[0];
    EXPECT_TRUE(found == newest || found == (newest + 1) % 200) << uid << ": " << found << " vs " << newest;
  }
  EXPECT_EQ(state.ranking.size(), 10u);
}

TEST(ServerProgram, HostileClientsDoNotGrowMemory) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", "d"}, dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();

  auto flood = [&] {
    // Oversized requests, malformed heads and garbage datagrams.
    const std::string big = "POST /isr.php HTTP/1.1\r\nX: " + std::string(270000, 'a');
    for (int i = 0; i < 20; ++i) {
      Client c(port);
      c.send_some(big);
      for (int k = 0; k < 200 && !c.closed(); ++k) {
        c.read_available();
        platform::sleep_ms(1);
      }
      EXPECT_EQ(c.received(), "");
    }
    for (int i = 0; i < 20; ++i) {
      Client c(port);
      c.send_some("NOT-HTTP\r\n\r\n");
    }
    p::socket_t u = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress to;
    p::ipv4_address("127.0.0.1", port, to);
    std::string junk = "TVRP" + std::string(1400, '\x01');
    for (int i = 0; i < 2000; ++i) p::send_datagram(u, junk.data(), 28 + (i % 1400), to);
    p::close_socket(u);
    EXPECT_EQ(get(port, "GET", "/health").status, 200);
  };
  flood();
  const long after_first = s.resident_kib();
  for (int round = 0; round < 3; ++round) flood();
  const long after_more = s.resident_kib();
  EXPECT_LT(after_more - after_first, 4096) << after_first << " KiB, then " << after_more << " KiB";
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

TEST(ServerProgram, ConnectionLimitAndSlowClients) {
  TempDir dir;
  const uint16_t port = free_port();
  ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", "d", "--ip-conns",
                   "300"},
                  dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  // 257 clients that send half a request and wait: far fewer than the
  // slots, so every one is held until its lifetime ends.
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 257; ++i) {
    clients.push_back(std::make_unique<Client>(port));
    clients.back()->send_some("POST /isr.php?ty=save HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
    platform::sleep_ms(1);  // accepted in order
  }
  const int64_t opened = platform::steady_ms();
  auto count_closed = [&] {
    int n = 0;
    for (auto& c : clients) {
      c->read_available();
      n += c->closed();
    }
    return n;
  };
  int closed = 0;
  while (platform::steady_ms() - opened < 1000) {
    closed = count_closed();
    platform::sleep_ms(10);
  }
  EXPECT_EQ(closed, 0);
  // The rest are closed by their lifetime, without a reply.
  while (platform::steady_ms() - opened < 15000 && (closed = count_closed()) < 257) platform::sleep_ms(20);
  EXPECT_EQ(closed, 257);
  EXPECT_GE(platform::steady_ms() - opened, 4900);
  for (auto& c : clients) EXPECT_EQ(c->received(), "");
  EXPECT_EQ(get(port, "GET", "/health").status, 200);
  EXPECT_EQ(s.stop(SIGTERM), 0);
}


// Each signal that ends the server ends it the one way: what was saved is
// on disk, the closing line is the last, the exit code 0. A server started
// with the hang-up ignored (nohup) outlives one.
TEST(ServerProgram, EveryStopSignalFlushesAndSaysTheClosingLine) {
  const struct {
    int signal_number;
    const char* name;
    bool hangup_ignored;  // as nohup starts a program
  } cases[] = {{SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", false}, {SIGHUP, "SIGHUP", false},
               {SIGTERM, "SIGTERM after a hang-up under nohup", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const uint16_t port = free_port();
    const std::string data = dir.file("data");
    const Bytes record(2192, 0x5A);
    {
      struct sigaction ignore {}, before {};
      ignore.sa_handler = SIG_IGN;
      if (c.hangup_ignored) ::sigaction(SIGHUP, &ignore, &before);
      ServerProcess s(serve_args(port, data), dir.path());
      if (c.hangup_ignored) ::sigaction(SIGHUP, &before, nullptr);
      ASSERT_TRUE(s.wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n")) << s.err();
      HttpResponse saved = get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "SIGNALLED"}}, record);
      EXPECT_EQ(saved.body, (Bytes{0x03, 0x03}));
      if (c.hangup_ignored) {
        ::kill(s.pid(), SIGHUP);
        platform::sleep_ms(200);
        EXPECT_EQ(get(port, "GET", "/health").status, 200);
        EXPECT_EQ(s.out().find("Shut down cleanly."), std::string::npos);
      }
      EXPECT_EQ(s.stop(c.signal_number), 0);
      const std::string out = s.out();
      ASSERT_GE(out.size(), 34u) << out;
      EXPECT_EQ(out.substr(out.size() - 34), "[tovra_server] Shut down cleanly.\n");
    }
    ServerProcess again(serve_args(port, data), dir.path());
    ASSERT_TRUE(again.wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n")) << again.err();
    Bytes expected = {0x03, 0x03};
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(get(port, "GET", "/qunvyr/isr.php?ty=load", {{"X-TOVRA-UID", "SIGNALLED"}}).body, expected);
    EXPECT_EQ(again.stop(SIGTERM), 0);
  }
}

// Few descriptors: the slots are the descriptors left once the server's
// own are open, less what the state writer opens later and the one an
// accept needs to make room; the start says how many, and that many are
// held at once. With the table full of idle senders from one address, a
// save from another is answered at once and the writer still writes every
// account anew; a table filled past its slots leaves the loop waiting, not
// turning; once the fillers go an honest request is answered. Below the
// least it can serve with, the server does not start.
TEST(ServerProgram, FewDescriptorsGiveTheSlotsLeftAndNoBusyLoop) {
  TempDir dir;
  // The undefined-behaviour sanitizer checks an object's dynamic type by
  // probing its vtable's memory through a pipe: with every descriptor taken
  // that probe fails, and a sound object is reported as the wrong type. The
  // check is suppressed for these servers alone.
  ASSERT_TRUE(p::write_file_atomic(dir.file("ubsan.supp"), std::string("vptr_check:*\n")));
  std::string ubsan = "UBSAN_OPTIONS=";
  if (const char* v = std::getenv("UBSAN_OPTIONS")) ubsan += std::string(v) + ":";
  const std::vector<std::string> env = {ubsan + "suppressions=" + dir.file("ubsan.supp")};
  struct rlimit mine {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &mine), 0);
  const rlim_t enough = server::kMaxClients + 64;
  struct Row {
    rlim_t limit;
    bool fill;  // the table is filled and the loop watched
    // The process is handed descriptors numbered from its limit up: they
    // take none of the numbers it may open.
    bool handed_above = false;
  };
  std::vector<Row> rows = {{16, true}, {40, true}, {127, false, true}, {128, false}, {200, true}, {1000, false}};
  if (mine.rlim_max == RLIM_INFINITY || mine.rlim_max >= enough) rows.push_back({enough, false});
  const Bytes record(2192, 0x6B);
  for (size_t n = 0; n < rows.size(); ++n) {
    const Row& row = rows[n];
    SCOPED_TRACE("open files " + std::to_string(row.limit));
    const uint16_t port = free_port();
    const std::string data = dir.file("d" + std::to_string(n));
    const std::function<void()> limit = limit_open_files(row.limit);
    const std::function<void()> in_child = [&] {
      if (row.handed_above)
        for (const rlim_t fd : {row.limit, row.limit + 3})
          if (::dup2(2, static_cast<int>(fd)) < 0) ::_exit(122);
      limit();
    };
    ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data,
                     "--ip-conns", "4096"},
                    dir.path(), env, false, in_child);
    ASSERT_TRUE(s.wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n")) << s.err();
    // Below a hundred and twenty-eight files the relay reads one socket,
    // whose place the others would each take from a connection.
    EXPECT_EQ(s.udp_sockets(), row.limit < 128 ? 1 : static_cast<int>(server::kProgramRelayThreads));
    if (row.limit == enough) {
      EXPECT_EQ(get(port, "GET", "/health").status, 200);
      EXPECT_EQ(s.out().find("Holding at most"), std::string::npos) << s.out();
      EXPECT_EQ(s.stop(SIGTERM), 0);
      continue;
    }
    const std::string tail = " connections at once: the process may open " + std::to_string(row.limit) + " files\n";
    ASSERT_TRUE(s.wait_for_output(tail, 5000)) << s.out() << s.err();
    const std::string out = s.out();
    const size_t at = out.find("[tovra_server] Holding at most ");
    ASSERT_NE(at, std::string::npos) << out;
    const size_t slots = std::stoul(out.substr(at + 31));
    ASSERT_GE(slots, 1u);
    // Every number below the limit is the process's own, held back, or a
    // slot: none is left over, and none counted twice.
    const int own = s.open_descriptors(static_cast<long>(row.limit));
    ASSERT_GT(own, 0);
    EXPECT_EQ(static_cast<size_t>(own) + slots + server::kWriterDescriptors + 1, row.limit) << own << " own";
    if (row.fill) {
      // As many idle senders as slots are all held at once.
      const std::string half = "POST /isr.php?ty=save HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc";
      std::vector<std::unique_ptr<Client>> fillers;
      for (size_t i = 0; i < slots; ++i) {
        fillers.push_back(std::make_unique<Client>(port));
        fillers.back()->send_some(half);
      }
      const int64_t give_up = platform::steady_ms() + 10000;
      while (s.open_descriptors(static_cast<long>(row.limit)) < own + static_cast<int>(slots) &&
             platform::steady_ms() < give_up)
        platform::sleep_ms(10);
      EXPECT_EQ(s.open_descriptors(static_cast<long>(row.limit)), own + static_cast<int>(slots));
      for (auto& c : fillers) {
        c->read_available();
        EXPECT_FALSE(c->closed());
      }
      // More than the slots, at least twenty, from the one address: the
      // table is full and more wait in the listener's queue.
      while (fillers.size() < std::max<size_t>(slots + 8, 20)) {
        fillers.push_back(std::make_unique<Client>(port));
        fillers.back()->send_some(half);
      }
      platform::sleep_ms(200);
      const double before = s.cpu_seconds();
      platform::sleep_ms(1500);
      const double used = s.cpu_seconds() - before;
      ASSERT_GE(before, 0);
      EXPECT_LT(used, 0.5) << "seconds of processor time in 1.5 s with the table full";
      // A save from another address gets a slot at once, well within the
      // time an idle sender is given; with the journal gone, the writer
      // has the descriptors to write every account anew.
      std::filesystem::remove(data + "/helvar_state.db.journal");
      const std::string save = "POST /qunvyr/isr.php?ty=save HTTP/1.1\r\nX-TOVRA-UID: OTHER\r\nContent-Length: " +
                               std::to_string(record.size()) + "\r\n\r\n" + text(record);
      const int64_t asked = platform::steady_ms();
      Client other(port, 0, "127.0.0.2");
      size_t sent = 0;
      while (!other.closed() && platform::steady_ms() - asked < 20000) {
        sent = other.send_some(save, sent);
        other.read_available();
        platform::sleep_ms(2);
      }
      EXPECT_LT(platform::steady_ms() - asked, static_cast<int64_t>(server::kConnectionLifetimeMs / 2));
      EXPECT_EQ(other.body(), "\x03\x03");
      const int64_t written = platform::steady_ms() + 20000;
      while (s.err().find("anew") == std::string::npos && platform::steady_ms() < written) platform::sleep_ms(10);
      EXPECT_NE(s.err().find("[tovra_server] Wrote every account anew to " + data + "/helvar_state.db.journal"),
                std::string::npos)
          << s.err();
      fillers.clear();
      EXPECT_EQ(get(port, "GET", "/health").status, 200);
      EXPECT_EQ(s.stop(SIGTERM), 0) << s.out() << s.err();
      EXPECT_EQ(s.err().find("Failed"), std::string::npos) << s.err();
      // What was answered stored is there after a restart.
      ServerProcess again(serve_args(port, data), dir.path());
      ASSERT_TRUE(again.wait_for_output("Persistent database")) << again.err();
      EXPECT_TRUE(loaded_save(port, "OTHER") == text(record));
      EXPECT_EQ(again.stop(SIGTERM), 0);
    } else {
      EXPECT_EQ(get(port, "GET", "/health").status, 200);
      EXPECT_EQ(s.stop(SIGTERM), 0) << s.out() << s.err();
    }
  }
  // Too few for one connection beside its own: not started, with the
  // least it needs, and nothing made in the data folder; with that least it
  // starts and holds the one.
  rlim_t least = 0;
  auto refused = [&](rlim_t limit, const ServerProcess& s) {
    const std::string line = "[tovra_server] The process may open only " + std::to_string(limit) +
                             " files, too few to serve: it needs at least ";
    const size_t at = s.err().find(line);
    if (at == std::string::npos) return false;
    least = std::stoul(s.err().substr(at + line.size()));
    return true;
  };
  for (const rlim_t limit : {rlim_t{8}, rlim_t{12}}) {
    SCOPED_TRACE("open files " + std::to_string(limit));
    ServerProcess s(serve_args(free_port(), dir.file("few")), dir.path(), env, false, limit_open_files(limit));
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_TRUE(refused(limit, s)) << s.err();
    EXPECT_GT(least, limit);
    EXPECT_EQ(s.out().find("listening"), std::string::npos) << s.out();
    EXPECT_FALSE(p::path_exists(dir.file("few")));
  }
  // Descriptors the process was handed between one limit and the next
  // count below the next: the least is looked for again until it holds.
  for (int tries = 0; tries < 8; ++tries) {
    SCOPED_TRACE("open files " + std::to_string(least));
    const uint16_t port = free_port();
    ServerProcess s(serve_args(port, dir.file("least")), dir.path(), env, false, limit_open_files(least));
    ASSERT_TRUE(s.wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n") || refused(least, s)) << s.err();
    if (!s.wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n", 10)) continue;
    EXPECT_TRUE(s.wait_for_output("[tovra_server] Holding at most 1 connections at once: the process may open " +
                                  std::to_string(least) + " files\n"))
        << s.out();
    EXPECT_EQ(get(port, "GET", "/health").status, 200);
    EXPECT_EQ(s.stop(SIGTERM), 0);
    return;
  }
  ADD_FAILURE() << "no least that serves";
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// Under a file-size limit (ulimit -f) the journal's growth past it is a
// failed write like a full disk: the save is answered as not stored, the
// failure said once with its reason, and the server goes on; what was
// answered as stored loads after the restart.
TEST(ServerProgram, AFileSizeLimitFailsWritesAndTheServerGoesOn) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  std::map<std::string, Bytes> stored;  // uid: the newest save answered as stored
  size_t stored_count = 0, refused = 0;
  {
    ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data},
                    dir.path(), {}, false, [] {
                      const rlimit limit{256 << 10, 256 << 10};
                      ::setrlimit(RLIMIT_FSIZE, &limit);
                    });
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    for (int i = 0; i < 100; ++i) {
      const std::string uid = "U" + std::to_string(i % 5);
      const HttpResponse r = get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", uid}}, numbered_save(i));
      ASSERT_EQ(r.status, 200) << i << s.err();
      if (r.body == Bytes{0x03, 0x03}) {
        stored[uid] = numbered_save(i);
        ++stored_count;
      } else {
        EXPECT_EQ(r.body, (Bytes{0x01, 0x00})) << i;
        ++refused;
      }
    }
    EXPECT_GT(stored_count, 10u);
    EXPECT_GT(refused, 10u);
    // A ranking score is not answered with its place either.
    EXPECT_EQ(get(port, "GET", "/qunvyr/isr.php?ty=qunsr&s=500", {{"X-TOVRA-UID", "U0"}}).body, (Bytes{0x01, 0x00}));
    EXPECT_EQ(get(port, "GET", "/health").status, 200);
    EXPECT_EQ(s.stop(SIGTERM), 0);
    const std::string failed = "[tovra_server] Failed to write state file " + data +
                               "/helvar_state.db: cannot write " + data + "/helvar_state.db.journal: File too large\n";
    const std::string err = s.err();
    EXPECT_NE(err.find(failed), std::string::npos) << err;
    // Said once; the rest only counted.
    size_t lines = 0;
    for (size_t at = 0; (at = err.find("Failed to write", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_NE(err.find(" more failed writes in the last second\n"), std::string::npos) << err;
  }
  ServerProcess s(serve_args(port, data), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  for (const auto& [uid, record] : stored) EXPECT_EQ(loaded_save(port, uid), text(record)) << uid;
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// On a full disk, new players' first ranking scores are answered as not
// stored and make no account: the account count stays, and after room is
// made and the server started again, no file names them or holds their
// scores or the row ids they took, and their places under --max-accounts
// are there for the new players who come after.
TEST(ServerProgram, FirstScoresNotStoredOnAFullDiskMakeNoAccount) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  std::vector<std::string> args = serve_args(port, data);
  args.insert(args.end(), {"--quiet", "--max-accounts", "10"});
  const std::string stored("\x03\x03", 2), refused("\x01\x00", 2);
  auto save = [&](const std::string& source, const std::string& uid) {
    const std::string record(1748, 's');
    return body_of(raw_request(port, source,
                               "POST /isr.php?ty=save&k=4420 HTTP/1.1\r\nX-TOVRA-UID: " + uid +
                                   "\r\nContent-Length: " + std::to_string(record.size()) + "\r\n\r\n" + record));
  };
  auto accounts = [&] { return text(get(port, "GET", "/health").body); };
  const std::string five = "{\"ok\":true,\"service\":\"tovra_server\",\"accounts\":5}";
  {
    ServerProcess s(args, dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(save("127.0.4." + std::to_string(i), "OLD" + std::to_string(i)), stored);
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
  const rlim_t full = std::filesystem::file_size(journal_path(data + "/helvar_state.db"));
  {
    // The journal can grow by no byte.
    ServerProcess s(args, dir.path(), {}, false, [full] {
      const rlimit limit{full, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    for (int i = 1; i <= 8; ++i) {
      const std::string answer =
          body_of(raw_request(port, "127.0.5." + std::to_string(i),
                              "GET /isr.php?ty=qunsr&s=" + std::to_string(9000 + i) +
                                  " HTTP/1.1\r\nX-TOVRA-UID: NEW" + std::to_string(i) +
                                  "\r\nContent-Length: 60\r\n\r\n" + std::string(60, 'd')));
      EXPECT_EQ(answer, refused) << i;
    }
    EXPECT_EQ(accounts(), five);
    s.stop(SIGTERM);
  }
  std::string files, part;
  for (const char* name : {"/helvar_state.db", "/helvar_state.db.journal", "/helvar_state.db.journal.old"})
    if (p::read_file(data + name, part)) files += part;
  EXPECT_EQ(files.find("NEW"), std::string::npos);
  EXPECT_EQ(files.find("NEXT_ID 2002"), std::string::npos);
  ServerProcess s(args, dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  EXPECT_EQ(accounts(), five);
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(save("127.0.6." + std::to_string(i), "HONEST" + std::to_string(i)), stored) << i;
  EXPECT_EQ(save("127.0.6.6", "HONEST6"), refused) << "the table is full";
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// The journal removed, moved away or replaced by a copy while the server
// runs: every account is written anew with a line, saves go on being
// stored, and after a kill each uid loads what it was answered stored for.
TEST(ServerProgram, AJournalMovedWhileRunningLosesNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& journal)> change;
  } cases[] = {
      {"removed", [](const std::string& j) { std::filesystem::remove(j); }},
      {"moved away", [](const std::string& j) { std::filesystem::rename(j, j + ".away"); }},
      {"replaced by a copy",
       [](const std::string& j) {
         std::filesystem::copy_file(j, j + ".copy");
         std::filesystem::rename(j + ".copy", j);
       }},
  };
  for (const Case& k : cases) {
    for (const bool save_after : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (save_after ? ", a save after" : ", no save after"));
      TempDir dir;
      const uint16_t port = free_port();
      const std::string data = dir.file("data");
      const std::string journal = data + "/helvar_state.db.journal";
      {
        ServerProcess s(serve_args(port, data), dir.path());
        ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
        for (const char* uid : {"A", "B"})
          ASSERT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", uid}}, numbered_save(1)).body,
                    (Bytes{0x03, 0x03}));
        k.change(journal);
        if (save_after) {
          EXPECT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "A"}}, numbered_save(2)).body,
                    (Bytes{0x03, 0x03}));
        }
        const int64_t give_up = platform::steady_ms() + 20000;
        while (s.err().find("anew") == std::string::npos && platform::steady_ms() < give_up) platform::sleep_ms(10);
        EXPECT_NE(s.err().find("[tovra_server] Wrote every account anew to " + journal + " (the journal " + journal),
                  std::string::npos)
            << s.err();
        EXPECT_EQ(s.err().find("Failed"), std::string::npos) << s.err();
        EXPECT_EQ(s.stop(SIGKILL), 128 + SIGKILL);
      }
      ServerProcess s(serve_args(port, data), dir.path());
      ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
      EXPECT_EQ(loaded_save(port, "A"), text(numbered_save(save_after ? 2 : 1)));
      EXPECT_EQ(loaded_save(port, "B"), text(numbered_save(1)));
      EXPECT_EQ(s.stop(SIGTERM), 0);
    }
  }
}

// The snapshot moved out of the folder, or an older copy put in its place
// (by a rename or written over it) while the server runs: every account is
// written anew with its line, and after a kill each uid loads what it was
// answered stored for, the accounts only the snapshot held among them.
TEST(ServerProgram, ASnapshotMovedOrReplacedWhileRunningLosesNothing) {
  ServiceState seed;
  seed.server_file_form = true;
  seed.fill_npc_ranking();
  for (int i = 0; i < 30; ++i) seed.find_or_create_account("S" + std::to_string(i), "N").vyr_save = numbered_save(i);
  const std::string older = seed.serialize();
  struct Case {
    const char* what;
    std::function<void(const std::string& state)> change;
    const char* why;  // after the state file's name
  } cases[] = {
      {"moved away", [](const std::string& f) { std::filesystem::rename(f, f + ".away"); },
       " is no longer in its place: No such file or directory"},
      {"replaced by an older copy",
       [&](const std::string& f) {
         ASSERT_TRUE(p::write_file_atomic(f + ".older", older));
         std::filesystem::rename(f + ".older", f);
       },
       " was replaced by another file"},
      {"an older copy written over it", [&](const std::string& f) { std::ofstream(f, std::ios::trunc) << older; },
       " was cut short: it holds "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const uint16_t port = free_port();
    const std::string data = dir.file("data");
    const std::string state = data + "/helvar_state.db";
    std::filesystem::create_directories(data);
    ASSERT_TRUE(p::write_file_atomic(state, older));
    {
      ServerProcess s(serve_args(port, data), dir.path());
      ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
      for (const char* uid : {"A", "S0"})
        ASSERT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", uid}}, numbered_save(100)).body,
                  (Bytes{0x03, 0x03}));
      // The merge that follows every account written anew has put `uid`
      // in the snapshot.
      auto merged = [&](const char* uid) {
        std::string snapshot;
        const int64_t give_up = platform::steady_ms() + 20000;
        while ((!p::read_file(state, snapshot) || snapshot.find(std::string("ACCOUNT ") + uid + " ") == std::string::npos ||
                p::path_exists(state + ".journal.old")) &&
               platform::steady_ms() < give_up)
          platform::sleep_ms(10);
        return snapshot.find(std::string("ACCOUNT ") + uid + " ") != std::string::npos;
      };
      // A journal gone is written anew and merged at once: then the
      // snapshot holds what the older copy lacks.
      std::filesystem::remove(state + ".journal");
      EXPECT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "A"}}, numbered_save(101)).body,
                (Bytes{0x03, 0x03}));
      ASSERT_TRUE(merged("A"));
      k.change(state);
      // The save that finds the change is answered once the snapshot is
      // whole again: a kill right after it loses nothing.
      EXPECT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "B"}}, numbered_save(102)).body,
                (Bytes{0x03, 0x03}));
      EXPECT_EQ(s.stop(SIGKILL), 128 + SIGKILL);
      const std::string line = "[tovra_server] Wrote every account anew to " + state + " (the state file " + state + k.why;
      EXPECT_NE(s.err().find(line), std::string::npos) << s.err();
      EXPECT_EQ(s.err().find("Failed"), std::string::npos) << s.err();
    }
    ServerProcess s(serve_args(port, data), dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    EXPECT_TRUE(loaded_save(port, "A") == text(numbered_save(101)));
    EXPECT_TRUE(loaded_save(port, "B") == text(numbered_save(102)));
    EXPECT_TRUE(loaded_save(port, "S0") == text(numbered_save(100)));
    for (int i = 1; i < 30; ++i) EXPECT_TRUE(loaded_save(port, "S" + std::to_string(i)) == text(numbered_save(i))) << i;
    EXPECT_EQ(s.stop(SIGTERM), 0);
  }
}

// The journal cut to nothing while two clients save, as a log tool does:
// never a hole of zeros before the next record; every account is written
// anew with its line, and after a kill the start loads each uid's newest
// save answered stored.
TEST(ServerProgram, AJournalCutShortWhileSavingLosesNothing) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  const std::string journal = data + "/helvar_state.db.journal";
  std::atomic<int> acknowledged[2] = {0, 0};
  {
    ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data},
                    dir.path());
    ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
    std::vector<std::thread> savers;
    for (int c = 0; c < 2; ++c)
      savers.emplace_back([&, c] {
        for (int i = 1; i <= 60; ++i) {
          const HttpResponse r = get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "C" + std::to_string(c)}},
                                     numbered_save(i));
          if (r.body == Bytes{0x03, 0x03}) acknowledged[c] = i;
        }
      });
    const int64_t give_up = platform::steady_ms() + 20000;
    while (acknowledged[0] + acknowledged[1] < 20 && platform::steady_ms() < give_up) platform::sleep_ms(1);
    std::filesystem::resize_file(journal, 0);
    for (std::thread& t : savers) t.join();
    EXPECT_EQ(acknowledged[0], 60);
    EXPECT_EQ(acknowledged[1], 60);
    const std::string line = "[tovra_server] Wrote every account anew to " + journal + " (the journal " + journal +
                             " was cut short: it holds ";
    const int64_t said = platform::steady_ms() + 20000;
    while (s.err().find(line) == std::string::npos && platform::steady_ms() < said) platform::sleep_ms(10);
    EXPECT_NE(s.err().find(line), std::string::npos) << s.err();
    std::string bytes;
    ASSERT_TRUE(p::read_file(journal, bytes));
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    EXPECT_EQ(s.stop(SIGKILL), 128 + SIGKILL);
  }
  ServerProcess s(serve_args(port, data), dir.path());
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  EXPECT_EQ(s.err(), "");
  for (int c = 0; c < 2; ++c) EXPECT_TRUE(loaded_save(port, "C" + std::to_string(c)) == text(numbered_save(60))) << c;
  EXPECT_EQ(s.stop(SIGTERM), 0);
}

// One data folder holds one server: a second start on it, by its name or
// through a link, is refused at once with a line and touches nothing; the
// running one goes on serving. A server killed leaves no lock behind.
TEST(ServerProgram, ADataFolderHoldsOneServerAtATime) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  std::optional<ServerProcess> first;
  first.emplace(serve_args(port, data), dir.path());
  ASSERT_TRUE(first->wait_for_output("Persistent database")) << first->err();
  ASSERT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "A"}}, numbered_save(1)).body,
            (Bytes{0x03, 0x03}));
  std::filesystem::create_directory_symlink(data, dir.file("link"));
  const auto before = folder_bytes(data);
  for (const std::string& folder : {data, dir.file("link")}) {
    SCOPED_TRACE(folder);
    ServerProcess second(serve_args(free_port(), folder), dir.path());
    EXPECT_EQ(second.wait_exit(), 1);
    EXPECT_EQ(second.err(), "[tovra_server] Data folder " + folder +
                                " is held by another server that is running; not starting\n");
    EXPECT_EQ(second.out().find("listening"), std::string::npos) << second.out();
  }
  EXPECT_EQ(folder_bytes(data), before);
  EXPECT_EQ(get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", "B"}}, numbered_save(2)).body,
            (Bytes{0x03, 0x03}));
  EXPECT_TRUE(loaded_save(port, "A") == text(numbered_save(1)));
  EXPECT_EQ(first->stop(SIGKILL), 128 + SIGKILL);
  first.reset();
  ServerProcess next(serve_args(port, data), dir.path());
  ASSERT_TRUE(next.wait_for_output("Persistent database")) << next.err();
  EXPECT_TRUE(loaded_save(port, "A") == text(numbered_save(1)));
  EXPECT_TRUE(loaded_save(port, "B") == text(numbered_save(2)));
  EXPECT_EQ(next.stop(SIGTERM), 0);
}

// Every uid's save answered stored, as a save test keeps them.
using Stored = std::map<std::string, Bytes>;

// Saves `record` for `uid` on the server at `port`; true when stored.
bool store(uint16_t port, const std::string& uid, const Bytes& record, Stored& stored) {
  const HttpResponse r = get(port, "POST", "/qunvyr/isr.php?ty=save", {{"X-TOVRA-UID", uid}}, record);
  if (r.body != Bytes{0x03, 0x03}) return false;
  stored[uid] = record;
  return true;
}

// Waits until the server's standard error holds `needle` (bounded).
bool said(ServerProcess& s, const std::string& needle) {
  const int64_t give_up = platform::steady_ms() + 20000;
  while (s.err().find(needle) == std::string::npos && platform::steady_ms() < give_up) platform::sleep_ms(10);
  return s.err().find(needle) != std::string::npos;
}

// A folder put at the data folder's name while the server runs (a
// restore's or a sync tool's copy, or a fresh one after the old was moved
// aside): the server takes its lock and writes every account anew into it,
// so a second server started on it is refused, and after a kill a start on
// it serves every save answered stored. While no folder stands at the name
// nothing is stored.
TEST(ServerProgram, AFolderPutInTheDataFoldersPlaceHasOneWriter) {
  struct Case {
    const char* what;
    std::function<void(const std::string& data)> change;
    std::function<void(const std::string& data)> then;  // after a save, before the next
  } cases[] = {
      {"replaced by a copy", replace_folder_by_copy, {}},
      {"moved aside and made anew", [](const std::string& d) { fs::rename(d, d + ".old"); },
       [](const std::string& d) { fs::create_directory(d); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    const uint16_t port = free_port();
    const std::string data = dir.file("data");
    Stored stored;
    {
      ServerProcess first(serve_args(port, data), dir.path());
      ASSERT_TRUE(first.wait_for_output("Persistent database")) << first.err();
      for (int i = 0; i < 5; ++i) ASSERT_TRUE(store(port, "U" + std::to_string(i), numbered_save(i), stored));
      k.change(data);
      if (k.then) {
        EXPECT_FALSE(store(port, "U0", numbered_save(10), stored));
        EXPECT_TRUE(said(first, "[tovra_server] Data folder " + data +
                                    " is no longer there: No such file or directory; nothing is stored until it is\n"))
            << first.err();
        k.then(data);
      }
      EXPECT_TRUE(store(port, "U1", numbered_save(11), stored));
      EXPECT_TRUE(said(first, "[tovra_server] Wrote every account anew to " + data +
                                  "/helvar_state.db.journal (the data folder " + data +
                                  " is another folder now); storing goes on\n"))
          << first.err();
      ServerProcess second(serve_args(free_port(), data), dir.path());
      EXPECT_EQ(second.wait_exit(), 1);
      EXPECT_EQ(second.err(),
                "[tovra_server] Data folder " + data + " is held by another server that is running; not starting\n");
      EXPECT_TRUE(store(port, "U2", numbered_save(12), stored));
      EXPECT_TRUE(store(port, "NEW", numbered_save(13), stored));
      EXPECT_EQ(first.stop(SIGKILL), 128 + SIGKILL);
    }
    ServerProcess next(serve_args(port, data), dir.path());
    ASSERT_TRUE(next.wait_for_output("Persistent database")) << next.err();
    EXPECT_EQ(next.err(), "");
    for (const auto& [uid, record] : stored) EXPECT_TRUE(loaded_save(port, uid) == text(record)) << uid;
    EXPECT_EQ(next.stop(SIGTERM), 0);
  }
}

// A second server that took the folder put at the name before the running
// one met it: the running one never writes there (nor anywhere else), and
// answers every save as not stored, said in a line naming the folder; its
// stop says what it answered stored that is not there. After both are
// killed, a start serves every save either answered stored in that folder.
TEST(ServerProgram, AFolderAnotherServerTookFirstIsNeverWrittenByTwo) {
  TempDir dir;
  const uint16_t port = free_port(), other_port = free_port();
  const std::string data = dir.file("data");
  const std::string journal = data + "/helvar_state.db.journal";
  Stored stored;
  {
    ServerProcess first(serve_args(port, data), dir.path());
    ASSERT_TRUE(first.wait_for_output("Persistent database")) << first.err();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store(port, "U" + std::to_string(i), numbered_save(i), stored));
    ASSERT_EQ(::kill(first.pid(), SIGSTOP), 0);
    replace_folder_by_copy(data);
    ServerProcess second(serve_args(other_port, data), dir.path());
    ASSERT_TRUE(second.wait_for_output("Persistent database")) << second.err();
    ASSERT_EQ(::kill(first.pid(), SIGCONT), 0);
    ASSERT_TRUE(store(other_port, "U1", numbered_save(21), stored));
    const auto before = folder_bytes(data);
    const auto old_before = folder_bytes(data + ".old");
    Stored refused;
    EXPECT_FALSE(store(port, "U0", numbered_save(30), refused));
    EXPECT_FALSE(store(port, "U2", numbered_save(31), refused));
    EXPECT_TRUE(said(first, "[tovra_server] Data folder " + data +
                                " is another folder now, held by another server; nothing more is stored until this "
                                "server is restarted\n"))
        << first.err();
    EXPECT_EQ(folder_bytes(data), before);
    EXPECT_EQ(folder_bytes(data + ".old"), old_before);
    // What the first answered stored for U1 is no longer what the folder
    // at the name holds.
    EXPECT_EQ(first.stop(SIGTERM), 9);
    EXPECT_NE(first.err().find("[tovra_server] Shut down, but the state of 1 of 3 accounts is not on disk: its "
                               "writes failed\n"),
              std::string::npos)
        << first.err();
    EXPECT_EQ(first.out().find("Shut down cleanly."), std::string::npos);
    EXPECT_TRUE(store(other_port, "U2", numbered_save(22), stored));
    EXPECT_EQ(second.stop(SIGKILL), 128 + SIGKILL);
  }
  ServerProcess next(serve_args(port, data), dir.path());
  ASSERT_TRUE(next.wait_for_output("Persistent database")) << next.err();
  for (const auto& [uid, record] : stored) EXPECT_TRUE(loaded_save(port, uid) == text(record)) << uid;
  EXPECT_EQ(next.stop(SIGTERM), 0);
}

// The journal emptied as a log tool empties a log, and every account too
// large to be written anew under a file-size limit: the stop says how many
// accounts' state answered stored is not on disk, and ends with its own
// exit code, never as a clean one.
TEST(ServerProgram, AStopWhoseWritesFailedSaysWhatIsNotOnDisk) {
  TempDir dir;
  const uint16_t port = free_port();
  const std::string data = dir.file("data");
  ServiceState seed;
  seed.server_file_form = true;
  seed.fill_npc_ranking();
  for (int i = 0; i < 250; ++i) seed.find_or_create_account("S" + std::to_string(i), "N").vyr_save = numbered_save(i);
  fs::create_directories(data);
  ASSERT_TRUE(p::write_file_atomic(data + "/helvar_state.db", seed.serialize()));
  ServerProcess s({"--quiet", "--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data}, dir.path(),
                  {}, false, [] {
                    const rlimit limit{512 << 10, 512 << 10};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                  });
  ASSERT_TRUE(s.wait_for_output("Persistent database")) << s.err();
  Stored stored;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(store(port, "S" + std::to_string(i), numbered_save(1000 + i), stored)) << i;
  fs::resize_file(data + "/helvar_state.db.journal", 0);
  EXPECT_FALSE(store(port, "S0", numbered_save(2000), stored));
  EXPECT_EQ(s.stop(SIGTERM), 9);
  EXPECT_NE(s.err().find("File too large"), std::string::npos) << s.err();
  const std::string err = s.err();
  const std::string last = "[tovra_server] Shut down, but the state of 50 of 250 accounts is not on disk: its writes "
                           "failed\n";
  ASSERT_GE(err.size(), last.size());
  EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
  EXPECT_EQ(s.out().find("Shut down cleanly."), std::string::npos) << s.out();
}

}  // namespace
}  // namespace tovra::test
