// The requests of the games' i-mode service: data downloads, the date check,
// save and load, ranking upload and the per-entry ranking data.
#include <algorithm>
#include <utility>

#include "net/pvp_session.h"
#include "net/service_state.h"
#include "platform/platform.h"
#include "runtime/url.h"

namespace tovra {

namespace {

using Query = std::unordered_map<std::string, std::string>;

constexpr uint32_t kRankTable[10][6] = {
    {0x3200, 0x4100, 0x5000, 0x222222, 0x222222, 0x222222}, {0x3100, 0x4000, 0x5104, 0x322232, 0x222222, 0x232223},
    {0x310C, 0x4000, 0x520C, 0x220222, 0x222222, 0x222022}, {0x3201, 0x512C, 0x4001, 0x022220, 0x222222, 0x022220},
    {0x4008, 0x4208, 0x0000, 0x266662, 0x266662, 0x266662}, {0x3101, 0x4001, 0x5240, 0x222222, 0x222222, 0x222222},
    {0x4009, 0x4209, 0x0000, 0x252252, 0x555555, 0x252252}, {0x5020, 0x4220, 0x3001, 0x223322, 0x222222, 0x223322},
    {0x401E, 0x3102, 0x4215, 0x222A22, 0x222222, 0x229222}, {0x3043, 0x4116, 0x521E, 0x222222, 0x222222, 0x222222}};

// Slices of a game's ScratchPad data: [begin, end).
struct Slice {
  size_t begin;
  size_t end;
};
constexpr Slice kQebMelody{420624, 440465};
constexpr Slice kVyrMelody{420624, 443098};
constexpr Slice kQebData{3396, 368677};
// The second game's data file starts with its 42 block sizes at 3496; the
// file ends where its blocks end, which is where the game's chapter area
// begins, so the slice is measured from the sizes rather than fixed.
constexpr size_t kVyrDataPos = 3496;
constexpr size_t kVyrDataBlocks = 42;

constexpr int32_t kDefaultDownloadLength = 128000;
constexpr size_t kQebRecord = kFirstGameSaveRecord.length;
constexpr size_t kVyrRecord = kSecondGameSaveRecord.length;
static_assert(kVyrRecord == kMaxSaveLength);
// Account and ranking names are at most 12 bytes: the ranking reply's field.
constexpr size_t kAccountNameMax = 12;

void put_u32be(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put_rank_data(std::vector<uint8_t>& out, const RankData& d) {
  for (uint16_t v : d) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

bool has(const Query& q, const char* key) { return q.find(key) != q.end(); }

std::string value(const Query& q, const char* key) {
  auto it = q.find(key);
  return it == q.end() ? std::string() : it->second;
}

std::vector<uint8_t> cut(const std::vector<uint8_t>& image, Slice s) {
  if (image.size() < s.end) return {};
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(s.begin),
                              image.begin() + static_cast<std::ptrdiff_t>(s.end));
}

// The data file of a second-game image, or nothing when its size table is
// missing, holds a negative size or runs past the image.
std::vector<uint8_t> vyr_data_file(const std::vector<uint8_t>& image) {
  const size_t head = kVyrDataPos + 4 * kVyrDataBlocks;
  if (image.size() < head) return {};
  size_t end = head;
  for (size_t i = 0; i < kVyrDataBlocks; ++i) {
    const size_t p = kVyrDataPos + 4 * i;
    const uint32_t n = uint32_t{image[p]} << 24 | uint32_t{image[p + 1]} << 16 | uint32_t{image[p + 2]} << 8 | image[p + 3];
    if (n > 0x7FFFFFFFu) return {};
    end += n;
    if (end > image.size()) return {};
  }
  return cut(image, Slice{kVyrDataPos, end});
}

}  // namespace

std::vector<uint8_t> build_rank_data(int month) {
  int c = std::clamp(month, 1, 12);
  int rows[10];
  for (int i = 0; i < 4; ++i) {
    rows[i] = (c - 1 + i) % 4;
    rows[i + 4] = rows[i] + 4;
  }
  rows[8] = 7 + c % 2;
  rows[9] = (c - 1) % 3 == 2 ? 8 : 9;
  std::vector<uint8_t> out;
  out.reserve(240);
  for (int half = 0; half < 2; ++half)
    for (int r : rows)
      for (int j = 0; j < 3; ++j) put_u32be(out, kRankTable[r][half * 3 + j]);
  return out;
}

namespace {

// A ranking upload on its row: a row that is there takes the account's
// name, and the score and data when the score is at least its own; a new
// row (`there` false, its id set) takes all of them.
void apply_upload(RankRow& row, bool there, const std::string& uid, int32_t score, const RankData& data,
                  const std::string& name) {
  if (!there) {
    row.score = score;
    row.uid = uid;
    row.name = name.empty() ? std::string("DELVARO") : name;
    row.data = data;
    return;
  }
  if (!name.empty()) row.name = name;
  if (score >= row.score) {
    row.score = score;
    row.data = data;
  }
}

// The ranking row of `uid`, or a new one with id `id` at the end (`there`
// false then).
RankRow& find_or_add_row(std::vector<RankRow>& ranking, const std::string& uid, int32_t id, bool& there) {
  auto row = std::find_if(ranking.begin(), ranking.end(), [&](const RankRow& r) { return r.uid == uid; });
  there = row != ranking.end();
  if (there) return *row;
  RankRow& added = ranking.emplace_back();
  added.row_id = id;
  return added;
}

}  // namespace

std::vector<uint8_t> ServiceState::ranking_reply(const std::string& uid, int32_t score, const RankData& data) const {
  std::vector<uint8_t> out;
  out.reserve(269);
  int32_t place = 1;
  int32_t own_score = score;
  for (size_t i = 0; i < ranking.size(); ++i) {
    if (ranking[i].uid == uid) {
      place = static_cast<int32_t>(i) + 1;
      own_score = ranking[i].score;
      break;
    }
  }
  out.push_back(0x01);
  put_u32be(out, static_cast<uint32_t>(place));
  put_u32be(out, static_cast<uint32_t>(own_score));
  for (size_t i = 0; i < 10; ++i) put_u32be(out, i < ranking.size() ? static_cast<uint32_t>(ranking[i].score) : 0);
  for (size_t i = 0; i < 10; ++i) {
    std::string n = i < ranking.size() ? ranking[i].name.substr(0, 12) : std::string("---");
    n.resize(12, '\0');
    out.insert(out.end(), n.begin(), n.end());
  }
  for (size_t i = 0; i < 10; ++i) put_u32be(out, i < ranking.size() ? static_cast<uint32_t>(ranking[i].row_id) : 0);
  if (ranking.empty())
    put_rank_data(out, data);
  else if (ranking.size() >= 2 && ranking[0].uid == uid)
    put_rank_data(out, ranking[1].data);
  else
    put_rank_data(out, ranking[0].data);
  return out;
}

HttpResponse ServiceState::handle_request(const std::string& method, const std::string& url,
                                          const std::unordered_map<std::string, std::string>& request_headers,
                                          const std::vector<uint8_t>& body) {
  return handle_request(method, url, request_headers, body, nullptr);
}

HttpResponse ServiceState::handle_request(const std::string& method, const std::string& url,
                                          const std::unordered_map<std::string, std::string>& request_headers,
                                          const std::vector<uint8_t>& body, PendingWrite* pending,
                                          const std::string& client) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::string path = url_path_no_query(url);
  const Query query = parse_query(url);

