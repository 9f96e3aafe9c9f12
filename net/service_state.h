// The emulated i-mode service of the two games: accounts with their save
// records, the ranking, the games' ScratchPad images that downloads are cut
// from, and the state file. One implementation serves both the game programs'
// offline service (helvar_local.db) and the server program (helvar_state.db).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/account_shares.h"
#include "runtime/http_connection.h"
#include "runtime/io/scratchpad.h"

namespace tovra {

using RankData = std::array<uint16_t, 30>;

struct ServiceAccount {
  std::string uid;
  std::string name;  // at most 12 bytes when set by a request
  std::vector<uint8_t> qeb_save;
  std::vector<uint8_t> vyr_save;
  // Carried only by the server's form of the state file; read and written
  // back unchanged, 0 for accounts made during the run.
  uint16_t reserved = 0;
};

struct RankRow {
  int32_t row_id = 0;
  int32_t score = 0;
  std::string uid;
  std::string name;
  RankData data{};
};

// Which of the two games' data an image or a download belongs to.
enum class ServiceGame { Qeb = 0, Vyr = 1 };

// The longest uid the service accepts; longer ones, and uids holding bytes
// outside 0x21..0x7E, are refused so that no uid can break a state-file line.
inline constexpr size_t kMaxUidLength = 64;
// The most record bytes one load answers with.
inline constexpr int32_t kMaxLoadLength = 65536;
// The largest record a game saves (the second game's); a longer save body is
// refused, so that no request can grow the state file beyond what play does.
inline constexpr size_t kMaxSaveLength = kSecondGameSaveRecord.length;
// Uids of the computer players' ranking rows: no request may use them.
inline constexpr const char* kReservedUidPrefix = "NPC_";

// What reading the state file found.
enum class StateFileRead { Missing, Loaded, Unreadable, Unparsable };

// The largest state file of the game programs that is read (it is read
// whole; one player's file is a few kilobytes).
inline constexpr uint64_t kMaxLocalStateFileBytes = 64u << 20;
// The largest .sp image file that is read whole.
inline constexpr uint64_t kMaxSpImageFileBytes = 16u << 20;

// Where reading a state file stopped: the file, its line (1 = the first)
// and why.
struct StateReadFault {
  std::string file;
  size_t line = 0;
  std::string reason;
  std::string text() const { return file + " line " + std::to_string(line) + ": " + reason; }
};

// One record line of the state file or its journal.
struct StateRecord {
  enum class Kind { NextId, Account, Rank };
  Kind kind = Kind::NextId;
  int32_t next_id = 0;
  ServiceAccount account;
  RankRow row;
};

// Reads one record line (no line break, no comment). `server_form`: an
// ACCOUNT line carries the reserved field. Strict reading takes exactly the
// fields the writer writes, whole hex and a whole data block; the lenient
// reading of the game programs takes what it can. Empty when `out` holds
// the record, else why the line is none.
std::string parse_state_record(std::string_view line, bool server_form, bool strict, StateRecord& out);

// The comment lines that seal the server's state file: the second line says
// an end line follows; the end line gives the number of records and the
// CRC-32 of every byte before it, so that a cut at a line end is seen.
inline constexpr std::string_view kStateFileComment = "# tovra Helvar i-mode persistent service state";
inline constexpr std::string_view kSealLine = "# sealed";
inline constexpr std::string_view kEndLinePrefix = "# end ";
// The journal's record ends with a commit line: its number of lines and the
// CRC-32 of those lines' bytes.
inline constexpr std::string_view kCommitLinePrefix = "# commit ";
// The journal beside the state file, and the one a compaction is merging.
inline std::string journal_path(const std::string& state_path) { return state_path + ".journal"; }
inline std::string merging_journal_path(const std::string& state_path) { return state_path + ".journal.old"; }
uint32_t state_crc(uint32_t crc, std::string_view bytes);
// Calls `line` with each line of a file (no line break; `ended`: one
// followed), reading it in chunks; stops when `line` returns false.
// A line longer than kMaxStateLineBytes stops the reading (LineTooLong).
inline constexpr size_t kMaxStateLineBytes = 1u << 20;
enum class FileLines { Read, Missing, Unreadable, LineTooLong };
FileLines read_file_lines(const std::string& path, const std::function<bool(std::string_view, bool)>& line);
// "# end <records> <crc>" and "# commit <lines> <crc>", line break included.
std::string end_line(uint64_t records, uint32_t crc);
std::string commit_line(uint64_t lines, uint32_t crc);

// A writing request whose answer waits for its write, when stored changes
// are written behind (ServiceState::write_behind): what it asked for, so
// that the end of its write can make the change good or give it back
// (ServiceState::settle_writes), and the answer that end gives it.
struct PendingChange {
  uint64_t write = 0;
  enum class Kind { Save, Upload } kind = Kind::Save;
  std::string uid;
  // A save: its slot and record.
  bool second_game = false;
  std::vector<uint8_t> record;
  // A ranking upload as asked: the score, the data block and the name the
  // account had then.
  int32_t score = 0;
  RankData data{};
  std::string name;
  // Set once, when the write has ended (`answer` before `settled`): the
  // save's or the upload's reply when stored, the failure reply when not.
  std::atomic<bool> settled{false};
  bool stored = false;
  std::vector<uint8_t> answer;
};

// The write a request's answer waits for: its number (0: the answer waits
// for nothing) and the change whose answer the write's end decides.
struct PendingWrite {
  uint64_t write = 0;
  std::shared_ptr<PendingChange> change;
  bool settled() const { return !change || change->settled.load(std::memory_order_acquire); }
};

class ServiceState {
 public:
  // A fresh state: no accounts, empty ranking, next_id 2001, no images.
  ServiceState() = default;
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  // Guards every field below. handle_request and load_sp_image/hand_over_image
  // take it themselves; load, save and the other members expect it held.
  std::mutex mutex;
  std::string state_path;  // empty: neither load nor save
  std::unordered_map<std::string, ServiceAccount> accounts;
  std::vector<RankRow> ranking;  // kept sorted by sort_ranking
  int32_t next_id = 2001;
  std::vector<uint8_t> qeb_sp;
  std::vector<uint8_t> vyr_sp;
  // The server's state file carries one more field per ACCOUNT line.
  bool server_file_form = false;
  // Game whose image answers a download whose path names neither game: the
  // running build's in a game program (set by hand_over_image).
  ServiceGame own_game = ServiceGame::Qeb;
  // The server answers a save whose state file could not be rewritten with
  // the failure reply and keeps the old record, so that a player is never
  // told a save is stored when a restart would lose it; an empty save,
  // which stores nothing, is answered the same way.
  bool refuse_unstored_saves = false;

