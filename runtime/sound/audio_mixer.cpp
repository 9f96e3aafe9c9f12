#include "runtime/sound/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/sound/mld.h"

namespace tovra {

namespace {

void SDLCALL mix_callback(void* userdata, Uint8* stream, int len) {
  static_cast<AudioMixer*>(userdata)->mix(stream, len);
}

bool valid_channel(int32_t ch) { return ch >= 0 && ch < kMixerChannels; }

}  // namespace

uint64_t sound_key(const uint8_t* bytes, size_t count) {
  uint64_t h = 0xcbf29ce484222325ULL ^ static_cast<uint64_t>(count);
  for (size_t i = 0; i < count; ++i) {
    h ^= bytes[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

AudioMixer& AudioMixer::instance() {
  static AudioMixer mixer;
  return mixer;
}

AudioMixer::~AudioMixer() { close(); }

int32_t AudioMixer::load_sound(const uint8_t* bytes, size_t count) {
  if (count >= 10 && std::memcmp(bytes, "melo", 4) == 0) {
    const uint64_t key = sound_key(bytes, count);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    auto s = std::make_shared<MldSound>();
    s->bytes.assign(bytes, bytes + count);
    render_mld(*s, false);
    const int32_t id = static_cast<int32_t>(sounds_.size());
    sounds_.push_back(std::move(s));
    index_.emplace(key, id);
    return id;
  }
  auto s = std::make_shared<MldSound>();
  s->ready = 1;
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t id = static_cast<int32_t>(sounds_.size());
  sounds_.push_back(std::move(s));
  return id;
}

void AudioMixer::play(int32_t channel, int32_t sound, int32_t volume, int32_t owner, int64_t now_ms) {
  if (!valid_channel(channel)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (sound < 0 || static_cast<size_t>(sound) >= sounds_.size()) return;
  std::shared_ptr<MldSound> shared = sounds_[static_cast<size_t>(sound)];
  if (device_open() && !shared->ready) {
    // Rendering can take long: the callback keeps mixing the other channels.
    MldSound priv;
    priv.bytes = shared->bytes;
    lock.unlock();
    render_mld(priv, true);
    lock.lock();
    if (!shared->ready) {
      shared->pcm = std::move(priv.pcm);
      shared->frame_count = priv.frame_count;
      shared->loop_start = priv.loop_start;
      shared->loop_end = priv.loop_end;
      shared->loops = priv.loops;
      shared->play_time = priv.play_time;
      shared->ready = 1;
    }
  }
  MixerChannel& c = channels_[static_cast<size_t>(channel)];
  c.sound = sound;
  c.position = 0;
  c.volume = std::clamp(volume, 0, 100);
  c.playing = 1;
  c.loop = (channel == 0 && shared->loops) ? 1 : 0;
  c.owner = owner;
  c.start = now_ms;
  c.play_time = shared->play_time;
}

void AudioMixer::stop(int32_t channel, int32_t owner) {
  if (!valid_channel(channel)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  MixerChannel& c = channels_[static_cast<size_t>(channel)];
  if (c.owner != owner) return;
  c.playing = 0;
  c.position = 0;
}

void AudioMixer::set_volume(int32_t channel, int32_t owner, int32_t volume) {
  if (!valid_channel(channel)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  MixerChannel& c = channels_[static_cast<size_t>(channel)];
  if (c.owner == owner) c.volume = std::clamp(volume, 0, 100);
}

int32_t AudioMixer::current_time(int32_t channel, int32_t owner, int64_t now_ms) {
  if (!valid_channel(channel)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  MixerChannel& c = channels_[static_cast<size_t>(channel)];
  if (!c.playing || c.owner != owner) return 0;
  const int64_t e = std::max<int64_t>(now_ms - c.start, 1);
  if (c.loop || e < c.play_time) return static_cast<int32_t>(e);
  c.playing = 0;
  return 0;
}

int32_t AudioMixer::channel_sound(int32_t channel) {
  if (!valid_channel(channel)) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  return channels_[static_cast<size_t>(channel)].sound;
}

void AudioMixer::mix(uint8_t* stream, int bytes) {
  const int frames = bytes > 0 ? bytes / 4 : 0;
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t m = muted_ ? 0 : master_volume_;
  // Sounds are fixed for the whole buffer: look them up once per channel.
  const MldSound* snd[kMixerChannels] = {};
  for (int c = 0; c < kMixerChannels; ++c) {
    MixerChannel& ch = channels_[c];
    if (!ch.playing) continue;
    const MldSound* s = ch.sound >= 0 && static_cast<size_t>(ch.sound) < sounds_.size()
                            ? sounds_[static_cast<size_t>(ch.sound)].get()
                            : nullptr;
    if (!s || !s->ready || s->frame_count == 0 || s->pcm.size() < 2 * s->frame_count) {
      ch.playing = 0;
      continue;
    }
    snd[c] = s;
  }
  for (int f = 0; f < frames; ++f) {
    int32_t L = 0, R = 0;
    for (int c = 0; c < kMixerChannels; ++c) {
      MixerChannel& ch = channels_[c];
      if (!ch.playing || !snd[c]) continue;
      const MldSound& s = *snd[c];
      uint64_t p = ch.position;
      if (ch.loop && p >= s.loop_end) {
        p = s.loop_start;
      } else if (p >= s.frame_count) {
        if (!ch.loop) {
          ch.playing = 0;
          continue;
        }
        p = s.loop_start;
      }
      ch.position = p + 1;
      L += ch.volume * s.pcm[2 * p] / 100;
      R += ch.volume * s.pcm[2 * p + 1] / 100;
    }
    out[2 * f] = static_cast<int16_t>(std::clamp(m * L / 100, -32768, 32767));
    out[2 * f + 1] = static_cast<int16_t>(std::clamp(m * R / 100, -32768, 32767));
  }
}

bool AudioMixer::open_device() {
  if (device_open()) return true;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = mix_callback;
  want.userdata = this;
  SDL_AudioSpec have;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    std::fprintf(stderr, "SDL_OpenAudioDevice warning: %s\n", SDL_GetError());
    return false;
  }
  device_.store(id);
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void AudioMixer::close() {
  const uint32_t id = device_.exchange(0);
  if (id != 0) {
    SDL_PauseAudioDevice(id, 1);
    SDL_CloseAudioDevice(id);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (MixerChannel& c : channels_) c = MixerChannel{};
}

void AudioMixer::pause(bool paused) {
  const uint32_t id = device_.load();
  if (id != 0) SDL_PauseAudioDevice(id, paused ? 1 : 0);
}

int32_t AudioMixer::master_volume() {
  std::lock_guard<std::mutex> lock(mutex_);
  return master_volume_;
}

void AudioMixer::set_master_volume(int32_t volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  master_volume_ = std::clamp(volume, 0, 100);
}

bool AudioMixer::muted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return muted_ != 0;
}

void AudioMixer::set_muted(bool muted) {
  std::lock_guard<std::mutex> lock(mutex_);
  muted_ = muted ? 1 : 0;
}

int32_t AudioMixer::step_master_volume(int32_t delta) {
  std::lock_guard<std::mutex> lock(mutex_);
  muted_ = 0;
  master_volume_ = std::clamp(master_volume_ + delta, 0, 100);
  return master_volume_;
}

bool AudioMixer::toggle_muted() {
  std::lock_guard<std::mutex> lock(mutex_);
  muted_ = muted_ ? 0 : 1;
  return muted_ != 0;
}

std::shared_ptr<const MldSound> AudioMixer::sound(int32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id < 0 || static_cast<size_t>(id) >= sounds_.size()) return nullptr;
  return sounds_[static_cast<size_t>(id)];
}

size_t AudioMixer::sound_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sounds_.size();
}

MixerChannel AudioMixer::channel_state(int32_t channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!valid_channel(channel)) return MixerChannel{};
  return channels_[static_cast<size_t>(channel)];
}

}  // namespace tovra
