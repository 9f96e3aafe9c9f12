// Rendering a melody's score into 44,100 Hz stereo samples: the wave tables,
// the controllers over time, the voices mixed and panned.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

namespace {
std::atomic<uint64_t> g_share_budget{uint64_t{64} << 20};
}  // namespace

uint64_t set_fm_share_budget(uint64_t bytes) { return g_share_budget.exchange(bytes); }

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
  find_next();
}

void Controllers::find_next() {
  const ChannelFrames& ch = *ch_;
  next_ = UINT64_MAX;
  if (iv_ < ch.volume.size()) next_ = std::min(next_, ch.volume[iv_].frame);
  if (ip_ < ch.pan.size()) next_ = std::min(next_, ch.pan[ip_].frame);
  if (ib_ < ch.bend.size()) next_ = std::min(next_, ch.bend[ib_].frame);
  if (im_ < ch.modulation.size()) next_ = std::min(next_, ch.modulation[im_].frame);
}

void Controllers::advance(uint64_t frame) {
  const ChannelFrames& ch_ = *this->ch_;
  while (iv_ < ch_.volume.size() && ch_.volume[iv_].frame <= frame) volume = ch_.volume[iv_++].a;
  while (ip_ < ch_.pan.size() && ch_.pan[ip_].frame <= frame) {
    pan = {ch_.pan[ip_].a, ch_.pan[ip_].b};
    ++ip_;
  }
  while (ib_ < ch_.bend.size() && ch_.bend[ib_].frame <= frame) bend = ch_.bend[ib_++].a;
  while (im_ < ch_.modulation.size() && ch_.modulation[im_].frame <= frame) modulation = ch_.modulation[im_++].a;
  find_next();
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

// The ADPCM block's spans: under each enabled cue from its frame to the
// next cue's (or from frame 0 without cues), in cue order.
struct AdpcmSpan {
  uint64_t s = 0, end = 0;
  float gain = 0;
};

std::vector<AdpcmSpan> adpcm_spans(const MldScore& sc, uint64_t frames) {
  std::vector<AdpcmSpan> spans;
  if (sc.adpcm.empty()) return spans;
  if (sc.cues.empty()) {
    spans.push_back({0, frames, 0.85f * 0.7071f});
    return spans;
  }
  for (size_t c = 0; c < sc.cues.size(); ++c) {
    const MldCue& cue = sc.cues[c];
    if (!cue.enabled) continue;
    const uint64_t s = tick_frame(sc.tempo, cue.tick);
    uint64_t end = c + 1 < sc.cues.size() ? tick_frame(sc.tempo, sc.cues[c + 1].tick) : frames;
    end = std::min(end, frames);
    spans.push_back({s, end, static_cast<float>(std::max(cue.volume, 20)) / 63.0f * 0.9f * 0.7071f});
  }
  return spans;
}

// Adds the spans' samples that fall in [w0, w1) to left/right (element 0 is
// frame w0).
void place_adpcm(const std::vector<int16_t>& a, const std::vector<AdpcmSpan>& spans, uint64_t w0, uint64_t w1,
                 float* left, float* right) {
  for (const AdpcmSpan& sp : spans) {
    for (uint64_t t = std::max(sp.s, w0); t < std::min(sp.end, w1); ++t) {
      const double x = static_cast<double>(t - sp.s) * 8000.0 / 44100.0;
      if (static_cast<size_t>(x) >= a.size()) break;
      const float v = adpcm_at(a, x) * sp.gain;
      left[t - w0] += v;
      right[t - w0] += v;
    }
  }
}

}  // namespace

// The register has a period of at most 65,535, so any note's starting state
// is a lookup.
const NoiseCycle& synth::noise_cycle() {
  static const NoiseCycle cycle = [] {
    NoiseCycle c;
    Noise n;
    n.state = 44257;
    do {
      c.states.push_back(n.state);
      c.values.push_back(n.step());
    } while (n.state != 44257 && c.states.size() < 70000);
    return c;
  }();
  return cycle;
}

