// HvCanvas.Save and HvCanvas.Load: the save record to and from ScratchPad 0
// at 400 or the game's service (HvCanvas.ServerSave for the upload).
#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"
#include "games/vyr/save/save_record.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;
using save_record::Record;
using tovra::games::JavaStringBuffer;

namespace {

// The record takes 548 * 4 = 2192 bytes, which fits in this window; a longer record must stay
// within the length given here.
constexpr const char* kSaveUrl = "scratchpad:///0;pos=400,length=3096";

// The zuviz script with the request type, as the service statics are now.
int32_t zuviz_url(DojaRuntime& rt, const char* type) {
  // Builds a new Java string on each call from the current statics; only the type differs between
  // loading and saving. b0 announces the record size, 2192 bytes.
  JavaStringBuffer url(rt);
  url.str(sf_app_HvCanvas_svc_url)
      .str(sf_app_HvCanvas_svc_path)
      .lit("zuviz/sreg/isr.php?uid=RYYECIKLOWCX&k=")
      .str(sf_app_HvCanvas_game_id)
      .lit("&v0=")
      .str(sf_app_HvCanvas_app_arg)
      .lit("&ty=")
      .lit(type)
      .lit("&b0=")
      .num(save_record::kBytes);
  return url.to_string();
}

int32_t open_http(DojaRuntime& rt, int32_t url) {
  return tovra::games::open_connection(rt, url, int32_t{3}, int32_t{1});
}

// The status header judged: 200 absent, 100 "NG", 150 "MT", 0 "OK" (the
// body tells the rest), 255 anything else.
int32_t judge(DojaRuntime& rt, int32_t conn, int32_t& header) {
  // Handed back through the reference so that service_load can log it, even when it is absent (0).
  header = tovra::games::http_header_field(rt, conn, tovra::new_string_literal(rt, "X-HELVAR-STATUS"));
  if (header == 0) return 200;
  const std::string v = text(rt, header);
  if (v == "NG") return 100;
  if (v == "MT") return 150;
  return v == "OK" ? 0 : 255;
}

// Reads exactly n bytes into the array from `off`; false when the body ends first.
bool read_fully(DojaRuntime& rt, int32_t in, int32_t array, int32_t off, int32_t n) {
  // One read may deliver less than was asked: for n = 4, a read of 3 leaves off 3 further on and n
  // at 1 for the next turn.
  while (n > 0) {
    const int32_t got = read_range(rt, in, array, off, n);
    if (got <= 0) return false;
    off += got;
    n -= got;
  }
  return true;
}

// Returns 3 only when a whole record has arrived in rec. With any other result rec may be empty or
// partly filled, and the caller must not use it.
int32_t service_load(DojaRuntime& rt, Record& rec) {
  sf_app_HvCanvas_net_st = 1;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  int32_t conn = 0, in = 0;
  try {
    const int32_t url = zuviz_url(rt, "load");
    JavaStringBuffer l1(rt);
    java_println(rt, l1.lit("w_url:").str(url).to_string());
    conn = open_http(rt, url);
    tovra::games::http_set_request_method(rt, conn, tovra::new_string_literal(rt, "GET"));
    tovra::games::http_connect(rt, conn);
    int32_t header = 0;
    const int32_t status = judge(rt, conn, header);
    JavaStringBuffer l2(rt);
    java_println(rt, l2.lit("flg = ").num(1).lit(" X-HELVAR-STATUS = ").str(header).to_string());
    // A status other than 0 is the final result, and the body is not read.
    sf_app_HvCanvas_net_st = status;
    if (status == 0) {
      in = tovra::games::http_open_input(rt, conn);
      // A reply that ends before its two status bytes or before the whole
      // record is a failed load: nothing of it is applied.
      if (!read_fully(rt, in, buf, 0, 1)) throw JavaException(1, "read", 0, 2);
      // From here net_st holds the service's own result byte instead of the judged header; 3
      // announces that the record follows.
      sf_app_HvCanvas_net_st = ubyte(rt, buf, 0);
      if (!read_fully(rt, in, buf, 0, 1)) throw JavaException(1, "read", 1, 2);
      sf_app_HvCanvas_net_rest = ubyte(rt, buf, 0);
      JavaStringBuffer l3(rt);
      java_println(rt, l3.lit("load http_error:").num(sf_app_HvCanvas_net_st).lit(" zan:").num(sf_app_HvCanvas_net_rest).to_string());
      if (sf_app_HvCanvas_net_st == 3) {
        for (int32_t i = 0; i < save_record::kInts; ++i) {
          if (!read_fully(rt, in, buf, 0, 4)) throw JavaException(1, "read", i, save_record::kInts);
          // The ints travel with the high byte first, the order in which ServerSave writes them.
          rec[i] = be32(rt, buf);
        }
      }
      close_input(rt, in);
      in = 0;
    }
    java_gc(rt);
    tovra::games::http_close(rt, conn);
  } catch (const JavaException&) {
    // Closing can throw as well, so it has its own try; net_st becomes 255 either way. in is 0
    // once closed, so it is not closed twice.
    try {
      if (conn != 0) tovra::games::http_close(rt, conn);
      if (in != 0) close_input(rt, in);
    } catch (const JavaException&) {
    }
    sf_app_HvCanvas_net_st = 255;
  }
  JavaStringBuffer l4(rt);
  java_println(rt, l4.lit("load2 http_error:").num(sf_app_HvCanvas_net_st).lit(" zan:").num(sf_app_HvCanvas_net_rest).to_string());
  return sf_app_HvCanvas_net_st;
}

}  // namespace

