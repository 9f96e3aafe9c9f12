// Writes the seed corpora of the fuzz targets: <dir>/<target>/<n>, built with
// the fixture builders and encoders the tests use.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/config/host_settings.h"
#include "net/service_state.h"
#include "net/tvrp_codec.h"
#include "runtime/io/save_slots.h"
#include "runtime/io/scratchpad.h"
#include "runtime/text_encoding.h"
#include "runtime/translation.h"
#include "tools/fixtures/gif_encoder.h"
#include "tools/fixtures/mld_writer.h"
#include "tools/fixtures/qeb_cartridge.h"
#include "tools/fixtures/zip_writer.h"

namespace fs = std::filesystem;
using namespace tovra;
using namespace tovra::fixtures;

namespace {

// Set once by main from the command line before any seed function runs; seed() puts each target's
// folder directly under it.
std::string g_dir;
// Goes false on the first failed write and is not set back, so the remaining seeds are still tried
// and main turns the result into the exit code.
bool g_ok = true;

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The file name is the first free number in the target's folder. As main empties the output first,
// numbers follow the order of the calls: the four GIF seeds become gif/0 to gif/3. Inserting a
// call in the middle renumbers the later ones.
void seed(const std::string& target, const std::vector<uint8_t>& bytes) {
  const fs::path dir = fs::path(g_dir) / target;
  fs::create_directories(dir);
  size_t n = 0;
  while (fs::exists(dir / std::to_string(n))) ++n;
  FILE* f = std::fopen((dir / std::to_string(n)).c_str(), "wb");
  // fclose is checked too because buffered bytes may reach the disk only then, so a full disk can
  // first show here.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) g_ok = false;
}
void seed(const std::string& target, const std::string& text) { seed(target, bytes_of(text)); }

void gif_seeds() {
  seed("gif", qeb_cartridge::gif(16, 12, 1));
  seed("gif", qeb_cartridge::gif(40, 30, 2));
  seed("gif", qeb_cartridge::title_picture());
  GifFile g;
  g.width = 20;
  g.height = 17;
  g.global_bits = 3;
  // Eight entries fill the 3-bit table (2^3); the last is 7 * 0x102030 = 0x70E150. The frame's own
  // 2-bit table below likewise has four entries, so both table sizes match their bit counts.
  for (uint32_t i = 0; i < 8; ++i) g.global_table.push_back(i * 0x102030u);
  g.comment = true;
  g.sub_block = 7;
  // One frame combines an offset, interlacing, a transparent index and a local table over the
  // global one, so a single seed leads into several branches of a decoder at once.
  GifFrame fr = pattern_frame(11, 9, 8, 5);
  fr.left = 3;
  fr.top = 2;
  fr.interlaced = true;
  fr.transparent = 2;
  fr.local_bits = 2;
  fr.local_table = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu};
  g.frames.push_back(fr);
  seed("gif", encode_gif(g));
}

void mld_seeds() {
  for (int32_t i = 0; i < 4; ++i) seed("mld", qeb_cartridge::melody(i));
  seed("mld", qeb_cartridge::block5_sound(0));
  seed("mld", mld_single_note(3, 60, 40, 1));
  seed("mld", mld_dense_song(2));
  MldTrack t;
  t.tempo(0, 2, 120).channel_control(0, kMldVolume, 0, 50).note(0, 0, 64, 48).cue(10, true, 40).rest(300);
  t.control(0, kMldLoop, 0).control(48, kMldLoop, 1).room_effect(0);
  std::vector<int16_t> pcm(400);
  // A ramp that repeats every 40 samples, from -10000 up to 39 * 500 - 10000 = 9500. The
  // arithmetic is in unsigned size_t, so the low samples wrap around before the cast to int16_t
  // brings back their negative values.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 40) * 500 - 10000);
  seed("mld", MldWriter().track(t).adpcm(encode_adpcm(pcm), 2).build());
}

void jar_seeds() {
  ZipWriter a;
  a.add_stored("data/a.dat", std::string("alpha"));
  a.add_deflated("data.dat", std::string(300, 'x') + "tail");
  seed("jar", a.finish());
  ZipWriter d;
  d.add_deflated("data.dat", std::string("described entry, sizes after the data"), true);
  d.add_stored("s", std::string("stored with descriptor"), true);
  seed("jar", d.finish());
  ZipWriter p;
  // The seven bytes in front move the first local header away from offset 0, where the jar
  // target's first_name expects it.
  p.set_prefix(bytes_of("MZ stub"));
  p.add_stored("x", std::string("after a stub"));
  seed("jar", p.finish());
  // Takes just the first packed block, as the break ends the search; if no block is packed, this
  // seed is left out.
  for (int32_t n = 0; n < qeb_cartridge::kDataBlockCount; ++n)
    if (qeb_cartridge::data_block_packed(n)) {
      seed("jar", qeb_cartridge::data_block_stored(n));
      break;
    }
}