namespace {

constexpr uint64_t kWindow = 2048;
// How far ahead of the mix FM notes kept whole are synthesised.
constexpr uint64_t kAhead = 64 * kWindow;

// One FM note's additions to the buffers in the order the renderer makes
// them: the frames [from, from + count) of note `job`. Float sums depend on
// their order, so every frame gets its notes' samples added in this order
// whatever order the notes are synthesised in.
struct AddStep {
  uint32_t job = 0;
  uint64_t from = 0, count = 0;
};

// The order of additions: notes take four lanes in score order, a lane
// freed by its note's end takes the next note, and the lanes' frames are
// added lane by lane in steps of at most 1,024 frames, each step running
// until the first of its notes ends.
std::vector<AddStep> addition_order(const std::vector<NoteJob>& jobs) {
  constexpr int kLanes = 4;
  constexpr uint64_t kStep = 1024;
  std::vector<AddStep> order;
  int64_t lane_job[kLanes] = {-1, -1, -1, -1};
  uint64_t lane_t[kLanes] = {};
  size_t next = 0;
  for (;;) {
    int count = 0;
    uint64_t run = kStep;
    for (int i = 0; i < kLanes; ++i) {
      if (lane_job[i] < 0 && next < jobs.size()) {
        lane_job[i] = static_cast<int64_t>(next);
        lane_t[i] = jobs[next].s;
        ++next;
      }
      if (lane_job[i] >= 0) {
        ++count;
        run = std::min(run, jobs[static_cast<size_t>(lane_job[i])].e - lane_t[i]);
      }
    }
    if (count == 0) break;
    for (int i = 0; i < kLanes; ++i) {
      if (lane_job[i] < 0) continue;
      order.push_back({static_cast<uint32_t>(lane_job[i]), lane_t[i], run});
      lane_t[i] += run;
      if (lane_t[i] >= jobs[static_cast<size_t>(lane_job[i])].e) lane_job[i] = -1;
    }
  }
  return order;
}

// The notes of a score as render jobs, the noise generator's state handed
// to each in score order.
struct ScoreJobs {
  std::vector<NoteJob> fm, other;
};

ScoreJobs score_jobs(const MldScore& sc, uint64_t frames) {
  ScoreJobs out;
  const NoiseCycle& cycle = noise_cycle();
  uint64_t noise_pos = 0;  // position on the cycle, from the seed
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
    job.noise_at = static_cast<uint32_t>(noise_pos);
    uint64_t steps;
    if (!n.drum && n.program < 118) {
      steps = fm_noise_steps(job);
      out.fm.push_back(job);
    } else {
      steps = job.e - job.s;
      out.other.push_back(job);
    }
    noise_pos = (noise_pos + steps) % cycle.states.size();
  }
  return out;
}

// l += u × gain × volume × pan left, r likewise: an FM note's samples into
// the mix, the products in that order.
[[gnu::always_inline]] inline void scale_add_loop(const float* u, uint64_t n, float g, float vol, PanGains pan,
                                                  float* l, float* r) {
  for (uint64_t i = 0; i < n; ++i) {
    const float v = u[i] * g * vol;
    l[i] += v * pan.left;
    r[i] += v * pan.right;
  }
}
#if defined(__x86_64__)
[[gnu::target("avx2")]] void scale_add_avx2(const float* u, uint64_t n, float g, float vol, PanGains pan, float* l,
                                            float* r) {
  // The samples were written well before (whole notes are synthesised
  // ahead) and have left the nearer caches: fetch them a little early.
  uint64_t i = 0;
  for (; i + 64 <= n; i += 64) {
    __builtin_prefetch(u + i + 1024);
    __builtin_prefetch(u + i + 1040);
    __builtin_prefetch(u + i + 1056);
    __builtin_prefetch(u + i + 1072);
    scale_add_loop(u + i, 64, g, vol, pan, l + i, r + i);
  }
  scale_add_loop(u + i, n - i, g, vol, pan, l + i, r + i);
}
#endif
void scale_add(const float* u, uint64_t n, float g, float vol, PanGains pan, float* l, float* r) {
#if defined(__x86_64__)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (avx2) return scale_add_avx2(u, n, g, vol, pan, l, r);
#endif
  scale_add_loop(u, n, g, vol, pan, l, r);
}

// Samples of FM notes synthesised whole, by note (index among the score's
// FM notes): a mix of a melody hands them to a later mix of the same melody,
// which then plays them instead of synthesising them again.
using WholeSamples = std::unordered_map<uint32_t, std::unique_ptr<float[]>>;

