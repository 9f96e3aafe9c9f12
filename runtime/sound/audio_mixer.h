// The process-wide audio mixer: the SDL audio device, the sound registry
// (melodies keyed by content, rendered on first play) and four channels that
// the game's AudioPresenters drive.
//
// Host use: after SDL's audio part is started, call open_device() once (it
// does nothing when a device is already open); pause(true/false) around the
// background and the settings menu; close() at shutdown. Master volume and
// mute are read and written through the setters below, which take the mutex
// the audio callback holds. Everything runs headless without a device:
// channels, ownership and current_time behave the same.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <thread>
#include <vector>

namespace tovra {

struct MldSound {
  std::vector<uint8_t> bytes;  // empty for a sound that is not an MLD melody
  // Interleaved left, right; empty until rendered. A render on play sizes it
  // first and then fills it from the start in the background.
  std::vector<int16_t> pcm;
  uint64_t frame_count = 0;
  uint64_t loop_start = 0;
  uint64_t loop_end = 0;
  uint8_t loops = 0;
  uint8_t ready = 0;
  int32_t play_time = 250;  // ms
};

struct MixerChannel {
  int32_t sound = -1;
  uint64_t position = 0;
  int32_t volume = 100;
  uint8_t playing = 0;
  uint8_t loop = 0;
  int32_t owner = 0;
  int64_t start = 0;
  int32_t play_time = 0;
};

inline constexpr int kMixerChannels = 4;

class AudioMixer {
 public:
  static AudioMixer& instance();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Registers the bytes and returns their sound id; identical MLD bytes give
  // the same id. Never fails.
  int32_t load_sound(const uint8_t* bytes, size_t count);

  void play(int32_t channel, int32_t sound, int32_t volume, int32_t owner, int64_t now_ms);
  void stop(int32_t channel, int32_t owner);
  void set_volume(int32_t channel, int32_t owner, int32_t volume);
  int32_t current_time(int32_t channel, int32_t owner, int64_t now_ms);
  int32_t channel_sound(int32_t channel);

  // The audio callback: mixes the playing channels into interleaved signed
  // 16-bit stereo.
  void mix(uint8_t* stream, int bytes);

  // Opens the default playback device (44,100 Hz, S16 stereo, 1,024-frame
  // buffers) unpaused when none is open; false (with a warning on standard
  // error) when SDL cannot open it.
  bool open_device();
  // Pauses and closes the device, then resets the channels; sounds, master
  // volume and mute stay.
  void close();
  // Pauses or resumes an open device; nothing without one.
  void pause(bool paused);
  bool device_open() const { return device_.load() != 0; }
  uint32_t device() const { return device_.load(); }

  int32_t master_volume();
  void set_master_volume(int32_t volume);  // clamped to 0..100
  bool muted();
  void set_muted(bool muted);
  // Volume step of the hotkeys and the menu: unmutes and moves the volume by
  // delta within 0..100; returns the new volume.
  int32_t step_master_volume(int32_t delta);
  // Flips the mute flag; returns the new state.
  bool toggle_muted();

  // Waits until a render started by play has written the whole sound (its
  // ready flag set); at once when none runs.
  void wait_rendered(int32_t id);

  // Inspection for tools, suites and tests.
  std::shared_ptr<const MldSound> sound(int32_t id);
  size_t sound_count();
  MixerChannel channel_state(int32_t channel);

 private:
  AudioMixer() = default;

  std::atomic<uint32_t> device_{0};
  std::mutex mutex_;
  std::vector<std::shared_ptr<MldSound>> sounds_;
  std::unordered_map<uint64_t, int32_t> index_;
  std::array<MixerChannel, kMixerChannels> channels_{};
  // Melodies being rendered in the background, by sound id.
  struct Render;
  std::unordered_map<int32_t, std::unique_ptr<Render>> renders_;
  void reap_renders(std::unique_lock<std::mutex>& lock, bool all);
  int32_t master_volume_ = 100;
  uint8_t muted_ = 0;
};

// Key of a melody in the registry: FNV-1a-64 whose offset basis is first
// XORed with the byte count.
uint64_t sound_key(const uint8_t* bytes, size_t count);

}  // namespace tovra
