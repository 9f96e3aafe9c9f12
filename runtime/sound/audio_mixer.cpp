/*
 * Mixes four channels of PCM in SDL's audio callback while melodies are synthesised on worker
 * threads. load_sound gives bytes an id; playing a melody that is not yet rendered, with a device
 * open, starts a render and waits for its opening frames, and mix then follows the frames the
 * worker has published. mutex_ guards the registry, the channels, the running renders and the
 * master volume; each render has a second mutex only for waiting on its progress. No thread holds
 * both at once: play and wait_rendered let go of mutex_ before they wait, since the worker needs
 * it to finish.
 */
#include "runtime/sound/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>

#include "runtime/sound/mld.h"

namespace tovra {

namespace {

void SDLCALL mix_callback(void* userdata, Uint8* stream, int len) {
  static_cast<AudioMixer*>(userdata)->mix(stream, len);
}

bool valid_channel(int32_t ch) { return ch >= 0 && ch < kMixerChannels; }

// Frames a first play waits for before its channel starts: a few device
// buffers, so that the render stays ahead of the callback from there on.
constexpr uint64_t kFirstFrames = 6144;

}  // namespace

// A melody rendered on a thread of its own, window by window, into its
// sound's PCM. The callback plays the frames written so far.
struct AudioMixer::Render {
  std::shared_ptr<MldSound> sound;
  MldScore score;
  std::unique_ptr<MldStream> stream;
  // Stored with release after the samples are written and loaded with acquire in mix, so the
  // callback sees every frame below this count complete.
  std::atomic<uint64_t> frames{0};  // frames of sound->pcm written
  // cancel is looked at only between two steps of the stream, so a cancelled render still ends the
  // step in hand.
  std::atomic<bool> finished{false}, cancel{false};
  std::mutex m;
  std::condition_variable progress;
  std::thread worker;
};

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

// The device goes first, so that the callback has stopped before the renders are torn down. Every
// worker must be joined, as destroying a joinable std::thread ends the program.
AudioMixer::~AudioMixer() {
  close();
  std::unique_lock<std::mutex> lock(mutex_);
  reap_renders(lock, true);
}

int32_t AudioMixer::load_sound(const uint8_t* bytes, size_t count) {
  if (count >= 10 && std::memcmp(bytes, "melo", 4) == 0) {
    const uint64_t key = sound_key(bytes, count);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    auto s = std::make_shared<MldSound>();
    s->bytes.assign(bytes, bytes + count);
    render_mld(*s, false);
    // Ids are positions in sounds_, which only grows, so an id stays valid for the mixer's life.
    const int32_t id = static_cast<int32_t>(sounds_.size());
    sounds_.push_back(std::move(s));
    index_.emplace(key, id);
    return id;
  }
  // Other bytes get a new id on each call, even when they repeat. With ready set and a frame count
  // of 0, play starts no render for them and mix ends their channel at its next buffer.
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
  // The copy keeps the sound alive and reachable while mutex_ is released below, when another
  // thread may grow sounds_.
  std::shared_ptr<MldSound> shared = sounds_[static_cast<size_t>(sound)];
  if (device_open() && !shared->ready) {
    reap_renders(lock, false);
    Render* r = nullptr;
    // A second play of a melody still being rendered waits on the same render instead of starting
    // another.
    auto it = renders_.find(sound);
    if (it != renders_.end()) {
      r = it->second.get();
    } else {
      auto job = std::make_unique<Render>();
      job->sound = shared;
      MldScore score;
      if (!parse_mld(shared->bytes.data(), shared->bytes.size(), score)) {
        // Bytes that do not parse are marked ready, so later plays do not try them again.
        shared->ready = 1;
      } else {
        job->score = std::move(score);
        const MldTiming tm = mld_timing(job->score);
        // The timing is the parse's; the PCM is sized once, then only its
        // frames are written, so the callback can read the ones done.
        shared->pcm.assign(static_cast<size_t>(tm.frame_count) * 2, 0);
        r = job.get();
        renders_.emplace(sound, std::move(job));
        // The raw pointer holds because the Render sits on the heap, where map changes do not move
        // it, and reap_renders joins the worker before freeing it.
        r->worker = std::thread([this, r, tm] {
          r->stream = std::make_unique<MldStream>(r->score, tm);
          int16_t* pcm = r->sound->pcm.data();
          bool more = r->stream->frames() > 0;
          while (more && !r->cancel.load()) {
            more = r->stream->step(pcm);
            if (more) {
              r->frames.store(r->stream->done(), std::memory_order_release);
              // Taking m between the store and the notify closes the gap in which a waiter has
              // checked the count but is not yet asleep.
              std::lock_guard<std::mutex> g(r->m);
              r->progress.notify_all();
            }
          }
          // Only a complete melody becomes ready; a cancelled one does not. This comes before
          // finished, so whoever wakes in wait_rendered finds the flag set.
          if (!more) {
            std::lock_guard<std::mutex> g(mutex_);
            r->sound->ready = 1;
          }
          r->frames.store(r->stream->done(), std::memory_order_release);
          std::lock_guard<std::mutex> g(r->m);
          r->finished.store(true);
          r->progress.notify_all();
        });
      }
    }
    if (r) {
      // Rendering goes on without the mutex, so the callback keeps mixing
      // the other channels; the channel starts once its first frames exist.
      const uint64_t want = std::min<uint64_t>(kFirstFrames, shared->frame_count);
      lock.unlock();
      {
        std::unique_lock<std::mutex> g(r->m);
        // A melody of 2,000 frames waits for 2,000, a longer one for 6,144, about 139 ms at 44,100
        // Hz. finished also ends the wait when the render stops early.
        r->progress.wait(g, [&] { return r->finished.load() || r->frames.load() >= want; });
      }
      lock.lock();
    }
  }
  // A play takes the channel over whoever owned it; from then on the former owner's stop and
  // set_volume do nothing.
  MixerChannel& c = channels_[static_cast<size_t>(channel)];
  c.sound = sound;
  c.position = 0;
  c.volume = std::clamp(volume, 0, 100);
  c.playing = 1;
  // Only channel 0 repeats, and only with a sound that has a loop; elsewhere the same sound plays
  // once.
  c.loop = (channel == 0 && shared->loops) ? 1 : 0;
  c.owner = owner;
  c.start = now_ms;
  c.play_time = shared->play_time;
}

// Joins the renders that are done (all: cancels and joins every one).
void AudioMixer::reap_renders(std::unique_lock<std::mutex>& lock, bool all) {
  std::vector<std::unique_ptr<Render>> done;
  for (auto it = renders_.begin(); it != renders_.end();) {
    if (all || it->second->finished.load()) {
      it->second->cancel.store(true);
      done.push_back(std::move(it->second));
      it = renders_.erase(it);
    } else {
      ++it;
    }
  }
  if (done.empty()) return;
  // A worker may be waiting for mutex_ to set its ready flag, so joining with the lock held would
  // deadlock. The renders have already left the map, so no other thread can find them meanwhile.
  lock.unlock();
  for (auto& r : done)
    if (r->worker.joinable()) r->worker.join();
  lock.lock();
}

void AudioMixer::wait_rendered(int32_t id) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = renders_.find(id);
  if (it == renders_.end()) return;
  Render* r = it->second.get();
  lock.unlock();
  {
    std::unique_lock<std::mutex> g(r->m);
    r->progress.wait(g, [&] { return r->finished.load(); });
  }
  lock.lock();
  reap_renders(lock, false);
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
  // Time runs on the caller's clock, not on mixed frames, and is at least 1 while playing, as 0
  // means stopped. Started at 1000 with a play time of 250, it gives 1 at 1000, 100 at 1100, and
  // at 1250 gives 0 and ends the channel.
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
  // Mute only scales the output to zero; the channels go on advancing.
  const int32_t m = muted_ ? 0 : master_volume_;
  // Sounds are fixed for the whole buffer: look them up once per channel.
  const MldSound* snd[kMixerChannels] = {};
  uint64_t avail[kMixerChannels] = {};  // frames rendered so far
  for (int c = 0; c < kMixerChannels; ++c) {
    MixerChannel& ch = channels_[c];
    if (!ch.playing) continue;
    const MldSound* s = ch.sound >= 0 && static_cast<size_t>(ch.sound) < sounds_.size()
                            ? sounds_[static_cast<size_t>(ch.sound)].get()
                            : nullptr;
    const Render* r = nullptr;
    if (s && !s->ready) {
      auto it = renders_.find(ch.sound);
      if (it != renders_.end()) r = it->second.get();
    }
    if (!s || (!s->ready && !r) || s->frame_count == 0 || s->pcm.size() < 2 * s->frame_count) {
      ch.playing = 0;
      continue;
    }
    snd[c] = s;
    avail[c] = s->ready ? s->frame_count : r->frames.load(std::memory_order_acquire);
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
      // position is left as it was, so the same frame is tried again and none is skipped.
      if (p >= avail[c]) continue;  // not rendered yet: the channel waits
      ch.position = p + 1;
      L += ch.volume * s.pcm[2 * p] / 100;
      R += ch.volume * s.pcm[2 * p + 1] / 100;
    }
    // Clamping comes after the sum, so loud channels saturate instead of wrapping. Samples of
    // 10000 on two channels at volume 50 add up to 10000, and a master volume of 80 gives 8000.
    // Four full-scale channels times 100 still fit in 32 bits.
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
    // mutex_ must not be held here: closing waits for a running callback, and mix takes that
    // mutex.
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