// The dry mix (every note and the ADPCM, before the room effect) window by
// window in frame order. With `from` set, only notes still sounding at that
// frame are rendered, and only frames from it on are mixed. `given`: samples
// handed over by an earlier mix of the same melody.
class DryMix {
 public:
  DryMix(const MldScore& sc, const MldTiming& tm, uint64_t from = 0, WholeSamples given = {})
      : sc_(sc), frames_(tm.frame_count), from_(from), fm_(rc_) {
    (void)wave_tables();
    channels_.resize(kMldChannels);
    for (int c = 0; c < kMldChannels; ++c) {
      channels_[c].volume = to_frames(sc.tempo, sc.channels[c].volume, false);
      channels_[c].pan = to_frames(sc.tempo, sc.channels[c].pan, true);
      channels_[c].bend = to_frames(sc.tempo, sc.channels[c].bend, false);
      channels_[c].modulation = to_frames(sc.tempo, sc.channels[c].modulation, false);
    }
    rc_.frames = frames_;
    rc_.channels = channels_.data();
    rc_.drums = &drum_tones_;
    rc_.curves = &effect_curves_;
    ScoreJobs jobs = score_jobs(sc, frames_);
    fm_jobs_ = std::move(jobs.fm);
    other_jobs_ = std::move(jobs.other);
    const std::vector<AddStep> order = addition_order(fm_jobs_);
    // Steps by window, each window's in order.
    const size_t windows = static_cast<size_t>((frames_ + kWindow - 1) / kWindow);
    step_start_.assign(windows + 1, 0);
    auto each_window = [&](const AddStep& st, auto fn) {
      if (st.count == 0 || st.from + st.count <= from_) return;
      for (uint64_t w = std::max(st.from, from_) / kWindow; w <= (st.from + st.count - 1) / kWindow; ++w)
        fn(static_cast<size_t>(w));
    };
    for (const AddStep& st : order) each_window(st, [&](size_t w) { ++step_start_[w + 1]; });
    for (size_t w = 0; w < windows; ++w) step_start_[w + 1] += step_start_[w];
    steps_.resize(step_start_[windows]);
    std::vector<uint32_t> fill(step_start_.begin(), step_start_.end() - 1);
    for (const AddStep& st : order) each_window(st, [&](size_t w) { steps_[fill[w]++] = st; });
    fm_state_.assign(fm_jobs_.size(), FmState{});
    for (size_t i = 0; i < fm_jobs_.size(); ++i)
      if (fm_jobs_[i].e > from_) fm_by_start_.push_back(static_cast<uint32_t>(i));
    std::stable_sort(fm_by_start_.begin(), fm_by_start_.end(),
                     [&](uint32_t a, uint32_t b) { return fm_jobs_[a].s < fm_jobs_[b].s; });
    plan_fm(given);
    for (size_t i = 0; i < other_jobs_.size(); ++i)
      if (other_jobs_[i].e > from_) other_by_start_.push_back(static_cast<uint32_t>(i));
    std::stable_sort(other_by_start_.begin(), other_by_start_.end(),
                     [&](uint32_t a, uint32_t b) { return other_jobs_[a].s < other_jobs_[b].s; });
    adpcm_ = adpcm_spans(sc, frames_);
  }

  uint64_t frames() const { return frames_; }

  // Keeps the samples of notes synthesised whole after their last use, for
  // hand_over.
  void keep_whole() { keep_ = true; }
  // The complete samples of notes synthesised whole so far, each under the
  // note that owns them.
  WholeSamples hand_over() {
    WholeSamples out;
    for (uint32_t j : whole_) {
      Shared& sh = shared_[static_cast<size_t>(fm_state_[j].shared)];
      if (sh.samples) out.emplace(j, std::move(sh.samples));
    }
    return out;
  }