void json_and_pack_seeds() {
  // The escapes with a doubled backslash reach the file as JSON escapes for the reader to resolve,
  // while the \x ones are raw UTF-8 bytes, starting with a byte order mark. The three streams
  // differ in their layout keys, and text appears both as a string and as an array.
  const std::string pack = "\xEF\xBB\xBF{\"class_strings\":[{\"jp\":\"\xE3\x81\x82\",\"zh\":\"\xE6\xB1\x89\"},"
                           "{\"jp\":\"b\",\"zh\":\"c\\u6C49\\n\"}],"
                           "\"streams\":[{\"jp_fnv1a\":\"00000000000ABCDE\",\"orig_len\":60,\"line_bytes\":30,"
                           "\"entries\":[{\"jp\":\"x\",\"zh\":\"\xE8\xBF\x99\"},{\"zh\":[\"a\",\"b\"]}]},"
                           "{\"jp_fnv1a\":\"2\",\"line_bytes\":4,\"lines_per_record\":2,"
                           "\"entries\":[{\"jp\":[\"p\",\"q\"],\"zh\":[\"r\"]}]},"
                           "{\"jp_fnv1a\":\"5\",\"format\":\"crlf\",\"trailing_crlf\":true,"
                           "\"entries\":[{\"zh\":\"\xE6\xB1\x89\"},{\"jp\":\"k\"}]}]}";
  seed("translation_pack", pack);
  seed("translation_pack", std::string("{\"class_strings\":[]}"));
  seed("json", pack);
  seed("json", std::string("[1, -2.5e3, true, false, null, \"\\ud83d\\ude00\", {\"a\": [[]]}]"));
  // Blanks on both sides of the value give the JSON target's skip_whitespace and at_end something
  // to do after parse_value.
  seed("json", std::string("  \"text with \\\" and \\\\ \\/ \\b \\f \\r \\t\"  "));
}

void http_seeds() {
  seed("http_request", std::string("GET /lobby/rooms?game=qeb HTTP/1.1\r\nHost: a\r\n\r\n"));
  // Content-Length has to stay equal to the body's length, 5 for "hello".
  seed("http_request", std::string("POST /service/save?uid=NV1 HTTP/1.1\r\nHost: x:8765\r\n"
                                   "Content-Type: application/octet-stream\r\nContent-Length: 5\r\n\r\nhello"));
  seed("http_request", std::string("HEAD / HTTP/1.0\r\ncontent-length:  0\r\nX-A: b\r\n\r\n"));
}

void tvrp_seeds() {
  // One header serves all four packets: only the kind changes, so room 7 and the token carry over
  // to each.
  TvrpHeader h;
  h.kind = PKT_BIND;
  h.room_id = 7;
  h.token = 0x1234;
  seed("tvrp", encode_packet(h, nullptr, 0));
  FighterBuild b;
  b.name = "NAVI";
  b.folder[0] = 5;
  b.has_vyr_v2 = true;
  b.ext_values[1] = -3;
  const std::vector<uint8_t> bp = encode_fighter_build(b);
  h.kind = PKT_BUILD_SYNC;
  seed("tvrp", encode_packet(h, bp.data(), bp.size()));
  CustomCommit c;
  c.round = 2;
  c.has_ext = true;
  c.ext_values[3] = 9;
  const std::vector<uint8_t> cp = encode_custom_commit(c);
  h.kind = PKT_COMMIT;
  seed("tvrp", encode_packet(h, cp.data(), cp.size()));
  const uint32_t words[3] = {1, 0x80000000u, 17};
  const std::vector<uint8_t> ip = encode_input_batch(4, words, 3);
  h.kind = PKT_INPUTS;
  seed("tvrp", encode_packet(h, ip.data(), ip.size()));
}

