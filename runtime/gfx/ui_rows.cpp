// invoke_native rows of the DoJa user-interface, graphics and media classes
// (the sound rows are served elsewhere).
#include <cstring>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"
#include "runtime/gfx/images.h"
#include "runtime/io/jar.h"

namespace tovra::dispatch {

namespace {

constexpr const char* kSourceUrl = "http://127.0.0.1/";
constexpr uint64_t kArgsOffset = 0x64400;  // five digit bytes of the launch argument
constexpr const char* kDefaultArgs = "10000";

inline bool eq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// One native call as the rows see it. Arguments past argc read as 0. ret() writes through `out`,
// which is null in the directly callable graphics rows, so those rows and the helpers they share
// must return their result and not call ret().
struct Call {
  DojaRuntime& rt;
  uint64_t* out;
  uint64_t* args;
  int argc;
  int32_t arg(int i) const { return i < argc ? slot_int(args[i]) : 0; }
  void ret(int32_t v) const { *out = slot_from_int(v); }
};

// Text of a String argument; empty for null.
std::string text_of(DojaRuntime& rt, int32_t ref) { return ref > 0 ? rt.get(ref).text : std::string(); }

// The HD text layer, or null unless its size is exactly the square of the scaled screen width; a
// layer left at another scale is thus not read with the wrong row length.
const uint32_t* screen_hd(DojaRuntime& rt) {
  const size_t side = static_cast<size_t>(kScreenW) * static_cast<size_t>(std::max(rt.hd_scale, 1));
  return rt.hd_text_layer.size() == side * side ? rt.hd_text_layer.data() : nullptr;
}

// A Palette record and a PalettedImage decoded from the bytes into it;
// returns the image reference (the palette is the reference before it).
int32_t make_paletted_image(DojaRuntime& rt, const uint8_t* bytes, size_t n) {
  HeapObject pal;
  pal.kind = ObjectKind::Palette;
  pal.palette = make_palette_data();
  // The local pointers are kept because the heap objects are moved into the runtime, while the
  // decoder still has to fill their contents afterwards.
  std::shared_ptr<PaletteData> palette = pal.palette;
  const int32_t pal_ref = rt.append(std::move(pal));
  HeapObject img;
  img.kind = ObjectKind::PalettedImage;
  img.image = make_image_data();
  std::shared_ptr<ImageData> image = img.image;
  const int32_t img_ref = rt.append(std::move(img));
  // The result is not needed: for bytes that are no GIF, such as an empty resource, the image and
  // palette stay as they were created, and the game still receives a valid reference.
  decode_gif(bytes, n, *image, *palette);
  image->palette_ref = pal_ref;
  return img_ref;
}

// Like the other class handlers here, this answers true for method names it does not know as well,
// leaving *out untouched.
bool application(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "<init>")) {
    rt.current_app = c.arg(0);
  } else if (eq(m, "getCurrentApp")) {
    c.ret(rt.current_app);
  } else if (eq(m, "getSourceURL")) {
    c.ret(new_string(rt, kSourceUrl));
  } else if (eq(m, "getArgs")) {
    std::string arg = kDefaultArgs;
    // The argument is taken only when all five bytes lie inside the scratchpad; a shorter one
    // gives the default.
    if (rt.scratchpad.size() >= rt.data_offset + kArgsOffset + 5) {
      const auto* p = rt.scratchpad.data() + rt.data_offset + kArgsOffset;
      arg.assign(reinterpret_cast<const char*>(p), 5);
    }
    const int32_t arr = new_ref_array(rt, 1);
    const int32_t s = new_string(rt, std::move(arg));
    // The array is looked up again by its number after the string exists, so no C++ reference into
    // the heap is held while an object is appended.
    rt.get(arr).ints[0] = s;
    c.ret(arr);
  } else if (eq(m, "terminate")) {
    rt.host().exit_program(rt, 0);
  }
  return true;
}

bool canvas(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "getWidth")) {
    c.ret(kScreenW);
  } else if (eq(m, "getHeight")) {
    c.ret(kScreenH);
  } else if (eq(m, "getGraphics")) {
    c.ret(rt.screen_graphics);
  } else if (eq(m, "getKeypadState")) {
    // An override replaces the real keys and also skips the event pump.
    if (rt.key_override) {
      c.ret(rt.key_override_bits);
    } else {
      // Events are handled first, so that a game polling in a loop sees keys pressed since its
      // last call.
      rt.pump_events();
      c.ret(rt.get_keypad_state());
    }
  } else if (eq(m, "setSoftLabel")) {
    if (rt.suppress_side_effects) return true;
    const int32_t which = c.arg(1);
    std::string label = text_of(rt, c.arg(2));
    if (which == 0 || which == 1) rt.host().set_soft_label(rt, which, label);
  }
  return true;
}