  HttpResponse reply;
  reply.status = 200;
  reply.headers["Content-Type"] = "application/octet-stream";
  reply.headers["X-HELVAR-STATUS"] = "OK";
  std::vector<uint8_t>& out = reply.body;

  auto finish = [&]() -> HttpResponse {
    reply.headers["Content-Length"] = std::to_string(out.size());
    return reply;
  };

  if (path.size() > 10 && contains(path, "dataget.php")) {
    const std::string p = value(query, "path");
    int32_t offset = has(query, "offset") ? std::max(0, atoi_rule(value(query, "offset"))) : 0;
    // The first game asks for its monthly ranking file with "length=0" and
    // needs the whole file, so a length below 1 means the full default.
    int32_t length = has(query, "length") ? atoi_rule(value(query, "length")) : kDefaultDownloadLength;
    if (length < 1) length = kDefaultDownloadLength;
    // A path that names neither game comes from the running build in a game
    // program; the server, holding both images, goes by the names alone.
    bool second = contains(p, "qun2") || contains(p, "qunvyr") || contains(path, "qun2") ||
                  contains(path, "qunvyr") || own_game == ServiceGame::Vyr;
    std::vector<uint8_t> blob;
    if (p.size() > 9 && contains(p, "data/rank/")) {
      int month = atoi_rule(p.substr(p.rfind("data/rank/") + 10));
      if (month < 1 || month > 12) month = today_yyyymmdd() / 100 % 100;
      blob = build_rank_data(month);
    } else if (p.size() > 11 && contains(p, "data/mld/mld")) {
      blob = second ? cut(vyr_sp, kVyrMelody) : cut(qeb_sp, kQebMelody);
    } else if (p.size() > 8 && contains(p, "data/data")) {
      blob = second ? vyr_data_file(vyr_sp) : cut(qeb_sp, kQebData);
    }
    if (static_cast<size_t>(offset) < blob.size()) {
      size_t n = std::min(blob.size() - static_cast<size_t>(offset), static_cast<size_t>(length));
      out.assign(blob.begin() + offset, blob.begin() + offset + static_cast<std::ptrdiff_t>(n));
    }
    return finish();
  }

