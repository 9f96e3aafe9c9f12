// HvCanvas.Save with the server upload, HvCanvas.Load and HvCanvas.StatusCalc.
#include "games/common/java_text.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/save/save_record.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using tovra::DojaRuntime;
using tovra::iaload;
using tovra::JavaException;
using tovra::games::java_gc;
using tovra::games::java_println;
using tovra::games::JavaStringBuffer;
using tovra::games::jcall;
using tovra::games::jcall_int;

namespace {

constexpr const char* kConnector = "javax/microedition/io/Connector";
constexpr const char* kHttp = "com/nttdocomo/io/HttpConnection";
constexpr const char* kIn = "java/io/InputStream";

int32_t literal(DojaRuntime& rt, const char* text) { return tovra::new_string_literal(rt, text); }

// srv_url + srv_dir + the isr.php query that every request of the game starts with.
JavaStringBuffer& isr_url(JavaStringBuffer& sb) {
  return sb.str(sf_app_HvCanvas_srv_url)
      .str(sf_app_HvCanvas_url_dir)
      .lit("salon/sreg/isr.php?uid=RYYECIKLOWCX&k=")
      .str(sf_app_HvCanvas_app_id)
      .lit("&v0=")
      .str(sf_app_HvCanvas_app_param);
}

int32_t open_connection(DojaRuntime& rt, int32_t url) {
  return jcall_int(rt, kConnector, "open", "(Ljava/lang/String;IZ)Ljavax/microedition/io/Connection;", url,
                   int32_t{3}, int32_t{1});
}

// The reply's "X-HELVAR-STATUS" judged as the game judges it; -1 for "OK".
int32_t status_code(DojaRuntime& rt, int32_t header) {
  if (header == 0) return 200;
  auto is = [&](const char* v) {
    return jcall_int(rt, "java/lang/String", "compareTo", "(Ljava/lang/String;)I", header, literal(rt, v)) == 0;
  };
  if (is("NG")) return 100;
  if (is("MT")) return 150;
  if (is("OK")) return -1;
  return 255;
}

// A close on a stream or connection never obtained fails, and ends the
// clean-up there.
bool close_ref(DojaRuntime& rt, const char* cls, int32_t ref) {
  if (ref == 0) return false;
  try {
    jcall(rt, cls, "close", "()V", ref);
  } catch (const JavaException&) {
    return false;
  }
  return true;
}

}  // namespace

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
    try {
      const int32_t out = jcall_int(rt, kConnector, "openDataOutputStream",
                                    "(Ljava/lang/String;)Ljava/io/DataOutputStream;",
                                    literal(rt, save_record::kScratchpadUrl));
      for (int32_t w = 0; w < save_record::kWords; ++w)
        jcall(rt, "java/io/DataOutputStream", "writeInt", "(I)V", out, *iaload(rt, record, w));
      jcall(rt, "java/io/DataOutputStream", "flush", "()V", out);
      jcall(rt, "java/io/DataOutputStream", "close", "()V", out);
      java_gc(rt);
    } catch (const JavaException&) {
      // Whatever the runtime committed before the failure stays.
    }
  }
  java_gc(rt);
}

