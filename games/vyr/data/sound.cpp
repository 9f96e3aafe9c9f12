// Melodies and sound effects: the two loaders, the melody switch, the effect
// queue and the per-frame effect mixer.
#include "games/common/jmedia.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS {

using namespace data;

namespace HvCanvas {

namespace {

// Codes 0 to 9 are melodies, loaded on port 0; codes 10 to 27 are effects, loaded on port 1.
// bgmPlay and both loaders split at 10, and sePlay adds 10 to its ids for the same reason.
constexpr int32_t kCodes = 28;
// A melody that keeps failing to start (a code of 28 or more, a missing
// presenter) is given up after this many tries rather than retried for ever.
constexpr int32_t kPlayTries = 3;

// Multiplies before dividing, since 2 / 3 would already be 0 in integers: a setting of 2 gives 66
// and 3 gives 100.
int32_t volume() { return sf_app_HvCanvas_snd_vol * 100 / 3; }

// port_suu = the number of the ten ports whose presenter can be had; each
// presenter is stored in `slot` of `array` as it comes.
void count_ports(DojaRuntime& rt, int32_t array) {
  // Each presenter replaces the last one in entry 0, so the count is the lasting result; the
  // loaders fill entry 0 again afterwards. The try sits inside the loop so that one unavailable
  // port does not end the count.
  sf_app_HvCanvas_port_suu = 0;
  for (int32_t p = 0; p < 10; ++p) {
    try {
      at(rt, array, 0) = audio_presenter(rt, p);
      sf_app_HvCanvas_port_suu += 1;
    } catch (const JavaException&) {
    }
  }
  java_println(rt, "port_suu=" + std::to_string(sf_app_HvCanvas_port_suu));
}

}  // namespace

// Mode 0 stops everything, mode 1 starts `code`, and other modes do nothing. A negative code
// returns before the mode is looked at, so even a stop needs a code of 0 or more.
void bgmPlay(DojaRuntime& rt, int32_t mode, int32_t code) {
  if (code < 0) return;
  java_gc(rt);
  if (mode == 0) {
    for (int32_t i = 0; i < kCodes; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_audio, i));
    for (int32_t i = 0; i < kCodes; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_mld_audio, i));
    sf_app_HvCanvas_now_bgm = -1;
    return;
  }
  if (mode != 1) return;
  // Melodies replace one another, so the other melody entries are stopped first. A code from 10 up
  // leaves now_bgm alone, and the melody stays the current one.
  if (code < 10) {
    sf_app_HvCanvas_now_bgm = code;
    for (int32_t i = 0; i < 10; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_mld_audio, i));
  } else {
    for (int32_t i = 10; i < kCodes; ++i) presenter_stop(rt, at(rt, sf_app_HvCanvas_audio, i));
  }
  // Each failed try is followed by a 10 ms pause, so a melody that cannot start holds the caller
  // for about 30 ms.
  for (int32_t attempt = 0; attempt < kPlayTries; ++attempt) {
    try {
      const int32_t p = at(rt, sf_app_HvCanvas_mld_audio, code);
      presenter_set_volume(rt, p, volume());
      presenter_play(rt, p);
      return;
    } catch (const JavaException&) {
    }
    try {
      tovra::games::thread_sleep(rt, int64_t{10});
    } catch (const JavaException&) {
      return;
    }
  }
  // Given up: the game goes on without this melody.
}