  // Renders the window [w0, w0 + kWindow) ∩ [0, frames) into left/right
  // (zeroed first); windows come in order.
  void window(uint64_t w0, float* left, float* right) {
    const uint64_t w1 = std::min(w0 + kWindow, frames_);
    const uint64_t n = w1 - w0;
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
    const bool mixed = w1 > from_;
    // FM notes. Those kept whole are synthesised ahead, a batch at a time,
    // so that the lanes stay busy across notes of different lengths; the
    // others a window at a time into rows. Then the window's frames of
    // every note are added in order.
    segs_.clear();
    batch_.clear();
    if (next_whole_ < whole_.size() && fm_jobs_[whole_[next_whole_]].s < w1) {
      // Less ahead near the start, where a first play waits for the mix.
      const uint64_t horizon = w1 + std::clamp(w0, 4 * kWindow, kAhead);
      while (next_whole_ < whole_.size() && fm_jobs_[whole_[next_whole_]].s < horizon) {
        const uint32_t j = whole_[next_whole_++];
        const NoteJob& job = fm_jobs_[j];
        FmState& fs = fm_state_[j];
        Shared& sh = shared_[static_cast<size_t>(fs.shared)];
        sh.samples.reset(new float[job.e - job.s]);
        fs.voice = fm_.start(job);
        FmSegment sg;
        sg.note = fs.voice;
        sg.frames = job.e - job.s;
        sg.out = sh.samples.get();
        segs_.push_back(sg);
        batch_.push_back(fs.voice);
      }
    }
    while (next_fm_ < fm_by_start_.size() && fm_jobs_[fm_by_start_[next_fm_]].s < w1) {
      const uint32_t j = fm_by_start_[next_fm_++];
      const NoteJob& job = fm_jobs_[j];
      FmState& fs = fm_state_[j];
      fs.ctl.begin(channels_[job.note->channel], *job.note, job.s);
      fs.until = 0;
      if (fs.shared < 0) {
        fs.voice = fm_.start(job);
        fs.row = take_row();
      }
      active_fm_.push_back(j);
    }
    for (uint32_t j : active_fm_) {
      const FmState& fs = fm_state_[j];
      if (fs.shared >= 0) continue;
      const NoteJob& job = fm_jobs_[j];
      const uint64_t a = std::max(job.s, w0), b = std::min(job.e, w1);
      FmSegment sg;
      sg.note = fs.voice;
      sg.frames = b - a;
      sg.out = rows_[fs.row].data() + (a - w0);
      segs_.push_back(sg);
    }
    fm_.run(segs_);
    for (size_t v : batch_) fm_.finish(v);
    if (mixed) {
      const size_t w = static_cast<size_t>(w0 / kWindow);
      for (uint32_t k = step_start_[w]; k < step_start_[w + 1]; ++k) {
        const AddStep& st = steps_[k];
        const uint64_t a = std::max({st.from, w0, from_}), b = std::min(st.from + st.count, w1);
        add_fm(st.job, a, b, w0, left, right);
      }
    }
    for (size_t k = 0; k < active_fm_.size();) {
      const uint32_t j = active_fm_[k];
      if (fm_jobs_[j].e <= w1) {
        const FmState& fs = fm_state_[j];
        if (fs.shared < 0) {
          fm_.finish(fs.voice);
          free_rows_.push_back(fs.row);
        } else if (--shared_[static_cast<size_t>(fs.shared)].users == 0 && !keep_) {
          shared_[static_cast<size_t>(fs.shared)].samples.reset();
        }
        active_fm_[k] = active_fm_.back();
        active_fm_.pop_back();
      } else {
        ++k;
      }
    }
    // Drum and effect notes after every FM note, in score order.
    while (next_other_ < other_by_start_.size() && other_jobs_[other_by_start_[next_other_]].s < w1) {
      const uint32_t j = other_by_start_[next_other_++];
      auto it = std::lower_bound(active_other_.begin(), active_other_.end(), j,
                                 [](const OtherNote& o, uint32_t v) { return o.job < v; });
      OtherNote& o = *active_other_.insert(it, OtherNote{j, {}, {}});
      if (other_jobs_[j].note->drum)
        o.drum.start(rc_, other_jobs_[j]);
      else
        o.effect.start(rc_, other_jobs_[j]);
    }
    for (size_t k = 0; k < active_other_.size();) {
      OtherNote& o = active_other_[k];
      const NoteJob& job = other_jobs_[o.job];
      const uint64_t b = std::min(job.e, w1);
      // Frames before the mixed range are rendered (the voice advances) but
      // land in a scratch buffer.
      const bool drum = job.note->drum != 0;
      uint64_t& t = drum ? o.drum.t : o.effect.t;
      if (t < from_) {
        const uint64_t until = std::min(b, from_);
        skip_l_.assign(static_cast<size_t>(until - t), 0.0f);
        skip_r_.assign(skip_l_.size(), 0.0f);
        const uint64_t base = t;
        if (drum)
          o.drum.run(until, skip_l_.data(), skip_r_.data(), base);
        else
          o.effect.run(until, skip_l_.data(), skip_r_.data(), base);
      }
      if (t < b) {
        if (drum)
          o.drum.run(b, left, right, w0);
        else
          o.effect.run(b, left, right, w0);
      }
      if (job.e <= w1)
        active_other_.erase(active_other_.begin() + static_cast<std::ptrdiff_t>(k));
      else
        ++k;
    }
    if (mixed) place_adpcm(sc_.adpcm, adpcm_, std::max(w0, from_), w1, left + (std::max(w0, from_) - w0),
                           right + (std::max(w0, from_) - w0));
  }