  // The most accounts kept (0: no cap); a writing request of a new uid is
  // refused beyond it.
  size_t max_accounts = 0;
  // The share of the new accounts each requester's address may make (see
  // AccountShares), counted on `clock` (milliseconds; empty: the steady
  // clock).
  AccountShares account_shares;
  std::function<int64_t()> clock;
  // When set, stored changes are not written by the request: the hook is
  // called (mutex held) and returns the number of the write that will hold
  // them, which the request hands back in its PendingWrite.
  std::function<uint64_t()> write_behind;
  // What changed since the writer last took the changes: accounts whose
  // file line differs (uids), and the ranking.
  std::unordered_set<std::string> changed_accounts;
  bool ranking_changed = false;
  // Row ids of the ranking rows changed since the writer last took them.
  std::unordered_set<int32_t> changed_rows;

  // Per uid, what the changes still waiting for their writes stand on: the
  // account as stored (whether a stored write or the file holds it, and
  // each save last stored while saves of it wait, which is what loads
  // serve meanwhile), and the uploads waiting, which change the ranking
  // that requests are shown only once stored.
  struct AccountWaiting {
    bool stored = false;
    std::array<std::vector<uint8_t>, 2> stored_save;
    std::array<size_t, 2> saves{};
    size_t changes = 0;
    std::deque<std::shared_ptr<PendingChange>> uploads;
    int32_t row_id = 0;       // the row the uploads go to
    bool row_stored = false;  // the ranking holds it
    // The request that made the account: its address's share counts it.
    std::string made_by;
    int64_t made_at = 0;
  };
  // The writing requests whose writes have not ended, in write order.
  std::deque<std::shared_ptr<PendingChange>> waiting;
  std::unordered_map<std::string, AccountWaiting> waiting_accounts;
  // Row ids of the rows that uploads wait for, and their uids.
  std::unordered_map<int32_t, std::string> waiting_rows;

  // What the last load found beyond its result: why a file was refused, and
  // the line of a torn journal record that was dropped (empty: none).
  StateReadFault read_fault;
  std::string read_notice;
  // The journal's length up to its last whole record, after load.
  uint64_t journal_whole_bytes = 0;
  // The game programs' file was there but could not be read whole: it is
  // moved aside before the first save replaces it, so that the accounts it
  // still holds are never lost.
  bool keep_aside_before_save = false;