void ServerSave(DojaRuntime& rt, int32_t, int32_t record, int32_t n) {
  sf_app_HvCanvas_io_st = 255;
  int32_t conn = 0, out = 0, in = 0;
  try {
    const int32_t words = static_cast<int32_t>(tovra::array_length(rt, record));
    const int32_t bytes = tovra::new_byte_array(rt, words * 4);
    for (int32_t i = 0; i < words * 4; i += 4) {
      const int32_t w = *iaload(rt, record, i / 4);
      tovra::bastore(rt, bytes, i, (w >> 24) & 255);
      tovra::bastore(rt, bytes, i + 1, (w >> 16) & 255);
      tovra::bastore(rt, bytes, i + 2, (w >> 8) & 255);
      tovra::bastore(rt, bytes, i + 3, w & 255);
    }
    JavaStringBuffer sb(rt);
    isr_url(sb).lit("&ty=save&b0=").num(words * 4);
    if (n == 2) sb.lit("&re=1");
    conn = open_connection(rt, sb.to_string());
    jcall(rt, kHttp, "setRequestMethod", "(Ljava/lang/String;)V", conn, literal(rt, "POST"));
    jcall(rt, kHttp, "setRequestProperty", "(Ljava/lang/String;Ljava/lang/String;)V", conn,
          literal(rt, "Content-Type"), literal(rt, "application/octet-stream"));
    out = jcall_int(rt, kHttp, "openOutputStream", "()Ljava/io/OutputStream;", conn);
    jcall(rt, "java/io/OutputStream", "write", "([B)V", out, bytes);
    jcall(rt, "java/io/OutputStream", "close", "()V", out);
    java_gc(rt);
    jcall(rt, kHttp, "connect", "()V", conn);
    const int32_t header = jcall_int(rt, kHttp, "getHeaderField", "(Ljava/lang/String;)Ljava/lang/String;", conn,
                                     literal(rt, "X-HELVAR-STATUS"));
    const int32_t code = status_code(rt, header);
    if (code >= 0) {
      sf_app_HvCanvas_io_st = code;
    } else {
      in = jcall_int(rt, kHttp, "openInputStream", "()Ljava/io/InputStream;", conn);
      jcall(rt, kIn, "read", "([BII)I", in, bytes, int32_t{0}, int32_t{2});
      sf_app_HvCanvas_io_st = tovra::baload(rt, bytes, 0) & 255;
      sf_app_HvCanvas_srv_zan = tovra::baload(rt, bytes, 1) & 255;
      jcall(rt, kIn, "close", "()V", in);
    }
    jcall(rt, kHttp, "close", "()V", conn);
  } catch (const JavaException&) {
    sf_app_HvCanvas_io_st = 255;
    if (close_ref(rt, kHttp, conn) && close_ref(rt, "java/io/OutputStream", out)) close_ref(rt, kIn, in);
  }
}

// A reply that does not hold the whole record is a failed request: the game
// would otherwise take the missing words from stale buffer bytes, and a later
// Save(0) would write that state over the local save.
void Load(DojaRuntime& rt, int32_t canvas, int32_t n) {
  const int32_t record = tovra::new_int_array(rt, save_record::kWords);
  if (n == 0) {
    try {
      const int32_t in = jcall_int(rt, kConnector, "openDataInputStream",
                                   "(Ljava/lang/String;)Ljava/io/DataInputStream;",
                                   literal(rt, save_record::kScratchpadUrl));
      for (int32_t w = 0; w < save_record::kWords; ++w) {
        const int32_t v = jcall_int(rt, "java/io/DataInputStream", "readInt", "()I", in);
        *iaload(rt, record, w) = v;
      }
      jcall(rt, "java/io/DataInputStream", "close", "()V", in);
      java_gc(rt);
    } catch (const JavaException&) {
      // A record cut short keeps the words read; the rest stay 0.
    }
  } else {
    sf_app_HvCanvas_io_st = 1;
    const int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t conn = 0, in = 0;
    bool failed = false;
    const int32_t old_zan = sf_app_HvCanvas_srv_zan;
    try {
      JavaStringBuffer sb(rt);
      isr_url(sb).lit("&ty=load&b0=").num(save_record::kBytes);
      const int32_t url = sb.to_string();
      JavaStringBuffer line(rt);
      java_println(rt, line.lit("w_url:").str(url).to_string());
      conn = open_connection(rt, url);
      jcall(rt, kHttp, "setRequestMethod", "(Ljava/lang/String;)V", conn, literal(rt, "GET"));
      jcall(rt, kHttp, "connect", "()V", conn);
      const int32_t header = jcall_int(rt, kHttp, "getHeaderField", "(Ljava/lang/String;)Ljava/lang/String;", conn,
                                       literal(rt, "X-HELVAR-STATUS"));
      JavaStringBuffer flg(rt);
      java_println(rt, flg.lit("flg = ").num(n).lit(" X-HELVAR-STATUS = ").str(header).to_string());
      const int32_t code = status_code(rt, header);
      if (code >= 0) {
        sf_app_HvCanvas_io_st = code;
      } else {
        in = jcall_int(rt, kHttp, "openInputStream", "()Ljava/io/InputStream;", conn);
        const int32_t got_status = jcall_int(rt, kIn, "read", "([BII)I", in, buf, int32_t{0}, int32_t{1});
        sf_app_HvCanvas_io_st = tovra::baload(rt, buf, 0) & 255;
        const int32_t got_zan = jcall_int(rt, kIn, "read", "([BII)I", in, buf, int32_t{0}, int32_t{1});
        sf_app_HvCanvas_srv_zan = tovra::baload(rt, buf, 0) & 255;
        failed = got_status != 1 || got_zan != 1;
        if (failed) sf_app_HvCanvas_srv_zan = old_zan;  // no status bytes: nothing was answered
        if (!failed) {
          JavaStringBuffer st(rt);
          java_println(rt, st.lit("load http_error:").num(sf_app_HvCanvas_io_st).lit(" zan:")
                               .num(sf_app_HvCanvas_srv_zan).to_string());
        }
        if (!failed && sf_app_HvCanvas_io_st == 3) {
          for (int32_t w = 0; w < save_record::kWords && !failed; ++w) {
            const int32_t got = jcall_int(rt, kIn, "read", "([B)I", in, buf);
            if (got != 4) {
              failed = true;
              break;
            }
            const int32_t v = (tovra::baload(rt, buf, 0) & 255) << 24 | (tovra::baload(rt, buf, 1) & 255) << 16 |
                              (tovra::baload(rt, buf, 2) & 255) << 8 | (tovra::baload(rt, buf, 3) & 255);
            *iaload(rt, record, w) = v;
          }
        }
        jcall(rt, kIn, "close", "()V", in);
      }
      java_gc(rt);
      jcall(rt, kHttp, "close", "()V", conn);
      if (failed) sf_app_HvCanvas_io_st = 255;
    } catch (const JavaException&) {
      sf_app_HvCanvas_io_st = 255;
      if (close_ref(rt, kHttp, conn)) close_ref(rt, kIn, in);
    }
    JavaStringBuffer end(rt);
    java_println(rt, end.lit("load2 http_error:").num(sf_app_HvCanvas_io_st).lit(" zan:")
                         .num(sf_app_HvCanvas_srv_zan).to_string());
    if (sf_app_HvCanvas_io_st != 3) return;
  }

  sf_app_HvCanvas_muki = 3;
  if (*iaload(rt, record, 3) == 0) {  // no player in the record
    ValInit(rt, canvas, 0);
    Save(rt, canvas, 0);
    return;
  }
  save_record::apply(rt, record);
  StatusCalc(rt, canvas, 2);
  PalLoad(rt, 0, sf_app_HvCanvas_vod_slot_col);
  java_gc(rt);
}

