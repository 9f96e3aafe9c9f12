// HvCanvas.Save with the server upload, HvCanvas.Load and HvCanvas.StatusCalc.
#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/save/save_record.h"
#include "games/qeb/save/service_io.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using tovra::DojaRuntime;
using tovra::iaload;
using tovra::JavaException;
using tovra::games::java_gc;
using tovra::games::java_println;
using tovra::games::JavaStringBuffer;

using namespace service_io;

// Moves the game state between the statics and a record of 32-bit words, kept in the phone's
// storage or on the server, and derives the player's status from the fitted parts. Save takes the
// part bonuses off with StatusCalc(0), builds the record and puts them back with StatusCalc(1), so
// the record holds the bare max_hp; Load applies a record and adds them with StatusCalc(2). Save
// restores now_hp after both calls because StatusCalc may refill it. For n = 0 the storage is
// used, otherwise the server, and io_st carries the outcome of saves and server loads.
void Save(DojaRuntime& rt, int32_t canvas, int32_t n) {
  const int32_t hp = sf_app_HvCanvas_now_hp;
  StatusCalc(rt, canvas, 0);
  sf_app_HvCanvas_now_hp = hp;
  const int32_t record = save_record::build(rt);
  StatusCalc(rt, canvas, 1);
  sf_app_HvCanvas_now_hp = hp;
  if (n != 0) {
    ServerSave(rt, canvas, record, n);
  } else {
    // io_st tells the caller whether the record reached the phone storage.
    sf_app_HvCanvas_io_st = 0;
    try {
      const int32_t out = tovra::games::open_data_output(rt, literal(rt, save_record::kScratchpadUrl));
      for (int32_t w = 0; w < save_record::kWords; ++w)
        tovra::games::write_int(rt, out, *iaload(rt, record, w));
      tovra::games::flush_data_output(rt, out);
      tovra::games::close_data_output(rt, out);
      java_gc(rt);
    } catch (const JavaException&) {
      // Whatever the runtime committed before the failure stays.
      sf_app_HvCanvas_io_st = 255;
    }
  }
  java_gc(rt);
}

// Sends the record as a POST body. A status of 0 or more from the header is the outcome and the
// body is not opened; otherwise the reply's first two bytes give io_st and srv_zan.
void ServerSave(DojaRuntime& rt, int32_t, int32_t record, int32_t n) {
  sf_app_HvCanvas_io_st = 255;
  int32_t conn = 0, out = 0, in = 0;
  try {
    const int32_t words = tovra::games::length(rt, record);
    const int32_t bytes = tovra::new_byte_array(rt, words * 4);
    for (int32_t i = 0; i < words * 4; i += 4) {
      const int32_t w = *iaload(rt, record, i / 4);
      // Highest byte first, the order Load expects: 0x01020304 is sent as 1, 2, 3, 4.
      tovra::bastore(rt, bytes, i, (w >> 24) & 255);
      tovra::bastore(rt, bytes, i + 1, (w >> 16) & 255);
      tovra::bastore(rt, bytes, i + 2, (w >> 8) & 255);
      tovra::bastore(rt, bytes, i + 3, w & 255);
    }
    JavaStringBuffer sb(rt);
    isr_url(sb).lit("&ty=save&b0=").num(words * 4);
    if (n == 2) sb.lit("&re=1");
    conn = open_connection(rt, sb.to_string());
    tovra::games::http_set_request_method(rt, conn, literal(rt, "POST"));
    tovra::games::http_set_request_property(rt, conn, literal(rt, "Content-Type"), literal(rt, "application/octet-stream"));
    out = tovra::games::http_open_output(rt, conn);
    tovra::games::write_array(rt, out, bytes);
    tovra::games::close_output(rt, out);
    java_gc(rt);
    tovra::games::http_connect(rt, conn);
    const int32_t header = tovra::games::http_header_field(rt, conn, literal(rt, "X-HELVAR-STATUS"));
    const int32_t code = status_code(rt, header);
    if (code >= 0) {
      sf_app_HvCanvas_io_st = code;
    } else {
      in = tovra::games::http_open_input(rt, conn);
      // The upload buffer is reused for the reply, since its contents have been sent by now.
      tovra::games::read_range(rt, in, bytes, int32_t{0}, int32_t{2});
      sf_app_HvCanvas_io_st = tovra::baload(rt, bytes, 0) & 255;
      sf_app_HvCanvas_srv_zan = tovra::baload(rt, bytes, 1) & 255;
      tovra::games::close_input(rt, in);
    }
    tovra::games::http_close(rt, conn);
  } catch (const JavaException&) {
    sf_app_HvCanvas_io_st = 255;
    if (close_ref(rt, kHttp, conn) && close_ref(rt, "java/io/OutputStream", out)) close_ref(rt, kIn, in);
  }
}

