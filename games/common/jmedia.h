// The sound calls that both games' data code makes, each one invoke_native
// call with the descriptor the game passes.
#pragma once
#include <cstdint>

#include <string>

#include "games/common/jcall.h"
#include "games/common/java_text.h"
#include "games/common/jio.h"
#include "games/common/scratchpad_access.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

inline constexpr const char* kAudioPresenter = "com/nttdocomo/ui/AudioPresenter";

// AudioPresenter.getAudioPresenter(port) and the presenter calls.
inline int32_t audio_presenter(DojaRuntime& rt, int32_t port) {
  return jcall_int(rt, kAudioPresenter, "getAudioPresenter", "(I)Lcom/nttdocomo/ui/AudioPresenter;", port);
}
inline void presenter_stop(DojaRuntime& rt, int32_t p) { jcall(rt, kAudioPresenter, "stop", "()V", p); }
inline void presenter_play(DojaRuntime& rt, int32_t p) { jcall(rt, kAudioPresenter, "play", "()V", p); }
inline void presenter_set_sound(DojaRuntime& rt, int32_t p, int32_t sound) {
  jcall(rt, kAudioPresenter, "setSound", "(Lcom/nttdocomo/ui/MediaSound;)V", p, sound);
}
// setAttribute(4, volume): the presenter's volume.
inline void presenter_set_volume(DojaRuntime& rt, int32_t p, int32_t volume) {
  jcall(rt, kAudioPresenter, "setAttribute", "(II)V", p, int32_t{4}, volume);
}
inline int32_t presenter_time(DojaRuntime& rt, int32_t p) {
  return jcall_int(rt, kAudioPresenter, "getCurrentTime", "()I", p);
}

// MediaManager.getSound(bytes), and MediaSound.use with its failure ignored
// (both games' loaders bind the sound all the same).
inline int32_t media_sound(DojaRuntime& rt, int32_t bytes) {
  return jcall_int(rt, "com/nttdocomo/ui/MediaManager", "getSound", "([B)Lcom/nttdocomo/ui/MediaSound;", bytes);
}
inline void use_sound(DojaRuntime& rt, int32_t sound) {
  try {
    jcall(rt, "com/nttdocomo/ui/MediaSound", "use", "()V", sound);
  } catch (const JavaException&) {
  }
}

// MediaManager.getImage(name), MediaImage.use and the MediaImage's Image.
inline int32_t media_image(DojaRuntime& rt, int32_t name) {
  return jcall_int(rt, "com/nttdocomo/ui/MediaManager", "getImage", "(Ljava/lang/String;)Lcom/nttdocomo/ui/MediaImage;",
                   name);
}
inline void use_image(DojaRuntime& rt, int32_t media) { jcall(rt, "com/nttdocomo/ui/MediaImage", "use", "()V", media); }
inline int32_t media_image_image(DojaRuntime& rt, int32_t media) {
  return jcall_int(rt, "com/nttdocomo/ui/MediaImage", "getImage", "()Lcom/nttdocomo/ui/Image;", media);
}

// The melody loaders' failure report: "mld e:" and the exception on the log,
// then the "eee" dialog with the loader's progress code.
inline void report_melody_failure(DojaRuntime& rt, int32_t progress, const JavaException& e) {
  const std::string text = exception_text(rt, e);
  java_println(rt, "mld e:" + text);
  HvCanvas_DialogShow(rt, new_string(rt, "eee"), new_string(rt, std::to_string(progress) + "  mld e:" + text));
}

}  // namespace tovra::games