bool font(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "getFont")) {
    // There is one font object, whatever the game asks for; setFont on a Graphics accordingly
    // selects nothing.
    c.ret(rt.default_font);
  } else if (eq(m, "getDescent")) {
    c.ret(2);
  } else if (eq(m, "stringWidth")) {
    const int32_t s = c.arg(1);
    c.ret(s > 0 ? cell_width_sum(rt.get(s).text) : 0);
  }
  return true;
}

}  // namespace

// The Graphics rows that translated code calls every frame, each the whole
// behaviour of its triple, so that a resolved call reaches it directly.
uint64_t graphics_get_color_of_rgb(DojaRuntime& rt, uint64_t* args, int argc) {
  const Call c{rt, nullptr, args, argc};
  // Each component is cut to its low eight bits, not clamped: (255, 128, 0) gives 0xFFFF8000, and
  // 256 counts as 0. The arguments start at index 0 because the method has no receiver.
  return slot_from_int(static_cast<int32_t>(0xFF000000u | (static_cast<uint32_t>(c.arg(0)) & 0xFF) << 16 |
                                            (static_cast<uint32_t>(c.arg(1)) & 0xFF) << 8 |
                                            (static_cast<uint32_t>(c.arg(2)) & 0xFF)));
}

uint64_t graphics_set_color(DojaRuntime& rt, uint64_t* args, int argc) {
  const Call c{rt, nullptr, args, argc};
  // The colour is state of the Graphics and not drawing, so it is stored even while side effects
  // are suppressed.
  rt.get(c.arg(0)).value = c.arg(1);
  return 0;
}

namespace {

// The drawing rows first fetch the Graphics (so a bad one throws), then draw
// nothing while side effects are suppressed.
bool drawing_allowed(const Call& c) {
  c.rt.get(c.arg(0));
  return !c.rt.suppress_side_effects;
}

void rect_row(const Call& c, bool fill) {
  if (drawing_allowed(c)) graphics_fill_or_outline(c.rt, c.arg(0), fill, c.arg(1), c.arg(2), c.arg(3), c.arg(4));
}

// Selects where the source rectangle and the drawn size come from in the argument list.
enum class ImageForm { kAt, kRegion, kScaled };

void image_row(const Call& c, ImageForm form) {
  if (!drawing_allowed(c)) return;
  DojaRuntime& rt = c.rt;
  const int32_t g_ref = c.arg(0), img_ref = c.arg(1);
  // A null image draws nothing, but only after the Graphics itself has been checked.
  if (img_ref <= 0) return;
  const ImageData* img = rt.get(img_ref).image.get();  // drawing frees no image
  if (!img) return;
  switch (form) {
    // The game passes the drawn size before the source rectangle, while graphics_draw_image takes
    // it last. Arguments 4 to 9 of 64, 32, 0, 0, 32, 16 draw the 32x16 source at twice its size.
    case ImageForm::kScaled:
      graphics_draw_image(rt, g_ref, img_ref, c.arg(2), c.arg(3), c.arg(6), c.arg(7), c.arg(8), c.arg(9), c.arg(4),
                          c.arg(5));
      break;
    // The whole image at its own size.
    case ImageForm::kAt:
      graphics_draw_image(rt, g_ref, img_ref, c.arg(2), c.arg(3), 0, 0, img->width, img->height, img->width,
                          img->height);
      break;
    // The region's width and height serve as both source and drawn size, so nothing is scaled.
    case ImageForm::kRegion:
      graphics_draw_image(rt, g_ref, img_ref, c.arg(2), c.arg(3), c.arg(4), c.arg(5), c.arg(6), c.arg(7), c.arg(6),
                          c.arg(7));
      break;
  }
}

}  // namespace

uint64_t graphics_fill_rect(DojaRuntime& rt, uint64_t* args, int argc) {
  rect_row(Call{rt, nullptr, args, argc}, true);
  return 0;
}
uint64_t graphics_draw_rect(DojaRuntime& rt, uint64_t* args, int argc) {
  rect_row(Call{rt, nullptr, args, argc}, false);
  return 0;
}
uint64_t graphics_draw_image_at(DojaRuntime& rt, uint64_t* args, int argc) {
  image_row(Call{rt, nullptr, args, argc}, ImageForm::kAt);
  return 0;
}
uint64_t graphics_draw_image_region(DojaRuntime& rt, uint64_t* args, int argc) {
  image_row(Call{rt, nullptr, args, argc}, ImageForm::kRegion);
  return 0;
}
uint64_t graphics_draw_scaled_image(DojaRuntime& rt, uint64_t* args, int argc) {
  image_row(Call{rt, nullptr, args, argc}, ImageForm::kScaled);
  return 0;
}
uint64_t graphics_draw_string_row(DojaRuntime& rt, uint64_t* args, int argc) {
  const Call c{rt, nullptr, args, argc};
  if (!drawing_allowed(c)) return 0;
  const int32_t s = c.arg(1);
  if (s > 0) {
    // A copy, so that drawing does not depend on the heap object staying where it is.
    std::string text = rt.get(s).text;
    graphics_draw_string(rt, c.arg(0), text, c.arg(2), c.arg(3));
  }
  return 0;
}

