// Reading an MLD melody: its header, tracks and events into a score, and its
// ADPCM samples decoded.
#include <algorithm>
#include <cstring>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"

namespace tovra {

namespace {

uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
// The result is unsigned 32-bit like be32's, so sums such as a length plus 2 cannot overflow 16
// bits.
uint32_t be16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }

// Running times wrap like the 32-bit counters they were on the phone.
int32_t add_wrap(int32_t a, int64_t b) {
  // Adding as unsigned makes overflow wrap, where a signed sum would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The running settings of one channel. Notes copy program, volume, pan and drum as they are read,
// so later events do not alter notes already stored.
struct ChannelState {
  int32_t program = 0;
  int32_t bank = 0;
  int32_t volume = 52;
  int32_t pan = 32;
  int32_t bend_range = 2;
  int32_t bend_coarse = 32;
  int32_t bend_fine = 0;
  bool fine_mode = false;
  bool drum = false;
};

// Bounds far past any phone melody (those were tens of kilobytes): a longer
// score ends there, as a cut-off file does. Cues and tempo changes have their
// own, lower bounds because the timing walks the tempo map once per cue.
constexpr size_t kMaxMldEvents = 65536;
constexpr size_t kMaxMldCues = 1024;
constexpr size_t kMaxMldTempoPoints = 4096;

// Lives across all tracks of one parse. Each track works on its own four channels, but a 0xBA
// event can set the drum flag of any of the 16, which then also holds for tracks read later.
struct ParseState {
  MldScore& score;
  std::array<ChannelState, kMldChannels> ch;
  size_t events = 0;  // events read, all tracks together
};

// Both forms rest at coarse 32, fine 0. With range 2 and coarse 48, the plain form gives 16/32 × 2
// = 1 semitone and the fine form 1024/2048 × 2 = 1 as well; a fine step is 1/64 of a coarse one.
float bend_semitones(const ChannelState& c) {
  double x;
  if (c.fine_mode)
    x = ((c.bend_coarse * 64 + c.bend_fine) - 2048) / 2048.0;
  else
    x = (c.bend_coarse - 32) / 32.0;
  return static_cast<float>(c.bend_range * x);
}

void control_event(ParseState& ps, int track, int32_t& time, int32_t time_before, uint8_t delta, uint8_t c,
                   uint8_t v) {
  MldScore& sc = ps.score;
  // For most events the top two bits of v pick one of the track's four channels and the low six
  // are the value.
  const int k = 4 * track + (v >> 6);
  const int32_t low = v & 0x3F;
  switch (c) {
    case 0xDC:
      // A long pause: v is the high byte over the delta. It counts from time_before because the
      // caller has already added the delta to time; v = 2 with delta 10 lands 522 ticks after the
      // previous event.
      time = add_wrap(time_before, static_cast<int64_t>(v) * 256 + delta);
      return;
    case 0xB0:
      sc.song_volume = std::max(v & 0x7F, 24);
      return;
    case 0xBA:
      // The channel sits in bits 3 to 6 here, not in the top two: v = 0x49 switches drums on for
      // channel 9.
      ps.ch[(v >> 3) & 0x0F].drum = (v & 1) != 0;
      return;
    case 0xDD:
      if (v == 0) {
        sc.loop_start_tick = time;
      } else if (v == 1) {
        sc.loop_end_tick = time;
        sc.loop_end_seen = true;
      }
      return;
    case 0xE0:
      // The bank is merged only here, so a bank event acts from the next program event on. Bank 64
      // with low 5 gives program 69.
      ps.ch[k].program = low | ps.ch[k].bank;
      return;
    case 0xE1:
      ps.ch[k].bank = (v & 1) * 64;
      return;
    case 0xE2:
      // Kept twice: the state is what new notes copy, the timeline lets sounding notes follow the
      // change.
      ps.ch[k].volume = low;
      sc.channels[k].volume.push_back({time, static_cast<float>(low / 63.0)});
      return;
    case 0xE3:
      ps.ch[k].pan = low;
      sc.channels[k].pan.push_back({time, static_cast<float>(low)});
      return;
    case 0xE4:
      ps.ch[k].bend_coarse = low;
      sc.channels[k].bend.push_back({time, bend_semitones(ps.ch[k])});
      return;
    case 0xE9:
      ps.ch[k].bend_fine = low;
      // Stays on for the rest of the parse, so later coarse events are combined with the last fine
      // value.
      ps.ch[k].fine_mode = true;
      sc.channels[k].bend.push_back({time, bend_semitones(ps.ch[k])});
      return;
    case 0xE7:
      // Adds no bend point: the new range first shows at the next bend event.
      ps.ch[k].bend_range = std::max(low, 1);
      return;
    case 0xE8:
    case 0xEA:
      sc.channels[k].modulation.push_back({time, static_cast<float>(low / 63.0)});
      return;
    default:
      if (c >= 0xC0 && c <= 0xCF && sc.tempo.size() < kMaxMldTempoPoints) {
        // Ticks per beat, from 24 to 768: 0xC3 gives 24 << 1 = 48, and with v = 120 a tick lasts
        // 60 / (120 × 48) s. A v of 0 counts as 1 to avoid dividing by zero.
        const int32_t base = 24 << std::max((c & 7) - 2, 0);
        const int32_t q = std::max<int32_t>(v, 1);
        sc.tempo.push_back({time, 60.0 / (static_cast<double>(q) * base)});
      }
      return;
  }
}

// Every track starts again at tick 0, so tracks sound together and their events reach the score
// track after track, not in time order.
void parse_track(ParseState& ps, int track, const uint8_t* d, size_t n) {
  MldScore& sc = ps.score;
  int32_t time = 0;
  int32_t last_end = 0;
  bool any_end = false;
  size_t pos = 0;
  // Four bytes must remain because e[0] to e[3] are read unchecked below. The event count is
  // shared, so a track that uses it up leaves none for later ones.
  while (pos + 4 <= n && ps.events++ < kMaxMldEvents) {
    const uint8_t* e = d + pos;
    const int32_t before = time;
    time = add_wrap(time, e[0]);
    const uint8_t s = e[1];
    if (s != 0xFF) {
      if ((s & 0x3F) != 0x3F) {
        const int32_t gate = e[2];
        // A zero gate stores no note, but its delta has already moved the time on.
        if (gate != 0) {
          static constexpr int kOctave[4] = {0, 1, -2, -1};
          const int part = s >> 6;
          const int ch = 4 * track + part;
          const ChannelState& c = ps.ch[ch];
          MldNote note;
          note.start_tick = time;
          note.end_tick = add_wrap(time, gate);
          note.channel = ch;
          // The low two bits of e[3] shift the octave: key 10 with shift 2 gives 10 - 24 + 35 =
          // 21. Results run from 11 to 109.
          note.note = (s & 0x3F) + 12 * kOctave[e[3] & 3] + 35;
          note.velocity = e[3] >> 2;
          note.program = c.program;
          note.volume = c.volume;
          note.pan = c.pan;
          note.drum = c.drum ? 1 : 0;
          sc.notes.push_back(note);
          // The first note sets the value outright, since a wrapped end tick can be negative and
          // would lose to the initial 0.
          last_end = any_end ? std::max(last_end, note.end_tick) : note.end_tick;
          any_end = true;
        }
        pos += 4;
      } else {
        MldCue cue;
        cue.tick = time;
        cue.enabled = (e[3] & 0x40) ? 0 : 1;
        // A zero third byte announces a fifth byte holding the volume. If the track is cut before
        // it, the cue takes the default and the loop ends.
        if (e[2] == 0 && pos + 5 <= n) {
          cue.volume = e[4] & 0x3F;
          pos += 5;
        } else {
          cue.volume = 60;
          pos += 4;
        }
        // A cue over the limit is dropped after its bytes were consumed, so the following events
        // stay aligned.
        if (sc.cues.size() < kMaxMldCues) sc.cues.push_back(cue);
      }
    } else if (e[2] >= 0xF0) {
      if (pos + 5 > n) break;
      const size_t len = be16(e + 3);
      // An event running past the chunk ends the track; what was read before it is kept.
      if (pos + 5 + len > n) break;
      const uint8_t* data = e + 5;
      if (len >= 3 && data[0] == 1 && data[1] == 0x40) sc.room_effect = true;
      pos += 5 + len;
    } else {
      control_event(ps, track, time, before, e[0], e[2], e[3]);
      pos += 4;
    }
  }
  sc.end_tick = std::max(sc.end_tick, time);
  // A note's gate can outlast the last event, so the later of the two sets the end.
  if (any_end) sc.end_tick = std::max(sc.end_tick, last_end);
}

}  // namespace

// Ten bytes cover the tag and both header lengths, which parse_mld reads with no further test.
bool is_mld(const uint8_t* data, size_t size) { return size >= 10 && std::memcmp(data, "melo", 4) == 0; }

// Each nibble moves the predictor by a fraction of the current step, then picks the next step.
// From the start, code 7 at step 16 adds 2 + 4 + 8 + 16 = 30, outputs 360 and moves the index to
// 8, step 34.
std::vector<int16_t> decode_adpcm(const uint8_t* data, size_t size) {
  static constexpr int16_t kSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,
                                         55,  60,  66,  73,  80,  88,  97,  107, 118, 130, 143,  157,
                                         173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449,  494,
                                         544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
  static constexpr int kAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  std::vector<int16_t> out;
  out.reserve(size * 2);
  int32_t predictor = 0;
  int index = 0;
  auto nibble = [&](int code) {
    const int32_t step = kSteps[index];
    int32_t diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    predictor += (code & 8) ? -diff : diff;
    // This range also keeps the product by 12 within 16 bits: -24,576 to 24,564.
    predictor = std::clamp(predictor, -2048, 2047);
    index = std::clamp(index + kAdjust[code & 7], 0, 48);
    out.push_back(static_cast<int16_t>(predictor * 12));
  };
  for (size_t i = 0; i < size; ++i) {
    nibble(data[i] >> 4);
    nibble(data[i] & 0x0F);
  }
  return out;
}

bool parse_mld(const uint8_t* data, size_t size, MldScore& out) {
  if (!is_mld(data, size)) return false;
  MldScore score;
  ParseState ps{score, {}};
  ps.ch[9].drum = true;
  // The tempo until the file sets one: 1/96 s per tick. Being first, it stays ahead of the file's
  // own points at tick 0 in the stable sort, and they override it.
  score.tempo.push_back({0, 60.0 / (120.0 * 48.0)});

  const uint32_t window = be32(data + 4) + 8u;  // wraps like the phone's sum
  const size_t end = std::min<size_t>(window, size);
  // The header's second length counts from byte 10, so the chunks begin right after it.
  size_t c = 10 + static_cast<size_t>(be16(data + 8));
  while (c + 8 <= end) {
    const uint8_t* tag = data + c;
    const size_t len = be32(data + c + 4);
    const size_t e = c + 8 + len;
    if (e > end) break;
    const uint8_t* body = data + c + 8;
    if (std::memcmp(tag, "adat", 4) == 0 && len >= 14) {
      // Capped at the chunk's length so that len - skip cannot go below zero.
      const size_t skip = std::min<size_t>(be16(body) + 2u, len);
      score.adpcm = decode_adpcm(body + skip, len - skip);
    } else if (std::memcmp(tag, "trac", 4) == 0 && score.tracks < 4) {
      // A chunk too short to parse still counts as a track, so the next one keeps its own
      // channels. The limit of four keeps channel numbers below 16.
      if (len >= 4) parse_track(ps, score.tracks, body, len);
      ++score.tracks;
    }
    c = e;
  }
  // Tracks add their points one after another, while ticks_to_seconds stops at the first point at
  // or past its tick and so needs them sorted. On equal ticks the point read last wins.
  std::stable_sort(score.tempo.begin(), score.tempo.end(),
                   [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
  out = std::move(score);
  return true;
}

// Sums each stretch at the rate in force: with 0.01 s from tick 0 and 0.02 s from tick 100, tick
// 150 is 1.0 + 1.0 = 2.0 s. Points before tick 0 only set the rate, and a tick of 0 or less gives
// 0.
double ticks_to_seconds(const std::vector<TempoPoint>& tempo, int32_t tick) {
  if (tempo.empty()) return 0;
  int64_t last = 0;
  double rate = tempo.front().seconds_per_tick;
  double sum = 0;
  for (const TempoPoint& p : tempo) {
    if (p.tick >= tick) break;
    if (p.tick > last) {
      sum += static_cast<double>(p.tick - last) * rate;
      last = p.tick;
    }
    rate = p.seconds_per_tick;
  }
  if (last < tick) sum += static_cast<double>(tick - last) * rate;
  return sum;
}

uint64_t tick_frame(const std::vector<TempoPoint>& tempo, int32_t tick) {
  return static_cast<uint64_t>(ticks_to_seconds(tempo, tick) * kOutputRate);
}

MldTiming mld_timing(const MldScore& score) {
  double t = ticks_to_seconds(score.tempo, score.end_tick);
  // Without a loop end, leaves time for the last notes to die away.
  if (!score.loop_end_seen && !score.notes.empty()) t += 0.16;
  if (!score.adpcm.empty()) {
    const double p = static_cast<double>(score.adpcm.size()) / 8000.0;
    if (score.cues.empty()) {
      t = std::max(t, p);
    } else {
      // Each enabled cue must leave room for the whole sample from its tick on.
      for (const MldCue& cue : score.cues)
        if (cue.enabled) t = std::max(t, ticks_to_seconds(score.tempo, cue.tick) + p);
    }
  }
  t = std::clamp(t, 0.08, 300.0);
  MldTiming tm;
  // The added frame keeps the count above zero, which the loop start's bound below relies on. The
  // cap of 300 s gives 13,230,001 frames.
  tm.frame_count = static_cast<uint64_t>(t * kOutputRate) + 1;
  if (score.loop_end_seen && score.loop_end_tick > score.loop_start_tick) {
    tm.loops = true;
    // The start must be an existing frame, while the end is exclusive and may equal the count.
    tm.loop_start = std::min(tick_frame(score.tempo, score.loop_start_tick), tm.frame_count - 1);
    tm.loop_end = std::min(tick_frame(score.tempo, score.loop_end_tick), tm.frame_count);
  }
  tm.play_time_ms = std::max(static_cast<int32_t>(t * 1000.0), 80);
  return tm;
}

void render_mld(MldSound& sound, bool synthesize) {
  MldScore score;
  if (!parse_mld(sound.bytes.data(), sound.bytes.size(), score)) {
    sound.ready = 1;
    return;
  }
  const MldTiming tm = mld_timing(score);
  sound.frame_count = tm.frame_count;
  sound.loop_start = tm.loop_start;
  sound.loop_end = tm.loop_end;
  sound.loops = tm.loops ? 1 : 0;
  sound.play_time = tm.play_time_ms;
  // Leaves ready as it was: the timing is filled in, but there is no PCM yet.
  if (!synthesize) return;
  sound.pcm = render_score(score, tm);
  sound.ready = 1;
}

}  // namespace tovra