// The lobby target's pieces: address byte, method byte, target, 0x01, body.
void lobby_seeds() {
  auto piece = [](char client, char method, const std::string& target) {
    return std::string(1, client) + std::string(1, method) + target + std::string(1, '\0');
  };
  seed("lobby_http", piece(0, 1, "/pvp/create?uid=A&name=Ann&game=qeb&format=triple") +
                         piece(1, 1, "/pvp/join?uid=B&room=0") + piece(0, 0, "/pvp/rooms?game=all") +
                         piece(2, 1, "/pvp/create?uid=A&token=5") + piece(0, 0, "/pvp/status") +
                         piece(1, 7, "/pvp/leave?room=1001&token=1"));
  // Five creates come from one address under five uids. Their method byte 1 means POST and moves
  // the target's clock by (1 >> 1) * 500 = 0, so no time passes between them. The first also
  // carries a JSON body after its 0x01 byte.
  seed("lobby_http", piece(3, 1, "/pvp/create?uid=X\x01{\"format\":\"bo3\"}") + piece(3, 1, "/pvp/create?uid=Y") +
                         piece(3, 1, "/pvp/create?uid=Z") + piece(3, 1, "/pvp/create?uid=W") +
                         piece(3, 1, "/pvp/create?uid=V") + piece(0, 1, "/pvp/join?room=1002&uid=X"));
}

// Relay datagrams: 16-bit length, control byte (low bits: which live slot's
// head), then the datagram.
void relay_seeds() {
  std::vector<uint8_t> run;
  // Appends one framed datagram to the run. The length goes low byte first in two bytes, so a
  // datagram must stay below 65536 bytes.
  auto add = [&run](uint8_t control, uint8_t kind, uint32_t seq, const std::vector<uint8_t>& payload) {
    TvrpHeader h;
    h.kind = kind;
    h.seq = seq;
    const std::vector<uint8_t> d = encode_packet(h, payload.data(), payload.size());
    run.push_back(static_cast<uint8_t>(d.size()));
    run.push_back(static_cast<uint8_t>(d.size() >> 8));
    run.push_back(control);
    run.insert(run.end(), d.begin(), d.end());
  };
  add(0, PKT_BIND, 0, {});
  add(1, PKT_BIND, 0, {});
  // Repeats the bind before it exactly, to cover a duplicate.
  add(1, PKT_BIND, 0, {});
  FighterBuild b;
  b.name = "NAVI";
  add(0, PKT_BUILD_SYNC, 0, encode_fighter_build(b));
  CustomCommit c;
  c.round = 1;
  add(1, PKT_COMMIT, 0, encode_custom_commit(c));
  const uint32_t words[3] = {1, 2, 3};
  add(0, PKT_INPUTS, 5, encode_input_batch(1, words, 3));
  add(1, PKT_INPUT_ACK, 3, {});
  add(0x14, PKT_PING, 9, {});
  add(2, PKT_MATCH_END, 0, {});
  add(0xF0, PKT_LEAVE, 0, {});
  seed("relay_datagram", run);
}

// Requests of the game service, cut apart by an empty line more.
void imode_seeds() {
  // The length must match the Content-Length written below. The filler holds no line breaks, so
  // the target cannot cut the request inside its body.
  const std::string record(1748, 'r');
  // The target splits at three line breaks in a row and puts two back on each piece, which is why
  // the last request may end after one. All pieces run on one service state, so the save comes
  // before the load with the same uid.
  seed("imode_request", std::string("POST /isr.php?ty=save&k=4420 HTTP/1.1\r\nX-TOVRA-UID: A\r\nContent-Length: 1748"
                                    "\r\n\r\n") + record + "\r\n\r\n\r\n" +
                            "GET /isr.php?ty=load&k=4420 HTTP/1.1\r\nX-TOVRA-UID: A\r\n\r\n\r\n" +
                            "GET /isr.php?ty=qunsr&s=900 HTTP/1.1\r\nX-TOVRA-UID: A\r\nX-TOVRA-NAME: Lan\r\n\r\n\r\n" +
                            "GET /isr.php?ty=fg&x0=2001 HTTP/1.1\r\n\r\n\r\n" +
                            "GET /dataget.php?k=4421&b0=100 HTTP/1.1\r\n");
  seed("imode_request", std::string("GET /isr.php?uid=B HTTP/1.1\r\n\r\n\r\nPOST /isr.php?ty=save HTTP/1.1\r\n"));
}

void settings_seeds() {
  HostSettings s;
  seed("controls_cfg", s.serialize());
  seed("controls_cfg", std::string("# comment\nup_key1 = Up\nup_pad = dpup\ntouch_p_a=0.5,0.5,1.2\nmaster_volume=70\n"
                                   "language_mode=zh\nassist_buster_mult=2\n"));
}