// Only queues the effect; SoundProc starts it. The request is dropped without notice when sound is
// off, when fewer than two ports exist, when the queue is full or when the same effect is already
// waiting.
void sePlay(DojaRuntime& rt, int32_t id, int32_t priority) {
  if (sf_app_HvCanvas_snd_vol == 0 || id < 0) return;
  // One port is set aside for melodies; the rest are effect channels, and the queue has as many
  // entries as there are channels.
  const int32_t n = sf_app_HvCanvas_port_suu - 1;
  if (n <= 0) return;
  int32_t free = -1;
  for (int32_t d = 0; d < n; ++d) {
    if (at(rt, sf_app_HvCanvas_se_que, d) == 0) {
      free = d;
      break;
    }
  }
  if (free < 0) return;
  // Searches the whole queue, not just the part before `free`: SoundProc can clear early entries
  // and leave later ones waiting, so a duplicate may sit behind the free entry.
  for (int32_t k = 0; k < n; ++k)
    if (at(rt, sf_app_HvCanvas_se_que, k) == id + 10) return;
  // The offset turns an id into a sound code, id 5 into 15, and keeps 0 as the sign of an empty
  // entry even for id 0.
  at(rt, sf_app_HvCanvas_se_que, free) = id + 10;
  at(rt, sf_app_HvCanvas_se_pri, free) = priority;
}

// Runs in three steps: release finished channels, start queued effects, advance the counters.
// Channel c has its state at index c of now_se, now_se_cnt and now_se_pri, but its presenter at
// se_audio[c + 1], because port 0 belongs to the melodies.
void SoundProc(DojaRuntime& rt, int32_t canvas) {
  const int32_t n = sf_app_HvCanvas_port_suu - 1;
  // n is -1 when no port was found, so the length is held at 1 or more.
  int32_t started = tovra::new_int_array(rt, n > 1 ? n : 1);
  const int32_t now_se = sf_app_HvCanvas_now_se, cnt = sf_app_HvCanvas_now_se_cnt, pri = sf_app_HvCanvas_now_se_pri;
  for (int32_t c = 0; c < n; ++c) {
    // A presenter time of 0 is read as finished, which is not yet trusted right after a start. The
    // counter is 2 at the end of the starting frame and 3 one frame later, so the time is first
    // checked in the second frame after the start.
    bool finished = at(rt, cnt, c) > 2 && presenter_time(rt, at(rt, sf_app_HvCanvas_se_audio, c + 1)) == 0;
    if (!finished && at(rt, pri, c) == 99 && at(rt, cnt, c) > 0)
      finished = presenter_time(rt, at(rt, sf_app_HvCanvas_mld_audio, at(rt, now_se, c))) == 0;
    if (finished) {
      at(rt, now_se, c) = 0;
      at(rt, cnt, c) = 0;
      at(rt, pri, c) = 0;
    }
  }
  for (int32_t q = 0; q < n; ++q) {
    try {
      const int32_t code = at(rt, sf_app_HvCanvas_se_que, q);
      if (code == 0) continue;
      // ch is the channel index plus one, which leaves 0 for "none found" and makes ch both the
      // port number and the se_audio index.
      int32_t ch = 0;
      for (int32_t c = 0; c < n && ch == 0; ++c)
        if (at(rt, now_se, c) == 0) ch = c + 1;
      if (ch == 0) {
        // With no channel free, the first one of equal or lower priority is taken over. Channels
        // started in this call are spared, so effects queued for the same frame do not cut each
        // other off.
        for (int32_t c = 0; c < n && ch == 0; ++c)
          if (at(rt, pri, c) <= at(rt, sf_app_HvCanvas_se_pri, q) && at(rt, started, c) == 0) ch = c + 1;
      }
      if (ch == 0) break;  // this entry and the later ones wait for the next frame
      try {
        presenter_stop(rt, at(rt, sf_app_HvCanvas_se_audio, ch));
      } catch (const JavaException&) {
      }
      // The inner try only logs a failed setup, and play is still tried with whatever presenter
      // se_audio holds. An attempt is used up when the yield or the play fails.
      for (int32_t attempt = 0; attempt < 2; ++attempt) {
        try {
          tovra::games::thread_yield(rt);
          try {
            const int32_t p = audio_presenter(rt, ch);
            at(rt, sf_app_HvCanvas_se_audio, ch) = p;
            presenter_set_sound(rt, p, at(rt, HvCanvas_m_sound(rt, canvas), code));
            presenter_set_volume(rt, p, volume());
            at(rt, started, ch - 1) = code;
          } catch (const JavaException& e) {
            java_println(rt, "e:" + exception_text(rt, e));
          }
          if (sf_app_HvCanvas_snd_vol != 0) presenter_play(rt, at(rt, sf_app_HvCanvas_se_audio, ch));
          break;
        } catch (const JavaException&) {
          // One attempt used up.
        }
      }
      // Set even if both attempts failed; the channel is then released by the check at the top of
      // a later call.
      at(rt, now_se, ch - 1) = code;
      at(rt, pri, ch - 1) = at(rt, sf_app_HvCanvas_se_pri, q);
      at(rt, cnt, ch - 1) = 1;
    } catch (const JavaException&) {
      // The entry is dropped; the next one follows.
    }
    // Reached for started and failed entries alike, so no entry is tried again in the next frame.
    // Only the break above leaves entries in place.
    at(rt, sf_app_HvCanvas_se_que, q) = 0;
  }
  for (int32_t c = 0; c < n; ++c)
    if (at(rt, cnt, c) > 0) at(rt, cnt, c) += 1;
}

