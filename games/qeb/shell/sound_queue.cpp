// The sound-effect queue and its per-frame player.
#include <algorithm>

#include "games/common/jio.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::iaload;
using tovra::games::at;

namespace {


// SoundProc takes a time of 0 to mean that the presenter is not playing.
int32_t current_time(DojaRuntime& rt, int32_t presenter) {
  return tovra::games::presenter_time(rt, presenter);
}
// Level 0 is the loudest and 3 is silent: levels 0, 1, 2 and 3 give 100, 66, 33 and 0, rounded
// down.
int32_t volume() { return (3 - sf_app_HvCanvas_snd_lv) * 100 / 3; }

}  // namespace

namespace HvCanvas {

// Only queues the request; SoundProc starts it later. A request is dropped without notice when
// sound is off, the id is negative, the queue is full or the same id is already waiting. A
// duplicate does not raise the priority of the waiting entry.
void sePlay(DojaRuntime& rt, int32_t id, int32_t priority) {
  if (sf_app_HvCanvas_snd_lv == 3 || id < 0) return;
  const int32_t n = sf_app_HvCanvas_ch_num - 1;
  int32_t d = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (at(rt, sf_app_HvCanvas_se_no, i) == 0) {
      d = i;
      break;
    }
  }
  if (d < 0) return;
  for (int32_t i = 0; i < n; ++i)
    if (at(rt, sf_app_HvCanvas_se_no, i) == id + 11) return;
  // Stored as id + 11 so that 0 can mark an empty slot: id 0 is kept as 11.
  at(rt, sf_app_HvCanvas_se_no, d) = id + 11;
  at(rt, sf_app_HvCanvas_se_pri, d) = priority;
}

// Works in three passes: release channels that have finished, start queued effects, then age the
// busy channels. Releasing first lets a channel that ended be reused in the same call.
void SoundProc(DojaRuntime& rt, int32_t canvas) {
  const int32_t n = sf_app_HvCanvas_ch_num - 1;
  // Marks the channels started during this call. The length is at least 1 even when there are no
  // effect channels.
  int32_t used = tovra::new_int_array(rt, std::max(n, 1));
  for (int32_t i = 0; i < n; ++i) {
    bool release = false;
    // A new channel gets count 1 and leaves that call with 2, then 3 after the next, so its time
    // is first tested two calls after the start. An earlier reading of 0 does not release it.
    // Channel i uses presenter i + 1.
    if (at(rt, sf_app_HvCanvas_ch_cnt, i) > 2 && current_time(rt, at(rt, sf_app_HvCanvas_se_audio, i + 1)) == 0) {
      release = true;
    } else if (at(rt, sf_app_HvCanvas_ch_pri, i) == 99 && at(rt, sf_app_HvCanvas_ch_cnt, i) > 0 &&
               current_time(rt, at(rt, sf_app_HvCanvas_m_audio, at(rt, sf_app_HvCanvas_ch_se, i))) == 0) {
      release = true;
    }
    if (release) {
      at(rt, sf_app_HvCanvas_ch_se, i) = 0;
      at(rt, sf_app_HvCanvas_ch_cnt, i) = 0;
      at(rt, sf_app_HvCanvas_ch_pri, i) = 0;
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    if (at(rt, sf_app_HvCanvas_se_no, j) == 0) continue;
    int32_t ch = 0;
    try {
      for (int32_t i = 0; i < n; ++i) {
        if (at(rt, sf_app_HvCanvas_ch_se, i) == 0) {
          // ch is one-based, leaving 0 to mean that no channel was found.
          ch = i + 1;
          break;
        }
      }
      if (ch == 0) {
        for (int32_t i = 0; i < n; ++i) {
          // With no free channel, the first one of equal or lower priority is taken over. The used
          // check keeps a later entry from cutting off an effect started in this same call.
          if (at(rt, sf_app_HvCanvas_ch_pri, i) <= at(rt, sf_app_HvCanvas_se_pri, j) && at(rt, used, i) == 0) {
            ch = i + 1;
            break;
          }
        }
      }
      if (ch == 0) break;  // this entry and the later ones wait for the next frame
      try {
        tovra::games::presenter_stop(rt, at(rt, sf_app_HvCanvas_se_audio, ch));
      } catch (const JavaException&) {
      }
      // A failure in making or playing the presenter leads to one more try with a newly requested
      // presenter. A failure in setting the sound or volume is caught inside, printed, and does
      // not stop the play call.
      for (int32_t attempt = 0; attempt < 2; ++attempt) {
        try {
          tovra::games::thread_yield(rt);
          const int32_t p = tovra::games::audio_presenter(rt, ch);
          at(rt, sf_app_HvCanvas_se_audio, ch) = p;
          try {
            // The stored number indexes the table directly, so id 0 reads entry 11.
            const int32_t sound = at(rt, HvCanvas_snd_tbl(rt, canvas), at(rt, sf_app_HvCanvas_se_no, j));
            tovra::games::presenter_set_sound(rt, p, sound);
            tovra::games::presenter_set_volume(rt, p, volume());
            at(rt, used, ch - 1) = at(rt, sf_app_HvCanvas_se_no, j);
          } catch (const JavaException& e) {
            tovra::games::java_println(rt, "e:" + tovra::games::exception_text(rt, e));
          }
          tovra::games::presenter_play(rt, p);
          break;
        } catch (const JavaException&) {
          // The next try starts; after two the start is given up.
        }
      }
      // Reached after a failed start as well: the channel is booked either way and given back by
      // the release pass.
      at(rt, sf_app_HvCanvas_ch_se, ch - 1) = at(rt, sf_app_HvCanvas_se_no, j);
      at(rt, sf_app_HvCanvas_ch_pri, ch - 1) = at(rt, sf_app_HvCanvas_se_pri, j);
      at(rt, sf_app_HvCanvas_ch_cnt, ch - 1) = 1;
    } catch (const JavaException&) {
      // The entry is dropped.
    }
    // Empties the slot after a start or an exception. The break above skips this, which is what
    // keeps waiting entries queued.
    at(rt, sf_app_HvCanvas_se_no, j) = 0;
  }
  for (int32_t i = 0; i < n; ++i)
    if (at(rt, sf_app_HvCanvas_ch_cnt, i) > 0) at(rt, sf_app_HvCanvas_ch_cnt, i) += 1;
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
