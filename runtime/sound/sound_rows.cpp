// invoke_native rows of AudioPresenter, MediaSound and MediaManager.getSound.
#include <algorithm>
#include <cstring>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/jar.h"
#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/sound_rows.h"

namespace tovra {

namespace {

// While this is null, get_sound falls back to read_jar_entry.
SoundResourceReader g_reader = nullptr;

// An argument past argc reads as 0, which the callers here treat as a null reference or a zero
// value.
int32_t arg(uint64_t* args, int argc, int i) { return i < argc ? slot_int(args[i]) : 0; }

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The mixer's id is kept in the heap object's value field, where the play branch of presenter_row
// reads it back.
int32_t new_media_sound(DojaRuntime& rt, const std::vector<uint8_t>& bytes) {
  const int32_t id = AudioMixer::instance().load_sound(bytes.data(), bytes.size());
  HeapObject o;
  o.kind = ObjectKind::MediaSound;
  o.value = id;
  return rt.append(std::move(o));
}

// The descriptor picks the overload: the String form is matched exactly, and anything else is
// taken as a reference to a byte array. A null reference, or a name without the resource prefix,
// leaves bytes empty, yet a MediaSound is still created from them.
int32_t get_sound(DojaRuntime& rt, const char* desc, uint64_t* args, int argc) {
  const int32_t ref = arg(args, argc, 0);
  std::vector<uint8_t> bytes;
  if (is(desc, "(Ljava/lang/String;)Lcom/nttdocomo/ui/MediaSound;")) {
    const std::string name = ref > 0 ? rt.get(ref).text : std::string();
    static const char kPrefix[] = "resource:///";
    if (name.compare(0, sizeof kPrefix - 1, kPrefix) == 0) {
      const std::string entry = name.substr(sizeof kPrefix - 1);
      bytes = g_reader ? g_reader(rt, entry) : read_jar_entry(rt, entry);
    }
  } else if (ref > 0) {
    const std::vector<int8_t>& b = rt.get(ref).bytes;
    bytes.assign(reinterpret_cast<const uint8_t*>(b.data()), reinterpret_cast<const uint8_t*>(b.data()) + b.size());
  }
  return new_media_sound(rt, bytes);
}

int32_t get_audio_presenter(DojaRuntime& rt, uint64_t* args, int argc) {
  const int32_t channel = argc < 1 ? 0 : slot_int(args[0]);
  // Checked before the table is touched, so a rejected channel uses up no slot.
  if (channel < 0 || channel > 3) throw JavaException(1, "java", 0, 0);
  const PresenterSlot fresh{channel, 0, 100};
  size_t index;
  if (rt.presenters.size() < 512) {
    index = rt.presenters.size();
    rt.presenters.push_back(fresh);
    // Keeps the counter one step past the newest upper slot: index 256 gives 1, and index 511
    // gives 0, so the first reuse starts at slot 256. Slots 0..255 are never reused.
    if (index >= 256) rt.presenter_counter = (index + 1) % 256;
  } else {
    // Slots 256..511 are handed out again in turn once the table is full.
    index = 256 + rt.presenter_counter;
    rt.presenter_counter = (rt.presenter_counter + 1) % 256;
    rt.presenters[index] = fresh;
  }
  return static_cast<int32_t>(index) | kPresenterTag;
}

// The slot of a valid presenter handle, else null.
PresenterSlot* presenter(DojaRuntime& rt, int32_t handle) {
  // Bits 28..30 must hold 2 and the low 28 bits are the index, so 0x20000005 means slot 5.
  if (((handle >> 28) & 7) != 2) return nullptr;
  const uint32_t index = static_cast<uint32_t>(handle) & 0x0FFFFFFFu;
  if (index >= rt.presenters.size()) return nullptr;
  return &rt.presenters[index];
}

void presenter_row(DojaRuntime& rt, uint64_t* out, const char* method, uint64_t* args, int argc) {
  if (argc < 1) return;
  const int32_t handle = slot_int(args[0]);
  // This check is what lets slot() dereference the lookup without testing for null.
  if (!presenter(rt, handle)) return;
  AudioMixer& mixer = AudioMixer::instance();
  // Re-fetched after each call that can reach the host or allocate.
  auto slot = [&]() -> PresenterSlot& { return *presenter(rt, handle); };
  if (is(method, "setSound")) {
    slot().sound = arg(args, argc, 1);
  } else if (is(method, "setAttribute")) {
    // Tested before the slot is written, so the stored volume stays unchanged too; setSound has no
    // such test.
    if (rt.suppress_side_effects) return;
    if (arg(args, argc, 1) != 4) return;
    // A value of 130 is stored as 100, and a missing one as 0.
    const int32_t v = std::clamp(arg(args, argc, 2), 0, 100);
    slot().volume = v;
    mixer.set_volume(slot().channel, handle, v);
  } else if (is(method, "play")) {
    if (rt.suppress_side_effects) return;
    const int32_t sound = slot().sound;
    // Sound 0 means none was set; the upper bound protects the direct heap index below.
    if (sound <= 0 || static_cast<uint64_t>(sound) >= rt.object_count()) return;
    const int32_t id = rt.heap[static_cast<size_t>(sound)].value;
    // Copied out so that no slot reference is held across the clock call.
    const int32_t channel = slot().channel, volume = slot().volume;
    const int64_t now = rt.current_time_millis();
    mixer.play(channel, id, volume, handle, now);
  } else if (is(method, "stop")) {
    if (rt.suppress_side_effects) return;
    mixer.stop(slot().channel, handle);
  } else if (is(method, "getCurrentTime")) {
    const int32_t channel = slot().channel;
    const int64_t now = rt.current_time_millis();
    *out = slot_from_int(mixer.current_time(channel, handle, now));
  }
}

}  // namespace

void set_sound_resource_reader(SoundResourceReader reader) { g_reader = reader; }

namespace dispatch {

// Returns true once the class matches, even if the method is unknown and out is left unwritten;
// false means only that the class is not handled here.
bool sound_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                   uint64_t* args, int argc) {
  if (is(cls, "com/nttdocomo/ui/AudioPresenter")) {
    if (is(method, "getAudioPresenter"))
      *out = slot_from_int(get_audio_presenter(rt, args, argc));
    else
      presenter_row(rt, out, method, args, argc);
    return true;
  }
  if (is(cls, "com/nttdocomo/ui/MediaSound")) return true;  // use: nothing
  if (is(cls, "com/nttdocomo/ui/MediaManager")) {
    if (is(method, "getSound")) *out = slot_from_int(get_sound(rt, desc, args, argc));
    return true;
  }
  return false;
}

}  // namespace dispatch

}  // namespace tovra
