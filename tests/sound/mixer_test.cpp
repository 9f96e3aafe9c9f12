/*
 * Checks the process-wide audio mixer: how it registers sounds, keeps the state of its channels
 * and mixes them. The tests on MixerTest run with no device open, so a sound stays unrendered and
 * time is a number passed in by the test. Those on MixTest open a dummy device, which lets play
 * start a render, then pause it and call the mix callback by hand, so that each output sample can
 * be compared with the sound's PCM. Both work on the same singleton, so state has to be reset
 * between tests, while registered sounds are told apart by their bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"
#include "tests/sound/sound_test_util.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

using fixtures::MldTrack;
using fixtures::MldWriter;

AudioMixer& mixer() { return AudioMixer::instance(); }

// A melody made unique by a header tag, so that every test gets its own id.
std::vector<uint8_t> melody(const std::string& tag, bool loop = false, int gate = 48) {
  MldTrack t;
  // The loop is a pair of controls: value 0 at the start and value 1 once the note's gate has
  // passed.
  if (loop) t.control(0, fixtures::kMldLoop, 0);
  t.channel_control(0, fixtures::kMldVolume, 0, 63).note(0, 0, 69, static_cast<uint8_t>(gate), 63);
  if (loop) t.control(static_cast<uint8_t>(gate), fixtures::kMldLoop, 1);
  return MldWriter().header({tag.begin(), tag.end()}).track(t).build();
}

int32_t load(const std::vector<uint8_t>& b) { return mixer().load_sound(b.data(), b.size()); }

class MixerTest : public ::testing::Test {
 protected:
  // The master volume and the mute flag belong to the singleton and would leak into the next test:
  // VolumesMasterAndMute, for one, ends with the volume at 95.
  void SetUp() override {
    mixer().close();
    mixer().set_master_volume(100);
    mixer().set_muted(false);
  }
  void TearDown() override { mixer().close(); }
};

TEST_F(MixerTest, LoadSoundRegistry) {
  const std::vector<uint8_t> a = melody("registry-a");
  const size_t before = mixer().sound_count();
  const int32_t id = load(a);
  // Ids are handed out in order from 0, so a new sound gets the count from before it was loaded.
  EXPECT_EQ(static_cast<size_t>(id), before);
  EXPECT_EQ(load(a), id);  // the same bytes: the same sound, parsed once
  EXPECT_EQ(mixer().sound_count(), before + 1);
  auto s = mixer().sound(id);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ready, 0);
  EXPECT_TRUE(s->pcm.empty());
  EXPECT_EQ(s->play_time, 660);
  // 660 ms at 44100 Hz are 29106 frames, and the one added makes 29107.
  EXPECT_EQ(s->frame_count, static_cast<uint64_t>(0.66 * 44100) + 1);

  // Non-MLD bytes, including nine bytes starting with "melo": a new silent,
  // ready sound every time.
  const uint8_t nine[] = {'m', 'e', 'l', 'o', 0, 0, 0, 1, 0};
  const int32_t n1 = mixer().load_sound(nine, sizeof nine);
  const int32_t n2 = mixer().load_sound(nine, sizeof nine);
  EXPECT_NE(n1, n2);
  auto ns = mixer().sound(n1);
  EXPECT_EQ(ns->ready, 1);
  EXPECT_EQ(ns->frame_count, 0u);
  EXPECT_EQ(ns->play_time, 250);
  EXPECT_TRUE(ns->bytes.empty());
  EXPECT_NE(mixer().load_sound(nullptr, 0), mixer().load_sound(nullptr, 0));
}

TEST_F(MixerTest, SoundKeyMixesInTheLength) {
  // The key starts from the FNV-1a offset basis XOR the byte count.
  EXPECT_EQ(sound_key(nullptr, 0), 0xcbf29ce484222325ULL);
  const uint8_t b[] = {'a'};
  // The length goes in first, then the byte, then one multiplication by the FNV prime. A length of
  // 0 leaves the basis as it is, as the line above shows.
  EXPECT_EQ(sound_key(b, 1), ((0xcbf29ce484222325ULL ^ 1) ^ 'a') * 0x100000001b3ULL);
}

TEST_F(MixerTest, CurrentTimeAndPlayTimeWithoutDevice) {
  const int32_t id = load(melody("time"));
  const int32_t play_time = mixer().sound(id)->play_time;
  // The arguments are channel, sound, volume, owner and the current time in ms. No real time has
  // to pass, as each query below brings its own clock.
  mixer().play(2, id, 100, 0x20000005, 1000);
  EXPECT_EQ(mixer().channel_sound(2), id);
  EXPECT_EQ(mixer().current_time(2, 0x20000005, 1000), 1);  // never 0 right after play
  EXPECT_EQ(mixer().current_time(2, 0x20000005, 1000 + play_time - 1), play_time - 1);
  // Asking for the time is also what ends the sound here: at its full length the query gives 0 and
  // stops the channel. That is why the earlier time asked for again below gives 0 too, and no
  // longer play_time - 1.
  EXPECT_EQ(mixer().current_time(2, 0x20000005, 1000 + play_time), 0);
  EXPECT_FALSE(mixer().channel_state(2).playing);
  EXPECT_EQ(mixer().current_time(2, 0x20000005, 1000 + play_time - 1), 0);
  EXPECT_EQ(mixer().channel_sound(2), id);  // the sound stays after the stop
  // Sounds are not rendered while no device is open.
  EXPECT_EQ(mixer().sound(id)->ready, 0);
}

TEST_F(MixerTest, OnlyChannelZeroLoops) {
  const int32_t id = load(melody("loop", true));
  ASSERT_TRUE(mixer().sound(id)->loops);
  const int32_t pt = mixer().sound(id)->play_time;
  mixer().play(0, id, 100, 7, 0);
  mixer().play(1, id, 100, 8, 0);
  // The time of a looping channel is not wrapped to the melody's length; it goes on counting from
  // the play.
  EXPECT_EQ(mixer().current_time(0, 7, 10 * pt), 10 * pt);
  EXPECT_EQ(mixer().current_time(1, 8, 10 * pt), 0);
  EXPECT_TRUE(mixer().channel_state(0).loop);
  EXPECT_FALSE(mixer().channel_state(1).loop);
}

TEST_F(MixerTest, OwnershipVolumeAndStop) {
  const int32_t id = load(melody("owner"));
  mixer().play(3, id, 150, 11, 0);
  EXPECT_EQ(mixer().channel_state(3).volume, 100);
  mixer().play(3, id, 40, 12, 0);  // another presenter takes the channel over
  // Owner 11 has lost the channel to 12, so its stop and its volume must change nothing, and its
  // time query gives 0.
  mixer().stop(3, 11);
  mixer().set_volume(3, 11, 5);
  EXPECT_TRUE(mixer().channel_state(3).playing);
  EXPECT_EQ(mixer().channel_state(3).volume, 40);
  EXPECT_EQ(mixer().current_time(3, 11, 10), 0);
  EXPECT_EQ(mixer().current_time(3, 12, 10), 10);
  mixer().set_volume(3, 12, -20);
  EXPECT_EQ(mixer().channel_state(3).volume, 0);
  mixer().stop(3, 12);
  EXPECT_FALSE(mixer().channel_state(3).playing);
  // A stop rewinds the channel but leaves its owner in place.
  EXPECT_EQ(mixer().channel_state(3).position, 0u);
  EXPECT_EQ(mixer().channel_state(3).owner, 12);
}

TEST_F(MixerTest, BadChannelsAndSounds) {
  const int32_t id = load(melody("bad"));
  // Channels run from 0 to 3; -1 and 4 lie just outside. Each call has to be ignored without
  // touching memory beyond the channels.
  for (int ch : {-1, 4, 100}) {
    mixer().play(ch, id, 100, 1, 0);
    EXPECT_EQ(mixer().channel_sound(ch), -1);
    EXPECT_EQ(mixer().current_time(ch, 1, 5), 0);
    mixer().stop(ch, 1);
    mixer().set_volume(ch, 1, 5);
  }
  mixer().play(0, -1, 100, 1, 0);
  // As ids count from 0, the sound count is the first id that does not exist.
  mixer().play(0, static_cast<int32_t>(mixer().sound_count()), 100, 1, 0);
  EXPECT_FALSE(mixer().channel_state(0).playing);
  EXPECT_EQ(mixer().channel_sound(0), -1);
}

TEST_F(MixerTest, UnrenderedSoundStopsInTheCallback) {
  const int32_t id = load(melody("unrendered"));
  mixer().play(1, id, 100, 1, 0);
  // Filled with 123 so that the zeros expected below must have been written by the mixer. 64
  // stereo frames are 128 samples, or 256 bytes for the callback.
  std::vector<int16_t> out(2 * 64, 123);
  mixer().mix(reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size() * 2));
  EXPECT_FALSE(mixer().channel_state(1).playing);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
}

// Mixing of rendered sounds, called directly with the device paused.
class MixTest : public MixerTest {
 protected:
  void SetUp() override {
    MixerTest::SetUp();
    audio_ = std::make_unique<test::ScopedAudio>("dummy");
    if (!audio_->ok()) GTEST_SKIP() << "no dummy audio driver: " << SDL_GetError();
    // Otherwise the device's own callback would advance the channels alongside the calls to mix(),
    // and positions and samples could not be foretold.
    mixer().pause(true);
  }
  void TearDown() override {
    audio_.reset();
    MixerTest::TearDown();
  }
  // Plays and waits for the background render to finish.
  void play_rendered(int32_t ch, int32_t id, int32_t volume, int32_t owner) {
    // The order matters: with a device open it is the play that sets off the render, so there is
    // nothing to wait for before it.
    mixer().play(ch, id, volume, owner, 0);
    mixer().wait_rendered(id);
  }
  std::vector<int16_t> mix(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    mixer().mix(reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size() * 2));
    return out;
  }
  std::unique_ptr<test::ScopedAudio> audio_;
};

TEST_F(MixTest, RendersOnFirstPlayWithADevice) {
  const int32_t id = load(melody("first-play"));
  EXPECT_EQ(mixer().sound(id)->ready, 0);
  play_rendered(1, id, 100, 1);
  auto s = mixer().sound(id);
  EXPECT_EQ(s->ready, 1);
  EXPECT_EQ(s->pcm.size(), 2 * s->frame_count);
  // The published PCM is the same as a render of the bytes on their own.
  EXPECT_EQ(test::rendered(s->bytes).pcm, s->pcm);
}

TEST_F(MixTest, VolumesMasterAndMute) {
  const int32_t id = load(melody("volumes"));
  play_rendered(2, id, 50, 1);
  const auto& pcm = mixer().sound(id)->pcm;
  mixer().set_master_volume(30);
  const std::vector<int16_t> out = mix(4000);
  for (size_t i = 0; i < out.size(); ++i) {
    // The volumes are applied one after the other, each division cutting off its remainder. A
    // sample of 7 gives 3 at volume 50 and then 0 at master volume 30, where a single factor of 15
    // in 100 would give 1.
    const int32_t ch = 50 * pcm[i] / 100;
    ASSERT_EQ(out[i], 30 * ch / 100) << i;
  }
  mixer().set_muted(true);
  const std::vector<int16_t> quiet = mix(1000);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t v) { return v == 0; }));
  EXPECT_EQ(mixer().channel_state(2).position, 5000u);  // the channel kept advancing
  mixer().set_muted(false);
  mixer().set_master_volume(0);
  mix(10);
  EXPECT_EQ(mixer().channel_state(2).position, 5010u);
  EXPECT_EQ(mixer().step_master_volume(5), 5);
  EXPECT_EQ(mixer().step_master_volume(200), 100);
  EXPECT_TRUE(mixer().toggle_muted());
  // Stepping the volume also lifts the mute set just before.
  EXPECT_EQ(mixer().step_master_volume(-5), 95);
  EXPECT_FALSE(mixer().muted());
}

TEST_F(MixTest, FourChannelsSaturate) {
  MldTrack t;
  t.control(0, fixtures::kMldSongVolume, 127);
  for (int i = 0; i < 8; ++i) t.note(0, i % 4, 45 + 4 * i, 96, 63);
  const int32_t id = load(MldWriter().track(t).build());
  // All four channels hold the same sound at the same position, since the paused device moves none
  // of them. The sum is thus four times the PCM: a sample of 9000 gives 36000 and is cut to 32767.
  for (int ch = 0; ch < 4; ++ch) play_rendered(ch, id, 100, 1);
  const auto& pcm = mixer().sound(id)->pcm;
  const std::vector<int16_t> out = mix(20000);
  bool clipped_high = false, clipped_low = false;
  for (size_t i = 0; i < out.size(); ++i) {
    const int32_t sum = 4 * pcm[i];
    ASSERT_EQ(out[i], std::clamp(sum, -32768, 32767)) << i;
    clipped_high |= out[i] == 32767;
    clipped_low |= out[i] == -32768;
  }
  // Without these two the test would also pass on a melody too quiet to reach the limits.
  EXPECT_TRUE(clipped_high);
  EXPECT_TRUE(clipped_low);
}

TEST_F(MixTest, EndOfSoundAndLoopJump) {
  const int32_t once = load(melody("end"));
  const int32_t looped = load(melody("jump", true, 24));
  play_rendered(1, once, 100, 1);
  auto s = mixer().sound(once);
  std::vector<int16_t> out = mix(s->frame_count + 100);
  EXPECT_FALSE(mixer().channel_state(1).playing);
  for (size_t f = s->frame_count; f < s->frame_count + 100; ++f) EXPECT_EQ(out[2 * f], 0);
  // The last frame must still be heard, so the channel does not stop one frame early.
  EXPECT_EQ(out[2 * (s->frame_count - 1)], s->pcm[2 * (s->frame_count - 1)]);

  play_rendered(0, looped, 100, 2);
  auto l = mixer().sound(looped);
  ASSERT_TRUE(l->loops);
  const uint64_t le = l->loop_end, ls = l->loop_start;
  // Channel 1 has stopped by now, so the output is the looped sound alone. With a loop from 0 to
  // 15000, output frame 15000 would be frame 0 again and the position would end at 10.
  out = mix(le + 10);
  for (uint64_t k = 0; k < 10; ++k) EXPECT_EQ(out[2 * (le + k)], l->pcm[2 * (ls + k)]) << k;
  EXPECT_TRUE(mixer().channel_state(0).playing);
  EXPECT_EQ(mixer().channel_state(0).position, ls + 10);
}

TEST_F(MixTest, LongMelodyStartsFromItsFirstRenderedFrames) {
  // play returns once the first frames exist; what the callback mixes at
  // once is the finished render's start, and the rest follows as rendered.
  const std::vector<uint8_t> song = fixtures::mld_dense_song(12);
  const int32_t id = load(song);
  mixer().play(1, id, 100, 1, 0);
  // Has to come before the wait below, or the test would only see a finished render.
  const std::vector<int16_t> first = mix(6000);
  mixer().wait_rendered(id);
  auto s = mixer().sound(id);
  ASSERT_EQ(s->ready, 1);
  ASSERT_EQ(test::rendered(song).pcm, s->pcm);
  ASSERT_EQ(mixer().channel_state(1).position, 6000u);
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], s->pcm[i]) << i;
  const std::vector<int16_t> next = mix(3000);
  // The 6000 frames mixed first are 12000 samples, so this part must follow on with no gap or
  // repeat.
  for (size_t i = 0; i < next.size(); ++i) ASSERT_EQ(next[i], s->pcm[12000 + i]) << i;
}

}  // namespace
}  // namespace tovra
