// HvCanvas.GameInit: the start-up sequence from the boot screen to the black
// screen the title opens on.
#include "games/common/jlib.h"
#include "games/qeb/boot/chapter_update.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::iaload;

namespace {

int32_t boot_text(DojaRuntime& rt, int32_t canvas, int32_t i) { return *iaload(rt, HvCanvas_boot_mes(rt, canvas), i); }

void draw_centred(DojaRuntime& rt, int32_t text, int32_t y) {
  StrDraw(rt, text, (240 - string_width(rt, sf_app_HvCanvas_font, text)) / 2, y);
}

// The black band that grows from row 120 at one row per 3 ms, from `from`
// rows up to `to`; the first band stops at its full height, the second one
// runs past the screen.
int32_t band(DojaRuntime& rt, int32_t from, int32_t to, bool cap) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  sf_app_HvCanvas_mill = java_current_time_millis(rt);
  int32_t w = from;
  while (w < to) {
    w = from + static_cast<int32_t>(java_current_time_millis(rt) - sf_app_HvCanvas_mill) / 3;
    if (cap && w > to) w = to;
    sf_app_HvCanvas_boot_y = 120 - w / 2;
    lock(rt, g);
    fill_rect(rt, g, 0, sf_app_HvCanvas_boot_y, 240, w);
    unlock(rt, g);
  }
  return w;
}

// n records of `size` bytes from a stream, one read each, passed to `store`.
template <typename Store>
void read_records(DojaRuntime& rt, int32_t stream, int32_t n, int32_t size, Store store) {
  const int32_t buf = tovra::new_byte_array(rt, size);
  for (int32_t i = 0; i < n; ++i) {
    read_array(rt, stream, buf);
    store(i, buf);
  }
}

void done_with(DojaRuntime& rt, int32_t stream) {
  close_input(rt, stream);
  java_gc(rt);
}

// Failed start-up download: the error line, a wait for any key (none in a
// headless run), then the end of the program as a failed start (exit code 1,
// not the normal end).
void download_failed(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 150, 90, 240, 16);
  set_rgb(rt, g, 255, 0, 0);
  StrDraw(rt, boot_text(rt, canvas, 11), 150, 105);
  set_rgb(rt, g, 170, 170, 170);
  draw_centred(rt, boot_text(rt, canvas, 15), 140);
  draw_centred(rt, boot_text(rt, canvas, 20), 155);
  draw_centred(rt, boot_text(rt, canvas, 14), 170);
  sf_app_HvCanvas_key_push = 0;
  // A frame limit that ends the wait below ends a failed start-up all the same.
  rt.frame_limit_exit_code = 1;
  FlushWait(rt, canvas, 100);
  // Nobody can press a key in a headless run: end at once after the screen.
  while (sf_app_HvCanvas_key_push == 0 && !rt.headless) {
    try {
      thread_sleep(rt, int64_t{100});
    } catch (const JavaException&) {
    }
    // Each turn is a waiting frame, so that a frame limit also ends this wait.
    rt.idle_frame();
  }
  rt.host().exit_program(rt, 1);
}

