// Calls resolved once by the addresses of their names must behave exactly
// as calls matched by name, and names in writable memory must never be
// served from what an earlier call at the same address resolved to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

using namespace tovra;

namespace {

// Only the pointers are stored, so calling twice with one Names built from literals hands
// invoke_native the same three addresses both times.
struct Names {
  const char* cls;
  const char* method;
  const char* desc;
};

// The same triple through literal names (resolved once) and through copies
// in writable memory (matched by name every time).
struct Twin {
  DojaRuntime& rt;
  uint64_t call_literal(const Names& n, std::vector<uint64_t> args) {
    // Zeros fill the list up to ten slots, matching the count passed to invoke_native whatever
    // number of arguments a test gives.
    args.resize(10, 0);
    // The marker lets a test tell a written result from an untouched slot: the void setColor calls
    // below expect 0, so the call itself must have stored it.
    uint64_t out = 0xDEADBEEF;
    invoke_native(rt, &out, n.cls, n.method, n.desc, args.data(), 10);
    return out;
  }
  uint64_t call_copied(const Names& n, std::vector<uint64_t> args) {
    args.resize(10, 0);
    // These strings live only for this call, so a later call may find other text at the same
    // addresses. That is why a resolution must not be remembered for them.
    const std::string cls = n.cls, method = n.method, desc = n.desc;
    uint64_t out = 0xDEADBEEF;
    invoke_native(rt, &out, cls.c_str(), method.c_str(), desc.c_str(), args.data(), 10);
    return out;
  }
};

TEST(DispatchResolve, HotRowsMatchTheRowsByName) {
  DojaRuntime rt;
  Twin twin{rt};
  HeapObject g;
  g.kind = ObjectKind::Graphics;
  const int32_t screen = rt.append(std::move(g));
  // Set before the drawing below, whose pixels are read back from rt.canvas.
  rt.screen_graphics = screen;
  const auto ref = [](int32_t r) { return slot_from_int(r); };

  const Names rgb{"com/nttdocomo/ui/Graphics", "getColorOfRGB", "(III)I"};
  // The arguments go below 0 and above 255 on purpose (v = 256 gives 256, 768, -256). Only
  // agreement between the two ways is checked, not a particular colour.
  for (int v : {0, 7, 255, 256, -1}) {
    EXPECT_EQ(twin.call_literal(rgb, {slot_from_int(v), slot_from_int(v * 3), slot_from_int(-v)}),
              twin.call_copied(rgb, {slot_from_int(v), slot_from_int(v * 3), slot_from_int(-v)}));
  }
  const Names set_color{"com/nttdocomo/ui/Graphics", "setColor", "(I)V"};
  // The two calls set different colours, so the second check cannot pass on the value the first
  // one left.
  EXPECT_EQ(twin.call_literal(set_color, {ref(screen), slot_from_int(0x123456)}), 0u);
  EXPECT_EQ(rt.get(screen).value, 0x123456);
  EXPECT_EQ(twin.call_copied(set_color, {ref(screen), slot_from_int(0x654321)}), 0u);
  EXPECT_EQ(rt.get(screen).value, 0x654321);

  // Drawing: the same pixels either way.
  const Names fill{"com/nttdocomo/ui/Graphics", "fillRect", "(IIII)V"};
  const Names outline{"com/nttdocomo/ui/Graphics", "drawRect", "(IIII)V"};
  const Names text{"com/nttdocomo/ui/Graphics", "drawString", "(Ljava/lang/String;II)V"};
  const int32_t label = new_string(rt, "HP 12");
  auto draw = [&](bool literal) {
    // Start from the same opaque black, or the second pass would be compared with the first one's
    // pixels still in place.
    std::fill(rt.canvas.begin(), rt.canvas.end(), 0xFF000000u);
    auto call = [&](const Names& n, std::vector<uint64_t> a) {
      return literal ? twin.call_literal(n, std::move(a)) : twin.call_copied(n, std::move(a));
    };
    call(set_color, {ref(screen), slot_from_int(0xFF8040)});
    call(fill, {ref(screen), slot_from_int(3), slot_from_int(4), slot_from_int(30), slot_from_int(9)});
    call(outline, {ref(screen), slot_from_int(50), slot_from_int(60), slot_from_int(7), slot_from_int(5)});
    call(text, {ref(screen), ref(label), slot_from_int(10), slot_from_int(40)});
    return rt.canvas;
  };
  // draw returns the canvas by value, so this copy survives the second pass clearing and redrawing
  // it.
  const std::vector<uint32_t> by_literal = draw(true);
  EXPECT_EQ(by_literal, draw(false));
  // The filled rectangle starts at x 3, y 4, which is pixel 4 * 240 + 3 = 963. Without this check
  // two passes that both drew nothing would count as equal.
  EXPECT_NE(by_literal[4 * 240 + 3], 0xFF000000u);

  // StringBuffer.append in all its forms, String.length, Random.nextInt.
  const int32_t sb = new_object(rt, 0, 4, 0);
  twin.call_literal({"java/lang/StringBuffer", "<init>", "()V"}, {ref(sb)});
  const Names forms[] = {
      {"java/lang/StringBuffer", "append", "(I)Ljava/lang/StringBuffer;"},
      {"java/lang/StringBuffer", "append", "(C)Ljava/lang/StringBuffer;"},
      {"java/lang/StringBuffer", "append", "(Ljava/lang/String;)Ljava/lang/StringBuffer;"},
      {"java/lang/StringBuffer", "append", "(Ljava/lang/Object;)Ljava/lang/StringBuffer;"},
  };
  const int32_t word = new_string(rt, "ab");
  std::string built[2];
  for (bool literal : {true, false}) {
    // Both passes share one buffer, so it is emptied before each.
    rt.get(sb).text.clear();
    for (size_t f = 0; f < 4; ++f) {
      const Names& n = forms[f];
      // The int and char forms take plain numbers; the String and Object forms take a reference
      // and then null, which must append the word "null".
      const std::vector<uint64_t> values =
          f < 2 ? std::vector<uint64_t>{slot_from_int(-12), slot_from_int(0x3042)} : std::vector<uint64_t>{ref(word), 0};
      for (uint64_t arg : values) {
        const uint64_t r = literal ? twin.call_literal(n, {ref(sb), arg}) : twin.call_copied(n, {ref(sb), arg});
        // append returns its receiver, which is what lets Java code chain the calls.
        EXPECT_EQ(r, ref(sb));
      }
    }
    built[literal ? 0 : 1] = rt.get(sb).text;
  }
  EXPECT_EQ(built[0], built[1]);
  // rfind with position 0 tests for a prefix: the int form ran first, with -12.
  EXPECT_EQ(built[0].rfind("-12", 0), 0u);
  // The three bytes are 0x3042 in UTF-8, the char form's last append, followed by "ab" and "null"
  // from both reference forms. The literal is split because a and b are hex digits and would
  // otherwise extend the \x82 escape.
  EXPECT_NE(built[0].find("\xE3\x81\x82" "abnullabnull"), std::string::npos);

  const Names length{"java/lang/String", "length", "()I"};
  EXPECT_EQ(twin.call_literal(length, {ref(word)}), 2u);
  EXPECT_EQ(twin.call_copied(length, {ref(word)}), 2u);

  const Names next{"java/util/Random", "nextInt", "()I"};
  const int32_t r1 = new_object(rt, 0, 4, 0), r2 = new_object(rt, 0, 4, 0);
  // nextInt advances the generator's state, so each way gets its own generator with an equal seed;
  // sharing one would make the two results differ.
  rt.get(r1).seed = rt.get(r2).seed = 0x5DEECE66DLL;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(twin.call_literal(next, {ref(r1)}), twin.call_copied(next, {ref(r2)}));
}

TEST(DispatchResolve, AThrowingHotRowLeavesTheResultSlot) {
  DojaRuntime rt;
  // Slot 0 is the receiver, so every triple below is called on null.
  uint64_t args[4] = {0, 0, 0, 0};
  const char* const triples[][3] = {
      {"java/lang/String", "length", "()I"},
      {"java/util/Random", "nextInt", "()I"},
      {"java/lang/StringBuffer", "append", "(I)Ljava/lang/StringBuffer;"},
      {"com/nttdocomo/ui/Graphics", "setColor", "(I)V"},
      {"com/nttdocomo/ui/Graphics", "fillRect", "(IIII)V"},
  };
  for (const auto& t : triples) {
    // Twice: the first call resolves the triple, the second uses it.
    for (int round = 0; round < 2; ++round) {
      uint64_t out = 0xDEADBEEF;
      EXPECT_THROW(invoke_native(rt, &out, t[0], t[1], t[2], args, 4), JavaException) << t[0] << "." << t[1];
      // The marker is still there, so a row that throws has not stored a result first.
      EXPECT_EQ(out, 0xDEADBEEFu);
    }
  }
}

TEST(DispatchResolve, NamesInWritableMemoryAreMatchedEveryCall) {
  // One buffer at one address names first String.length, then
  // String.charAt: the second call must reach charAt.
  DojaRuntime rt;
  const int32_t s = new_string(rt, "xyz");
  // length ignores the second slot; charAt takes it as the index, and index 1 of "xyz" is 'y'.
  uint64_t args[2] = {slot_from_int(s), slot_from_int(1)};
  char cls[] = "java/lang/String";
  // The buffers are larger than their first names so that the longer "charAt" and "(I)C" fit when
  // copied over them.
  char method[16] = "length";
  char desc[8] = "()I";
  uint64_t out = 0;
  invoke_native(rt, &out, cls, method, desc, args, 2);
  EXPECT_EQ(out, 3u);
  // The repeat gives a resolution wrongly tied to these addresses the chance to be stored and used
  // before the text changes.
  invoke_native(rt, &out, cls, method, desc, args, 2);
  EXPECT_EQ(out, 3u);
  std::strcpy(method, "charAt");
  std::strcpy(desc, "(I)C");
  invoke_native(rt, &out, cls, method, desc, args, 2);
  EXPECT_EQ(out, static_cast<uint64_t>('y'));
  // And a class no row names answers 0 however often it is called.
  std::strcpy(cls, "java/lang/Math");
  for (int i = 0; i < 2; ++i) {
    // Set to 7 again so that the 0 expected below must come from this call.
    out = 7;
    invoke_native(rt, &out, cls, method, desc, args, 2);
    EXPECT_EQ(out, 0u);
  }
}

}  // namespace
