// The ranking's service requests: HvCanvas.ScoreReq (the service's month, a
// listed player's folder) and HvCanvas.RankUp (the upload of the month's best
// score with the folder that made it), and the EN build's URL and reply
// helpers.
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/save/service_io.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace service_io;
using tovra::baload;
using tovra::bastore;
using tovra::iaload;
using tovra::games::java_gc;
using tovra::games::java_println;

namespace {

using tovra::games::be32;
using tovra::games::ubyte;

// Exchanges ranking data with the service over HTTP and unpacks its fixed-layout replies into the
// game's statics. ScoreReq and RankUp follow one path: connect_and_read returns either a code of 0
// or more, which is the outcome, or a negative value, and then the status is the reply's first
// byte. The outcome goes to io_st and is returned, with 255 for a caught exception. RankUp fills
// score_buf, from which ScoreReq takes the value that selects a listed player. Numbers in replies
// are big-endian 32-bit, chips little-endian 16-bit.
int32_t le16(DojaRuntime& rt, int32_t a, int32_t i) { return ubyte(rt, a, i) | ubyte(rt, a, i + 1) << 8; }

// The chip list (field 0) of folder f.
int32_t chips(DojaRuntime& rt, int32_t f) { return Folder_ent(rt, *iaload(rt, sf_app_HvCanvas_folder, f)); }

// Each URL with the EN service's parameters (the game's EnArrMap).
int32_t with_en_params(DojaRuntime& rt, int32_t url) {
#if QEB_BUILD_EN
  return EnUrlParam(rt, url);
#else
  (void)rt;
  return url;
#endif
}

}  // namespace

// Kind 5 asks for the month, kind 6 for the folder of list row entry. Both URLs are built before
// one is chosen, so entry must be a valid index of score_buf for kind 5 too.
int32_t ScoreReq(DojaRuntime& rt, int32_t kind, int32_t entry) {
  sf_app_HvCanvas_io_st = 1;
  int32_t urls[2];
  {
    JavaStringBuffer sb(rt);
    urls[0] = with_en_params(rt, isr_url(sb).to_string());
  }
  {
    JavaStringBuffer sb(rt);
    isr_url(sb).lit("&ty=qunfg&x0=").num(*iaload(rt, sf_app_HvCanvas_score_buf, entry));
    urls[1] = with_en_params(rt, sb.to_string());
  }
  const int32_t url = kind == 6 ? urls[1] : urls[0];
  if constexpr (!kEnBuild) java_println(rt, JavaStringBuffer(rt).lit("url:").str(url).to_string());
  // One status byte and 30 chips of 2 bytes make 61, the size of a kind 6 reply.
  const int32_t buf = tovra::new_byte_array(rt, 61);
  // These start at 0 because the catch block passes them on even when the failure came before they
  // were opened.
  int32_t conn = 0, in = 0;
  try {
    conn = tovra::games::open_connection(rt, url, int32_t{1});
    tovra::games::http_set_request_method(rt, conn, literal(rt, "GET"));
    const int32_t code = connect_and_read(rt, conn, buf, in);
    if (code >= 0) {
      sf_app_HvCanvas_io_st = code;
    } else {
      sf_app_HvCanvas_io_st = ubyte(rt, buf, 0);
      bool parse = true;
#if QEB_BUILD_EN
      sf_app_HvCanvas_io_st = EnCodeFix(rt, sf_app_HvCanvas_io_st, kind, buf);
      // Cleared first, so that the message count of an earlier request does not outlast this one.
      sf_app_HvCanvas_en_srv_mes_n = 0;
      // With status 111 the rest of the reply is a message, not a month or chips. EnTblRead reads
      // on from the stream, so it must run before close_input.
      if (sf_app_HvCanvas_io_st == 111) {
        EnTblRead(rt, in, buf);
        parse = false;
      }
#endif
      if (parse && kind == 5) {
        // The number is decimal year, month and day: 20090715 gives 2009 for sys 51 and 7 for sys
        // 52, and the day is dropped.
        const int32_t v = be32(rt, buf, 1);
        sys(rt, 51) = tovra::java::div_i32(v, 10000);
        sys(rt, 52) = tovra::java::rem_i32(tovra::java::div_i32(v, 100), 100);
      } else if (parse && kind == 6) {
        for (int32_t i = 0; i < 30; ++i) *iaload(rt, sf_app_HvCanvas_rank_fol, i) = le16(rt, buf, 1 + 2 * i);
      }
      tovra::games::close_input(rt, in);
    }
    tovra::games::http_close(rt, conn);
  } catch (const JavaException&) {
    sf_app_HvCanvas_io_st = 255;
    if (close_ref(rt, kIn, in)) close_ref(rt, kHttp, conn);
  }
  return sf_app_HvCanvas_io_st;
}