// A reply that does not hold the whole record (or its two status bytes) is a
// failed request that changes nothing but io_st: the game would otherwise
// take the missing words from stale buffer bytes, and a later Save(0) would
// write that state over the local save.
void Load(DojaRuntime& rt, int32_t canvas, int32_t n) {
  // A new array is all 0, so a storage read that fails before word 3 leaves that word 0 and ends
  // in a new game below.
  const int32_t record = tovra::new_int_array(rt, save_record::kWords);
  if (n == 0) {
    try {
      const int32_t in = tovra::games::open_data_input(rt, literal(rt, save_record::kScratchpadUrl));
      for (int32_t w = 0; w < save_record::kWords; ++w) {
        const int32_t v = tovra::games::read_int(rt, in);
        *iaload(rt, record, w) = v;
      }
      tovra::games::close_data_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
      // A record cut short keeps the words read; the rest stay 0.
    }
  } else {
    sf_app_HvCanvas_io_st = 1;
    const int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t conn = 0, in = 0;
    bool failed = false;
    // srv_zan is overwritten while the reply is still being read, so the old value is kept for a
    // failure.
    const int32_t old_zan = sf_app_HvCanvas_srv_zan;
    try {
      JavaStringBuffer sb(rt);
      isr_url(sb).lit("&ty=load&b0=").num(save_record::kBytes);
      const int32_t url = sb.to_string();
      JavaStringBuffer line(rt);
      java_println(rt, line.lit("w_url:").str(url).to_string());
      conn = open_connection(rt, url);
      tovra::games::http_set_request_method(rt, conn, literal(rt, "GET"));
      tovra::games::http_connect(rt, conn);
      const int32_t header = tovra::games::http_header_field(rt, conn, literal(rt, "X-HELVAR-STATUS"));
      JavaStringBuffer flg(rt);
      java_println(rt, flg.lit("flg = ").num(n).lit(" X-HELVAR-STATUS = ").str(header).to_string());
      const int32_t code = status_code(rt, header);
      if (code >= 0) {
        sf_app_HvCanvas_io_st = code;
      } else {
        in = tovra::games::http_open_input(rt, conn);
        // The count returned by the read is kept because the buffer alone cannot show whether a
        // byte arrived.
        const int32_t got_status = tovra::games::read_range(rt, in, buf, int32_t{0}, int32_t{1});
        sf_app_HvCanvas_io_st = tovra::baload(rt, buf, 0) & 255;
        const int32_t got_zan = tovra::games::read_range(rt, in, buf, int32_t{0}, int32_t{1});
        sf_app_HvCanvas_srv_zan = tovra::baload(rt, buf, 0) & 255;
        failed = got_status != 1 || got_zan != 1;
        if (!failed) {
          JavaStringBuffer st(rt);
          java_println(rt, st.lit("load http_error:").num(sf_app_HvCanvas_io_st).lit(" zan:")
                               .num(sf_app_HvCanvas_srv_zan).to_string());
        }
        // The words of a record are read after status 3 alone; other statuses end the reply for
        // this method.
        if (!failed && sf_app_HvCanvas_io_st == 3) {
          for (int32_t w = 0; w < save_record::kWords && !failed; ++w) {
            const int32_t got = tovra::games::read_array(rt, in, buf);
            if (got != 4) {
              failed = true;
              break;
            }
            // The mask is needed because a loaded byte is signed: 0xFF would come in as -1 and set
            // all the higher bits. Bytes 0, 0, 1, 44 give 300.
            const int32_t v = (tovra::baload(rt, buf, 0) & 255) << 24 | (tovra::baload(rt, buf, 1) & 255) << 16 |
                              (tovra::baload(rt, buf, 2) & 255) << 8 | (tovra::baload(rt, buf, 3) & 255);
            *iaload(rt, record, w) = v;
          }
        }
        tovra::games::close_input(rt, in);
      }
      java_gc(rt);
      tovra::games::http_close(rt, conn);
    } catch (const JavaException&) {
      // This also covers a break in the middle of the record; the words read so far sit in the
      // local array and are not applied.
      failed = true;
      if (close_ref(rt, kHttp, conn)) close_ref(rt, kIn, in);
    }
    if (failed) {  // nothing usable was answered: the outcome is a failure, zan stays
      sf_app_HvCanvas_io_st = 255;
      sf_app_HvCanvas_srv_zan = old_zan;
    }
    JavaStringBuffer end(rt);
    java_println(rt, end.lit("load2 http_error:").num(sf_app_HvCanvas_io_st).lit(" zan:")
                         .num(sf_app_HvCanvas_srv_zan).to_string());
    // With another status the running game is not replaced.
    if (sf_app_HvCanvas_io_st != 3) return;
  }

  sf_app_HvCanvas_muki = 3;
  if (*iaload(rt, record, 3) == 0) {  // no player in the record
    // The new game is written to the phone's storage at once, also after a server load. Save(0)
    // then replaces io_st with 0, or 255 if writing fails.
    ValInit(rt, canvas, 0);
    Save(rt, canvas, 0);
    return;
  }
  save_record::apply(rt, record);
  // The record's max_hp has no part bonuses in it, so n = 2 skips taking them off.
  StatusCalc(rt, canvas, 2);
  PalLoad(rt, 0, sf_app_HvCanvas_vod_slot_col);
  java_gc(rt);
}

