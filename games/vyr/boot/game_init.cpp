// HvCanvas.GameInit, the boot sequence from the now-loading screen to the
// logo the title opens on; HvCanvas.urlSet, the service address and launch
// argument; and the EN build's background load that runs before the boot.
#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/common/object_init.h"
#include "games/common/service_methods.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;
using tovra::games::JavaStringBuffer;

namespace {


int32_t boot_text(DojaRuntime& rt, int32_t canvas, int32_t i) { return at(rt, HvCanvas_msg(rt, canvas), i); }

// Centres on the 240-pixel screen: a text 100 wide starts at x = 70.
void draw_centred(DojaRuntime& rt, int32_t text, int32_t y) {
  StrDraw(rt, text, (240 - string_width(rt, sf_app_HvCanvas_font, text)) / 2, y);
}

// The failed install: the three lines, then a wait for SELECT. A headless run
// has nobody to press it, so it ends right after the screen; every turn of the
// wait is a waiting frame, so that a frame limit ends it too. A failed
// start-up ends with exit code 1, not as a normal end.
void install_failed(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 75, 240, 90);
  set_rgb(rt, g, 255, 255, 255);
  draw_centred(rt, boot_text(rt, canvas, 7), 110);
  draw_centred(rt, boot_text(rt, canvas, 12), 125);
  set_rgb(rt, g, 255, 0, 0);
  draw_centred(rt, boot_text(rt, canvas, 6), 150);
  // Cleared before the wait, so a SELECT pressed earlier does not close the message at once.
  sf_app_HvCanvas_key_press = 0;
  FlushWait(rt, canvas, 100);
  while (sf_app_HvCanvas_key_press != tovra::games::keys::kSelect && !rt.headless) {
    try {
      // An exception from the sleep is dropped, and the loop simply takes its next turn.
      tovra::games::thread_sleep(rt, int64_t{100});
    } catch (const JavaException&) {
    }
    rt.idle_frame();
  }
  rt.host().exit_program(rt, 1);
}

// Takes the caller's variable by reference and sets it to 0, so the closed stream's handle does
// not stay behind in it.
void done_with(DojaRuntime& rt, int32_t& stream) {
  close_input(rt, stream);
  stream = 0;
  java_gc(rt);
}

// Step 17: one handler over every table; what is read stays.
void load_tables(DojaRuntime& rt) {
  // Both stream variables and the four-byte buffer are shared by all the tables below. The tables
  // are read strictly one after another, so each stream is finished with before its variable is
  // used again.
  int32_t a = 0, b = 0;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  a = DataOpen(rt, 24);
  for (int32_t i = 0; i <= 366; ++i) {
    const int32_t rec = tovra::new_object(rt, kClass_TblRec, kFields_TblRec, 0);
    TblReadD(rt, rec, i, a);
    at(rt, sf_app_HvCanvas_waza, i) = rec;
    // Moves the bar from 60 to 74: at i = 366, 366 * 15 / 367 is 14 in whole numbers.
    ProgressDraw(rt, 60 + i * 15 / 367);
  }
  done_with(rt, a);

  a = DataOpen(rt, 25);
  for (int32_t i = 0; i <= 324; ++i) {
    // A flat table with three numbers to a row, so row 2, column 1 is entry 7. The loops follow
    // the order of the stream and cannot be swapped.
    for (int32_t k = 0; k < 3; ++k) at(rt, sf_app_HvCanvas_tip_dat_a, 3 * i + k) = read_be32(rt, a, buf);
    ProgressDraw(rt, 75 + i * 10 / 325);
  }
  done_with(rt, a);

  a = DataOpen(rt, 39);
  for (int32_t i = 0; i <= 184; ++i)
    for (int32_t k = 0; k < 2; ++k) at(rt, sf_app_HvCanvas_tip_dat_b, 2 * i + k) = read_be32(rt, a, buf);
  done_with(rt, a);
  ProgressDraw(rt, 90);

  a = DataOpen(rt, 23);
  b = DataOpen(rt, 22);
  // TipRead is given both streams for each record, so the two stay open until the loop has ended.
  for (int32_t i = 0; i <= 270; ++i) {
    const int32_t t = tovra::new_object(rt, kClass_Tip, kFields_Tip, 0);
    tovra::games::DataObj_init(rt, t);
    at(rt, sf_app_HvCanvas_tip, i) = t;
    TipRead(rt, at(rt, sf_app_HvCanvas_tip, i), i, a, b);
    ProgressDraw(rt, 90 + i * 10 / 270);
    java_gc(rt);
  }
  done_with(rt, a);
  done_with(rt, b);

  a = DataOpen(rt, 41);
  // The first four bytes hold the number of rows; three big-endian numbers for each row follow.
  read_range(rt, a, buf, 0, 4);
  const int32_t n = be32(rt, buf);
  const int32_t rows = tovra::new_ref_array(rt, n);
  for (int32_t j = 0; j < n; ++j) at(rt, rows, j) = tovra::new_int_array(rt, 3);
  // Put in place before its values are read, so a read that throws leaves a partly filled table
  // here.
  sf_app_HvCanvas_ani_part = rows;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = 0; k < 3; ++k) {
      read_range(rt, a, buf, 0, 4);
      at(rt, sf_app_HvCanvas_ani_part, j, k) = be32(rt, buf);
    }
  done_with(rt, a);

  a = DataOpen(rt, 18);
  b = DataOpen(rt, 19);
  for (int32_t i = 0; i <= 30; ++i) {
    const int32_t rec = tovra::new_object(rt, kClass_NameRec, kFields_NameRec, 0);
    TblReadB(rt, rec, i, a, b);
    at(rt, sf_app_HvCanvas_skill_rec, i) = rec;
  }
  ItemListMake(rt, 0);
  TextLoad(rt, 0, -1, 0);
  done_with(rt, a);
  done_with(rt, b);
}

}  // namespace

