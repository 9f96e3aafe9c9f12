// The frame compositor: every drawing call of a game frame on the screen as a
// command list, the previous frame's list, and a snapshot of the canvas and
// text layers from which in-between frames are replayed.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovra {

class DojaRuntime;

enum DrawCommandType : uint8_t {
  kCmdFill = 0,
  kCmdOutline = 1,
  kCmdImage = 2,
  kCmdString = 3,
  kCmdNativeFill = 4,
  kCmdNativeOutline = 5,
  kCmdNativeText = 6,
};

struct DrawCommand {
  uint8_t type = 0;
  int32_t image_ref = 0;
  int32_t image_version = 0;
  int32_t x = 0, y = 0;
  int32_t sx = 0, sy = 0, sw = 0, sh = 0;
  int32_t w = 0, h = 0;
  int32_t flip = 0;
  uint32_t colour = 0;
  uint8_t flag = 1;  // shadow flag of native text
  std::string text;
  int32_t prev_x = 0, prev_y = 0;
  uint8_t matched = 0;
};

// Whether two commands draw the same thing (positions are not compared).
bool draw_commands_equal(const DrawCommand& a, const DrawCommand& b);

// One present the host may make between two game frames.
struct PresentStep {
  bool present = false;   // a picture is due now
  bool inbetween = false;  // show render_inbetween(factor)'s output, else the game's canvas
  float factor = 0.0f;
};

// How the host drives it (frame_compositor() is the one instance):
//  - frame end with a renderer and a texture: finish_frame(canvas, text,
//    hd, hd_scale, interpolate); when interpolating and ready() && moving():
//    render_inbetween(rt, 0.25f) and present output_canvas/text/hd, else the
//    runtime's own layers; then mark_presented().
//  - frame end without a renderer: clear_commands().
//  - Thread.yield's present step: next_present(limit, upper_ms); when it says
//    present, show render_inbetween(rt, factor)'s output if inbetween is set,
//    else the runtime's layers.
class FrameCompositor {
 public:
  static constexpr size_t kMaxCommands = 2048;
  static constexpr int32_t kScreen = 240;

  FrameCompositor();

  // The canvas and text layer hold 240x240 words, the HD layer (240*scale)^2;
  // an HD layer at a scale outside 2..4 is taken as missing (zeros).

  // Graphics.lock of the screen: snapshot the layers, start a new list.
  // Without `take` (nothing can be recorded this frame, so it cannot be
  // matched) the copy is skipped and this frame is not interpolated.
  void lock_snapshot(const uint32_t* canvas, const uint32_t* text, const uint32_t* hd, int32_t scale,
                     bool take = true);
  // The end of a game frame: rotate the lists and match this frame against
  // the previous one (interpolate set), or take the plain snapshot.
  void finish_frame(const uint32_t* canvas, const uint32_t* text, const uint32_t* hd, int32_t scale,
                    bool interpolate);
  // Draws the in-between frame at factor f (0..1) into the output buffers.
  void render_inbetween(DojaRuntime& rt, float f);

  // The Thread.yield schedule: given the present limit (3 with an open battle
  // session, else 4) and the upper bound in ms (35, else 52), says whether a
  // present is due now, counting it. `now_ns` < 0 reads the steady clock.
  PresentStep next_present(int limit, double upper_ms, int64_t now_ns = -1);
  // The host presented the frame end's picture: restart the frame clock.
  void mark_presented(int64_t now_ns = -1);

  void record(DrawCommand&& cmd);  // appends unless the list is full
  void add_covered(int32_t x, int32_t y, int32_t w, int32_t h);
  void mark_image_drawn(int32_t ref);
  int32_t image_version(int32_t ref) const;
  void record_image(int32_t ref, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t w,
                    int32_t h, int32_t flip);
  void set_scale(int32_t scale);
  void clear_commands();

