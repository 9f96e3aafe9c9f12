// The texts a screen draws, read from the frame compositor's command list
// rather than from pixels: the string, its place, its colour and whether it
// is shadowed, free of the machine's fonts. A golden screen keeps them as a
// plain list beside its picture (<name>.texts), one drawn text a line.
//
// After a deliberate change of a screen's texts, write the lists anew with
// TOVRA_UPDATE_GOLDENS=1, as for the pictures, and read the diff.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"

namespace tovra::test {

struct DrawnText {
  std::string text;
  int32_t x = 0, y = 0;
  uint32_t colour = 0;  // ARGB as drawn
  bool native = false;  // the runtime's own text call, else Graphics.drawString
  bool shadow = false;  // native text only

  bool operator==(const DrawnText& o) const {
    return text == o.text && x == o.x && y == o.y && colour == o.colour && native == o.native && shadow == o.shadow;
  }
  // "x y aarrggbb kind text", the kind one of string, text, shadowed; line
  // ends in the text as \n.
  std::string line() const {
    char head[64];
    std::snprintf(head, sizeof head, "%d %d %08x %s ", x, y, colour,
                  native ? (shadow ? "shadowed" : "text") : "string");
    std::string out = head;
    for (char c : text) {
      if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\\')
        out += "\\\\";
      else
        out += c;
    }
    return out;
  }
};

// Records the texts drawn on the screen from its construction on. Each frame
// lock starts the compositor's list anew, so `take()` (before and after a
// frame that locks, or at any point in between) moves what the list holds
// into `texts`; `texts` keeps each distinct text once, in the order first
// drawn, so a screen redrawn over several frames lists its texts once.
class DrawnTexts {
 public:
  explicit DrawnTexts(DojaRuntime& rt) : rt_(rt) { arm(); }
  ~DrawnTexts() { reset_draw_commands(); }
  DrawnTexts(const DrawnTexts&) = delete;
  DrawnTexts& operator=(const DrawnTexts&) = delete;

  void take() {
    const std::vector<DrawCommand>& list = frame_compositor().recording_list();
    EXPECT_LT(list.size(), FrameCompositor::kMaxCommands) << "more drawing calls than one list records: take() sooner";
    for (const DrawCommand& c : list) {
      if (c.type != kCmdString && c.type != kCmdNativeText) continue;
      DrawnText t;
      t.text = c.text;
      t.x = c.x;
      t.y = c.y;
      t.colour = c.colour;
      t.native = c.type == kCmdNativeText;
      t.shadow = t.native && c.flag != 0;
      bool known = false;
      for (const DrawnText& k : texts) known = known || k == t;
      if (!known) texts.push_back(std::move(t));
    }
    arm();
  }
  // Forgets what was drawn so far: the list starts at the screen to compare.
  void restart() {
    texts.clear();
    arm();
  }
  // The first text drawn that is `s`, or null.
  const DrawnText* find(const std::string& s) {
    take();
    for (const DrawnText& t : texts)
      if (t.text == s) return &t;
    return nullptr;
  }

  std::string listing() const {
    std::string out;
    for (const DrawnText& t : texts) out += t.line() + "\n";
    return out;
  }

  // Compares the texts with <folder>/<name>.texts (written anew first when
  // TOVRA_UPDATE_GOLDENS is set); a mismatch names the first line that
  // differs and keeps the list in the build folder.
  void expect_golden(const std::string& folder, const std::string& name) {
    take();
    const std::string path = std::string(TOVRA_SOURCE_DIR) + "/" + folder + "/" + name + ".texts";
    const std::string actual = listing();
    if (std::getenv("TOVRA_UPDATE_GOLDENS") != nullptr) {
      ASSERT_TRUE(platform::write_file_atomic(path, actual)) << path;
    }
    std::string expected;
    ASSERT_TRUE(platform::read_file(path, expected)) << path;
    if (expected == actual) return;
    std::istringstream a(actual), e(expected);
    std::string la, le;
    int line = 1;
    for (;; ++line) {
      const bool more_a = static_cast<bool>(std::getline(a, la)), more_e = static_cast<bool>(std::getline(e, le));
      if (!more_a && !more_e) break;
      if (!more_a) la = "(none)";
      if (!more_e) le = "(none)";
      if (la != le) break;
    }
    const std::string keep = std::string(TOVRA_BINARY_DIR) + "/" + name + ".texts";
    platform::write_file_atomic(keep, actual);
    ADD_FAILURE() << name << ": the drawn texts differ from " << path << " at line " << line << "\n  expected: " << le
                  << "\n  drawn:    " << la << "\nthe drawn list is in " << keep;
  }

  std::vector<DrawnText> texts;

 private:
  void arm() {
    reset_draw_commands();
    begin_frame_capture(rt_);
  }
  DojaRuntime& rt_;
};

}  // namespace tovra::test