void table_phase(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  int32_t s = DataOpen(rt, 24);
  for (int32_t i = 0; i <= 264; ++i) {
    int32_t rec = tovra::new_object(rt, qeb::kClass_TblRec, qeb::kFields_TblRec, 0);
    TblReadD(rt, rec, i, s);
    *iaload(rt, sf_app_HvCanvas_tbl_d, i) = rec;
    if (i % 10 == 0) ProgressDraw(rt, canvas, 2, 50 + ((i + 1) / 10 * 50) / 26);
  }
  done_with(rt, s);

  s = DataOpen(rt, 25);
  TblReadC(rt, *iaload(rt, sf_app_HvCanvas_tbl_d, 0), s);
  done_with(rt, s);

  int32_t first = DataOpen(rt, 23);
  int32_t second = DataOpen(rt, 22);
  for (int32_t i = 0; i <= 212; ++i) {
    int32_t t = tovra::new_object(rt, qeb::kClass_Tip, qeb::kFields_Tip, 0);
    DataObj::init(rt, t);
    *iaload(rt, sf_app_HvCanvas_tip, i) = t;
    TipRead(rt, *iaload(rt, sf_app_HvCanvas_tip, i), i, first, second);
    if (i % 10 == 0) ProgressDraw(rt, canvas, 3, (i / 10) * 30 / 21);
    java_gc(rt);
  }
  close_input(rt, first);
  done_with(rt, second);

  s = DataOpen(rt, 26);
  read_records(rt, s, 22, 8, [&](int32_t i, int32_t b) {
    const int32_t order[6] = {3, 2, 1, 0, 7, 6};
    for (int32_t k = 0; k < 6; ++k) *iaload(rt, sf_app_HvCanvas_navi_tbl, 6 * i + k) = ubyte(rt, b, order[k]);
  });
  done_with(rt, s);
  ProgressDraw(rt, canvas, 3, 35);

  s = DataOpen(rt, 27);
  read_records(rt, s, 148, 4, [&](int32_t i, int32_t b) {
    for (int32_t k = 0; k < 3; ++k) *iaload(rt, sf_app_HvCanvas_ata_anm, 3 * i + k) = ubyte(rt, b, 3 - k);
    if (i % 10 == 0) ProgressDraw(rt, canvas, 3, 35 + (i / 10 + 1) * 30 / 14);
  });
  done_with(rt, s);

  s = dataGetRes(rt, 1);
  {
    const int32_t b = tovra::new_byte_array(rt, 4);
    for (int32_t i = 0; i < 148; ++i) {
      read_array(rt, s, b);
      *iaload(rt, sf_app_HvCanvas_ata_anm2, i) =
          ubyte(rt, b, 0) << 24 | ubyte(rt, b, 1) << 16 | ubyte(rt, b, 2) << 8 | ubyte(rt, b, 3);
      read_array(rt, s, b);  // the second word of the record is not used
    }
  }
  done_with(rt, s);

  s = DataOpen(rt, 28);
  read_records(rt, s, 22, 4, [&](int32_t i, int32_t b) {
    for (int32_t k = 0; k < 4; ++k) *iaload(rt, sf_app_HvCanvas_ene_tbl, 4 * i + k) = ubyte(rt, b, 3 - k);
  });
  done_with(rt, s);
  ProgressDraw(rt, canvas, 3, 75);

  first = DataOpen(rt, 8);
  second = DataOpen(rt, 9);
  for (int32_t i = 0; i <= 17; ++i) {
    int32_t rec = tovra::new_object(rt, qeb::kClass_MailRec, qeb::kFields_MailRec, 0);
    TblReadA(rt, rec, i, first, second);
    *iaload(rt, sf_app_HvCanvas_mail, i) = rec;
    java_gc(rt);
  }
  ProgressDraw(rt, canvas, 3, 90);
  close_input(rt, first);
  done_with(rt, second);

  s = DataOpen(rt, 36);
  read_records(rt, s, 45, 8, [&](int32_t i, int32_t b) {
    for (int32_t k = 0; k < 5; ++k) *iaload(rt, sf_app_HvCanvas_pose_tbl, 5 * i + k) = ubyte(rt, b, k);
  });
  done_with(rt, s);

  first = DataOpen(rt, 18);
  second = DataOpen(rt, 19);
  ProgressDraw(rt, canvas, 3, 100);
  for (int32_t i = 0; i <= 28; ++i) {
    int32_t rec = tovra::new_object(rt, qeb::kClass_NameRec, qeb::kFields_NameRec, 0);
    TblReadB(rt, rec, i, first, second);
    *iaload(rt, sf_app_HvCanvas_part_name, i) = rec;
  }
  ItemListMake(rt, 0);
  FlushWait(rt, canvas, 350);

  set_rgb(rt, g, 0, 0, 0);
  for (int32_t i = 0; i <= 6; ++i) {
    fill_rect(rt, g, 0, 40, 240, 21 + 15 * i);
    FlushWait(rt, canvas, 100);
  }
  fill_rect(rt, g, 0, 40, 240, 160);
  FlushWait(rt, canvas, 100);
  TextLoad(rt, canvas, -1, 0);
  close_input(rt, first);
  done_with(rt, second);
}

}  // namespace