  bool ready() const { return ready_; }
  bool moving() const { return moving_; }
  int32_t present_count() const { return present_count_; }
  void set_present_count(int32_t n) { present_count_ = n; }
  bool recording() const { return recording_; }
  bool capture() const { return capture_; }
  void set_capture(bool on) { capture_ = on; }
  int32_t scale() const { return scale_; }
  int32_t covered_area() const { return covered_; }

  const std::vector<DrawCommand>& recording_list() const { return recording_list_; }
  const std::vector<DrawCommand>& current_list() const { return current_; }
  const std::vector<DrawCommand>& previous_list() const { return previous_; }

  uint32_t* output_canvas() { return out_canvas_.data(); }
  uint32_t* output_text() { return out_text_.data(); }
  uint32_t* output_hd() { return out_hd_.data(); }
  const std::vector<uint32_t>& snapshot_canvas() const { return snap_canvas_; }

  static int64_t now_ns();

 private:
  void take_snapshot(const uint32_t* canvas, const uint32_t* text, const uint32_t* hd);
  void match();

  std::unordered_map<int32_t, int32_t> draw_counts_;
  std::vector<uint32_t> snap_canvas_, snap_text_, snap_hd_;
  std::vector<uint32_t> out_canvas_, out_text_, out_hd_;
  int32_t scale_ = 3;
  std::vector<DrawCommand> previous_, current_, recording_list_;
  std::vector<uint8_t> taken_;
  // Previous commands by 16-pixel cell and content hash (and again by
  // sprite hash): a search reads the chain of one (cell, hash) pair, that is
  // only the commands near it that can be equal. Built once per matching,
  // in buffers kept from frame to frame.
  struct Bucket {
    uint32_t hash;
    int32_t cell;  // -1: free
    int32_t begin, end;  // its commands in the item list, in list order
  };
  struct PrevItem {
    int32_t x, y, j;
  };
  void build_index(std::vector<Bucket>& table, std::vector<PrevItem>& items, const std::vector<uint32_t>& hashes);
  std::vector<int32_t> bucket_of_;  // each previous command's bucket while indexing
  std::vector<Bucket> by_content_, by_sprite_;
  std::vector<PrevItem> content_items_, sprite_items_;
  std::vector<uint32_t> prev_sprite_;
  // Content hash of each command of the current and previous list; the
  // current list's become the previous list's when the lists rotate.
  std::vector<uint32_t> cur_hash_, prev_hash_;
  bool cur_hash_valid_ = false, prev_hash_valid_ = false;
  int32_t covered_ = 0;
  bool recording_ = false, capture_ = false, ready_ = false, moving_ = false;
  int32_t present_count_ = 4;
  int64_t frame_time_ns_ = 0;
  // The HD buffers known to hold only zeros: an in-between frame over an
  // empty HD snapshot then skips the HD copy and the clears that could only
  // write zeros over zeros.
  // The snapshot's HD zero test is made when an in-between frame needs it.
  bool snap_hd_zero_ = true, snap_hd_tested_ = true, out_hd_zero_ = true;
  bool snap_stale_ = false;  // the lock skipped its snapshot
};

// The one compositor of the process.
FrameCompositor& frame_compositor();

// Recorders of the global compositor. The Graphics ones append whenever the
// caller's gate is open; the native ones also need the recording flag.
void record_rect(bool fill, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void record_string(const std::string& utf8, int32_t x, int32_t y, uint32_t colour);
void record_native_fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void record_native_outline(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void record_native_text(const std::string& utf8, int32_t x, int32_t y, uint32_t colour, uint8_t shadow);
void mark_image_drawn(int32_t ref);
// Drops every command list (state jumps: rollback, match start and end).
void reset_draw_commands();

// Test hooks.
void begin_frame_capture(DojaRuntime& rt);
bool render_inbetween_for_test(DojaRuntime& rt, float factor, uint32_t* out57600);
int32_t image_draw_count(DojaRuntime& rt, int32_t ref);

}  // namespace tovra