 private:
  struct FmState {
    uint32_t origin = 0;  // the note whose samples this one plays (itself, or an earlier one)
    int32_t shared = -1;  // its entry in shared_; none: synthesised a window at a time
    size_t voice = 0;
    size_t row = 0;
    float gain = 0;
    Controllers ctl;  // volume and pan as the mix applies them
    uint64_t until = 0;  // frame up to which ctl's values hold
  };
  // A note synthesised whole, and the later notes that repeat its samples
  // (taking them instead of being synthesised again); kept until the last
  // of them ends.
  struct Shared {
    std::unique_ptr<float[]> samples;
    uint32_t users = 0;
  };

  // Which notes are synthesised whole (and which of them serve later
  // repeats), as long as the buffers kept at once stay within a budget; the
  // others are synthesised a window at a time.
  void plan_fm(WholeSamples& given) {
    const uint64_t budget = g_share_budget.load();  // bytes kept at once, about
    std::unordered_map<std::string, uint32_t> first;
    std::vector<uint32_t> group_size(fm_jobs_.size(), 0);
    // Every note takes part in the choice of the notes that serve others, so
    // that a mix from a later frame chooses as a whole one does: a note it
    // renders can take the samples of one that ends before that frame (which
    // it then synthesises), and the samples it hands over are those the
    // whole mix plays.
    std::vector<uint32_t> all(fm_jobs_.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
    std::stable_sort(all.begin(), all.end(), [&](uint32_t a, uint32_t b) { return fm_jobs_[a].s < fm_jobs_[b].s; });
    for (uint32_t j : all) {
      const NoteJob& job = fm_jobs_[j];
      FmState& fs = fm_state_[j];
      fs.gain = fm_out_gain(job);
      auto [it, fresh] = first.try_emplace(fm_sound_key(job, channels_[job.note->channel]), j);
      // A note cut short by the melody's end plays the start of a longer
      // one; a longer one gets samples of its own and serves those after it.
      const NoteJob& o = fm_jobs_[it->second];
      if (job.e - job.s > o.e - o.s) it->second = j;
      fs.origin = it->second;
      ++group_size[it->second];
    }
    std::vector<uint64_t> last_end(fm_jobs_.size(), 0);
    for (uint32_t j : fm_by_start_)
      last_end[fm_state_[j].origin] = std::max(last_end[fm_state_[j].origin], fm_jobs_[j].e);
    // A buffer lives from its batch (up to kAhead + a window before its
    // note starts) to the window in which its last user ends.
    std::vector<std::pair<uint64_t, uint64_t>> live;  // (end, bytes), a min-heap by end
    auto later = [](const auto& a, const auto& b) { return a.first > b.first; };
    uint64_t bytes = 0;
    // Samples handed over are held from the start.
    for (uint32_t j : fm_by_start_) {
      if (fm_state_[j].origin != j || given.find(j) == given.end()) continue;
      const uint64_t need = (fm_jobs_[j].e - fm_jobs_[j].s) * sizeof(float);
      bytes += need;
      live.emplace_back(std::max(last_end[j], fm_jobs_[j].e), need);
      std::push_heap(live.begin(), live.end(), later);
    }
    for (uint32_t j : fm_by_start_) {
      FmState& fs = fm_state_[j];
      const NoteJob& job = fm_jobs_[j];
      if (fs.origin != j && fm_state_[fs.origin].shared < 0 && fm_jobs_[fs.origin].e <= from_) {
        // Its twin ends before the mixed frames: synthesised for it alone.
        const uint32_t o = fs.origin;
        const uint64_t need = (fm_jobs_[o].e - fm_jobs_[o].s) * sizeof(float);
        if (bytes + need <= budget) {
          fm_state_[o].shared = static_cast<int32_t>(shared_.size());
          shared_.emplace_back();
          whole_.push_back(o);
          bytes += need;
          live.emplace_back(std::max(last_end[o], fm_jobs_[o].e), need);
          std::push_heap(live.begin(), live.end(), later);
        }
      }
      if (fs.origin != j && fm_state_[fs.origin].shared < 0) fs.origin = j;  // its twin has no buffer
      if (fs.origin == j) {
        while (!live.empty() && live.front().first + kAhead + 2 * kWindow <= job.s) {
          bytes -= live.front().second;
          std::pop_heap(live.begin(), live.end(), later);
          live.pop_back();
        }
        const uint64_t need = (job.e - job.s) * sizeof(float);
        auto it = given.find(j);
        if (it != given.end()) {
          // Its note needs no synthesis.
          fs.shared = static_cast<int32_t>(shared_.size());
          shared_.emplace_back();
          shared_.back().samples = std::move(it->second);
        } else if (bytes + need <= budget) {
          fs.shared = static_cast<int32_t>(shared_.size());
          shared_.emplace_back();
          whole_.push_back(j);
          bytes += need;
          live.emplace_back(std::max(last_end[j], job.e), need);
          std::push_heap(live.begin(), live.end(), later);
        }
      } else {
        fs.shared = fm_state_[fs.origin].shared;
      }
      if (fs.shared >= 0) ++shared_[static_cast<size_t>(fs.shared)].users;
    }
  }

  // Adds note j's frames [a, b) to the mix (element 0 is frame w0): its
  // carrier times its gain, volume and pan, which the channel's controllers
  // set every 16 frames from the note's start.
  void add_fm(uint32_t j, uint64_t a, uint64_t b, uint64_t w0, float* left, float* right) {
    FmState& fs = fm_state_[j];
    const NoteJob& job = fm_jobs_[j];
    const float* u = fs.shared >= 0 ? shared_[static_cast<size_t>(fs.shared)].samples.get() + (a - job.s)
                                    : rows_[fs.row].data() + (a - w0);
    for (uint64_t t = a; t < b;) {
      if (t >= fs.until) {
        fs.ctl.update(job.s + (t - job.s) / 16 * 16);
        // The values hold until the first block start at or after the
        // controllers' next point.
        const uint64_t next = fs.ctl.next();
        fs.until = next == UINT64_MAX ? UINT64_MAX : job.s + (next - job.s + 15) / 16 * 16;
      }
      const uint64_t end = std::min(b, fs.until);
      scale_add(u, end - t, fs.gain, fs.ctl.volume, fs.ctl.pan, left + (t - w0), right + (t - w0));
      u += end - t;
      t = end;
    }
  }

  struct OtherNote {
    uint32_t job;
    DrumVoice drum;
    EffectVoice effect;
  };
  size_t take_row() {
    if (!free_rows_.empty()) {
      const size_t r = free_rows_.back();
      free_rows_.pop_back();
      return r;
    }
    rows_.emplace_back(kWindow);
    return rows_.size() - 1;
  }

  const MldScore& sc_;
  uint64_t frames_;
  uint64_t from_;
  std::vector<ChannelFrames> channels_;
  DrumTones drum_tones_;
  EffectCurves effect_curves_;
  RenderContext rc_;
  FmVoices fm_;
  std::vector<NoteJob> fm_jobs_, other_jobs_;
  std::vector<uint32_t> step_start_;
  std::vector<AddStep> steps_;
  std::vector<FmState> fm_state_;
  std::vector<uint32_t> fm_by_start_, other_by_start_;
  size_t next_fm_ = 0, next_other_ = 0;
  std::vector<uint32_t> active_fm_;
  std::vector<OtherNote> active_other_;
  std::vector<FmSegment> segs_;
  std::vector<std::vector<float>> rows_;
  std::vector<size_t> free_rows_;
  std::vector<Shared> shared_;
  std::vector<uint32_t> whole_;  // notes synthesised whole, by start (or by the start of their first user)
  size_t next_whole_ = 0;
  bool keep_ = false;
  std::vector<size_t> batch_;
  std::vector<float> skip_l_, skip_r_;
  std::vector<AdpcmSpan> adpcm_;
};

inline int16_t to_pcm(float x) {
  float y = x / (std::fabs(x) * 0.28f + 1.0f) * 1.24f;
  y = std::clamp(y, -1.0f, 1.0f);
  return static_cast<int16_t>(y * 30500.0f);
}

#if defined(__x86_64__)
// to_pcm of four frames, interleaved left and right: the same operations
// lane by lane. The clamp keeps a NaN as std::clamp does, and the 16-bit
// value is the low half of the 32-bit conversion, as in the scalar cast.
inline void to_pcm4(const float* left, const float* right, int16_t* pcm) {
  auto shape = [](__m128 x) {
    const __m128 mag = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    __m128 y = _mm_mul_ps(_mm_div_ps(x, _mm_add_ps(_mm_mul_ps(mag, _mm_set1_ps(0.28f)), _mm_set1_ps(1.0f))),
                          _mm_set1_ps(1.24f));
    y = _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(-1.0f), y));
    return _mm_cvttps_epi32(_mm_mul_ps(y, _mm_set1_ps(30500.0f)));
  };
  const __m128i l = shape(_mm_loadu_ps(left)), r = shape(_mm_loadu_ps(right));
  const __m128i lr = _mm_or_si128(_mm_and_si128(l, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(r, 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm), lr);
}
#endif

}  // namespace