// An exception at any step is printed and goes no further, so the boot continues with what was set
// up to then. The service address is stored before the launch argument is read and so survives a
// failure there.
void urlSet(DojaRuntime& rt) {
  try {
    const int32_t app = current_app(rt);
    const int32_t source = tovra::games::source_url(rt, app);
    const int32_t parts = tovra::games::HvCanvas_UrlCut(rt, source, '/');
    JavaStringBuffer url(rt);
    // Only entry 2 of the cut source address is kept; the scheme in front of it comes from the
    // build, not from the source.
    url.lit(kEnBuild ? "https://" : "http://").str(at(rt, parts, 2));
    sf_app_HvCanvas_svc_url = url.to_string();
    const int32_t args = tovra::games::app_args(rt, current_app(rt));
    sf_app_HvCanvas_app_arg = at(rt, args, 0);
    const int32_t stored = SpStrLoad(rt, 0, 0);
    // A launch argument that differs from the stored one clears flags 2 and 3 and saves them; an
    // unchanged one leaves the flags alone.
    if (tovra::games::string_equals(rt, sf_app_HvCanvas_app_arg, stored) == 0) {
      at(rt, sf_app_HvCanvas_flag_tbl, 2) = 0;
      at(rt, sf_app_HvCanvas_flag_tbl, 3) = 0;
      SpStrSave(rt, 0, sf_app_HvCanvas_app_arg, 1);
      FlagSave(rt);
    }
    SpStrSave(rt, 0, sf_app_HvCanvas_app_arg, 0);
  } catch (const JavaException& e) {
    JavaStringBuffer line(rt);
    java_println(rt, line.lit("urlSet e:").obj(e.ref).to_string());
  }
}

