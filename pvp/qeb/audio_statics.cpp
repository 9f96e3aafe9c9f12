// The statics that describe the speaker and the frame clock rather than the
// battle, carried through every engine restore, and the per-turn record that
// keeps a resimulated turn from queueing its sounds twice.
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include <algorithm>

#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::pvp {

namespace {

// Returns null for a reference outside the heap. The pointer leads into the heap's own storage, so
// use it before anything allocates.
const std::vector<int32_t>* array_ints(DojaRuntime& rt, int32_t ref) {
  if (ref <= 0 || static_cast<uint64_t>(ref) >= rt.heap.size()) return nullptr;
  return &rt.heap[static_cast<size_t>(ref)].ints;
}

// A missing array leaves `out` empty, and `write_back` takes an empty copy as nothing to restore.
void copy_array(DojaRuntime& rt, int32_t ref, std::vector<int32_t>& out) {
  const std::vector<int32_t>* a = array_ints(rt, ref);
  if (a) out.assign(a->begin(), a->end());
  else out.clear();
}

// Writes saved values over the array's first elements; the rest keep theirs.
// The writes are shown to the heap's watches first, as get() shows them.
void write_back(DojaRuntime& rt, int32_t ref, const std::vector<int32_t>& saved) {
  if (ref <= 0 || saved.empty() || static_cast<uint64_t>(ref) >= rt.heap.size()) return;
  rt.show_to_watches(ref);
  std::vector<int32_t>& a = rt.heap[static_cast<size_t>(ref)].ints;
  const size_t n = std::min(a.size(), saved.size());
  std::copy(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(n), a.begin());
}

// Zeroes the entries but keeps the array's length; `flush_tick_sounds` skips entries below 1, so
// zero means an empty place.
void clear_array(DojaRuntime& rt, int32_t ref) {
  if (ref <= 0 || static_cast<uint64_t>(ref) >= rt.heap.size()) return;
  rt.show_to_watches(ref);
  std::vector<int32_t>& a = rt.heap[static_cast<size_t>(ref)].ints;
  std::fill(a.begin(), a.end(), 0);
}

// The six arrays of the snapshot and the statics that hold them.
struct AudioArray {
  // The static's address, not its value: the reference is looked up at each use, so a restore
  // writes into the array the static holds at that moment.
  int32_t* array;
  std::vector<int32_t> AudioStaticsSnapshot::*copy;
};
// Capture and restore both walk this one table, so an array added here is carried both ways.
const AudioArray kAudioArrays[] = {
    {&sf_app_HvCanvas_m_audio, &AudioStaticsSnapshot::audio}, {&sf_app_HvCanvas_ch_cnt, &AudioStaticsSnapshot::ch_on},
    {&sf_app_HvCanvas_ch_pri, &AudioStaticsSnapshot::ch_prm}, {&sf_app_HvCanvas_ch_se, &AudioStaticsSnapshot::ch_snd},
    {&sf_app_HvCanvas_se_no, &AudioStaticsSnapshot::queue},   {&sf_app_HvCanvas_se_pri, &AudioStaticsSnapshot::params},
};

}  // namespace

void capture_audio_statics(DojaRuntime& rt, AudioStaticsSnapshot& out) {
  out.mill = sf_app_HvCanvas_mill;
  out.battle_mill = sf_app_HvCanvas_win_mill;
  out.sound_mode = sf_app_HvCanvas_snd_lv;
  out.bgm_restart = sf_app_HvCanvas_bgm_reset;
  out.now_bgm = sf_app_HvCanvas_now_bgm;
  for (const AudioArray& a : kAudioArrays) copy_array(rt, *a.array, out.*a.copy);
}

AudioStaticsSnapshot capture_audio_statics(DojaRuntime& rt) {
  AudioStaticsSnapshot s;
  capture_audio_statics(rt, s);
  return s;
}

// Call it after the engine's own restore, which would otherwise overwrite these values again.
void restore_audio_statics(DojaRuntime& rt, const AudioStaticsSnapshot& s) {
  sf_app_HvCanvas_mill = s.mill;
  sf_app_HvCanvas_win_mill = s.battle_mill;
  sf_app_HvCanvas_snd_lv = s.sound_mode;
  sf_app_HvCanvas_bgm_reset = s.bgm_restart;
  sf_app_HvCanvas_now_bgm = s.now_bgm;
  for (const AudioArray& a : kAudioArrays) write_back(rt, *a.array, s.*a.copy);
}

// Mutes the tick and empties the sound queue, so that whatever stands in it afterwards was queued
// by this tick alone. The returned copies and the old mute flag have to go to `flush_tick_sounds`,
// which puts them back.
TickSounds begin_tick_sounds(DojaRuntime& rt) {
  TickSounds t;
  t.suppress = rt.suppress_side_effects != 0;
  rt.suppress_side_effects = 1;
  copy_array(rt, sf_app_HvCanvas_se_no, t.queue);
  copy_array(rt, sf_app_HvCanvas_se_pri, t.params);
  clear_array(rt, sf_app_HvCanvas_se_no);
  clear_array(rt, sf_app_HvCanvas_se_pri);
  return t;
}

void flush_tick_sounds(DojaRuntime& rt, PvpMatchState& m, const std::vector<int32_t>& queue_before,
                       const std::vector<int32_t>& params_before, uint32_t turn, bool suppress_before) {
  std::vector<int32_t> queued, params;
  copy_array(rt, sf_app_HvCanvas_se_no, queued);
  copy_array(rt, sf_app_HvCanvas_se_pri, params);
  // The earlier queue returns before any `sePlay` call, so this tick's sounds are added to it;
  // restoring it later would wipe them out.
  write_back(rt, sf_app_HvCanvas_se_no, queue_before);
  write_back(rt, sf_app_HvCanvas_se_pri, params_before);
  SoundDedupSlot& slot = m.sound_dedup[tovra::pvp::slot_index(turn)];
  // Another turn's number means the slot is left from an older turn and starts empty. The same
  // number means the turn is being run again, so the ids already played stay known.
  if (slot.turn != static_cast<int32_t>(turn)) {
    slot.turn = static_cast<int32_t>(turn);
    slot.count = 0;
  }
  for (size_t i = 0; i < queued.size(); ++i) {
    const int32_t entry = queued[i];
    if (entry < 1) continue;
    // If the turn played 15 and 20 before and now queues 15 and 23, only 23 is played.
    if (std::find(slot.ids, slot.ids + slot.count, entry) != slot.ids + slot.count) continue;
    if (slot.count < 8) slot.ids[slot.count++] = entry;
    // Queue entries lie 11 above the number `sePlay` takes: entry 23 is passed as 12.
    HvCanvas::sePlay(rt, entry - 11, i < params.size() ? params[i] : 0);
  }
  // Put back only after the loop, so the `sePlay` calls still run with the flag set.
  rt.suppress_side_effects = suppress_before ? 1 : 0;
}

}  // namespace qeb::QEB_NS::pvp