// Finds the function for a method name, so that a caller can keep the pointer and skip the name
// comparisons on later calls. Null means that graphics() below handles the method itself or
// ignores it.
Row graphics_row(const char* m, const char* desc) {
  if (eq(m, "getColorOfRGB")) return graphics_get_color_of_rgb;
  if (eq(m, "setColor")) return graphics_set_color;
  if (eq(m, "fillRect")) return graphics_fill_rect;
  if (eq(m, "drawRect")) return graphics_draw_rect;
  // The two forms share a name and differ by descriptor; whatever is not the plain position form
  // is treated as the region form.
  if (eq(m, "drawImage"))
    return eq(desc, "(Lcom/nttdocomo/ui/Image;II)V") ? graphics_draw_image_at : graphics_draw_image_region;
  if (eq(m, "drawScaledImage")) return graphics_draw_scaled_image;
  if (eq(m, "drawString")) return graphics_draw_string_row;
  return nullptr;
}

namespace {

bool graphics(const Call& c, const char* m, const char* desc) {
  // Calls by name run the same functions as resolved calls, so both routes behave alike. Rows
  // without a result store 0 in *out.
  if (Row row = graphics_row(m, desc)) {
    *c.out = row(c.rt, c.args, c.argc);
    return true;
  }
  DojaRuntime& rt = c.rt;
  const int32_t g_ref = c.arg(0);
  if (eq(m, "setOrigin")) {
    HeapObject& g = rt.get(g_ref);
    g.origin_x = c.arg(1);
    g.origin_y = c.arg(2);
    return true;
  }
  if (eq(m, "setFlipMode")) {
    rt.get(g_ref).flip_mode = c.arg(1);
    return true;
  }
  if (eq(m, "setFont")) {
    // Only checks the receiver: a bad Graphics throws here as it does in the other methods.
    rt.get(g_ref);
    return true;
  }
  const bool lock = eq(m, "lock");
  if (!lock && !eq(m, "unlock")) return true;
  // Read before the suppression test, so that a bad Graphics throws in either case. Target 0 is
  // the screen, other values are the reference of an image.
  const int32_t target = rt.get(g_ref).target_image;
  if (rt.suppress_side_effects) return true;
  if (lock) {
    rt.locked = 1;
    if (target == 0) {
      note_empty_hd_rows(rt);
      // An HD layer without text is snapshot as the zeros it holds, unread.
      frame_compositor().lock_snapshot(rt.canvas.data(), rt.text_layer.data(),
                                       screen_hd_empty(rt) ? nullptr : screen_hd(rt), rt.hd_scale, command_gate(rt));
    }
  } else {
    rt.locked = 0;
    // Only unlocking the screen ends a frame; unlocking the Graphics of an image just clears the
    // flag.
    if (target == 0) {
      forget_empty_hd_rows();
      rt.end_frame();
    }
  }
  return true;
}

bool image(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "createImage")) {
    // Zero and negative sides become 1, so the image has at least one pixel and the conversions to
    // size_t below cannot wrap.
    const int32_t w = c.arg(0) < 2 ? 1 : c.arg(0);
    const int32_t h = c.arg(1) < 2 ? 1 : c.arg(1);
    HeapObject img;
    img.kind = ObjectKind::Image;
    img.image = make_image_data();
    std::shared_ptr<ImageData> data = img.image;
    data->width = w;
    data->height = h;
    data->paletted = 0;
    data->transparency_enabled = 0;
    // A new image starts opaque black, and its Graphics, made below, starts with white as its
    // colour.
    data->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
    const int32_t img_ref = rt.append(std::move(img));
    HeapObject g;
    g.kind = ObjectKind::Graphics;
    g.value = static_cast<int32_t>(0xFFFFFFFFu);
    // Image and Graphics refer to each other by number: the Graphics finds the image it draws
    // into, and getGraphics hands out this same object on each call, with its colour and origin
    // kept.
    g.target_image = img_ref;
    data->graphics_ref = rt.append(std::move(g));
    c.ret(img_ref);
    return true;
  }
  // From here on argument 0 is the image itself. createImage has to be handled before this line,
  // as its argument 0 is a width.
  std::shared_ptr<ImageData> data = rt.get(c.arg(0)).image;
  if (eq(m, "getGraphics")) {
    if (data) c.ret(data->graphics_ref);
  } else if (eq(m, "setTransparentEnabled")) {
    if (data) data->transparency_enabled = c.arg(1) != 0 ? 1 : 0;
  } else if (eq(m, "setTransparentColor")) {
    if (data) data->transparent_color = static_cast<uint32_t>(c.arg(1));
  }
  return true;
}

