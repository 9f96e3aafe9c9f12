/*
 * Calls the user-interface methods by class and method name, as a program would, and checks both
 * the returned value and the state left in the runtime. Objects are passed as integer handles,
 * with 0 for null, and several cases rely on handles being given out in sequence. A recording host
 * stands in for the real one where a call should reach outside the runtime. Setting
 * suppress_side_effects switches many of these calls to doing nothing, which is checked beside the
 * normal path.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gfx/canvas.h"
#include "tests/gfx/gfx_test_util.h"

using namespace gfxtest;
using tovra::HeapObject;
using tovra::ObjectKind;

namespace {

// Records what the runtime asks of the program around it.
struct RecordingHost : tovra::HostInterface {
  int pumps = 0, frames = 0;
  std::vector<std::pair<int, std::string>> labels;
  int32_t bits = 0;
  void pump_events(tovra::DojaRuntime&) override { ++pumps; }
  void end_frame(tovra::DojaRuntime&) override { ++frames; }
  int32_t keypad_state(tovra::DojaRuntime&) override { return bits; }
  void set_soft_label(tovra::DojaRuntime&, int which, const std::string& text) override {
    labels.emplace_back(which, text);
  }
};

}  // namespace

TEST(UiRows, SimpleValues) {
  TestRuntime t;
  // Each channel keeps its low byte: 256 becomes 0x00, -1 becomes 0xFF and 0x1234 becomes 0x34,
  // under a full alpha byte.
  EXPECT_EQ(static_cast<uint32_t>(t.gfx("getColorOfRGB", {256, -1, 0x1234})), 0xFF00FF34u);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Canvas", "getWidth", {1}), 240);
  EXPECT_EQ(t.call("app/HvCanvas", "getHeight", {1}), 240);
  EXPECT_EQ(t.call("app/HvCanvas", "getGraphics", {1}), t.screen);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Font", "getFont", {}), t.rt.default_font);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Font", "getDescent", {t.rt.default_font}), 2);
  // One ASCII letter and one full-width katakana; empty and null texts.
  EXPECT_EQ(t.call("com/nttdocomo/ui/Font", "stringWidth", {t.rt.default_font, t.string("A\xE3\x82\xAB")}), 18);
  // A narrow cell of 6 and a wide one of 12 make 18, so width follows the character's form and not
  // its byte count: both characters here take three bytes in UTF-8.
  EXPECT_EQ(t.call("com/nttdocomo/ui/Font", "stringWidth", {t.rt.default_font, t.string("\xEF\xBD\xB6\xEF\xBF\xA5")}),
            18);  // half-width KA (narrow), full-width yen (wide)
  EXPECT_EQ(t.call("com/nttdocomo/ui/Font", "stringWidth", {t.rt.default_font, t.string("")}), 0);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Font", "stringWidth", {t.rt.default_font, 0}), 0);

  const int32_t app = tovra::new_object(t.rt, 3, 4, 0);
  // The constructor call is what registers the object as the current application; making the
  // object alone is not what the next check relies on.
  t.call("com/nttdocomo/ui/IApplication", "<init>", {app});
  EXPECT_EQ(t.call("com/nttdocomo/ui/IApplication", "getCurrentApp", {}), app);
  t.call("com/nttdocomo/ui/Display", "setCurrent", {app + 0});
  EXPECT_EQ(t.rt.current_frame, app);
  const int32_t url = t.call("com/nttdocomo/ui/IApplication", "getSourceURL", {app});
  // rfind with position 0 tests for a prefix, so the rest of the address is free to vary.
  EXPECT_EQ(t.rt.get(url).text.rfind("http://127.0.0.1", 0), 0u);

  // Unnamed methods return 0 and unknown classes are not served.
  EXPECT_EQ(t.gfx("getFont", {t.screen}), 0);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Dialog", "show", {1}), 0);
  uint64_t out = 0;
  // The returned bool says whether the class is served at all, apart from any method result, which
  // goes through out. The second call passes with no arguments supplied.
  EXPECT_FALSE(tovra::dispatch::ui_classes(t.rt, &out, "com/nttdocomo/ui/Frobnicator", "x", "()V", nullptr, 0));
  EXPECT_TRUE(tovra::dispatch::ui_classes(t.rt, &out, "com/nttdocomo/ui/PhoneSystem", "setAttribute", "(II)V", nullptr, 0));
}

TEST(UiRows, GetArgsReadsTheScratchPad) {
  TestRuntime t;
  auto args = [&] {
    int32_t arr = t.call("com/nttdocomo/ui/IApplication", "getArgs", {1});
    EXPECT_EQ(t.rt.get(arr).kind, ObjectKind::RefArray);
    EXPECT_EQ(t.rt.get(arr).ints.size(), 1u);
    return t.rt.get(t.rt.get(arr).ints[0]).text;
  };
  // The five digits sit at 0x64400 (410624) past the data offset, so the pad needs 64 + 410629
  // bytes. One byte fewer must give the default "10000" and not a partial read.
  t.rt.data_offset = 64;
  t.rt.scratchpad.assign(64 + 410628, 0);  // one byte short
  EXPECT_EQ(args(), "10000");
  t.rt.scratchpad.assign(64 + 410629, 0);
  std::memcpy(t.rt.scratchpad.data() + 64 + 0x64400, "31415", 5);
  EXPECT_EQ(args(), "31415");
}

TEST(UiRows, HostRows) {
  TestRuntime t;
  RecordingHost host;
  t.rt.set_host(&host);
  host.bits = 1 << 17;
  EXPECT_EQ(t.call("app/HvCanvas", "getKeypadState", {1}), 1 << 17);
  EXPECT_EQ(host.pumps, 1);
  // The override replaces the host's bits completely: bit 17 is still set in the host, yet only
  // bit 20 comes back.
  t.rt.key_override = 1;
  t.rt.key_override_bits = 1 << 20;
  EXPECT_EQ(t.call("app/HvCanvas", "getKeypadState", {1}), 1 << 20);
  EXPECT_EQ(host.pumps, 1);  // no pump with the override

  t.call("app/HvCanvas", "setSoftLabel", {1, 0, t.string("Menu")});
  // A null text reaches the host as an empty string. Of the five label calls here only this one
  // and the "Menu" one may be recorded; index 2 and the suppressed call must not be.
  t.call("app/HvCanvas", "setSoftLabel", {1, 1, 0});
  t.call("app/HvCanvas", "setSoftLabel", {1, 2, t.string("ignored")});
  t.rt.suppress_side_effects = 1;
  t.call("app/HvCanvas", "setSoftLabel", {1, 0, t.string("suppressed")});
  t.rt.suppress_side_effects = 0;
  ASSERT_EQ(host.labels.size(), 2u);
  EXPECT_EQ(host.labels[0], (std::pair<int, std::string>{0, "Menu"}));
  EXPECT_EQ(host.labels[1], (std::pair<int, std::string>{1, ""}));

  // lock and unlock: the flag, the frame end only for the screen.
  const int32_t img = t.call("com/nttdocomo/ui/Image", "createImage", {8, 8});
  t.gfx("lock", {t.screen});
  EXPECT_EQ(t.rt.locked, 1);
  EXPECT_TRUE(tovra::frame_compositor().recording());
  t.gfx("unlock", {t.screen, 1});
  EXPECT_EQ(t.rt.locked, 0);
  EXPECT_EQ(host.frames, 1);
  // img + 1 is the image's own Graphics, so finishing it must not end a screen frame.
  t.gfx("unlock", {img + 1, 1});
  EXPECT_EQ(host.frames, 1);
  t.rt.suppress_side_effects = 1;
  t.gfx("lock", {t.screen});
  EXPECT_EQ(t.rt.locked, 0);
  // The flag is raised by hand because the suppressed lock left it at 0; only from 1 can the test
  // see that a suppressed unlock does not clear it.
  t.rt.locked = 1;
  t.gfx("unlock", {t.screen, 1});
  EXPECT_EQ(t.rt.locked, 1);
  EXPECT_EQ(host.frames, 1);
  // host is declared after t and so is destroyed first; detaching it keeps the runtime from
  // holding a dead pointer while t is torn down.
  t.rt.set_host(nullptr);
}

TEST(UiRows, TerminateEndsTheProgram) {
  TestRuntime t;
  try {
    // Termination arrives as a C++ exception, so the call must not return normally, and the exit
    // code is carried in the exception.
    t.call("com/nttdocomo/ui/IApplication", "terminate", {1});
    FAIL() << "terminate returned";
  } catch (const tovra::ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST(UiRows, ImagesAndPalettes) {
  TestRuntime t;
  // createImage clamps sizes below 2 to 1; its Graphics follows it.
  const int32_t img = t.call("com/nttdocomo/ui/Image", "createImage", {0, -5});
  const HeapObject& rec = t.rt.get(img);
  EXPECT_EQ(rec.kind, ObjectKind::Image);
  EXPECT_EQ(rec.image->width, 1);
  EXPECT_EQ(rec.image->height, 1);
  // The single pixel starts as opaque black.
  EXPECT_EQ(rec.image->pixels, std::vector<uint32_t>{0xFF000000u});
  EXPECT_EQ(rec.image->transparency_enabled, 0);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Image", "getGraphics", {img}), img + 1);
  const HeapObject& g = t.rt.get(img + 1);
  EXPECT_EQ(g.kind, ObjectKind::Graphics);
  EXPECT_EQ(static_cast<uint32_t>(g.value), 0xFFFFFFFFu);
  EXPECT_EQ(g.target_image, img);
  // An image takes two handles in a row, itself and its Graphics, so the next image lands at img +
  // 2.
  EXPECT_EQ(t.call("com/nttdocomo/ui/Image", "createImage", {3, 2}), img + 2);
  EXPECT_EQ(t.image(img + 2).pixels.size(), 6u);

  // createPalettedImage: Palette, then the image; decoded colours in the palette.
  const int32_t pimg = t.gif_image(small_gif(4, 3, 2, 1));
  EXPECT_EQ(t.rt.get(pimg).kind, ObjectKind::PalettedImage);
  EXPECT_EQ(t.rt.get(pimg - 1).kind, ObjectKind::Palette);
  EXPECT_EQ(t.image(pimg).palette_ref, pimg - 1);
  EXPECT_EQ(t.image(pimg).transparent_index, 1);
  EXPECT_EQ(t.image(pimg).transparency_enabled, 1);
  EXPECT_EQ(static_cast<uint32_t>(t.rt.get(pimg - 1).palette->entries[3]), small_gif_colour(3));
  EXPECT_EQ(t.rt.get(pimg - 1).palette->count, 4);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Image", "getGraphics", {pimg}), 0);
  // A null source is an error for the program to catch, unlike undecodable bytes, which still give
  // an image.
  EXPECT_THROW(t.call("com/nttdocomo/ui/PalettedImage", "createPalettedImage", {0}), tovra::JavaException);
  // Undecodable bytes still make both records.
  const int32_t junk = t.gif_image({1, 2, 3});
  EXPECT_EQ(t.rt.get(junk).kind, ObjectKind::PalettedImage);
  EXPECT_EQ(t.image(junk).palette_ref, junk - 1);

  // getPalette copies; setEntry on the copy leaves the image until setPalette.
  const int32_t copy = t.call("com/nttdocomo/ui/PalettedImage", "getPalette", {pimg});
  EXPECT_EQ(t.rt.get(copy).palette->entries, t.rt.get(pimg - 1).palette->entries);
  EXPECT_EQ(t.rt.get(copy).palette->count, 4);
  // The colour is given without alpha and stored opaque: 0x00ABCDEF becomes 0xFFABCDEF.
  t.call("com/nttdocomo/ui/Palette", "setEntry", {copy, 0, 0x00ABCDEF});
  EXPECT_EQ(static_cast<uint32_t>(t.rt.get(copy).palette->entries[0]), 0xFFABCDEFu);
  EXPECT_NE(static_cast<uint32_t>(t.rt.get(pimg - 1).palette->entries[0]), 0xFFABCDEFu);
  // This snapshot must survive three writes: indices -1 and 256, one step outside 0 to 255 on
  // either side, and index 5, which is valid but suppressed.
  auto before = t.rt.get(copy).palette->entries;
  t.call("com/nttdocomo/ui/Palette", "setEntry", {copy, -1, 0x123456});
  t.call("com/nttdocomo/ui/Palette", "setEntry", {copy, 256, 0x123456});
  t.rt.suppress_side_effects = 1;
  t.call("com/nttdocomo/ui/Palette", "setEntry", {copy, 5, 0x123456});
  t.rt.suppress_side_effects = 0;
  EXPECT_EQ(t.rt.get(copy).palette->entries, before);
  EXPECT_EQ(t.rt.get(copy).palette->count, 4);
  t.call("com/nttdocomo/ui/PalettedImage", "setPalette", {pimg, copy});
  // setPalette stores the handle itself and makes no copy, in contrast to getPalette.
  EXPECT_EQ(t.image(pimg).palette_ref, copy);
  // An image that names no palette gives a fresh one.
  t.call("com/nttdocomo/ui/PalettedImage", "setPalette", {pimg, 0});
  const int32_t fresh = t.call("com/nttdocomo/ui/PalettedImage", "getPalette", {pimg});
  // The fresh palette has 256 entries, and its first is 0, so not even the alpha byte is set.
  EXPECT_EQ(t.rt.get(fresh).palette->entries[0], 0);
  EXPECT_EQ(t.rt.get(fresh).palette->count, 256);

  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {pimg, 0});
  EXPECT_EQ(t.image(pimg).transparency_enabled, 0);
  t.call("com/nttdocomo/ui/Image", "setTransparentColor", {img, 0x00FF00});
  // Here the colour is kept as given, with no alpha byte added, unlike a palette entry.
  EXPECT_EQ(t.image(img).transparent_color, 0x00FF00u);
  // Records without image data ignore the image rows.
  const int32_t plain = tovra::new_object(t.rt, 0, 4, 0);
  EXPECT_EQ(t.call("com/nttdocomo/ui/Image", "getGraphics", {plain}), 0);
  EXPECT_EQ(t.call("com/nttdocomo/ui/PalettedImage", "getPalette", {plain}), 0);
  // Nothing is compared after this call: it passes by returning without an exception.
  t.call("com/nttdocomo/ui/Image", "setTransparentEnabled", {plain, 1});
}

TEST(UiRows, MediaManagerImage) {
  TestRuntime t;
  // A name without the resource prefix reads nothing: an empty image all the same.
  const int32_t media = t.call("com/nttdocomo/ui/MediaManager", "getImage", {t.string("title.gif")});
  EXPECT_EQ(t.rt.get(media).kind, ObjectKind::MediaImage);
  const int32_t img = t.call("com/nttdocomo/ui/MediaImage", "getImage", {media});
  // One getImage call makes three records in the order palette, image, media image, so from media
  // the image is one handle back and the palette two.
  EXPECT_EQ(img, media - 1);
  EXPECT_EQ(t.rt.get(img).kind, ObjectKind::PalettedImage);
  EXPECT_EQ(t.rt.get(img - 1).kind, ObjectKind::Palette);
  EXPECT_EQ(t.image(img).palette_ref, img - 1);
  EXPECT_EQ(t.call("com/nttdocomo/ui/MediaImage", "use", {media}), 0);
  const int32_t none = t.call("com/nttdocomo/ui/MediaManager", "getImage", {0});
  EXPECT_EQ(t.rt.get(none).kind, ObjectKind::MediaImage);
}

// Under suppression the drawing rows change nothing.
TEST(UiRows, SuppressionStopsDrawing) {
  TestRuntime t;
  const int32_t img = t.gif_image(small_gif(8, 8, 3));
  const int32_t text = t.string("hello");
  tovra::begin_frame_capture(t.rt);
  t.rt.suppress_side_effects = 1;
  // A copy of the pixels, not a reference, so the later comparison is against the state before the
  // drawing calls.
  const auto canvas = t.rt.canvas;
  t.gfx("setColor", {t.screen, 0xFF0000});
  t.gfx("fillRect", {t.screen, 0, 0, 50, 50});
  t.gfx("drawRect", {t.screen, 0, 0, 50, 50});
  // drawImage has two forms under one name; the descriptor string selects the one that matches the
  // arguments.
  t.gfx("drawImage", {t.screen, img, 0, 0}, "(Lcom/nttdocomo/ui/Image;II)V");
  t.gfx("drawImage", {t.screen, img, 0, 0, 0, 0, 4, 4}, "(Lcom/nttdocomo/ui/Image;IIIIII)V");
  t.gfx("drawScaledImage", {t.screen, img, 0, 0, 16, 16, 0, 0, 8, 8});
  t.gfx("drawString", {t.screen, text, 10, 20});
  EXPECT_EQ(t.rt.canvas, canvas);
  EXPECT_TRUE(tovra::frame_compositor().recording_list().empty());
  // setColor still ran (it is before setFont in the table).
  EXPECT_EQ(t.rt.get(t.screen).value, 0xFF0000);
  t.rt.suppress_side_effects = 0;
}
