// What the renderer shares with its voices: wave tables, the noise
// generator, per-channel controller timelines in frames, the pan law and the
// render buffers. Internal to runtime/sound.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/sound/mld.h"

namespace tovra::synth {

inline constexpr int kWaveSize = 4096;
inline constexpr float kInvRate = 1.0f / 44100.0f;  // 2.2675736545352265e-05

// W0..W11: six raw wave forms and their mean-free forms.
struct WaveTables {
  float w[12][kWaveSize];
};
const WaveTables& wave_tables();

// Table read at a phase in cycles. The index is taken modulo 2^32 before the
// mask (as a 32-bit truncation would), but through 64 bits so that long
// high notes keep wrapping instead of hitting the conversion's range limit.
inline float wave(const float* table, double phase) {
  return table[static_cast<int64_t>(phase * 4096.0) & (kWaveSize - 1)];
}

struct Noise {
  uint32_t state = 44257;
  float step() {
    const uint32_t old = state;
    state = (old >> 1) ^ ((old & 1u) ? 0xB400u : 0u);
    return static_cast<float>(state & 0xFFFFu) / 32768.0f - 1.0f;
  }
};

// Every state of the noise generator in order from its seed, and the value
// each step from it returns.
struct NoiseCycle {
  std::vector<uint32_t> states;
  std::vector<float> values;  // values[i]: step() from states[i]
};
const NoiseCycle& noise_cycle();

struct PanGains {
  float left = 0;
  float right = 0;
};
PanGains pan_gains(float pan);

struct FramePoint {
  uint64_t frame = 0;
  float a = 0;  // value; pan: left gain
  float b = 0;  // pan: right gain
};

struct ChannelFrames {
  std::vector<FramePoint> volume, pan, bend, modulation;
};

// Controller values seen by one note, refreshed every 16 frames.
struct Controllers {
  float volume = 0;
  PanGains pan;
  float bend = 0;
  float modulation = 0;

  Controllers() = default;
  Controllers(const ChannelFrames& ch, const MldNote& note, uint64_t start) { begin(ch, note, start); }
  // Values at the note's first frame.
  void begin(const ChannelFrames& ch, const MldNote& note, uint64_t start);
  void update(uint64_t frame) {
    if (frame >= next_) advance(frame);
  }
  // Frame of the first point not yet applied (UINT64_MAX: none).
  uint64_t next() const { return next_; }

 private:
  void advance(uint64_t frame);
  void find_next();
  const ChannelFrames* ch_ = nullptr;
  size_t iv_ = 0, ip_ = 0, ib_ = 0, im_ = 0;
  uint64_t next_ = 0;  // frame of the first point not yet applied
};

class DrumTones;
class EffectCurves;

struct RenderContext {
  float* left = nullptr;
  float* right = nullptr;
  uint64_t frames = 0;
  const ChannelFrames* channels = nullptr;  // 16
  DrumTones* drums = nullptr;
  EffectCurves* curves = nullptr;
};

// Functions of an effect note's frame number m alone (tau = m / 44,100 as a
// float), shared by every note that uses them; each computed once per
// render, as far as needed. The pointers hold until the same curve is asked
// for again.
class EffectCurves {
 public:
  const float* exp(float c, uint64_t n);  // std::exp(c × tau), frames [0, n)
  const float* sin(float c, uint64_t n);  // std::sin(c × tau)
  const double* sin110(uint64_t n);       // std::sin(110 × (double)tau)

 private:
  std::unordered_map<uint64_t, std::vector<float>> floats_;
  std::vector<double> sin110_;
};

// The part of each drum key's sound that every hit plays alike, frame by
// frame from the hit's start; computed once per render, as far as needed.
class DrumTones {
 public:
  DrumTones();
  ~DrumTones();
  DrumTones(const DrumTones&) = delete;
  DrumTones& operator=(const DrumTones&) = delete;
  struct View {
    const float* a;
    const float* b;
  };
  // Frames [0, n) of the key's tone; valid until the next call.
  View get(int key, uint64_t n);