void state_seeds() {
  ServiceState s;
  s.fill_npc_ranking();
  ServiceAccount& a = s.find_or_create_account("NV0123456789ABCDEF", "PLAYER");
  a.qeb_save = {1, 2, 3, 250};
  a.vyr_save = {9};
  // The first byte picks the reading: 0 lenient, 1 strict, 2 journal.
  seed("state_file", std::string(1, '\0') + s.serialize());
  s.server_file_form = true;
  seed("state_file", "\x01" + s.serialize());
  const std::string line = s.account_line(a);
  // The journal has one account line with its commit, whose checksum starts from 0 and covers that
  // line, then the same line again with no commit after it.
  seed("state_file", "\x02" + line + commit_line(1, state_crc(0, line)) + line);
}

// A record the readers take: HP (bytes 12..15) positive.
std::vector<uint8_t> save_record(size_t length) {
  std::vector<uint8_t> r(length, 0);
  // Values wrap at 256. With the two bytes set below, bytes 12 to 15 are 0, 91, 98 and 40, which
  // is positive in either byte order. The length must be at least 16.
  for (size_t i = 0; i < length; ++i) r[i] = static_cast<uint8_t>(i * 7);
  r[12] = 0;
  r[15] = 40;
  return r;
}

// Appends the low n bytes of x, lowest first: put_le(v, 1, 4) adds 1, 0, 0, 0. n may be at most 8,
// the width of x.
void put_le(std::vector<uint8_t>& v, uint64_t x, int n) {
  for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void save_seeds() {
  for (uint8_t size_byte : {uint8_t{100}, uint8_t{255}, uint8_t{3}}) {
    std::vector<uint8_t> s{size_byte};
    // Gives images of 700, 1849 and 85 bytes for the size bytes 100, 255 and 3; the odd ones get
    // 64 bytes more. Only the part after the data offset is stored.
    const size_t image = size_byte * 7u + (size_byte & 1 ? 64u : 0u);
    const size_t area = image - tovra::scratchpad_data_offset(image);
    for (size_t i = 0; i < area; ++i) s.push_back(static_cast<uint8_t>(i));
    seed("sav", s);
  }
  for (int second = 0; second < 2; ++second) {
    const size_t len = tovra::save_record_place(second != 0).length;
    const std::vector<uint8_t> rec = save_record(len);
    // This byte chooses the game and is dropped by the autosave target before reading, so the file
    // proper begins with the magic.
    std::vector<uint8_t> f{static_cast<uint8_t>(second)};
    const std::string magic = kAutosaveMagic;
    f.insert(f.end(), magic.begin(), magic.end());
    put_le(f, 1, 4);
    put_le(f, static_cast<uint64_t>(second), 4);
    put_le(f, 1700000000, 8);
    put_le(f, 0xDEADBEEF, 4);
    put_le(f, 1690000000, 8);
    for (int i = 0; i < 7; ++i) put_le(f, static_cast<uint64_t>(i + 1), 4);
    // The length and the hash are taken from the record itself, so the seed stays consistent when
    // the record changes. After the magic come 64 bytes of fields, then the record.
    put_le(f, len, 4);
    put_le(f, fnv1a32(rec.data(), rec.size()), 4);
    f.insert(f.end(), rec.begin(), rec.end());
    seed("autosave", f);
  }
}

void cp932_seeds() {
  seed("cp932", utf8_to_sjis("\xE3\x81\x82\xE3\x81\x84 ABC \xEF\xBD\xB1\xE6\xBC\xA2\xE5\xAD\x97\xE2\x91\xA0"));
  // Given as a byte vector, so the zero near the end does not cut off the byte after it.
  seed("cp932", std::vector<uint8_t>{0x81, 0x40, 0x82, 0xA0, 0xA1, 0xDF, 0xED, 0x40, 0xFA, 0x40, 0x80, 0xF0, 0x41, 0x00, 0x41});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  g_dir = argv[1];
  // Deletes everything in the given folder, so it must be one kept for seeds alone. Without this a
  // second run would add copies under the next free numbers. Errors from the filesystem calls here
  // and in seed() throw instead of going through g_ok.
  fs::remove_all(g_dir);
  gif_seeds();
  mld_seeds();
  jar_seeds();
  json_and_pack_seeds();
  http_seeds();
  tvrp_seeds();
  lobby_seeds();
  relay_seeds();
  imode_seeds();
  settings_seeds();
  state_seeds();
  save_seeds();
  cp932_seeds();
  if (!g_ok) std::fprintf(stderr, "fuzz_seeds: could not write every seed under %s\n", g_dir.c_str());
  return g_ok ? 0 : 1;
}
