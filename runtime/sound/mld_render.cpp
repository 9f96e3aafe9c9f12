#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/sound/mld.h"
#include "runtime/sound/voices.h"

namespace tovra {

namespace synth {

namespace {

std::unique_ptr<WaveTables> build_wave_tables() {
  auto t = std::make_unique<WaveTables>();
  const double two_pi = 2.0 * M_PI;
  std::vector<double> v(6 * kWaveSize);
  for (int j = 0; j < kWaveSize; ++j) {
    const double a = j / 4096.0;
    const double s1 = std::sin(two_pi * a);
    const double s2 = std::sin(2.0 * two_pi * a);
    v[0 * kWaveSize + j] = s1;
    v[1 * kWaveSize + j] = a < 0.5 ? s1 : 0.0;
    v[2 * kWaveSize + j] = std::fabs(s1);
    v[3 * kWaveSize + j] = std::fmod(a, 0.5) < 0.25 ? std::fabs(s1) : 0.0;
    v[4 * kWaveSize + j] = a < 0.5 ? s2 : 0.0;
    v[5 * kWaveSize + j] = a < 0.5 ? std::fabs(s2) : 0.0;
  }
  for (int n = 0; n < 6; ++n) {
    double sum = 0;
    for (int j = 0; j < kWaveSize; ++j) {
      const double x = v[n * kWaveSize + j];
      t->w[n][j] = static_cast<float>(x);
      sum += x;
    }
    // The centred form subtracts the mean of the double values.
    const float mean = static_cast<float>(sum / 4096.0);
    for (int j = 0; j < kWaveSize; ++j) t->w[n + 6][j] = t->w[n][j] - mean;
  }
  return t;
}

// Index of the first point after the frame (points are in frame order).
size_t first_after(const std::vector<FramePoint>& tl, uint64_t frame) {
  return static_cast<size_t>(
      std::upper_bound(tl.begin(), tl.end(), frame, [](uint64_t f, const FramePoint& p) { return f < p.frame; }) -
      tl.begin());
}

}  // namespace

const WaveTables& wave_tables() {
  static const std::unique_ptr<WaveTables> tables = build_wave_tables();
  return *tables;
}

PanGains pan_gains(float pan) {
  const float x = std::clamp(pan / 63.0f, 0.0f, 1.0f);
  const float angle = (x * 0.78f + 0.11f) * 1.5707964f;
  return {std::cos(angle), std::sin(angle)};
}

void Controllers::begin(const ChannelFrames& ch, const MldNote& note, uint64_t start) {
  ch_ = &ch;
  bend = 0;
  modulation = 0;
  volume = static_cast<float>(note.volume) / 63.0f;
  pan = pan_gains(static_cast<float>(note.pan));
  iv_ = first_after(ch.volume, start);
  ip_ = first_after(ch.pan, start);
  ib_ = first_after(ch.bend, start);
  im_ = first_after(ch.modulation, start);
  if (iv_ > 0) volume = ch.volume[iv_ - 1].a;
  if (ip_ > 0) pan = {ch.pan[ip_ - 1].a, ch.pan[ip_ - 1].b};
  if (ib_ > 0) bend = ch.bend[ib_ - 1].a;
  if (im_ > 0) modulation = ch.modulation[im_ - 1].a;
}

void Controllers::update(uint64_t frame) {
  const ChannelFrames& ch_ = *this->ch_;
  while (iv_ < ch_.volume.size() && ch_.volume[iv_].frame <= frame) volume = ch_.volume[iv_++].a;
  while (ip_ < ch_.pan.size() && ch_.pan[ip_].frame <= frame) {
    pan = {ch_.pan[ip_].a, ch_.pan[ip_].b};
    ++ip_;
  }
  while (ib_ < ch_.bend.size() && ch_.bend[ib_].frame <= frame) bend = ch_.bend[ib_++].a;
  while (im_ < ch_.modulation.size() && ch_.modulation[im_].frame <= frame) modulation = ch_.modulation[im_++].a;
}

}  // namespace synth

namespace {

using namespace synth;

std::vector<FramePoint> to_frames(const std::vector<TempoPoint>& tempo, const std::vector<ControlPoint>& tl,
                                  bool pan) {
  std::vector<FramePoint> out;
  out.reserve(tl.size());
  for (const ControlPoint& p : tl) {
    FramePoint f;
    f.frame = tick_frame(tempo, p.tick);
    if (pan) {
      const PanGains g = pan_gains(p.value);
      f.a = g.left;
      f.b = g.right;
    } else {
      f.a = p.value;
    }
    out.push_back(f);
  }
  // A running time that wrapped could put a point before its predecessor;
  // the cursors need frame order.
  std::stable_sort(out.begin(), out.end(), [](const FramePoint& a, const FramePoint& b) { return a.frame < b.frame; });
  return out;
}

float release_tail(const MldNote& n) {
  if (n.drum) {
    switch (n.note) {
      case 49: case 51: case 52: case 57: case 59: return 0.55f;
      case 46: case 53: case 54: case 55: return 0.3f;
      default: return 0.16f;
    }
  }
  if (n.program < 118) return std::clamp(3.8f / std::max(voice_patch(n.program).release_rate, 8.0f), 0.035f, 0.28f);
  if (n.program == 127) return 0.42f;
  return 0.14f;
}

// Linear interpolation between 8 kHz samples at a fractional position.
float adpcm_at(const std::vector<int16_t>& a, double x) {
  const size_t i = static_cast<size_t>(x);
  const double f = x - static_cast<double>(i);
  const size_t j = std::min(i + 1, a.size() - 1);
  return static_cast<float>((a[i] * (1.0 - f) + a[j] * f) / 32768.0);
}

void place_adpcm(const MldScore& sc, float* left, float* right, uint64_t frames) {
  const std::vector<int16_t>& a = sc.adpcm;
  if (a.empty()) return;
  auto span = [&](uint64_t s, uint64_t end, float gain) {
    for (uint64_t t = s; t < end; ++t) {
      const double x = static_cast<double>(t - s) * 8000.0 / 44100.0;
      if (static_cast<size_t>(x) >= a.size()) break;
      const float v = adpcm_at(a, x) * gain;
      left[t] += v;
      right[t] += v;
    }
  };
  if (sc.cues.empty()) {
    span(0, frames, 0.85f * 0.7071f);
    return;
  }
  for (size_t c = 0; c < sc.cues.size(); ++c) {
    const MldCue& cue = sc.cues[c];
    if (!cue.enabled) continue;
    const uint64_t s = tick_frame(sc.tempo, cue.tick);
    uint64_t end = c + 1 < sc.cues.size() ? tick_frame(sc.tempo, sc.cues[c + 1].tick) : frames;
    end = std::min(end, frames);
    const float gain = static_cast<float>(std::max(cue.volume, 20)) / 63.0f * 0.9f * 0.7071f;
    span(s, end, gain);
  }
}

// Every state of the noise generator in order from its seed: the register
// has a period of at most 65,535, so any note's starting state is a lookup.
struct NoiseCycle {
  std::vector<uint32_t> states;
};

const NoiseCycle& noise_cycle() {
  static const NoiseCycle cycle = [] {
    NoiseCycle c;
    Noise n;
    n.state = 44257;
    do {
      c.states.push_back(n.state);
      n.step();
    } while (n.state != 44257 && c.states.size() < 70000);
    return c;
  }();
  return cycle;
}

}  // namespace

std::vector<int16_t> render_score(const MldScore& sc, const MldTiming& tm) {
  const uint64_t frames = tm.frame_count;
  std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
  (void)wave_tables();

  std::vector<ChannelFrames> channels(kMldChannels);
  for (int c = 0; c < kMldChannels; ++c) {
    channels[c].volume = to_frames(sc.tempo, sc.channels[c].volume, false);
    channels[c].pan = to_frames(sc.tempo, sc.channels[c].pan, true);
    channels[c].bend = to_frames(sc.tempo, sc.channels[c].bend, false);
    channels[c].modulation = to_frames(sc.tempo, sc.channels[c].modulation, false);
  }

  RenderContext rc;
  rc.left = left.data();
  rc.right = right.data();
  rc.frames = frames;
  rc.channels = channels.data();

  // The noise generator runs through the notes in score order; each note
  // gets the state it would meet there, so voices may run in any order.
  const NoiseCycle& cycle = noise_cycle();
  uint64_t noise_pos = 0;  // position on the cycle, from the seed
  std::vector<NoteJob> fm_jobs;
  std::vector<NoteJob> other_jobs;
  const float master = static_cast<float>(sc.song_volume) / 110.0f * 0.255f;
  for (const MldNote& n : sc.notes) {
    NoteJob job;
    job.note = &n;
    job.s = tick_frame(sc.tempo, n.start_tick);
    job.r = tick_frame(sc.tempo, n.end_tick);
    const uint64_t tail = static_cast<uint64_t>(release_tail(n) * 44100.0f);
    job.e = std::min(job.r + tail, frames);
    if (job.s >= job.e) continue;
    job.gain = (static_cast<float>(n.velocity) / 63.0f * 0.78f + 0.22f) * master;
    if (job.gain <= 0.0005f) continue;
    job.noise = cycle.states[noise_pos];
    uint64_t steps;
    if (!n.drum && n.program < 118) {
      steps = fm_noise_steps(job);
      fm_jobs.push_back(job);
    } else {
      steps = job.e - job.s;
      other_jobs.push_back(job);
    }
    noise_pos = (noise_pos + steps) % cycle.states.size();
  }
  fm_voices(rc, fm_jobs);
  for (const NoteJob& job : other_jobs) {
    if (job.note->drum)
      drum_voice(rc, job);
    else
      effect_voice(rc, job);
  }

  place_adpcm(sc, left.data(), right.data(), frames);

  // Room effect: a short cross-channel echo through two one-pole low-passes.
  if ((tm.loops || sc.room_effect) && frames > 1200) {
    constexpr uint64_t kL = 582, kR = 869;
    const uint64_t le = tm.loop_end;
    float a = 0, b = 0;
    if (tm.loops && le > tm.loop_start + kR) {
      for (uint64_t t = le - kR; t < le; ++t) {
        a += (left[t] - a) * 0.42f;
        b += (right[t] - b) * 0.42f;
      }
    }
    // Echoes read the dry signal: a ring keeps the dry frames already passed.
    constexpr uint64_t kRing = 1024;
    std::vector<float> ring_l(kRing), ring_r(kRing);
    auto source = [&](uint64_t t, uint64_t delay) -> uint64_t {
      if (t >= delay) return t - delay;
      if (tm.loops && le > delay) return le - delay + t;
      return 0;
    };
    for (uint64_t t = 0; t < frames; ++t) {
      ring_l[t & (kRing - 1)] = left[t];
      ring_r[t & (kRing - 1)] = right[t];
      const uint64_t li = source(t, kL), ri = source(t, kR);
      const float dl = li <= t ? ring_l[li & (kRing - 1)] : left[li];
      const float dr = ri <= t ? ring_r[ri & (kRing - 1)] : right[ri];
      a += (dl - a) * 0.42f;
      b += (dr - b) * 0.42f;
      left[t] += b * 0.115f;
      right[t] += a * 0.115f;
    }
  }

  // Loop cross-fade: the frames before the loop end fade into those before
  // the loop start, so the jump back is seamless.
  if (tm.loops && tm.loop_end > tm.loop_start + 128 && tm.loop_start >= 64) {
    for (int k = 0; k < 64; ++k) {
      const float w = static_cast<float>(k) / 64.0f;
      const uint64_t dst = tm.loop_end - 64 + k, src = tm.loop_start - 64 + k;
      left[dst] = (1.0f - w) * left[dst] + w * left[src];
      right[dst] = (1.0f - w) * right[dst] + w * right[src];
    }
  }

  std::vector<int16_t> pcm(frames * 2);
  auto convert = [](float x) -> int16_t {
    float y = x / (std::fabs(x) * 0.28f + 1.0f) * 1.24f;
    y = std::clamp(y, -1.0f, 1.0f);
    return static_cast<int16_t>(y * 30500.0f);
  };
  for (uint64_t t = 0; t < frames; ++t) {
    pcm[2 * t] = convert(left[t]);
    pcm[2 * t + 1] = convert(right[t]);
  }
  return pcm;
}

}  // namespace tovra