 private:
  struct Tone;
  std::unordered_map<int, std::unique_ptr<Tone>> tones_;
};

// One note to render: its frames s..e-1 (r is the release frame), its gain,
// and the noise generator as it stands when the note's turn comes in score
// order (so that notes can be rendered in any order with the same result).
struct NoteJob {
  const MldNote* note = nullptr;
  uint64_t s = 0, r = 0, e = 0;
  float gain = 0;
  uint32_t noise = 0;
  uint32_t noise_at = 0;  // position of `noise` on the noise cycle
};

struct VoicePatch {
  float carrier_ratio, modulator_ratio;
  uint8_t carrier_wave, modulator_wave;
  float feedback, index_peak, index_sustain, index_decay_rate;
  uint8_t index_ramp;
  float carrier_ratio2, modulator_ratio2;
  uint8_t carrier_wave2, modulator_wave2;
  float feedback2, index2_start, index2_target, index2_rate, detune, level2;
  float attack, decay_rate, sustain, sustain_decay_rate, release_rate, key_scaling, attack_noise, gain;
};
VoicePatch voice_patch(int32_t program);

// Noise steps a note takes from the shared generator.
uint64_t fm_noise_steps(const NoteJob& job);
// The gain the mix applies to an FM note's carrier.
float fm_out_gain(const NoteJob& job);
// Everything an FM note's carrier samples depend on, as bytes: two notes with
// the same key have the same samples, wherever they start, over the frames
// both have. (Gain, volume and pan are applied later and are not part of it.)
std::string fm_sound_key(const NoteJob& job, const ChannelFrames& ch);

struct ChunkOut;

// 2^x for the pitch exponents of FM notes. Every note's vibrato walks the
// same sequence of table values, so the same exponents come back again and
// again; each is computed once.
class Pow2Cache {
 public:
  Pow2Cache();
  double operator()(float x) {
    uint32_t key;
    std::memcpy(&key, &x, sizeof key);
    Entry& e = entries_[(key * 2654435761u) >> (32 - kBits)];
    if (e.key != key) {
      e.key = key;
      e.value = std::pow(2.0, static_cast<double>(x));
    }
    return e.value;
  }

 private:
  static constexpr int kBits = 12;
  struct Entry {
    uint32_t key;
    double value;
  };
  std::unique_ptr<Entry[]> entries_;
};

// The next `frames` frames of a started FM note, written to out: the
// carrier under its envelope, which the mix scales by the note's gain and
// its channel's volume and pan.
struct FmSegment {
  size_t note = 0;
  uint64_t frames = 0;
  float* out = nullptr;
};

// FM notes in progress. Each note's frames are rendered in order across
// calls; within a call several notes run side by side, so that their serial
// feedback chains overlap in the processor. A note's samples do not depend
// on which notes run beside it.
class FmVoices {
 public:
  explicit FmVoices(const RenderContext& rc);
  ~FmVoices();
  FmVoices(const FmVoices&) = delete;
  FmVoices& operator=(const FmVoices&) = delete;
  size_t start(const NoteJob& job);  // a handle for the note
  void finish(size_t note);
  // Each segment names a different note; they run in an order of the
  // lanes' choosing.
  void run(const std::vector<FmSegment>& segs);

 private:
  struct Note;
  const RenderContext& rc_;
  std::vector<std::unique_ptr<Note>> notes_;
  std::vector<size_t> free_;
  std::unique_ptr<ChunkOut> out_;
  Pow2Cache pow2_;
  std::vector<uint32_t> order_;
};
// Lets the FM lanes use the processor's vector unit when it has AVX2 (the
// default); both paths give the same samples. Returns whether it is used.
bool set_fm_vector_path(bool allowed);
// Lets the vector path use the 32 registers of AVX-512VL where the
// processor has them (the default); the samples are the same. Returns
// whether they are used.
bool set_fm_wide_registers(bool allowed);
// Bytes a render may keep at once of FM notes synthesised whole, ahead of
// the mix, and served to later notes that repeat them (0: every note
// synthesised a window at a time); returns the previous value.
uint64_t set_fm_share_budget(uint64_t bytes);

// A drum or effect note in progress; run adds its frames [t, until) to the
// buffers, whose first element is frame `base`.
class NoiseVoice {
 public:
  uint64_t t = 0;

 protected:
  void begin(const NoteJob& job) {
    job_ = job;
    t = job.s;
    noise_state_ = job.noise;
    p1_ = p2_ = 0;
    z0_ = l_ = 0;
  }
  NoteJob job_;
  uint32_t noise_state_ = 0;
  double p1_ = 0, p2_ = 0;
  float z0_ = 0, l_ = 0;
};

class DrumVoice : public NoiseVoice {
 public:
  void start(const RenderContext& rc, const NoteJob& job);
  void run(uint64_t until, float* left, float* right, uint64_t base);

 private:
  DrumTones* tones_ = nullptr;
};

class EffectVoice : public NoiseVoice {
 public:
  void start(const RenderContext& rc, const NoteJob& job);
  void run(uint64_t until, float* left, float* right, uint64_t base);

 private:
  Controllers ctl_;
  double F_ = 0;
  EffectCurves* curves_ = nullptr;
  float bend_ = 0;  // the bend F was computed for
  bool have_F_ = false;
};

}  // namespace tovra::synth
