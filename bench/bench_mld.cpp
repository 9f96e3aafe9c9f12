// MLD rendering speed: the real-time factor of a dense four-track melody
// (all sixteen channels busy) and the delay of the first play of the
// longest fixture melody, a two-minute song, through the mixer (the time
// until its channel starts; the rest renders in the background, and the
// benchmark waits for it outside the timing).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"
#include "tools/fixtures/mld_writer.h"

namespace {

using namespace tovra;

// Notes sounding at once, on average over the melody (gate times only,
// release tails not counted).
double average_notes(const MldScore& sc, uint64_t frames) {
  double sum = 0;
  for (const MldNote& n : sc.notes)
    sum += static_cast<double>(tick_frame(sc.tempo, n.end_tick) - tick_frame(sc.tempo, n.start_tick));
  return sum / static_cast<double>(frames);
}

void BM_RenderDenseFourTrack(benchmark::State& state) {
  const std::vector<uint8_t> bytes = fixtures::mld_dense_song(static_cast<int>(state.range(0)));
  MldScore sc;
  parse_mld(bytes.data(), bytes.size(), sc);
  const MldTiming tm = mld_timing(sc);
  const double seconds = static_cast<double>(tm.frame_count) / 44100.0;
  for (auto _ : state) {
    std::vector<int16_t> pcm = render_score(sc, tm);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["notes"] = static_cast<double>(sc.notes.size());
  state.counters["avg_sounding"] = average_notes(sc, tm.frame_count);
}
BENCHMARK(BM_RenderDenseFourTrack)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstPlayTwoMinuteMelody(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !AudioMixer::instance().open_device()) {
    state.SkipWithError("no dummy audio device");
    return;
  }
  AudioMixer::instance().pause(true);
  std::vector<uint8_t> bytes = fixtures::mld_dense_song(120);
  MldScore sc;
  parse_mld(bytes.data(), bytes.size(), sc);
  uint32_t variant = 0;
  for (auto _ : state) {
    // A new header each time makes a new melody, which is rendered on play.
    state.PauseTiming();
    ++variant;
    std::memcpy(bytes.data() + 10, &variant, sizeof variant);
    const int32_t id = AudioMixer::instance().load_sound(bytes.data(), bytes.size());
    state.ResumeTiming();
    AudioMixer::instance().play(0, id, 100, 1, 0);
    state.PauseTiming();
    AudioMixer::instance().wait_rendered(id);
    state.ResumeTiming();
  }
  state.counters["melody_s"] = static_cast<double>(AudioMixer::instance().channel_state(0).play_time) / 1000.0;
  state.counters["avg_sounding"] = average_notes(sc, mld_timing(sc).frame_count);
  AudioMixer::instance().close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_FirstPlayTwoMinuteMelody)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
