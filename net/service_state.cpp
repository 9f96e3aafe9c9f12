#include "net/service_state.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <ctime>
#include <filesystem>

#include "platform/platform.h"
#include "runtime/url.h"

namespace tovra {

namespace {

constexpr const char* kFileComment = "# tovra Helvar i-mode persistent service state";

struct NpcEntry {
  const char* name;
  int32_t score;
};
constexpr NpcEntry kNpcRanking[10] = {{"VELDRAKE", 9200}, {"BRASKET", 8500}, {"TALVIRNE", 7800}, {"OSKEL", 7100},
                                      {"VENA", 6400},     {"DROMBLE", 5600}, {"KESTRIN", 4800},  {"QUILLAND", 3900},
                                      {"ULMAR", 3100},    {"ZELA", 2200}};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename Int>
bool parse_decimal(const std::string& token, Int& out) {
  if (token.empty()) return false;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f')) ++i;
    size_t start = i;
    while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f')) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::string bytes_as_text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string rank_data_bytes(const RankData& d) {
  std::string out;
  out.reserve(60);
  for (uint16_t v : d) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  }
  return out;
}

}  // namespace

int32_t atoi_rule(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool uid_acceptable(const std::string& uid) {
  if (uid.empty() || uid.size() > kMaxUidLength) return false;
  for (unsigned char c : uid)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

RankData default_rank_data(int variant) {
  static constexpr RankData kVariant0 = {3,   2,   44,  4,   44,  44,  156, 152, 160, 156, 204, 204, 215, 215, 325,
                                         325, 325, 325, 338, 338, 351, 350, 385, 353, 440, 440, 465, 440, 477, 469};
  static constexpr RankData kVariant1 = {2,  2,   3,  3,  28,  28, 30,  28,  30,  30,  36,  36,  152, 152, 156,
                                         152, 94, 156, 95, 94, 338, 95, 385, 338, 347, 347, 348, 348, 440, 440};
  return (variant & 1) ? kVariant1 : kVariant0;
}

int32_t today_yyyymmdd() {
  std::tm tm{};
  if (!platform::local_time(platform::unix_time_seconds(), tm)) return 19700101;
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string hex_encode(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string hex_encode(const std::vector<uint8_t>& bytes) { return hex_encode(bytes_as_text(bytes)); }

std::vector<uint8_t> hex_decode(const std::string& text) {
  std::vector<uint8_t> out;
  if (text == "-") return out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = hex_digit(text[i]);
    int lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::string header_lookup_ci(const std::unordered_map<std::string, std::string>& headers, const std::string& name) {
  for (const auto& [key, value] : headers)
    if (equals_ci(key, name)) return value;
  return {};
}

ServiceAccount& ServiceState::find_or_create_account(const std::string& uid, const std::string& name) {
  auto it = accounts.find(uid);
  if (it != accounts.end()) {
    if (!name.empty()) it->second.name = name.substr(0, 12);
    return it->second;
  }
  ServiceAccount account;
  account.uid = uid;
  account.name = name.empty() ? std::string("DELVARO") : name.substr(0, 12);
  return accounts.emplace(uid, std::move(account)).first->second;
}

void ServiceState::sort_ranking() {
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const RankRow& a, const RankRow& b) { return a.score > b.score; });
}

void ServiceState::fill_npc_ranking() {
  ranking.clear();
  for (int i = 0; i < 10; ++i) {
    RankRow row;
    row.row_id = 1001 + i;
    row.score = kNpcRanking[i].score;
    row.uid = "NPC_" + std::to_string(row.row_id);
    row.name = kNpcRanking[i].name;
    row.data = default_rank_data(i);  // odd ids variant 0, even ids variant 1
    ranking.push_back(std::move(row));
  }
}

namespace {

// Appends hex_encode(bytes) without building it apart: the server's state
// file of thousands of accounts is rewritten on the one serving thread.
void append_hex(std::string& out, const uint8_t* bytes, size_t size) {
  if (size == 0) {
    out.push_back('-');
    return;
  }
  static const char* digits = "0123456789abcdef";
  const size_t at = out.size();
  out.resize(at + 2 * size);
  char* d = out.data() + at;
  for (size_t i = 0; i < size; ++i) {
    d[2 * i] = digits[bytes[i] >> 4];
    d[2 * i + 1] = digits[bytes[i] & 15];
  }
}
void append_hex(std::string& out, const std::string& bytes) {
  append_hex(out, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
void append_hex(std::string& out, const std::vector<uint8_t>& bytes) { append_hex(out, bytes.data(), bytes.size()); }

}  // namespace

std::string ServiceState::head_lines() const {
  return std::string(kFileComment) + "\nNEXT_ID " + std::to_string(next_id) + "\n";
}

std::string ServiceState::account_line(const ServiceAccount& a) const {
  std::string out;
  out.reserve(40 + a.uid.size() + 2 * (a.name.size() + a.qeb_save.size() + a.vyr_save.size()));
  out += "ACCOUNT ";
  out += a.uid;
  out += ' ';
  if (server_file_form) {
    out += std::to_string(a.reserved);
    out += ' ';
  }
  append_hex(out, a.name);
  out += ' ';
  append_hex(out, a.qeb_save);
  out += ' ';
  append_hex(out, a.vyr_save);
  out += '\n';
  return out;
}

std::string ServiceState::ranking_lines() const {
  std::string out;
  out.reserve(ranking.size() * 200);
  for (const RankRow& r : ranking) {
    out += "RANK " + std::to_string(r.row_id) + " " + std::to_string(r.score) + " " + r.uid + " ";
    append_hex(out, r.name);
    out += ' ';
    append_hex(out, rank_data_bytes(r.data));
    out += '\n';
  }
  return out;
}

std::string ServiceState::serialize() const {
  std::string out = head_lines();
  for (const auto& [uid, a] : accounts) out += account_line(a);
  out += ranking_lines();
  return out;
}

bool ServiceState::save() {
  if (state_path.empty()) return true;
  // A crash or a full disk mid-write must not cost every account its saves:
  // the new text replaces the old file only once it is whole on disk.
  return platform::write_file_atomic(state_path, serialize(), true);
}

StateFileRead ServiceState::load() {
  if (state_path.empty()) return StateFileRead::Missing;
  // Only a file that is certainly not there counts as missing: one that
  // cannot even be looked at may hold every account.
  std::error_code ec;
  if (std::filesystem::status(state_path, ec).type() == std::filesystem::file_type::not_found)
    return StateFileRead::Missing;
  std::string text;
  if (!platform::read_file(state_path, text)) return StateFileRead::Unreadable;
  return load_text(text);
}

StateFileRead ServiceState::load_text(const std::string& text) {
  // Lines that are no record are skipped, and counted: a file holding any
  // is not one this service wrote whole.
  size_t bad = 0;
  std::vector<RankRow> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> t = split_blanks(line);
    if (t.empty()) continue;
    if (t[0] == "NEXT_ID") {
      int32_t v = 0;
      if (t.size() >= 2 && parse_decimal(t[1], v))
        next_id = v;
      else
        ++bad;
    } else if (t[0] == "ACCOUNT") {
      // Game programs write uid, name, saves; the server puts a decimal
      // field after the uid. The number of fields tells the two apart.
      ServiceAccount a;
      if (t.size() < 5) {
        ++bad;
        continue;
      }
      size_t base = 2;
      if (t.size() >= 6) {
        if (!parse_decimal(t[2], a.reserved)) {
          ++bad;
          continue;
        }
        base = 3;
      }
      a.uid = t[1];
      a.name = bytes_as_text(hex_decode(t[base]));
      a.qeb_save = hex_decode(t[base + 1]);
      a.vyr_save = hex_decode(t[base + 2]);
      accounts[a.uid] = std::move(a);
    } else if (t[0] == "RANK") {
      RankRow r;
      if (t.size() < 6 || !parse_decimal(t[1], r.row_id) || !parse_decimal(t[2], r.score)) {
        ++bad;
        continue;
      }
      r.uid = t[3];
      r.name = bytes_as_text(hex_decode(t[4]));
      std::vector<uint8_t> d = hex_decode(t[5]);
      if (d.size() >= 60) {
        for (size_t i = 0; i < 30; ++i) r.data[i] = static_cast<uint16_t>(d[2 * i] | (d[2 * i + 1] << 8));
      } else {
        r.data = default_rank_data(0);
      }
      if (r.row_id >= next_id) next_id = next_row_id(r.row_id);
      rows.push_back(std::move(r));
    } else {
      ++bad;
    }
  }
  if (!rows.empty()) {
    ranking = std::move(rows);
    sort_ranking();
  }
  return bad == 0 ? StateFileRead::Loaded : StateFileRead::Unparsable;
}

bool ServiceState::load_sp_image(int game, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!platform::read_file(path, bytes)) return false;
  size_t skip = (bytes.size() % 100 == 64) ? 64 : 0;
  if (bytes.size() <= skip) return false;
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<uint8_t>& image = game == 1 ? vyr_sp : qeb_sp;
  image.assign(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
  return true;
}

void ServiceState::hand_over_image(ServiceGame game, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<uint8_t>& image = game == ServiceGame::Vyr ? vyr_sp : qeb_sp;
  image.assign(data, data + size);
  own_game = game;
}

StateFileRead ServiceState::open_state_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex);
  state_path = path;
  return load();
}

ServiceState& service_state() {
  static ServiceState state;
  static std::once_flag filled;
  std::call_once(filled, [] { state.fill_npc_ranking(); });
  return state;
}

}  // namespace tovra