// Block 5 holds 28 lengths followed by the sounds in code order. The loop counter is a static, so
// the handler can still print how far loading got.
void SoundLoad(DojaRuntime& rt, int32_t canvas) {
  try {
    int32_t sizes = tovra::new_int_array(rt, kCodes);
    int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t in = DataOpen(rt, 5);
    for (int32_t i = 0; i < kCodes; ++i) at(rt, sizes, i) = read_be32(rt, in, buf);
    count_ports(rt, sf_app_HvCanvas_audio);
    sf_app_HvCanvas_se_que = tovra::new_int_array(rt, sf_app_HvCanvas_port_suu - 1);
    sf_app_HvCanvas_now_se = tovra::new_int_array(rt, sf_app_HvCanvas_port_suu - 1);
    const int32_t m_sound = HvCanvas_m_sound(rt, canvas);
    for (sf_app_HvCanvas_cnt_j = 0; sf_app_HvCanvas_cnt_j < kCodes; ++sf_app_HvCanvas_cnt_j) {
      const int32_t j = sf_app_HvCanvas_cnt_j;
      int32_t data = tovra::new_byte_array(rt, at(rt, sizes, j));
      read_range(rt, in, data, 0, at(rt, sizes, j));
      java_gc(rt);
      at(rt, sf_app_HvCanvas_audio, j) = audio_presenter(rt, j < 10 ? 0 : 1);
      at(rt, m_sound, j) = media_sound(rt, data);
      // Carries on from the 50 percent where ImgSetup's sheets end: j = 14 shows 55 and j = 27
      // shows 59.
      ProgressDraw(rt, 50 + 10 * j / 28);
      use_sound(rt, at(rt, m_sound, j));
      presenter_set_sound(rt, at(rt, sf_app_HvCanvas_audio, j), at(rt, m_sound, j));
      presenter_set_volume(rt, at(rt, sf_app_HvCanvas_audio, j), volume());
      java_gc(rt);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException& e) {
    java_println(rt, "mld e:" + exception_text(rt, e) + " i:" + std::to_string(sf_app_HvCanvas_cnt_j));
  }
}

// Opens the archive mldAddDL stored, with flag_tbl[0] as its position and flag_tbl[1] as its
// length. Returns the entry's stream, or 0 on failure. mld reads that stream after raw and the
// inflater are closed.
int32_t mldget(DojaRuntime& rt) {
  try {
    int32_t raw = SpLoadIn(rt, at(rt, sf_app_HvCanvas_flag_tbl, 0), at(rt, sf_app_HvCanvas_flag_tbl, 1));
    int32_t inf = jar_inflater(rt, raw);
    java_gc(rt);
    close_input(rt, raw);
    java_gc(rt);
    int32_t entry = jar_entry(rt, inf, "data.dat");
    jar_close(rt, inf);
    java_gc(rt);
    return entry;
  } catch (const JavaException& e) {
    java_println(rt, "mldget e:" + exception_text(rt, e));
    return 0;
  }
}

// Loads the archive's sounds into mld_audio and m_sound and creates the queue and channel arrays
// that sePlay and SoundProc work on. m_sound is the same array SoundLoad fills, so the later
// loader decides what an effect code plays.
void mld(DojaRuntime& rt, int32_t canvas) {
  int32_t err = 0;
  try {
    int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t sizes = tovra::new_int_array(rt, kCodes);
    int32_t in = mldget(rt);
    err = 10;
    read_array(rt, in, buf);
    // The stored count is only logged; the loop relies on kCodes.
    java_println(rt, "28mld cnt:" + std::to_string(IntGet(rt, buf, 0)));
    for (int32_t i = 0; i < kCodes; ++i) {
      read_array(rt, in, buf);
      at(rt, sizes, i) = IntGet(rt, buf, 0);
    }
    count_ports(rt, sf_app_HvCanvas_mld_audio);
    const int32_t n = sf_app_HvCanvas_port_suu - 1;
    sf_app_HvCanvas_se_que = tovra::new_int_array(rt, n);
    sf_app_HvCanvas_se_pri = tovra::new_int_array(rt, n);
    sf_app_HvCanvas_now_se = tovra::new_int_array(rt, n);
    sf_app_HvCanvas_now_se_pri = tovra::new_int_array(rt, n);
    sf_app_HvCanvas_now_se_cnt = tovra::new_int_array(rt, n);
    const int32_t m_sound = HvCanvas_m_sound(rt, canvas);
    for (int32_t k = 0; k < kCodes; ++k) {
      // err records sound and step for the failure report. 1203 means code 12 failed in use_sound:
      // 1200, plus one each after the data, the presenter and the media sound. 10 means the sizes
      // or the ports.
      err = 100 * k;
      int32_t data = tovra::new_byte_array(rt, at(rt, sizes, k));
      read_array(rt, in, data);
      java_gc(rt);
      ++err;
      at(rt, sf_app_HvCanvas_mld_audio, k) = audio_presenter(rt, k < 10 ? 0 : 1);
      ++err;
      at(rt, m_sound, k) = media_sound(rt, data);
      ++err;
      use_sound(rt, at(rt, m_sound, k));
      ++err;
      presenter_set_sound(rt, at(rt, sf_app_HvCanvas_mld_audio, k), at(rt, m_sound, k));
      ++err;
      java_gc(rt);
    }
    // Gives the effect channels a presenter with the sound of code 10, so SoundProc has something
    // to stop before the first effect. err still reads 2705 here.
    for (int32_t c = 0; c < 4; ++c) {
      at(rt, sf_app_HvCanvas_se_audio, c) = audio_presenter(rt, 1);
      presenter_set_sound(rt, at(rt, sf_app_HvCanvas_se_audio, c), at(rt, m_sound, 10));
      java_gc(rt);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException& e) {
    // The effect queue's other arrays come only from here; without them the
    // first sound effect would fail every later frame.
    const int32_t n = sf_app_HvCanvas_se_que != 0 ? tovra::games::length(rt, sf_app_HvCanvas_se_que) : 0;
    // Lengths follow se_que so that one index fits all arrays; those already created are kept.
    if (sf_app_HvCanvas_se_pri == 0) sf_app_HvCanvas_se_pri = tovra::new_int_array(rt, n);
    if (sf_app_HvCanvas_now_se_pri == 0) sf_app_HvCanvas_now_se_pri = tovra::new_int_array(rt, n);
    if (sf_app_HvCanvas_now_se_cnt == 0) sf_app_HvCanvas_now_se_cnt = tovra::new_int_array(rt, n);
    report_melody_failure(rt, err, e);
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