  ServiceAccount& find_or_create_account(const std::string& uid, const std::string& name);
  void sort_ranking();
  void fill_npc_ranking();
  // The server's form reads the state file strictly, line by line, then
  // the journals beside it; a file refused leaves read_fault set.
  StateFileRead load();
  // The same over the state file's text already in memory.
  StateFileRead load_text(const std::string& text);
  // A journal's text over what is loaded (server form).
  StateFileRead load_journal_text(const std::string& text, const std::string& file);
  // A journal file over what is loaded (server form); Missing when absent.
  StateFileRead load_journal_file(const std::string& path);
  // False when the state file could not be rewritten (an empty path writes
  // nothing and counts as success).
  bool save();
  // Text of the state file as save writes it: the head (comment and
  // NEXT_ID), one line per account, then the ranking lines.
  // The server's form is sealed (see kSealLine).
  std::string serialize() const;
  std::string account_line(const ServiceAccount& account) const;
  std::string rank_line(const RankRow& row) const;
  void append_account_line(std::string& out, const ServiceAccount& account) const;
  void append_rank_line(std::string& out, const RankRow& row) const;

  // Answers one request of a game (never fails: status 200 and a body).
  HttpResponse handle_request(const std::string& method, const std::string& url,
                              const std::unordered_map<std::string, std::string>& request_headers,
                              const std::vector<uint8_t>& body);
  // The same; with write_behind set, `pending` receives the write that the
  // answer must wait for, and a save's or an upload's answer is the one
  // the write's end gives (settle_writes). `client` is the requester's host
  // address bytes (empty: not known), whose share a new account is counted
  // in.
  HttpResponse handle_request(const std::string& method, const std::string& url,
                              const std::unordered_map<std::string, std::string>& request_headers,
                              const std::vector<uint8_t>& body, PendingWrite* pending,
                              const std::string& client = {});

  // With the mutex held, as each write ends (the writer behind
  // write_behind calls it before it tells anyone): every request waiting
  // for write `write` or an older one gets its answer. A stored one is
  // made good: its save is the one stored, its upload joins the ranking.
  // One whose write failed gives back what it changed, before anything
  // else is written: the save last stored (or a newer one still waiting)
  // is served again, its upload is dropped (a new row with it, and the
  // row's id when no row took one after it), and the account it made, when
  // no write of it was stored and none waits, is removed with its place in
  // the address's share; an account or row so removed is no longer marked
  // changed. The writer builds every record from memory when it writes it,
  // so nothing given back ever reaches the files.
  void settle_writes(uint64_t write, bool stored);
  // The ranking rows as the state file is to hold them: each with the
  // uploads still waiting for their write, the rows of new uids' waiting
  // uploads last; only those in `only` when it is set.
  void for_each_row_as_written(const std::unordered_set<int32_t>* only,
                               const std::function<void(const RankRow&)>& row) const;
  // The ranking upload's 269-byte reply from the ranking as stored.
  std::vector<uint8_t> ranking_reply(const std::string& uid, int32_t score, const RankData& data) const;

  // Installs a game's image from a whole .sp file (a 64-byte header, present
  // when the size mod 100 is 64, is skipped); false when the file cannot be
  // read or holds no image bytes.
  bool load_sp_image(int game, const std::string& path);
  // Installs the running build's ScratchPad data (the .sp without its
  // header) and makes that game the one downloads default to.
  void hand_over_image(ServiceGame game, const uint8_t* data, size_t size);
  // Under the mutex: sets the state file path and loads it.
  StateFileRead open_state_file(const std::string& path);
};

// The process-wide state of the game programs: starts with the ten computer
// ranking entries.
ServiceState& service_state();

RankData default_rank_data(int variant);
// The 240-byte monthly ranking-battle file.
std::vector<uint8_t> build_rank_data(int month);
// Local date as year*10000 + month*100 + day.
int32_t today_yyyymmdd();
std::string hex_encode(const std::string& bytes);
std::string hex_encode(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> hex_decode(const std::string& text);
std::string header_lookup_ci(const std::unordered_map<std::string, std::string>& headers, const std::string& name);
// Whether the service can keep this uid in its state file.
bool uid_acceptable(const std::string& uid);
// v + 1 with 32-bit wrap-around (ids come from files and must not overflow).
inline int32_t next_row_id(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }
// C atoi rule (leading white space, sign, digits; 0 without digits), clamped
// to the int32 range instead of overflowing.
int32_t atoi_rule(const std::string& text);

}  // namespace tovra