// The room effect (a short cross-channel echo through two one-pole
// low-passes) and the loop cross-fade follow the dry mix frame by frame; a
// looping melody's echo starts from its loop's end, so the dry frames
// before the loop end are mixed first on their own.
struct MldStream::State {
  static constexpr uint64_t kL = 582, kR = 869, kRing = 1024;
  DryMix dry;
  MldTiming tm;
  bool room = false, fade = false;
  float a = 0, b = 0;
  std::vector<float> ring_l, ring_r;
  // From frame kR on: the kR dry frames before the window, then the
  // window's; and the echoes' filter outputs of the window.
  std::vector<float> hist_l, hist_r, echo_a, echo_b;
  std::vector<float> tail_l, tail_r;  // dry frames [tail_from, loop end)
  uint64_t tail_from = 0;
  float fade_l[64] = {}, fade_r[64] = {};  // the frames before the loop start, echo added
  std::vector<float> left, right;
  uint64_t pos = 0;

  State(const MldScore& sc, const MldTiming& t) : State(sc, t, Tail(sc, t)) {}

  // The dry frames before the loop end that the echo of the first frames
  // takes, mixed ahead; the samples of the FM notes it synthesised whole go
  // on to the mix proper, which reaches those notes at the end.
  struct Tail {
    bool room = false;
    std::vector<float> l, r;
    uint64_t from = 0;
    WholeSamples whole;