  std::string uid = header_lookup_ci(request_headers, "X-TOVRA-UID");
  if (uid.empty()) {
    std::string q = value(query, "uid");
    uid = (!q.empty() && q != "NULLGWDOCOMO") ? q : std::string("LOCAL_PLAYER");
  }
  // A uid that could break or forge a line of the state file, or that names
  // a computer player's ranking row, is served as a request the service does
  // not know.
  auto refuse = [&] {
    out = {0x01, 0x00};
    return finish();
  };
  if (!uid_acceptable(uid) || uid.rfind(kReservedUidPrefix, 0) == 0) return refuse();
  // Names reach other players' screens through the ranking, so they are
  // cleaned as lobby names are.
  const std::string name =
      clean_display_name(url_decode(header_lookup_ci(request_headers, "X-TOVRA-NAME")), kAccountNameMax);

  std::string game = value(query, "k");
  if (game.empty()) {
    if (contains(path, "qunvyr") || contains(path, "qun2"))
      game = "4421";
    else if (has(query, "b0") && value(query, "b0") == "2192")
      game = "4421";
    else
      game = "4420";
  }
  const bool vyr = game == "4421";
  const std::string ty = value(query, "ty");

  const bool is_save =
      ty == "save" || (equals_ci(method, "POST") && body.size() > 1699 && !ty.empty() && ty != "fg" && ty != "qunfg");
  // Only requests that store something make an account; reading ones see an
  // unknown uid as an account with nothing stored.
  const bool writes = is_save ? !body.empty() && body.size() <= kMaxSaveLength : ty == "qunsr";
  ServiceAccount* existing = nullptr;
  bool made = false;
  int64_t made_at = 0;
  if (auto it = accounts.find(uid); it != accounts.end()) {
    existing = &it->second;
  } else if (writes) {
    if (max_accounts != 0 && accounts.size() >= max_accounts) return refuse();
    made_at = clock ? clock() : platform::steady_ms();
    if (!account_shares.admit(client, accounts.size(), max_accounts, made_at)) return refuse();
    existing = &find_or_create_account(uid, name);
    changed_accounts.insert(uid);
    made = true;
  }
  if (existing && !name.empty() && existing->name != name) {
    existing->name = name;
    changed_accounts.insert(uid);
  }
  ServiceAccount none;
  ServiceAccount& account = existing ? *existing : none;
  // Hands the stored change to the writer, or writes the file now; false when
  // the file could not be rewritten.
  auto store = [&] {
    if (!write_behind) return save();
    write_behind();
    return true;
  };
  // With a writer behind and an answer that waits for it, the change waits
  // for its write: what it stands on is kept beside it, so that the write's
  // end can make it good or give it back (settle_writes).
  const bool waits = write_behind && pending;
  auto wait_for_write = [&](PendingChange::Kind kind) {
    auto change = std::make_shared<PendingChange>();
    change->kind = kind;
    change->uid = uid;
    auto [it, fresh] = waiting_accounts.try_emplace(uid);
    if (fresh) {
      // Without changes waiting, an account that is there is stored.
      it->second.stored = !made;
      if (made) {
        it->second.made_by = client;
        it->second.made_at = made_at;
      }
    }
    ++it->second.changes;
    return change;
  };
  auto hand_over = [&](std::shared_ptr<PendingChange> change) {
    change->write = write_behind();
    waiting.push_back(change);
    pending->write = change->write;
    pending->change = std::move(change);
  };