// Reports through net_st and net_rest only. 255 is set first, so a failure at any point leaves a
// failure code behind.
void ServerSave(DojaRuntime& rt, const Record& rec, int32_t n) {
  sf_app_HvCanvas_net_st = 255;
  const int32_t buf = tovra::new_byte_array(rt, save_record::kBytes);
  // Writes each int with its high byte first: 0x01020304 becomes the bytes 1, 2, 3, 4.
  for (int32_t i = 0; i < save_record::kBytes; i += 4)
    for (int32_t k = 0; k < 4; ++k) bastore(rt, buf, i + k, static_cast<int8_t>(rec[i / 4] >> (24 - 8 * k)));
  int32_t conn = 0, out = 0, in = 0;
  try {
    int32_t url = zuviz_url(rt, "save");
    if (n == 2) {
      JavaStringBuffer u(rt);
      url = u.str(url).lit("&re=1").to_string();
    }
    conn = open_http(rt, url);
    tovra::games::http_set_request_method(rt, conn, tovra::new_string_literal(rt, "POST"));
    tovra::games::http_set_request_property(rt, conn, tovra::new_string_literal(rt, "Content-Type"), tovra::new_string_literal(rt, "application/octet-stream"));
    out = tovra::games::http_open_output(rt, conn);
    tovra::games::write_array(rt, out, buf);
    close_output(rt, out);
    // Marks the stream as closed so that the catch block does not close it again if a later call
    // throws.
    out = 0;
    java_gc(rt);
    tovra::games::http_connect(rt, conn);
    int32_t header = 0;
    const int32_t status = judge(rt, conn, header);
    sf_app_HvCanvas_net_st = status;
    if (status == 0) {
      in = tovra::games::http_open_input(rt, conn);
      // Both reply bytes or none: a short reply is a failed upload, never a
      // result made of the record's own bytes.
      if (!read_fully(rt, in, buf, 0, 2)) throw JavaException(1, "read", 0, 2);
      // The reply has overwritten the first two bytes of buf, which is harmless because the record
      // has already been written out.
      sf_app_HvCanvas_net_st = ubyte(rt, buf, 0);
      sf_app_HvCanvas_net_rest = ubyte(rt, buf, 1);
      close_input(rt, in);
      in = 0;
    }
    tovra::games::http_close(rt, conn);
  } catch (const JavaException& e) {
    sf_app_HvCanvas_net_st = 255;
    JavaStringBuffer line(rt);
    java_println(rt, line.lit("up e:").obj(e.ref).to_string());
    try {
      if (conn != 0) tovra::games::http_close(rt, conn);
      if (out != 0) close_output(rt, out);
      if (in != 0) close_input(rt, in);
    } catch (const JavaException&) {
    }
  }
}

// With n 0 it writes to the ScratchPad and returns 1, or 99 on failure. With any other n it
// uploads and returns 1 whatever happened, so the caller has to look at net_st.
int32_t Save(DojaRuntime& rt, int32_t, int32_t n) {
  int32_t result = 255;
  // now_hp is put back after both StatusCalc calls, so that neither the record nor the running
  // game takes a value recalculated there.
  const int32_t hp = sf_app_HvCanvas_now_hp;
  StatusCalc(rt, 0);
  sf_app_HvCanvas_now_hp = hp;
  // Packed between the two calls, so the record holds the values that StatusCalc(0) leaves, not
  // those of StatusCalc(1).
  const Record rec = save_record::pack(rt);
  StatusCalc(rt, 1);
  sf_app_HvCanvas_now_hp = hp;
  result = 1;
  if (n != 0) {
    ServerSave(rt, rec, n);
  } else {
    int32_t out = 0;
    try {
      out = open_data_output(rt, kSaveUrl);
      for (int32_t v : rec) write_int(rt, out, v);
      flush_data_output(rt, out);
      close_data_output(rt, out);
      java_gc(rt);
    } catch (const JavaException&) {
      result = 99;
      try {
        // out is 0 when opening itself failed, and then there is nothing to close.
        if (out != 0) {
          flush_data_output(rt, out);
          close_data_output(rt, out);
        }
      } catch (const JavaException&) {
      }
      java_gc(rt);
    }
  }
  java_gc(rt);
  return result;
}

// Returns 1 when a record or a new game is in place, 99 when the local read failed and 255 when
// the service gave no usable record. In both failures the statics of the game's progress are
// untouched, because rec is a local copy until unpack.
int32_t Load(DojaRuntime& rt, int32_t canvas, int32_t n) {
  Record rec{};
  if (n == 0) {
    try {
      const int32_t in = open_data_input(rt, kSaveUrl);
      for (int32_t& v : rec) v = read_int(rt, in);
      close_data_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
      return 99;
    }
  } else {
    if (service_load(rt, rec) != 3) return 255;
    // An empty record from the service is no save: it never replaces the
    // local one.
    if (rec[3] == 0) return 255;
  }
  sf_app_HvCanvas_net_dir = 3;
  // Int 3 is max_hp, which is 100 in a new game, so 0 means that nothing was saved yet. A new game
  // is then set up and stored at once, and the call still counts as a success.
  if (rec[3] == 0) {
    ValInit(rt, canvas, 0);
    Save(rt, canvas, 0);
    return 1;
  }
  save_record::unpack(rt, rec);
  // These calls come after unpack because they work on the statics it has just filled.
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  StatusCalc(rt, 2);
  for (int32_t i = 0; i < 271; ++i) TipLvCalc(rt, at(rt, sf_app_HvCanvas_tip, i));
  java_gc(rt);
  return 1;
}

}  // namespace vyr::VYR_NS::HvCanvas
