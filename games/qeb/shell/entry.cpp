// The game's face towards the host: the entry descriptor, App.start, the
// key-event entry and the canvas constructor.
#include "games/common/jcall.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/shell/texts.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;

namespace HvCanvas {

// The mask keeps the shift within 0..31, so code 5 gives 32 and code 33 gives the same bit as code
// 1. The shift is unsigned because code 31 reaches the sign bit.
void processEvent(DojaRuntime&, int32_t, int32_t type, int32_t code) {
  // A press replaces any press not read yet; releases leave it alone.
  if (type == 0) sf_app_HvCanvas_key_push = static_cast<int32_t>(1u << (code & 31));
}

// The rows of the static panel table must already exist, with at least three rows of six slots,
// because the last loop stores into them.
void init(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra;
  tovra::games::canvas_init(rt, canvas);
  int32_t w = tovra::games::canvas_width(rt, canvas);
  // Centres a 240-pixel square: a width of 260 gives 10, and a narrower canvas gives a negative
  // offset.
  HvCanvas_ofs_x(rt, canvas) = (w - 240) / 2;
  int32_t h = tovra::games::canvas_height(rt, canvas);
  HvCanvas_ofs_y(rt, canvas) = (h - 240) / 2;
  int32_t work = new_int_array(rt, 38400);
  HvCanvas_work_buf(rt, canvas) = work;
  const texts::Table boot = texts::boot_mes();
  int32_t mes = new_ref_array(rt, static_cast<int32_t>(boot.count));
  for (size_t i = 0; i < boot.count; ++i) {
    // A missing row leaves its slot null instead of closing the gap, so indices still match the
    // table.
    if (!boot.rows[i]) continue;
    // The string is created before the slot's address is taken, so no pointer into the array is
    // held across the allocation.
    int32_t s = new_string_literal(rt, boot.rows[i]);
    *iaload(rt, mes, static_cast<int32_t>(i)) = s;
  }
  HvCanvas_boot_mes(rt, canvas) = mes;
  HvCanvas_boot_flag(rt, canvas) = 1;
  int32_t snd = new_ref_array(rt, 30);
  HvCanvas_snd_tbl(rt, canvas) = snd;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 6; ++col) {
      int32_t p = new_object(rt, kClass_BtPanel, kFields_BtPanel, 0);
      tovra::games::init_object(rt, p);
      int32_t r = *iaload(rt, sf_app_HvCanvas_panel, row);
      *iaload(rt, r, col) = p;
    }
  }
}

}  // namespace HvCanvas

namespace App {

// The canvas is initialised before it is shown, and run comes last because it works on that
// finished canvas.
void start(DojaRuntime& rt, int32_t) {
  tovra::games::phone_set_attribute(rt, int32_t{0}, int32_t{1});
  int32_t canvas = tovra::new_object(rt, kClass_HvCanvas, kFields_HvCanvas, 0);
  HvCanvas::init(rt, canvas);
  tovra::games::display_set_current(rt, canvas);
  HvCanvas::run(rt, canvas);
}

}  // namespace App

namespace {
// The entries are matched by position, so their order must follow the fields of AppDescriptor.
const tovra::AppDescriptor kDescriptor = {&HvCanvas::clinit, &tovra::games::App_init, &App::start,
                                          &HvCanvas::processEvent, kBuildName};
}  // namespace

}  // namespace qeb::QEB_NS

namespace tovra {
#if QEB_BUILD_EN
// The namespace is spelled out here, so QEB_BUILD_EN has to agree with what QEB_NS expands to.
const AppDescriptor* get_qeb_en_app_descriptor() { return &qeb::en::kDescriptor; }
#else
const AppDescriptor* get_qeb_app_descriptor() { return &qeb::jp::kDescriptor; }
#endif
}  // namespace tovra
