/*
 * Calls the sound classes' native methods through invoke_native and checks the presenter records
 * in rt_ and the channels of the shared AudioMixer. The usual path is melody bytes to a sound
 * object, a presenter handle for a channel, setSound, then play, after which the mixer channel
 * shows the owner, sound and volume. Each test gets a fresh runtime, but the mixer and the
 * resource reader outlive it, so the fixture closes the one and clears the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/sound_rows.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

using fixtures::MldTrack;
using fixtures::MldWriter;

constexpr const char* kPresenter = "com/nttdocomo/ui/AudioPresenter";

class PresenterRows : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioMixer::instance().close();
    rt_.fast_forward = 1;  // the clock advances 20 ms a read
  }
  void TearDown() override {
    AudioMixer::instance().close();
    set_sound_resource_reader(nullptr);
  }
  // args holds the receiver first for instance methods. Calls such as setSound and getCurrentTime
  // leave desc at "()V", so these tests rely on those rows answering to it although arguments are
  // passed or a result is read.
  uint64_t call(const char* cls, const char* method, std::vector<uint64_t> args,
                const char* desc = "()V") {
    // Starts nonzero, so an expected 0 proves that the call wrote its result.
    uint64_t out = 0xDEAD;
    invoke_native(rt_, &out, cls, method, desc, args.data(), static_cast<int>(args.size()));
    return out;
  }
  int32_t presenter(int channel) {
    return slot_int(call(kPresenter, "getAudioPresenter", {slot_from_int(channel)}, "(I)Lcom/nttdocomo/ui/AudioPresenter;"));
  }
  int32_t sound_from_bytes(const std::vector<uint8_t>& b) {
    const int32_t arr = new_byte_array_from(rt_, b.data(), b.size());
    return slot_int(call("com/nttdocomo/ui/MediaManager", "getSound", {slot_from_int(arr)},
                         "([B)Lcom/nttdocomo/ui/MediaSound;"));
  }
  // The tag goes into the header, so different tags give different bytes and tests do not share a
  // registered melody. The 48 ticks last 500 ms and play_time adds 160 ms, hence 660; a note of 96
  // ticks gives 1160.
  static std::vector<uint8_t> melody(const std::string& tag) {
    MldTrack t;
    t.note(0, 0, 60, 48);
    return MldWriter().header({tag.begin(), tag.end()}).track(t).build();
  }
  DojaRuntime rt_;
};

TEST_F(PresenterRows, AllocationAndReuse) {
  uint64_t out = 0;
  invoke_native(rt_, &out, kPresenter, "getAudioPresenter", "()V", nullptr, 0);  // no argument: channel 0
  EXPECT_EQ(slot_int(out), 0x20000000);
  EXPECT_EQ(rt_.presenters[0].channel, 0);
  EXPECT_THROW(presenter(4), JavaException);
  EXPECT_THROW(presenter(-1), JavaException);
  // Handles are 0x20000000 plus the slot index, whatever the channel. Starting at exactly 1 also
  // shows that the two refused channels used up no slot.
  for (int i = 1; i < 512; ++i) EXPECT_EQ(presenter(i % 4), 0x20000000 | i);
  EXPECT_EQ(rt_.presenters.size(), 512u);
  EXPECT_EQ(rt_.presenter_counter, 0u);
  // Stale values that differ from the expected channel 2, sound 0 and volume 100, so the checks
  // below can tell a reset from a leftover.
  rt_.presenters[256] = {1, 77, 5};
  EXPECT_EQ(presenter(2), 0x20000100);  // the 513th reuses slot 256, reset
  EXPECT_EQ(rt_.presenters[256].channel, 2);
  EXPECT_EQ(rt_.presenters[256].sound, 0);
  EXPECT_EQ(rt_.presenters[256].volume, 100);
  EXPECT_EQ(presenter(3), 0x20000101);
  EXPECT_EQ(rt_.presenters.size(), 512u);
}

TEST_F(PresenterRows, GetSoundFromBytes) {
  const std::vector<uint8_t> m = melody("rows-bytes");
  const int32_t a = sound_from_bytes(m), b = sound_from_bytes(m);
  ASSERT_GT(a, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(rt_.get(a).kind, ObjectKind::MediaSound);
  EXPECT_EQ(rt_.get(a).value, rt_.get(b).value);  // one registered melody
  EXPECT_EQ(AudioMixer::instance().sound(rt_.get(a).value)->play_time, 660);
  // A null array gives a silent sound.
  const int32_t n = slot_int(call("com/nttdocomo/ui/MediaManager", "getSound", {0}, "([B)Lcom/nttdocomo/ui/MediaSound;"));
  EXPECT_EQ(AudioMixer::instance().sound(rt_.get(n).value)->play_time, 250);
  EXPECT_EQ(call("com/nttdocomo/ui/MediaSound", "use", {slot_from_int(a)}), 0u);
}

std::vector<std::string> g_requests;
std::vector<uint8_t> fake_reader(DojaRuntime&, const std::string& name) {
  g_requests.push_back(name);
  MldTrack t;
  // 96 ticks give 1160 ms, which cannot be mistaken for the 250 ms of a silent sound.
  t.note(0, 0, 60, 96);
  return MldWriter().header({name.begin(), name.end()}).track(t).build();
}

TEST_F(PresenterRows, GetSoundFromResourceNames) {
  set_sound_resource_reader(fake_reader);
  // The list is global because the reader is a plain function, so names from an earlier run must
  // be dropped.
  g_requests.clear();
  const char* desc = "(Ljava/lang/String;)Lcom/nttdocomo/ui/MediaSound;";
  const int32_t name = new_string(rt_, "resource:///snd/bgm01.mld");
  const int32_t s = slot_int(call("com/nttdocomo/ui/MediaManager", "getSound", {slot_from_int(name)}, desc));
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0], "snd/bgm01.mld");
  EXPECT_EQ(AudioMixer::instance().sound(rt_.get(s).value)->play_time, 1160);
  // Without the prefix, or null: nothing is read and the sound is silent.
  const int32_t bare = new_string(rt_, "snd/bgm01.mld");
  for (int32_t arg : {bare, 0}) {
    const int32_t q = slot_int(call("com/nttdocomo/ui/MediaManager", "getSound", {slot_from_int(arg)}, desc));
    EXPECT_EQ(AudioMixer::instance().sound(rt_.get(q).value)->play_time, 250);
  }
  EXPECT_EQ(g_requests.size(), 1u);
}

TEST_F(PresenterRows, PlayStopVolumeAndCurrentTime) {
  const int32_t snd = sound_from_bytes(melody("rows-play"));
  const int32_t p = presenter(1);
  call(kPresenter, "setSound", {slot_from_int(p), slot_from_int(snd)});
  // Attribute 4 is the volume. The record starts at 100, so this shows only that 150 is not
  // stored, not whether it is clamped or ignored.
  call(kPresenter, "setAttribute", {slot_from_int(p), 4, 150});
  // The mask strips the 0x20000000 tag and leaves the slot index.
  EXPECT_EQ(rt_.presenters[p & 0xFFFFFFF].volume, 100);
  call(kPresenter, "setAttribute", {slot_from_int(p), 4, slot_from_int(30)});
  call(kPresenter, "setAttribute", {slot_from_int(p), 3, 80});  // not volume: ignored
  EXPECT_EQ(rt_.presenters[p & 0xFFFFFFF].volume, 30);
  call(kPresenter, "play", {slot_from_int(p)});
  const MixerChannel ch = AudioMixer::instance().channel_state(1);
  EXPECT_TRUE(ch.playing);
  EXPECT_EQ(ch.volume, 30);
  EXPECT_EQ(ch.owner, p);
  EXPECT_EQ(ch.sound, rt_.get(snd).value);
  // Each query reads the clock once, and each read advances it 20 ms, so the times since play are
  // 20 and then 40.
  EXPECT_EQ(slot_int(call(kPresenter, "getCurrentTime", {slot_from_int(p)})), 20);
  EXPECT_EQ(slot_int(call(kPresenter, "getCurrentTime", {slot_from_int(p)})), 40);

  // A second presenter on the same channel takes it over.
  const int32_t q = presenter(1);
  call(kPresenter, "setSound", {slot_from_int(q), slot_from_int(snd)});
  call(kPresenter, "play", {slot_from_int(q)});
  // The channel now belongs to q, so p's stop and volume 0 must not reach it: it keeps playing at
  // q's default 100, and p's current time is 0.
  call(kPresenter, "stop", {slot_from_int(p)});
  call(kPresenter, "setAttribute", {slot_from_int(p), 4, 0});
  EXPECT_TRUE(AudioMixer::instance().channel_state(1).playing);
  EXPECT_EQ(AudioMixer::instance().channel_state(1).volume, 100);
  EXPECT_EQ(slot_int(call(kPresenter, "getCurrentTime", {slot_from_int(p)})), 0);
  call(kPresenter, "stop", {slot_from_int(q)});
  EXPECT_FALSE(AudioMixer::instance().channel_state(1).playing);
}

TEST_F(PresenterRows, SuppressedSideEffects) {
  const int32_t snd = sound_from_bytes(melody("rows-suppress"));
  const int32_t p = presenter(2);
  call(kPresenter, "setSound", {slot_from_int(p), slot_from_int(snd)});
  rt_.suppress_side_effects = 1;
  const int64_t clock = rt_.virtual_clock_ms;
  call(kPresenter, "play", {slot_from_int(p)});
  EXPECT_FALSE(AudioMixer::instance().channel_state(2).playing);
  EXPECT_EQ(rt_.virtual_clock_ms, clock);  // not even the clock was read
  call(kPresenter, "setAttribute", {slot_from_int(p), 4, 10});
  EXPECT_EQ(rt_.presenters[p & 0xFFFFFFF].volume, 100);
  rt_.suppress_side_effects = 0;
  call(kPresenter, "play", {slot_from_int(p)});
  // Suppression comes back only after a real play, so that there is a playing channel for the
  // ignored stop to leave alone.
  rt_.suppress_side_effects = 1;
  call(kPresenter, "stop", {slot_from_int(p)});
  EXPECT_TRUE(AudioMixer::instance().channel_state(2).playing);
  // getCurrentTime runs while suppressing.
  EXPECT_EQ(slot_int(call(kPresenter, "getCurrentTime", {slot_from_int(p)})), 20);
  // setSound and getAudioPresenter are not side effects of the battle.
  call(kPresenter, "setSound", {slot_from_int(p), 0});
  EXPECT_EQ(rt_.presenters[p & 0xFFFFFFF].sound, 0);
}

TEST_F(PresenterRows, InvalidHandlesAndSounds) {
  const int32_t snd = sound_from_bytes(melody("rows-invalid"));
  const int32_t p = presenter(0);
  call(kPresenter, "setSound", {slot_from_int(p), slot_from_int(snd)});
  // p is 0x20000000, so these are 0 (tag missing), 0x30000000 (an extra bit), slot 5000 of a table
  // holding one, and 0x60000000 (another extra bit). All but the third have slot bits 0, so a
  // lookup that ignored the upper bits would hit p's own record.
  const int32_t bad[] = {p & 0x0FFFFFFF, p | 0x10000000, 0x20000000 | 5000, 0x60000000};
  for (int32_t h : bad) {
    EXPECT_EQ(call(kPresenter, "play", {slot_from_int(h)}), 0u);
    EXPECT_EQ(call(kPresenter, "getCurrentTime", {slot_from_int(h)}), 0u);
    EXPECT_EQ(call(kPresenter, "setSound", {slot_from_int(h), 0}), 0u);
  }
  EXPECT_FALSE(AudioMixer::instance().channel_state(0).playing);
  // Still set, so none of the setSound calls with a null sound reached slot 0 through a bad
  // handle.
  EXPECT_EQ(rt_.presenters[0].sound, snd);
  EXPECT_EQ(call(kPresenter, "play", {}), 0u);  // no receiver
  // A sound reference outside the heap plays nothing.
  call(kPresenter, "setSound", {slot_from_int(p), slot_from_int(static_cast<int32_t>(rt_.object_count()))});
  call(kPresenter, "play", {slot_from_int(p)});
  EXPECT_FALSE(AudioMixer::instance().channel_state(0).playing);
  // Unnamed methods of the served classes return 0.
  EXPECT_EQ(call(kPresenter, "getParameter", {slot_from_int(p)}), 0u);
  EXPECT_EQ(call("com/nttdocomo/ui/MediaSound", "unuse", {slot_from_int(snd)}), 0u);
}

}  // namespace
}  // namespace tovra