int32_t StatusCalc(DojaRuntime& rt, int32_t, int32_t n) {
  auto count = [&](int32_t k) -> int32_t& { return *iaload(rt, sf_app_HvCanvas_part_cnt, k); };
  auto bonus = [&](int32_t k) { return NameRec_hp_bonus(rt, *iaload(rt, sf_app_HvCanvas_part_name, k)); };
  if (n != 2) {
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
      count(*iaload(rt, sf_app_HvCanvas_item_tbl, skill) & 255) += 1;
    }
    if (count(22) != 0) {
      sf_app_HvCanvas_max_hp /= 2;
      count(0) += 1;
      count(6) = 1;
      sf_app_HvCanvas_mega_max += 1;
      count(9) = 1;
    }
    if (count(20) != 0) {
      sf_app_HvCanvas_ata_lv += 3;
      sf_app_HvCanvas_charge_lv += 3;
    }
    if (count(9) != 0) count(5) = count(7) = count(8) = 1;
    sf_app_HvCanvas_mega_max += count(2) + 2 * count(3);
    sf_app_HvCanvas_giga_max += count(4);
    sf_app_HvCanvas_ata_lv += count(16);
    sf_app_HvCanvas_charge_lv += count(17);
    if (count(18) != 0) sf_app_HvCanvas_ata_lv = 5;
    if (count(19) != 0) sf_app_HvCanvas_charge_lv = 5;
    if (sf_app_HvCanvas_ata_lv > 5) sf_app_HvCanvas_ata_lv = 5;
    if (sf_app_HvCanvas_charge_lv > 5) sf_app_HvCanvas_charge_lv = 5;
    for (int32_t k = 23; k <= 28; ++k) sf_app_HvCanvas_max_hp += count(k) * bonus(k);
  }
  if (sf_app_HvCanvas_back_menu != 3 || sf_app_HvCanvas_max_hp < sf_app_HvCanvas_now_hp)
    sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  for (int32_t f = 0; f < sf_app_HvCanvas_fol_num; ++f) {
    const int32_t r = TipCount(rt, *iaload(rt, sf_app_HvCanvas_folder, f));
    if (r > 0) return r;
  }
  return 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