void GameInit(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_src_url = tovra::games::source_url(rt, current_app(rt));
  SysLoad(rt);
  urlSet(rt, canvas);

  const int32_t g = sf_app_HvCanvas_scr_g;
  lock(rt, g);
  phone_set_attribute(rt, int32_t{0}, int32_t{1});
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 0, 0, 240, 240);
  ScreenClear(rt, canvas);
  sf_app_HvCanvas_key_push = 0;
  set_rgb(rt, g, 0, 0, 0);

  int32_t w = band(rt, 0, 160, true);

  FlushWait(rt, canvas, -1);
  set_rgb(rt, g, 170, 170, 170);
  draw_centred(rt, boot_text(rt, canvas, 0), 55);
  StrDraw(rt, boot_text(rt, canvas, 19), 5, 195);
  draw_image(rt, g, sf_app_HvCanvas_boot_img, kEnBuild ? 31 : 40, 42);
  draw_image(rt, g, sf_app_HvCanvas_boot_img, kEnBuild ? 196 : 185, 42);
  FlushWait(rt, canvas, 300);
  StrDraw(rt, boot_text(rt, canvas, 1), 5, 75);
  FlushWait(rt, canvas, 300);

  *iaload(rt, sf_app_HvCanvas_sys_blk, 52) = 1;
  DL(rt, canvas);
  if (sf_app_HvCanvas_io_st < 0) {
    download_failed(rt, canvas);
    return;  // not reached: the program has ended
  }

  SoundLoad(rt, canvas);
  mld(rt, canvas);
  PaTblLoad(rt, canvas);
  ProgressDraw(rt, canvas, 2, 38);
  TipTblLoad(rt, canvas);

  try {
    table_phase(rt, canvas);
  } catch (const JavaException&) {
    // Start-up goes on with the tables read so far.
  }

  band(rt, w, 240, false);
  FlushWait(rt, canvas, 800);

  ImgLoad(rt, canvas, 21);
  ImgGet(rt, canvas);
  ImgDraw(rt, 0, 12, 99);
  unlock(rt, g);
  sf_app_HvCanvas_mill = java_current_time_millis(rt);
  lock(rt, g);

  for (int32_t i = 0; i <= 144; ++i) *iaload(rt, sf_app_HvCanvas_item_tbl, i) = (i % 5) * 256 + i / 5;

  for (int32_t f = 0; f < 4; ++f) {
    int32_t fo = tovra::new_object(rt, qeb::kClass_Folder, qeb::kFields_Folder, 0);
    Folder::init(rt, fo);
    *iaload(rt, sf_app_HvCanvas_folder, f) = fo;
    for (int32_t j = 0; j < 30; ++j) TipAdd(rt, *iaload(rt, sf_app_HvCanvas_folder, f), j, *iaload(rt, sf_app_HvCanvas_def_folder, j));
    FolderReset(rt, *iaload(rt, sf_app_HvCanvas_folder, f));
    java_gc(rt);
  }

  ValInit(rt, canvas, 1);
  Load(rt, canvas, 0);
  boot::resume_marked_install(rt, canvas);
  MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
  sf_app_HvCanvas_sort_key = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  ImgLoad(rt, canvas, 20);

  // The splash stays at least a second; every clock reading pumps events.
  while (java_current_time_millis(rt) - sf_app_HvCanvas_mill < 1000) {
  }

  sf_app_HvCanvas_key_push = 0;
  java_gc(rt);
  fill_rect(rt, g, 0, sf_app_HvCanvas_boot_y, 240, 240);
  FlushWait(rt, canvas, 0);
}

}  // namespace qeb::QEB_NS::HvCanvas