    Tail(const MldScore& sc, const MldTiming& tm) {
      room = (tm.loops || sc.room_effect) && tm.frame_count > 1200;
      const uint64_t le = tm.loop_end;
      if (!room || !tm.loops || le <= kL) return;
      from = le > kR ? le - kR : 0;
      DryMix early(sc, tm, from);
      early.keep_whole();
      l.assign(static_cast<size_t>(le - from), 0.0f);
      r.assign(l.size(), 0.0f);
      std::vector<float> wl(kWindow), wr(kWindow);
      for (uint64_t w0 = 0; w0 < le; w0 += kWindow) {
        early.window(w0, wl.data(), wr.data());
        for (uint64_t f = std::max(w0, from); f < std::min(w0 + kWindow, le); ++f) {
          l[f - from] = wl[f - w0];
          r[f - from] = wr[f - w0];
        }
      }
      whole = early.hand_over();
    }
  };

  State(const MldScore& sc, const MldTiming& t, Tail early)
      : dry(sc, t, 0, std::move(early.whole)), tm(t), left(kWindow), right(kWindow) {
    room = early.room;
    fade = tm.loops && tm.loop_end > tm.loop_start + 128 && tm.loop_start >= 64;
    if (!room) return;
    ring_l.assign(kRing, 0.0f);
    ring_r.assign(kRing, 0.0f);
    hist_l.assign(kR + kWindow, 0.0f);
    hist_r.assign(kR + kWindow, 0.0f);
    echo_a.assign(kWindow, 0.0f);
    echo_b.assign(kWindow, 0.0f);
    const uint64_t le = tm.loop_end;
    if (!tm.loops || le <= kL) return;
    tail_from = early.from;
    tail_l = std::move(early.l);
    tail_r = std::move(early.r);
    if (le > tm.loop_start + kR) {
      for (uint64_t f = le - kR; f < le; ++f) {
        a += (tail_l[f - tail_from] - a) * 0.42f;
        b += (tail_r[f - tail_from] - b) * 0.42f;
      }
    }
  }
};

MldStream::MldStream(const MldScore& score, const MldTiming& timing)
    : state_(std::make_unique<State>(score, timing)) {}
MldStream::~MldStream() = default;

uint64_t MldStream::frames() const { return state_->tm.frame_count; }
uint64_t MldStream::done() const { return state_->pos; }

