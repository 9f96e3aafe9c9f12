// Music control, the sounds of data block 5 and the melody archive.
#include <string>

#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace {

// A melody that keeps failing to start is given up after this many tries,
// rather than holding the game in the retry for ever.
constexpr int32_t kPlayTries = 3;

// snd_lv counts downwards in loudness: 0 gives 100, 1 gives 66, 2 gives 33 and 3 gives 0, since
// the division drops the fraction.
int32_t volume() { return (3 - sf_app_HvCanvas_snd_lv) * 100 / 3; }

}  // namespace

namespace HvCanvas {

// Mode 0 stops both presenter sets and mode 1 starts a melody; other modes do nothing. A negative
// id returns before the mode is looked at, so even a stop needs an id of 0 or more.
void bgmPlay(DojaRuntime& rt, int32_t mode, int32_t id) {
  if (id < 0) return;
  java_gc(rt);
  if (mode == 0) {
    for (int32_t i = 0; i < 16; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_audio, i));
    for (int32_t i = 0; i < 30; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_m_audio, i));
    sf_app_HvCanvas_now_bgm = -1;
    return;
  }
  if (mode != 1) return;
  // Ids 0 to 10 replace one another and are recorded in now_bgm. Higher ids leave now_bgm alone
  // and are shifted past that group: id 11 plays m_audio[23], and id 17 plays m_audio[29], the
  // last slot mld fills.
  if (id < 11) {
    sf_app_HvCanvas_now_bgm = id;
    for (int32_t i = 0; i <= 10; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_m_audio, i));
  } else {
    for (int32_t i = 11; i <= 15; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_audio, i));
    id += 12;
  }
  for (int32_t attempt = 0; attempt < kPlayTries; ++attempt) {
    try {
      const int32_t p = at(rt, sf_app_HvCanvas_m_audio, id);
      // The volume is set again at each start, so a changed snd_lv takes effect with the next
      // melody; mld itself sets none.
      presenter_set_volume(rt, p, volume());
      presenter_play(rt, p);
      return;
    } catch (const JavaException&) {
    }
    thread_sleep(rt, int64_t{10});
  }
}

// Block 5 holds 16 big-endian lengths followed by the sounds in the same order, so each must be
// read at its full length for the next to start in the right place. An exception ends the load
// quietly and keeps the slots already filled.
void SoundLoad(DojaRuntime& rt, int32_t canvas) {
  try {
    int32_t sizes[16];
    int32_t in = DataOpen(rt, 5);
    int32_t hdr = tovra::new_byte_array(rt, 4);
    for (int32_t i = 0; i < 64; i += 4) sizes[i / 4] = read_be32(rt, in, hdr);
    int32_t snd = tovra::new_ref_array(rt, 16);
    for (sf_app_HvCanvas_loop_i = 0; sf_app_HvCanvas_loop_i < 16; ++sf_app_HvCanvas_loop_i) {
      const int32_t n = sf_app_HvCanvas_loop_i;
      int32_t buf = tovra::new_byte_array(rt, sizes[n]);
      read_range(rt, in, buf, 0, sizes[n]);
      java_gc(rt);
      const int32_t p = audio_presenter(rt, n < 11 ? 0 : 1);
      at(rt, sf_app_HvCanvas_audio, n) = p;
      const int32_t sound = media_sound(rt, buf);
      at(rt, snd, n) = sound;
      use_sound(rt, sound);
      presenter_set_sound(rt, at(rt, sf_app_HvCanvas_audio, n), at(rt, snd, n));
      presenter_set_volume(rt, at(rt, sf_app_HvCanvas_audio, n), volume());
      java_gc(rt);
      // Runs from 2 after the first sound (1 * 35 / 16) to 35 after the last; TipTblLoad goes on
      // from 38.
      ProgressDraw(rt, canvas, 2, (n + 1) * 35 / 16);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// The place comes from mld_flg[0] and [1], which FlagLoad restores from the ScratchPad, so that
// load must come first. The result is 0 when SpLoadIn throws, but stays the stream when only
// open_data_entry does.
int32_t mldget(DojaRuntime& rt) {
  int32_t result = 0;
  try {
    result = SpLoadIn(rt, at(rt, sf_app_HvCanvas_mld_flg, 0), at(rt, sf_app_HvCanvas_mld_flg, 1));
    open_data_entry(rt, result);
  } catch (const JavaException& e) {
    java_println(rt, "mldget e:" + exception_text(rt, e));
  }
  return result;
}

void mld(DojaRuntime& rt, int32_t canvas) {
  int32_t progress = 0;
  try {
    int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t sizes[30];
    int32_t in = mldget(rt);
    progress = 1;
    // This first word is passed over: the next read overwrites it before it is used.
    read_array(rt, in, buf);
    for (int32_t i = 0; i < 30; ++i) {
      read_array(rt, in, buf);
      sizes[i] = IntGet(rt, buf, 0);
    }
    // Counts the ports from 0 to 9 for which a presenter can be made. The effect arrays get one
    // entry fewer, so 4 ports give 3 slots.
    sf_app_HvCanvas_ch_num = 0;
    for (int32_t p = 0; p < 10; ++p) {
      try {
        audio_presenter(rt, p);
        ++sf_app_HvCanvas_ch_num;
      } catch (const JavaException&) {
      }
    }
    const int32_t slots = sf_app_HvCanvas_ch_num - 1;
    sf_app_HvCanvas_se_no = tovra::new_int_array(rt, slots);
    sf_app_HvCanvas_se_pri = tovra::new_int_array(rt, slots);
    sf_app_HvCanvas_ch_se = tovra::new_int_array(rt, slots);
    sf_app_HvCanvas_ch_cnt = tovra::new_int_array(rt, slots);
    sf_app_HvCanvas_ch_pri = tovra::new_int_array(rt, slots);
    for (int32_t i = 0; i < slots; ++i) at(rt, sf_app_HvCanvas_ch_se, i) = 0;
    const int32_t table = HvCanvas_snd_tbl(rt, canvas);
    for (int32_t i = 0; i < 30; ++i) {
      // Hundreds give the melody, units the steps done: 303 in the dialog means melody 3 had its
      // sound made and stored, but use_sound failed. 0 and 1 can also come from before this loop.
      progress = i * 100;
      int32_t bytes = tovra::new_byte_array(rt, sizes[i]);
      read_array(rt, in, bytes);
      java_gc(rt);
      ++progress;
      const int32_t p = audio_presenter(rt, i < 11 ? 0 : 1);
      at(rt, sf_app_HvCanvas_m_audio, i) = p;
      ++progress;
      const int32_t sound = media_sound(rt, bytes);
      at(rt, table, i) = sound;
      ++progress;
      use_sound(rt, sound);
      ++progress;
      presenter_set_sound(rt, at(rt, sf_app_HvCanvas_m_audio, i), at(rt, table, i));
      ++progress;
      java_gc(rt);
    }
    // Four more presenters share the sound of melody 11, so the loop above must have filled that
    // table entry.
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t p = audio_presenter(rt, 1);
      at(rt, sf_app_HvCanvas_se_audio, j) = p;
      presenter_set_sound(rt, p, at(rt, table, 11));
      java_gc(rt);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException& e) {
    const std::string text = exception_text(rt, e);
    java_println(rt, "mld e:" + text);
    DialogShow(rt, tovra::new_string(rt, "eee"), tovra::new_string(rt, std::to_string(progress) + "  mld e:" + text));
  }
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
