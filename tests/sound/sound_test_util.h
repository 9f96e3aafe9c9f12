// Shared helpers of the sound tests: SDL audio brought up on a chosen driver
// for the life of a scope, and small melodies.
#pragma once
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"

namespace tovra::test {

// The melody's bytes parsed and rendered as a sound.
inline MldSound rendered(const std::vector<uint8_t>& bytes) {
  MldSound s;
  s.bytes = bytes;
  render_mld(s, true);
  return s;
}

inline uint64_t pcm_hash(const std::vector<int16_t>& pcm) {
  return sound_key(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2);
}

class ScopedAudio {
 public:
  // driver: "dummy" or "disk" (which writes to disk_file).
  explicit ScopedAudio(const char* driver, const std::string& disk_file = std::string()) {
    AudioMixer::instance().close();
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!disk_file.empty()) setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && AudioMixer::instance().open_device();
  }
  ~ScopedAudio() {
    AudioMixer::instance().close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace tovra::test