// Built for AVX2 as well, where the echo's and copies' loops go eight frames
// a step (no fused multiply-adds: the same roundings).
#if defined(__x86_64__) && !defined(__clang__)  // clang 14 leaves member clones unresolved at link
[[gnu::target_clones("avx2", "default")]]
#endif
bool MldStream::step(int16_t* pcm) {
  State& S = *state_;
  const uint64_t frames = S.tm.frame_count;
  if (S.pos >= frames) return false;
  const uint64_t w0 = S.pos, w1 = std::min(w0 + kWindow, frames);
  float* left = S.left.data();
  float* right = S.right.data();
  S.dry.window(w0, left, right);
  if (S.room) {
    const uint64_t le = S.tm.loop_end;
    const bool wraps = S.tm.loops && le > State::kL;
    auto delayed = [&](uint64_t t, uint64_t delay, const std::vector<float>& ring, const std::vector<float>& tail) {
      if (t >= delay) return ring[(t - delay) & (State::kRing - 1)];
      if (wraps && le > delay) return tail[le - delay + t - S.tail_from];
      return ring[0];
    };
    // From frame kR on both echoes come from the dry frames kept in hist.
    const uint64_t ring_from = std::clamp(State::kR, w0, w1);
    constexpr uint64_t kR = State::kR, kL = State::kL;
    const uint64_t n = w1 - w0;
    float* hl = S.hist_l.data();
    float* hr = S.hist_r.data();
    std::copy(left, left + n, hl + kR);
    std::copy(right, right + n, hr + kR);
    for (uint64_t t = w0; t < ring_from; ++t) {
      S.ring_l[t & (State::kRing - 1)] = left[t - w0];
      S.ring_r[t & (State::kRing - 1)] = right[t - w0];
      const float dl = delayed(t, State::kL, S.ring_l, S.tail_l);
      const float dr = delayed(t, State::kR, S.ring_r, S.tail_r);
      S.a += (dl - S.a) * 0.42f;
      S.b += (dr - S.b) * 0.42f;
      left[t - w0] += S.b * 0.115f;
      right[t - w0] += S.a * 0.115f;
    }
    // The filters' chains alone in one loop, the rest in loops that
    // vectorise.
    float* ea = S.echo_a.data();
    float* eb = S.echo_b.data();
    float a = S.a, b = S.b;
    for (uint64_t i = ring_from - w0; i < n; ++i) {
      a += (hl[kR + i - kL] - a) * 0.42f;
      b += (hr[i] - b) * 0.42f;
      ea[i] = a;
      eb[i] = b;
    }
    for (uint64_t i = ring_from - w0; i < n; ++i) {
      left[i] += eb[i] * 0.115f;
      right[i] += ea[i] * 0.115f;
    }
    // The last kR dry frames, for the next window.
    std::copy(hl + n, hl + n + kR, hl);
    std::copy(hr + n, hr + n + kR, hr);
    S.a = a;
    S.b = b;
  }
  if (S.fade) {
    // The frames before the loop end fade into those before the loop start,
    // so the jump back is seamless.
    const uint64_t src0 = S.tm.loop_start - 64, dst0 = S.tm.loop_end - 64;
    for (uint64_t t = std::max(w0, src0); t < std::min(w1, src0 + 64); ++t) {
      S.fade_l[t - src0] = left[t - w0];
      S.fade_r[t - src0] = right[t - w0];
    }
    for (uint64_t t = std::max(w0, dst0); t < std::min(w1, dst0 + 64); ++t) {
      const int k = static_cast<int>(t - dst0);
      const float w = static_cast<float>(k) / 64.0f;
      left[t - w0] = (1.0f - w) * left[t - w0] + w * S.fade_l[k];
      right[t - w0] = (1.0f - w) * right[t - w0] + w * S.fade_r[k];
    }
  }
  uint64_t t = w0;
#if defined(__x86_64__)
  for (; t + 4 <= w1; t += 4) to_pcm4(left + (t - w0), right + (t - w0), pcm + 2 * t);
#endif
  for (; t < w1; ++t) {
    pcm[2 * t] = to_pcm(left[t - w0]);
    pcm[2 * t + 1] = to_pcm(right[t - w0]);
  }
  S.pos = w1;
  return S.pos < frames;
}

std::vector<int16_t> render_score(const MldScore& sc, const MldTiming& tm) {
  std::vector<int16_t> pcm(tm.frame_count * 2);
  MldStream stream(sc, tm);
  while (stream.step(pcm.data())) {
  }
  return pcm;
}

}  // namespace tovra