// n = 0 takes the part effects off, n = 1 takes them off and works them out again, n = 2 adds them
// to a freshly loaded max_hp. The result is the first positive TipCount of the folders in use, or
// 0.
int32_t StatusCalc(DojaRuntime& rt, int32_t, int32_t n) {
  auto count = [&](int32_t k) -> int32_t& { return *iaload(rt, sf_app_HvCanvas_part_cnt, k); };
  auto bonus = [&](int32_t k) { return NameRec_hp_bonus(rt, *iaload(rt, sf_app_HvCanvas_part_name, k)); };
  if (n != 2) {
    // Undoes the last calculation in reverse, using the counts it left in part_cnt; these must not
    // be cleared before this. With part 22 and a bonus of 50, 200 had become 200 / 2 + 50 = 150,
    // and goes back as (150 - 50) * 2 = 200.
    for (int32_t k = 23; k <= 28; ++k) sf_app_HvCanvas_max_hp -= count(k) * bonus(k);
    if (count(22) != 0) sf_app_HvCanvas_max_hp *= 2;
  }
  sf_app_HvCanvas_ata_lv = 1;
  sf_app_HvCanvas_charge_lv = 1;
  sf_app_HvCanvas_mega_max = 5;  // tip_b_max
  sf_app_HvCanvas_giga_max = 1;  // tip_c_max
  for (int32_t k = 0; k < 29; ++k) count(k) = 0;
  if (n != 0) {
    for (int32_t i = 0; i < sf_app_HvCanvas_vod_slot_cnt; ++i) {
      const int32_t skill = *iaload(rt, sf_app_HvCanvas_vod_slot_b, i);
      // A slot holds an index into item_tbl, whose low byte is the part's number. It has to be
      // below 29, the range cleared above.
      count(*iaload(rt, sf_app_HvCanvas_item_tbl, skill) & 255) += 1;
    }
    // Part 22 halves max_hp and in return brings the effects of other parts. It sets part 9 before
    // that one is tested below, so 5, 7 and 8 follow as well.
    if (count(22) != 0) {
      sf_app_HvCanvas_max_hp /= 2;
      count(0) += 1;
      count(6) = 1;
      sf_app_HvCanvas_mega_max += 1;
      count(9) = 1;
    }
    // The 3 levels are added once, however many of part 20 are fitted.
    if (count(20) != 0) {
      sf_app_HvCanvas_ata_lv += 3;
      sf_app_HvCanvas_charge_lv += 3;
    }
    if (count(9) != 0) count(5) = count(7) = count(8) = 1;
    // Two of part 2 and one of part 3 give 5 + 2 + 2 = 9, or 10 with part 22.
    sf_app_HvCanvas_mega_max += count(2) + 2 * count(3);
    sf_app_HvCanvas_giga_max += count(4);
    sf_app_HvCanvas_ata_lv += count(16);
    sf_app_HvCanvas_charge_lv += count(17);
    if (count(18) != 0) sf_app_HvCanvas_ata_lv = 5;
    if (count(19) != 0) sf_app_HvCanvas_charge_lv = 5;
    // Both levels stay between 1 and 5: they start at 1, and the additions can pass the top.
    if (sf_app_HvCanvas_ata_lv > 5) sf_app_HvCanvas_ata_lv = 5;
    if (sf_app_HvCanvas_charge_lv > 5) sf_app_HvCanvas_charge_lv = 5;
    // Added after the halving, so part 22 does not cut these bonuses; the undo at the top relies
    // on this order.
    for (int32_t k = 23; k <= 28; ++k) sf_app_HvCanvas_max_hp += count(k) * bonus(k);
  }
  // While back_menu is 3, now_hp is kept and merely lowered to a smaller maximum; otherwise it is
  // refilled.
  if (sf_app_HvCanvas_back_menu != 3 || sf_app_HvCanvas_max_hp < sf_app_HvCanvas_now_hp)
    sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  for (int32_t f = 0; f < sf_app_HvCanvas_fol_num; ++f) {
    const int32_t r = TipCount(rt, *iaload(rt, sf_app_HvCanvas_folder, f));
    if (r > 0) return r;
  }
  return 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