  if (ty.empty()) {
    out.push_back(0x01);
    put_u32be(out, static_cast<uint32_t>(today_yyyymmdd()));
  } else if (ty == "fg" || ty == "qunfg") {
    int32_t id = atoi_rule(value(query, "x0"));
    RankData data = default_rank_data(0);
    for (const RankRow& r : ranking) {
      if (r.row_id == id) {
        data = r.data;
        break;
      }
    }
    out.push_back(0x01);
    put_rank_data(out, data);
  } else if (is_save) {
    out = {0x03, 0x03};
    if (body.size() > kMaxSaveLength) {
      out = {0x01, 0x00};  // no game sends such a record: not stored
    } else if (body.empty()) {
      // Nothing was stored, which the server says instead of "stored".
      if (refuse_unstored_saves) out = {0x01, 0x00};
    } else {
      const bool second = vyr || body.size() == kVyrRecord;
      std::vector<uint8_t>& slot = second ? account.vyr_save : account.qeb_save;
      if (waits) {
        auto change = wait_for_write(PendingChange::Kind::Save);
        change->second_game = second;
        change->record = body;
        AccountWaiting& w = waiting_accounts[uid];
        if (w.saves[second]++ == 0) w.stored_save[second] = slot;
        slot = body;
        changed_accounts.insert(uid);
        hand_over(std::move(change));
      } else {
        std::vector<uint8_t> previous = std::move(slot);
        slot = body;
        changed_accounts.insert(uid);
        if (!store() && refuse_unstored_saves) {
          slot = std::move(previous);
          out = {0x01, 0x00};
        }
      }
    }
  } else if (ty == "load") {
    int32_t n = has(query, "b0") ? std::max(0, atoi_rule(value(query, "b0"))) : 0;
    if (n == 0) n = static_cast<int32_t>(vyr ? kVyrRecord : kQebRecord);
    n = std::min(n, kMaxLoadLength);  // the query must not size an unbounded reply
    const bool second = vyr || n == static_cast<int32_t>(kVyrRecord);
    const std::vector<uint8_t>* stored = &(second ? account.vyr_save : account.qeb_save);
    // A save still waiting for its write may yet be refused: the one last
    // stored is served, to the device that saved as to any other.
    if (const auto w = waiting_accounts.find(uid); w != waiting_accounts.end() && w->second.saves[second] > 0)
      stored = &w->second.stored_save[second];
    const std::vector<uint8_t>& slot = *stored;
    if (slot.empty()) {
      out = {0x8C, 0x00};
    } else {
      out.reserve(2 + static_cast<size_t>(n));
      out = {0x03, 0x03};
      size_t take = std::min(slot.size(), static_cast<size_t>(n));
      out.insert(out.end(), slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(take));
      out.resize(2 + static_cast<size_t>(n), 0);
    }
  } else if (ty == "qunsr") {
    int32_t score = std::max(0, atoi_rule(value(query, "s")));
    RankData data = default_rank_data(0);
    if (body.size() >= 60)
      for (size_t i = 0; i < 30; ++i) data[i] = static_cast<uint16_t>(body[2 * i] | (body[2 * i + 1] << 8));
    if (waits) {
      // The ranking others are shown takes the score once it is stored;
      // the reply is made then.
      auto change = wait_for_write(PendingChange::Kind::Upload);
      change->score = score;
      change->data = data;
      change->name = account.name;
      AccountWaiting& w = waiting_accounts[uid];
      if (w.uploads.empty()) {
        auto row = std::find_if(ranking.begin(), ranking.end(), [&](const RankRow& r) { return r.uid == uid; });
        w.row_stored = row != ranking.end();
        w.row_id = w.row_stored ? row->row_id : std::exchange(next_id, next_row_id(next_id));
        waiting_rows[w.row_id] = uid;
      }
      w.uploads.push_back(change);
      changed_rows.insert(w.row_id);
      ranking_changed = true;
      hand_over(std::move(change));
      return finish();
    }
    bool there = false;
    RankRow& row = find_or_add_row(ranking, uid, next_id, there);
    if (!there) next_id = next_row_id(next_id);
    apply_upload(row, there, uid, score, data, account.name);
    changed_rows.insert(row.row_id);
    sort_ranking();
    ranking_changed = true;
    store();
    out = ranking_reply(uid, score, data);
  } else {
    out = {0x01, 0x00};
  }
  return finish();
}

}  // namespace tovra