int32_t RankUp(DojaRuntime& rt) {
  // Asked before anything changes, so io_st keeps its earlier value when -999 is returned.
  if (assist_intercept_rank_upload(rt)) return -999;
  sf_app_HvCanvas_io_st = 255;
  const int32_t body = tovra::new_byte_array(rt, 60);
  // Layout of the 269 bytes: status at 0, place at 1, score at 5, ten scores at 9, ten 12-byte
  // names at 49, ten values for score_buf at 169 and 30 chips at 209.
  const int32_t reply = tovra::new_byte_array(rt, 269);
  const int32_t mine = chips(rt, sf_app_HvCanvas_now_fol);
  for (int32_t i = 0; i < 60; i += 2) {
    const int32_t e = *iaload(rt, mine, i / 2);
    // Low byte first, as le16 reads it: chip 0x0123 is sent as 0x23, 0x01.
    bastore(rt, body, i, e & 255);
    bastore(rt, body, i + 1, e >> 8);
    java_println(rt, JavaStringBuffer(rt).lit("tip[ ").num(i / 2).lit(" ]:").num(e).to_string());
  }
  int32_t conn = 0, out = 0, in = 0;
  try {
    JavaStringBuffer sb(rt);
    // Year and month are joined into one number: 2009 and 7 give 200907.
    isr_url(sb).lit("&ty=qunsr&ym=").num(sys(rt, 55) * 100 + sys(rt, 56)).lit("&s=").num(sys(rt, 54));
    const int32_t url = with_en_params(rt, sb.to_string());
    conn = open_connection(rt, url);
    tovra::games::http_set_request_method(rt, conn, literal(rt, "POST"));
    tovra::games::http_set_request_property(rt, conn, literal(rt, "Content-Type"), literal(rt, "application/octet-stream"));
    out = tovra::games::http_open_output(rt, conn);
    tovra::games::write_array(rt, out, body);
    tovra::games::close_output(rt, out);
    java_gc(rt);
    const int32_t code = connect_and_read(rt, conn, reply, in);
    if (code >= 0) {
      sf_app_HvCanvas_io_st = code;
    } else {
      sf_app_HvCanvas_io_st = baload(rt, reply, 0);
      // With another status the stored score, the list and folder 3 stay as they were.
      if (sf_app_HvCanvas_io_st == 1) {
        sys(rt, 57) = be32(rt, reply, 1);
        sys(rt, 54) = be32(rt, reply, 5);
        for (int32_t i = 0; i < 10; ++i) *iaload(rt, sf_app_HvCanvas_rank_score, i) = be32(rt, reply, 9 + 4 * i);
        for (int32_t i = 0; i < 10; ++i) {
          // A name ends at its first zero byte or after 12 bytes, so a full-length name needs no
          // terminator. The array is cut to n to keep padding zeros out of the string.
          int32_t n = 0;
          while (n < 12 && baload(rt, reply, 49 + 12 * i + n) != 0) ++n;
          const int32_t name = tovra::new_byte_array(rt, n);
          for (int32_t k = 0; k < n; ++k) bastore(rt, name, k, baload(rt, reply, 49 + 12 * i + k));
          *iaload(rt, sf_app_HvCanvas_rank_name, i) = tovra::games::string_of(rt, name);
        }
        for (int32_t i = 0; i < 10; ++i) *iaload(rt, sf_app_HvCanvas_score_buf, i) = be32(rt, reply, 169 + 4 * i);
        // The reply's chips replace folder 3, the folder score_tally fills for a new record.
        const int32_t kept = chips(rt, 3);
        for (int32_t i = 0; i < 30; ++i) {
          *iaload(rt, kept, i) = le16(rt, reply, 209 + 2 * i);
          java_println(rt, JavaStringBuffer(rt).num(i).lit("tip:").num(*iaload(rt, kept, i)).to_string());
        }
      }
      tovra::games::close_input(rt, in);
    }
    tovra::games::http_close(rt, conn);
  } catch (const JavaException&) {
    sf_app_HvCanvas_io_st = 255;
    if (close_ref(rt, kHttp, conn) && close_ref(rt, "java/io/OutputStream", out)) close_ref(rt, kIn, in);
  }
  return sf_app_HvCanvas_io_st;
}

#if QEB_BUILD_EN
// The added pieces start with "&", so url must already contain a query.
int32_t EnUrlParam(DojaRuntime& rt, int32_t url) {
  return JavaStringBuffer(rt)
      .str(url)
      .lit("&p=")
      .num(sys(rt, 71))
      .lit("&n1=")
      .num(sys(rt, 72))
      .lit("&n2=")
      .num(sys(rt, 73))
      .lit("&n3=")
      .num(sys(rt, 74))
      .lit("&ym=")
      .num(sys(rt, 55) * 100 + sys(rt, 56))
      .to_string();
}

// Turns status 112 of a month request into 1 if the number at byte 5 is not 0. That number is kept
// in sys 71 and sent as p by later requests, and ScoreReq goes on to parse the month at byte 1.
int32_t EnCodeFix(DojaRuntime& rt, int32_t status, int32_t kind, int32_t buf) {
  if (kind != 5 || status != 112) return status;
  const int32_t n = be32(rt, buf, 5);
  if (n == 0) return status;
  sys(rt, 71) = n;
  return 1;
}

// The message is joined from two places: 59 bytes already in buffer after the status and count,
// then 301 from the stream, 360 in all.
void EnTblRead(DojaRuntime& rt, int32_t stream, int32_t buffer) {
  sf_app_HvCanvas_en_srv_mes = TOVRA_STATIC_ARRAY(rt, HvCanvas, en_srv_mes);
  for (int32_t i = 0; i < 59; ++i) bastore(rt, sf_app_HvCanvas_en_srv_mes, i, baload(rt, buffer, 2 + i));
  const int32_t more = tovra::new_byte_array(rt, 301);
  tovra::games::read_array(rt, stream, more);
  for (int32_t i = 0; i < 301; ++i) bastore(rt, sf_app_HvCanvas_en_srv_mes, 59 + i, baload(rt, more, i));
  sf_app_HvCanvas_en_srv_mes_n = ubyte(rt, buffer, 1);
}
#endif

}  // namespace qeb::QEB_NS::HvCanvas
