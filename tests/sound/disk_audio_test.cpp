// A melody played through the game's presenter rows reaches the audio
// device: SDL's disk driver writes what the mixer produced to a file.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "tests/sound/sound_test_util.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

TEST(DiskAudio, MelodyThroughPresentersReachesTheDevice) {
  const std::string dir = platform::make_private_temp_dir("tovra_sound_disk");
  ASSERT_FALSE(dir.empty());
  const std::string file = dir + "/out.raw";
  std::vector<uint8_t> written;
  std::vector<int16_t> pcm;
  int32_t play_time = 0;
  {
    test::ScopedAudio audio("disk", file);
    ASSERT_TRUE(audio.ok()) << SDL_GetError();
    DojaRuntime rt;
    fixtures::MldTrack t;
    // The second note starts at 36, where the gate of the first ends, so the melody has two notes
    // back to back.
    t.channel_control(0, fixtures::kMldProgram, 0, 24).note(0, 0, 64, 36).note(36, 0, 67, 24);
    const std::vector<uint8_t> m = fixtures::MldWriter().header({'d', 'i', 's', 'k'}).track(t).build();
    uint64_t out = 0;
    uint64_t arr = slot_from_int(new_byte_array_from(rt, m.data(), m.size()));
    invoke_native(rt, &out, "com/nttdocomo/ui/MediaManager", "getSound", "([B)Lcom/nttdocomo/ui/MediaSound;", &arr, 1);
    const int32_t snd = slot_int(out);
    uint64_t ch = slot_from_int(2);
    invoke_native(rt, &out, "com/nttdocomo/ui/AudioPresenter", "getAudioPresenter", "(I)V", &ch, 1);
    // The presenter comes first and the sound second. setSound takes both slots, while play is
    // told of one and so gets the presenter alone.
    uint64_t args[2] = {out, slot_from_int(snd)};
    invoke_native(rt, &out, "com/nttdocomo/ui/AudioPresenter", "setSound", "()V", args, 2);
    invoke_native(rt, &out, "com/nttdocomo/ui/AudioPresenter", "play", "()V", args, 1);
    // The PCM is filled in by a background render, so it may be read only after this wait.
    AudioMixer::instance().wait_rendered(rt.get(snd).value);
    auto sound = AudioMixer::instance().sound(rt.get(snd).value);
    ASSERT_TRUE(sound->ready);
    // Copied because the comparison runs after the block has ended, when the runtime and the audio
    // are gone.
    pcm = sound->pcm;
    play_time = sound->play_time;
    // The disk driver consumes buffers in real time; wait for the whole
    // melody and a little more.
    const int64_t until = platform::steady_ms() + play_time + 600;
    // Normally left early: once the channel stops, 200 ms more let the buffers already mixed reach
    // the file. The time limit only bounds a channel that never stops.
    while (platform::steady_ms() < until) {
      platform::sleep_ms(20);
      if (!AudioMixer::instance().channel_state(2).playing) {
        platform::sleep_ms(200);
        break;
      }
    }
    EXPECT_FALSE(AudioMixer::instance().channel_state(2).playing);
  }
  ASSERT_TRUE(platform::read_file(file, written));
  platform::remove_tree(dir);
  std::vector<int16_t> samples(written.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(written[2 * i] | written[2 * i + 1] << 8);
  // Leading silence, then the melody's PCM sample for sample, then silence.
  size_t first = 0;
  while (first < pcm.size() && pcm[first] == 0) ++first;
  ASSERT_LT(first, pcm.size());
  size_t at = 0;
  while (at < samples.size() && samples[at] == 0) ++at;
  ASSERT_LT(at, samples.size()) << "the output file holds only silence";
  ASSERT_GE(at, first);
  // The melody may itself begin with zeros, which can't be told from the silence before it, so
  // both sides are lined up at their first sounding sample. With 4 leading zeros in the PCM and
  // the first sound at 1028 in the file, the melody begins at 1024.
  const size_t base = at - first;
  // Samples alternate left and right, so an odd start would mean swapped sides.
  ASSERT_EQ(base % 2, 0u);
  ASSERT_GE(samples.size(), base + pcm.size()) << "the melody was cut short";
  for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(samples[base + i], pcm[i]) << "sample " << i;
  for (size_t i = base + pcm.size(); i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
}

}  // namespace
}  // namespace tovra