namespace tovra {

void ServiceState::settle_writes(uint64_t write, bool stored) {
  // In write order, so that each change stands on what the older ones left.
  while (!waiting.empty() && waiting.front()->write <= write) {
    const std::shared_ptr<PendingChange> change = std::move(waiting.front());
    waiting.pop_front();
    const auto it = waiting_accounts.find(change->uid);
    AccountWaiting& w = it->second;
    if (change->kind == PendingChange::Kind::Save) {
      const size_t slot = change->second_game ? 1 : 0;
      --w.saves[slot];
      if (stored) {
        w.stored_save[slot] = change->record;
      } else if (auto account = accounts.find(change->uid); account != accounts.end() && w.saves[slot] == 0) {
        // No newer save waits: the one last stored is served again.
        (change->second_game ? account->second.vyr_save : account->second.qeb_save) = std::move(w.stored_save[slot]);
      }
      change->answer = {0x03, 0x03};
    } else {
      w.uploads.pop_front();  // the oldest of them
      if (stored) {
        bool there = false;
        RankRow& row = find_or_add_row(ranking, change->uid, w.row_id, there);
        apply_upload(row, w.row_stored, change->uid, change->score, change->data, change->name);
        w.row_stored = true;
        sort_ranking();
        change->answer = ranking_reply(change->uid, change->score, change->data);
      }
      if (w.uploads.empty()) {
        waiting_rows.erase(w.row_id);
        if (!w.row_stored) {
          // A new row with no score stored is in no file and never is: its
          // line is not written, and its id is the next row's again when no
          // row took one after it.
          changed_rows.erase(w.row_id);
          if (next_id == next_row_id(w.row_id)) next_id = w.row_id;
        }
      }
    }
    if (stored) {
      w.stored = true;
    } else {
      change->answer = {0x01, 0x00};
    }
    change->stored = stored;
    if (--w.changes == 0) {
      if (!w.stored) {
        // Made by writes that all failed: no account, and no place taken.
        accounts.erase(change->uid);
        changed_accounts.erase(change->uid);
        account_shares.give_back(w.made_by, w.made_at);
      }
      waiting_accounts.erase(it);
    }
    change->settled.store(true, std::memory_order_release);
  }
}

void ServiceState::for_each_row_as_written(const std::unordered_set<int32_t>* only,
                                           const std::function<void(const RankRow&)>& row) const {
  auto with_uploads = [](RankRow r, bool there, const AccountWaiting& w) {
    for (const std::shared_ptr<PendingChange>& up : w.uploads) {
      apply_upload(r, there, up->uid, up->score, up->data, up->name);
      there = true;
    }
    return r;
  };
  for (const RankRow& r : ranking) {
    if (only && !only->count(r.row_id)) continue;
    const auto up = waiting_rows.empty() ? waiting_rows.end() : waiting_rows.find(r.row_id);
    if (up == waiting_rows.end())
      row(r);
    else
      row(with_uploads(r, true, waiting_accounts.at(up->second)));
  }
  for (const auto& [id, uid] : waiting_rows) {
    const AccountWaiting& w = waiting_accounts.at(uid);
    if (w.row_stored || (only && !only->count(id))) continue;
    RankRow fresh;
    fresh.row_id = id;
    row(with_uploads(fresh, false, w));
  }
}

}  // namespace tovra
