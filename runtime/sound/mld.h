// i-mode MLD melodies: the parsed score, the timing values derived from it
// without synthesis, and the renderer that turns a score into 44,100 Hz
// stereo 16-bit PCM.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovra {

struct MldSound;  // audio_mixer.h

inline constexpr int kMldChannels = 16;
inline constexpr double kOutputRate = 44100.0;

struct MldNote {
  int32_t start_tick = 0;
  int32_t end_tick = 0;
  int32_t channel = 0;
  int32_t note = 0;
  int32_t velocity = 0;
  int32_t program = 0;
  int32_t volume = 0;  // 0..63
  int32_t pan = 0;     // 0..63
  uint8_t drum = 0;
};

struct MldCue {
  int32_t tick = 0;
  uint8_t enabled = 0;
  int32_t volume = 0;
};

struct TempoPoint {
  int32_t tick = 0;
  double seconds_per_tick = 0;
};

struct ControlPoint {
  int32_t tick = 0;
  float value = 0;
};

struct MldChannelTimelines {
  std::vector<ControlPoint> volume;      // 0..1
  std::vector<ControlPoint> pan;         // 0..63
  std::vector<ControlPoint> bend;        // semitones
  std::vector<ControlPoint> modulation;  // 0..1
};

struct MldScore {
  std::vector<MldNote> notes;  // file order
  std::vector<MldCue> cues;    // file order
  std::vector<TempoPoint> tempo;  // sorted by tick, stable
  std::array<MldChannelTimelines, kMldChannels> channels;
  std::vector<int16_t> adpcm;  // mono 8,000 Hz
  int32_t song_volume = 110;
  int32_t loop_start_tick = 0;
  int32_t loop_end_tick = 0;
  bool loop_end_seen = false;
  bool room_effect = false;
  int32_t end_tick = 0;
  int32_t tracks = 0;  // "trac" chunks read (at most 4)
};

// What playback needs to know about a melody before (or without) rendering.
struct MldTiming {
  uint64_t frame_count = 0;
  uint64_t loop_start = 0;
  uint64_t loop_end = 0;
  bool loops = false;
  int32_t play_time_ms = 0;
};

// Whether the bytes pass the magic and length test.
bool is_mld(const uint8_t* data, size_t size);
// Parses the bytes into a score; false (score untouched) when they are not
// an MLD melody. Never reads outside the bytes.
bool parse_mld(const uint8_t* data, size_t size, MldScore& score);
// Seconds from tick 0 to the tick over a sorted tempo map.
double ticks_to_seconds(const std::vector<TempoPoint>& tempo, int32_t tick);
// Output frame of the tick (seconds × 44,100, truncated).
uint64_t tick_frame(const std::vector<TempoPoint>& tempo, int32_t tick);
MldTiming mld_timing(const MldScore& score);
// OKI/Dialogic 4-bit ADPCM, high nibble first; samples are the 12-bit
// predictor × 12.
std::vector<int16_t> decode_adpcm(const uint8_t* data, size_t size);

// Interleaved left/right PCM of timing.frame_count frames.
std::vector<int16_t> render_score(const MldScore& score, const MldTiming& timing);

// The same PCM a window of frames at a time, in frame order, so that the
// start of a long melody can play while the rest is rendered. The score must
// outlive the stream.
class MldStream {
 public:
  MldStream(const MldScore& score, const MldTiming& timing);
  ~MldStream();
  MldStream(const MldStream&) = delete;
  MldStream& operator=(const MldStream&) = delete;
  uint64_t frames() const;
  uint64_t done() const;  // frames written so far
  // Writes the next window into pcm (interleaved, 2 × frames() values);
  // false once every frame is written.
  bool step(int16_t* pcm);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Parses the sound's bytes and stores its timing; with synthesize also
// renders its PCM and marks it ready. Non-MLD bytes make it ready and empty.
void render_mld(MldSound& sound, bool synthesize);

}  // namespace tovra