bool paletted_image(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "createPalettedImage")) {
    // Copied out of the heap first, because make_paletted_image appends two objects while the
    // bytes are still needed.
    std::vector<int8_t> bytes = rt.get(c.arg(0)).bytes;
    c.ret(make_paletted_image(rt, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return true;
  }
  if (eq(m, "getPalette")) {
    std::shared_ptr<ImageData> data = rt.get(c.arg(0)).image;
    if (!data) return true;
    // The game gets a new Palette holding a copy of the colours. Changing its entries does not
    // recolour the image until it is passed to setPalette.
    HeapObject pal;
    pal.kind = ObjectKind::Palette;
    pal.palette = make_palette_data();
    const int32_t src = data->palette_ref;
    // setPalette stores whatever number it is given, so the reference is checked here before the
    // heap is indexed directly. With a bad one the new palette keeps its initial colours.
    if (src > 0 && static_cast<uint64_t>(src) < rt.object_count()) {
      const HeapObject& from = rt.heap[static_cast<size_t>(src)];
      if (from.palette) *pal.palette = *from.palette;
    }
    c.ret(rt.append(std::move(pal)));
  } else if (eq(m, "setPalette")) {
    std::shared_ptr<ImageData> data = rt.get(c.arg(0)).image;
    // The image keeps the reference and not a copy, so later setEntry calls on this palette change
    // the image's colours too.
    if (data) data->palette_ref = c.arg(1);
  }
  return true;
}

bool palette(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "setEntry")) {
    if (rt.suppress_side_effects) return true;
    std::shared_ptr<PaletteData> p = rt.get(c.arg(0)).palette;
    // As an unsigned number a negative index becomes huge, -1 being 4294967295, so the single
    // upper bound below rejects it too.
    const uint32_t i = static_cast<uint32_t>(c.arg(1));
    // Entries are forced opaque: 0x00123456 is stored as 0xFF123456.
    if (p && i <= 255) p->entries[i] = static_cast<int32_t>(static_cast<uint32_t>(c.arg(2)) | 0xFF000000u);
  }
  return true;
}

bool media_manager(const Call& c, const char* m) {
  DojaRuntime& rt = c.rt;
  if (eq(m, "getImage")) {
    const std::string name = text_of(rt, c.arg(0));
    static constexpr char kPrefix[] = "resource:///";
    std::vector<uint8_t> bytes;
    if (name.compare(0, sizeof(kPrefix) - 1, kPrefix) == 0) bytes = read_jar_entry(rt, name.substr(sizeof(kPrefix) - 1));
    const int32_t img_ref = make_paletted_image(rt, bytes.data(), bytes.size());
    HeapObject media;
    media.kind = ObjectKind::MediaImage;
    // The picture is already decoded at this point; the media object only carries its reference,
    // which MediaImage.getImage hands back.
    media.value = img_ref;
    c.ret(rt.append(std::move(media)));
  }
  return true;
}

}  // namespace

// Routes a call by class name. False means that the class is not served here, and *out has not
// been touched; true is returned even when the method itself is unknown and nothing was done.
bool ui_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                uint64_t* args, int argc) {
  const Call c{rt, out, args, argc};
  // The game's own canvas class lies outside the package prefix, so it is compared before the
  // prefix test.
  if (eq(cls, "app/HvCanvas")) return canvas(c, method);
  static constexpr char kUi[] = "com/nttdocomo/ui/";
  if (std::strncmp(cls, kUi, sizeof(kUi) - 1) != 0) return false;
  const char* k = cls + sizeof(kUi) - 1;
  if (eq(k, "Graphics")) return graphics(c, method, desc);
  if (eq(k, "Canvas")) return canvas(c, method);
  if (eq(k, "Font")) return font(c, method);
  if (eq(k, "Image")) return image(c, method);
  if (eq(k, "PalettedImage")) return paletted_image(c, method);
  if (eq(k, "Palette")) return palette(c, method);
  if (eq(k, "MediaManager")) return media_manager(c, method);
  if (eq(k, "MediaImage")) {
    if (eq(method, "getImage")) c.ret(rt.get(c.arg(0)).value);
    return true;
  }
  if (eq(k, "IApplication")) return application(c, method);
  if (eq(k, "Display")) {
    if (eq(method, "setCurrent")) rt.current_frame = c.arg(0);
    return true;
  }
  // Calls on these classes are accepted and do nothing.
  if (eq(k, "PhoneSystem") || eq(k, "Dialog")) return true;
  return false;
}

}  // namespace tovra::dispatch