void GameInit(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_src_url = tovra::games::source_url(rt, current_app(rt));
  SysLoad(rt);
  urlSet(rt);
  const int32_t g = sf_app_HvCanvas_scr_g;
  lock(rt, g);
  ScreenClear(rt, canvas);
  sf_app_HvCanvas_key_press = 0;
  tovra::games::phone_set_attribute(rt, int32_t{0}, int32_t{1});

  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  set_rgb(rt, g, 50, 210, 105);
  StrDraw(rt, boot_text(rt, canvas, 0), 1, 45);
  StrDraw(rt, boot_text(rt, canvas, 1), 1, 57);
  StrDraw(rt, boot_text(rt, canvas, 1), 1, 195);
  StrDraw(rt, boot_text(rt, canvas, 0), 1, 207);
  set_rgb(rt, g, 148, 148, 148);
#if VYR_BUILD_EN
  EnStrDrawRight(rt, boot_text(rt, canvas, 2), 240, 235);
#else
  StrDraw(rt, boot_text(rt, canvas, 2), 60, 235);
#endif
  ScreenClear(rt, canvas);

  DL(rt, canvas);
  // A negative net_st after DL means that the install failed, and none of the loading below is
  // started.
  if (sf_app_HvCanvas_net_st < 0) {
    install_failed(rt, canvas);
    return;  // not reached: the program has ended
  }

  SoundLoad(rt, canvas);
  mld(rt, canvas);
  PaTblLoad(rt);
  TipTblLoad(rt, canvas);
  // load_tables carries the bar on from 60, so this value and its first step belong together.
  ProgressDraw(rt, 60);
  // An exception skips the tables still to come inside load_tables, but the three string tables
  // below lie outside the try and are still loaded.
  try {
    load_tables(rt);
  } catch (const JavaException&) {
    // The boot goes on with the tables read so far.
  }
  sf_app_HvCanvas_map_str = StrTblLoad(rt, 37, sf_app_HvCanvas_map_str);
  sf_app_HvCanvas_machi_str = StrTblLoad(rt, 38, sf_app_HvCanvas_machi_str);
  sf_app_HvCanvas_str_tbl = StrTblLoad(rt, 40, sf_app_HvCanvas_str_tbl);
  FlushWait(rt, canvas, 50);

  // The loading lines are covered from the left at the top and from the
  // right at the bottom, the second line of each pair one step behind.
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 75, 240, 90);
  // The cover grows by 12 pixels a step. At i = 20 it is 241 wide and hides the first line of each
  // pair, at i = 21 the second; the later steps run past the screen edge.
  for (int32_t i = 0; i <= 24; ++i) {
    fill_rect(rt, g, 0, 33, 1 + 12 * i, 13);
    fill_rect(rt, g, 0, 45, i < 2 ? 1 : 1 + 12 * (i - 1), 13);
    fill_rect(rt, g, 240 - 12 * i, 183, 480, 13);
    fill_rect(rt, g, i < 2 ? 240 : 240 - 12 * (i - 1), 195, 480, 13);
    FlushWait(rt, canvas, 25);
  }
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);

  ImgLoad(rt, 1);
  ImgGet(rt);
  ImgDraw(rt, 0, 12, 99);
  unlock(rt, g);
  // The clock starts when the logo is up, so the loading that follows counts towards its 1.3 s.
  sf_app_HvCanvas_mill = tovra::games::java_current_time_millis(rt);
  lock(rt, g);

  // Covers the same 31 entries, 0 to 30, as the records read last in load_tables.
  for (int32_t i = 0; i <= 30; ++i) at(rt, sf_app_HvCanvas_skill_cnt, i) = 3;
  for (int32_t f = 0; f < 4; ++f) {
    // Each of the four folders starts with the same 30 default chips. This comes before Load,
    // which runs on folders that already exist.
    const int32_t fo = tovra::new_object(rt, kClass_Folder, kFields_Folder, 0);
    Folder::init(rt, fo);
    at(rt, sf_app_HvCanvas_folder, f) = fo;
    for (int32_t j = 0; j < 30; ++j)
      TipAdd(rt, at(rt, sf_app_HvCanvas_folder, f), j, at(rt, sf_app_HvCanvas_def_folder, j));
    FolderReset(rt, at(rt, sf_app_HvCanvas_folder, f));
    java_gc(rt);
  }

  ValInit(rt, canvas, 1);
  Load(rt, canvas, 0);
  // Is handed map_no as ValInit and Load have left it, so it has to follow both.
  MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
  sf_app_HvCanvas_tip_sel = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  ImgLoad(rt, 0);
  // Drops keys pressed during the loading, which would otherwise end the logo at once.
  sf_app_HvCanvas_key_press = 0;
  // The logo stays 1.3 s unless a key is pressed; each clock reading pumps events.
  while (tovra::games::java_current_time_millis(rt) - sf_app_HvCanvas_mill < 1300 && sf_app_HvCanvas_key_press == 0) {
  }
  java_gc(rt);
}

#if VYR_BUILD_EN
// The data begins with two big-endian lengths of four bytes each, followed by the image and then
// the palette table. The reads follow that order, and GameInit is started only once the background
// is ready.
void EnBgLoad(DojaRuntime& rt, int32_t canvas) {
  int32_t in = open_input_literal(rt, "resource:///data/new/haikei.dat");
  const int32_t head = tovra::new_byte_array(rt, 8);
  read_array(rt, in, head);
  // The three lower bytes are read unsigned so that a high bit does not spill into the bytes
  // above: 0, 1, 2, 3 gives 65536 + 512 + 3 = 66051.
  const int32_t n = baload(rt, head, 0) << 24 | ubyte(rt, head, 1) << 16 | ubyte(rt, head, 2) << 8 | ubyte(rt, head, 3);
  const int32_t image = tovra::new_byte_array(rt, n);
  read_array(rt, in, image);
  sf_app_HvCanvas_bg_tile_img = create_paletted_image(rt, image);
  const int32_t m = baload(rt, head, 4) << 24 | ubyte(rt, head, 5) << 16 | ubyte(rt, head, 6) << 8 | ubyte(rt, head, 7);
  const int32_t table = tovra::new_byte_array(rt, m);
  read_array(rt, in, table);
  sf_app_HvCanvas_bg_pal_tbl = table;
  close_input(rt, in);
  java_gc(rt);
  // Gives the nine map pages one shared transparent colour, before GameInit begins.
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t page = at(rt, sf_app_HvCanvas_map_img, i);
    tovra::games::set_transparent_enabled(rt, page, int32_t{1});
    tovra::games::set_transparent_color(rt, page, rgb(rt, 186, 0, 255));
  }
  GameInit(rt, canvas);
}
#endif

}  // namespace vyr::VYR_NS::HvCanvas
