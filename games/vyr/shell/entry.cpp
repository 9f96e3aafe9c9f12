// The game's face towards the host: the entry descriptor, App.start, the
// key-event entry and the canvas constructor.
#include "games/common/canvas_app.h"
#include "games/common/jcall.h"
#include "games/common/jlib.h"
#include "games/common/object_init.h"
#include "games/common/shared_methods.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/texts.h"
#include "games/vyr/statics.h"
#include "games/vyr/vyr.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

// Each key has its own bit, so key 20 stores 1 << 20. The mask keeps the shift within 0 to 31,
// where it is defined for a 32-bit value.
void processEvent(DojaRuntime&, int32_t, int32_t type, int32_t param) {
  // The newest press replaces any press not read yet; a release changes nothing.
  if (type == 0) sf_app_HvCanvas_key_press = static_cast<int32_t>(1u << (param & 31));
}

void init(DojaRuntime& rt, int32_t canvas) {
  tovra::games::canvas_init(rt, canvas);
  const int32_t w = tovra::games::canvas_width(rt, canvas);
  // These are the margins that centre the 240-pixel square: a canvas 320 wide gives 40.
  // ScreenClear later reads them to paint around the picture.
  HvCanvas_ofs_x(rt, canvas) = (w - 240) / 2;
  const int32_t h = tovra::games::canvas_height(rt, canvas);
  HvCanvas_ofs_y(rt, canvas) = (h - 240) / 2;
  const texts::Table t = texts::msg();
  int32_t msg = tovra::new_ref_array(rt, static_cast<int32_t>(t.count));
  for (size_t i = 0; i < t.count; ++i) at(rt, msg, static_cast<int32_t>(i)) = tovra::new_string_literal(rt, t.rows[i]);
  HvCanvas_msg(rt, canvas) = msg;
  HvCanvas_boot_flag(rt, canvas) = 1;
  HvCanvas_m_sound(rt, canvas) = tovra::new_ref_array(rt, 28);
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 6; ++col) {
      // Each of the 18 places gets a panel object of its own. The 3 by 6 array itself comes from
      // initStrings, so clinit has to run before this constructor.
      int32_t p = tovra::new_object(rt, kClass_BtPanel, kFields_BtPanel, 0);
      tovra::games::DataObj_init(rt, p);
      at(rt, sf_app_HvCanvas_panel, row, col) = p;
    }
  }
}

}  // namespace HvCanvas

namespace App {

// The canvas constructor and the loop are handed over as functions, so init and run are never
// called directly here.
void start(DojaRuntime& rt, int32_t) {
  tovra::games::start_canvas_app(rt, vyr::kClass_HvCanvas, vyr::kFields_HvCanvas, &HvCanvas::init, &HvCanvas::run);
}

}  // namespace App

namespace {
// The entries are positional: static initialiser, app constructor, start, key events, build name.
// Their order has to follow the fields of AppDescriptor.
const tovra::AppDescriptor kDescriptor = {&HvCanvas::clinit, &tovra::games::App_init, &App::start,
                                          &HvCanvas::processEvent, kBuildName};
}  // namespace

}  // namespace vyr::VYR_NS

namespace tovra {
#if VYR_BUILD_EN
// The two builds live in different namespaces and export accessors with different names, so these
// do not collide.
const AppDescriptor* get_vyr_en_app_descriptor() { return &vyr::en::kDescriptor; }
#else
const AppDescriptor* get_vyr_app_descriptor() { return &vyr::jp::kDescriptor; }
#endif
}  // namespace tovra
