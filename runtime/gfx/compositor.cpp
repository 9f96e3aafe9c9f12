/*
 * Records the drawing commands of a frame, pairs them with those of the frame before and replays
 * them at positions between the two. A lock saves the screen layers and opens the recording, the
 * record functions fill the list, and finish_frame rotates the lists and then either matches them
 * or saves the finished layers instead. After that next_present decides from the elapsed time
 * whether a presentation is due and whether it is an in-between one, which render_inbetween draws
 * into buffers of its own. The free functions at the end all work on one global compositor, so the
 * lists, snapshots and image counters are shared by every caller.
 */
#include "runtime/gfx/compositor.h"

#include <algorithm>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "runtime/doja_runtime.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/images.h"

namespace tovra {

namespace {
constexpr size_t kPixels = static_cast<size_t>(FrameCompositor::kScreen) * FrameCompositor::kScreen;
constexpr int32_t kMatchArea = 38400;  // two thirds of the screen

// Cells of 16 pixels over the screen and a margin; positions beyond fall
// into the border cells. Two positions at most 16 apart lie in the same or
// neighbouring cells.
constexpr int32_t kCell = 16, kCellMin = -2, kCells = 20;
// Division that rounds down, also below zero: -1 gives (1 + 15) / 16 = 1, hence cell -1, where
// plain division would give 0. The 64-bit step keeps negating the smallest int32 from overflowing.
// The result is shifted to 0..19, so 0 maps to 2 and 300 to 19.
inline int32_t cell_of(int32_t v) {
  const int32_t c = (v >= 0 ? v / kCell : -((-static_cast<int64_t>(v) + kCell - 1) / kCell));
  return std::clamp(c, kCellMin, kCellMin + kCells - 1) - kCellMin;
}

// dst sets the length, so src must hold at least dst.size() words; a null src stands for an empty
// layer.
void copy_or_zero(std::vector<uint32_t>& dst, const uint32_t* src) {
  if (src)
    std::memcpy(dst.data(), src, dst.size() * sizeof(uint32_t));
  else
    std::fill(dst.begin(), dst.end(), 0u);
}

bool all_zero(const std::vector<uint32_t>& v) {
  uint32_t any = 0;
  for (uint32_t w : v) any |= w;
  return any == 0;
}

inline int32_t iabs(int32_t v) { return v < 0 ? -v : v; }

// The multiplication carries differences upwards and the shift folds them back down, so the order
// in which the fields are mixed matters.
inline uint32_t mix(uint32_t h, uint32_t v) {
  h = (h ^ v) * 0x9E3779B1u;
  return h ^ (h >> 15);
}
inline uint32_t mix(uint32_t h, int32_t v) { return mix(h, static_cast<uint32_t>(v)); }

// Equal for commands that draw_commands_equal takes as equal: the fields it
// compares, mixed.
uint32_t content_hash(const DrawCommand& c) {
  // The position is left out on purpose: a command that moved must keep its hash to be found
  // again. A field added here must also be compared in draw_commands_equal, or equal commands
  // would land in different buckets and be missed.
  uint32_t h = mix(0x811C9DC5u, uint32_t{c.type});
  switch (c.type) {
    case kCmdImage:
      for (int32_t v : {c.image_ref, c.image_version, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flip}) h = mix(h, v);
      return h;
    case kCmdNativeText:
      h = mix(h, uint32_t{c.flag});
      [[fallthrough]];
    case kCmdString:
      return mix(mix(h, c.colour), static_cast<uint32_t>(std::hash<std::string>{}(c.text)));
    default:
      return mix(mix(mix(h, c.w), c.h), c.colour);
  }
}

// Equal for image commands of one sprite sheet cell size: the fields the
// animated-sprite pass compares (the source position left out).
uint32_t sprite_hash(const DrawCommand& c) {
  // Other types share the hash 0, which an image could also reach by chance, so the search still
  // checks the type. Flip is not mixed in because that pass ignores it.
  if (c.type != kCmdImage) return 0;
  uint32_t h = 0x2545F491u;
  for (int32_t v : {c.image_ref, c.image_version, c.sw, c.sh, c.w, c.h}) h = mix(h, v);
  return h;
}

// Whether replaying the command can put anything but zeros into the HD
// layer: text, and images with HD text of their own. Rectangles, fades and
// other images only clear or fade HD cells.
bool writes_hd(DojaRuntime& rt, const DrawCommand& c) {
  // A false answer lets render_inbetween draw the command without the HD layer, so a new command
  // type that can write HD text has to return true here or its text would be lost there.
  switch (c.type) {
    case kCmdString:
    case kCmdNativeText:
      return true;
    case kCmdImage: {
      // The reference was recorded earlier, so it is checked against the present heap before it is
      // used as an index.
      if (c.image_ref <= 0 || static_cast<uint64_t>(c.image_ref) >= rt.object_count()) return false;
      const ImageData* img = rt.heap[static_cast<size_t>(c.image_ref)].image.get();
      return img && !img->paletted && !img->hd_text.empty();
    }
    default:
      return false;
  }
}
}  // namespace

// Compares content only; callers check the position themselves, exactly in pass 1 and within a
// window in pass 2. The image version counts too, so an image drawn into since then is no longer
// equal.
bool draw_commands_equal(const DrawCommand& a, const DrawCommand& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case kCmdImage:
      return a.image_ref == b.image_ref && a.image_version == b.image_version && a.sx == b.sx && a.sy == b.sy &&
             a.sw == b.sw && a.sh == b.sh && a.w == b.w && a.h == b.h && a.flip == b.flip;
    case kCmdString:
      return a.colour == b.colour && a.text == b.text;
    case kCmdNativeText:
      return a.colour == b.colour && a.flag == b.flag && a.text == b.text;
    default:
      return a.w == b.w && a.h == b.h && a.colour == b.colour;
  }
}

FrameCompositor::FrameCompositor()
    : snap_canvas_(kPixels, 0u), snap_text_(kPixels, 0u), out_canvas_(kPixels, 0u), out_text_(kPixels, 0u) {
  // Gives both HD buffers a size before anything can use them.
  set_scale(3);
  // All three lists get full capacity because finish_frame swaps their storage around; recording
  // then needs no reallocation of the lists.
  recording_list_.reserve(kMaxCommands);
  current_.reserve(kMaxCommands);
  previous_.reserve(kMaxCommands);
}

int64_t FrameCompositor::now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FrameCompositor::set_scale(int32_t scale) {
  // Values outside 2..4 are clamped, so callers compare their scale with scale_ before handing
  // over an HD layer. With scale 1 the buffers hold 480x480 pixels, and copying from a 240x240
  // layer would read past its end.
  scale_ = std::clamp(scale, 2, 4);
  const size_t n = static_cast<size_t>(kScreen * scale_) * static_cast<size_t>(kScreen * scale_);
  // A new size drops the old content, and the flags have to follow, since they now describe
  // freshly zeroed buffers. An unchanged size leaves content and flags alone.
  if (snap_hd_.size() != n) {
    snap_hd_.assign(n, 0u);
    snap_hd_zero_ = snap_hd_tested_ = true;
  }
  if (out_hd_.size() != n) {
    out_hd_.assign(n, 0u);
    out_hd_zero_ = true;
  }
}

void FrameCompositor::take_snapshot(const uint32_t* canvas, const uint32_t* text, const uint32_t* hd) {
  copy_or_zero(snap_canvas_, canvas);
  copy_or_zero(snap_text_, text);
  // A snapshot already known to be zeros is not zeroed again.
  if (hd != nullptr || !snap_hd_tested_ || !snap_hd_zero_) copy_or_zero(snap_hd_, hd);
  // For a real layer the zero test is put off until render_inbetween needs it, as many snapshots
  // may be replaced before that. snap_hd_zero_ means something only while snap_hd_tested_ is true.
  snap_hd_zero_ = hd == nullptr;
  snap_hd_tested_ = hd == nullptr;
  snap_stale_ = false;
}

void FrameCompositor::lock_snapshot(const uint32_t* canvas, const uint32_t* text, const uint32_t* hd, int32_t scale,
                                    bool take) {
  set_scale(scale);
  if (take)
    take_snapshot(canvas, text, scale == scale_ ? hd : nullptr);
  else
    snap_stale_ = true;
  recording_list_.clear();
  recording_ = true;
  covered_ = 0;
}

void FrameCompositor::finish_frame(const uint32_t* canvas, const uint32_t* text, const uint32_t* hd, int32_t scale,
                                   bool interpolate) {
  recording_ = false;
  // The order matters: the last frame's commands become previous_, the recording becomes current_,
  // and the oldest list returns as the empty recording list with its capacity kept.
  previous_.swap(current_);
  current_.swap(recording_list_);
  recording_list_.clear();
  // The hashes move along with their lists, so the next match can reuse them. They are valid only
  // if the last frame got as far as match().
  prev_hash_.swap(cur_hash_);
  prev_hash_valid_ = cur_hash_valid_;
  cur_hash_valid_ = false;
  const int32_t c = covered_;
  covered_ = 0;
  frame_time_ns_ = now_ns();
  ready_ = false;
  moving_ = false;
  // 4 means that next_present has nothing to offer; match() lowers it to 1 when enough commands
  // were paired.
  present_count_ = 4;
  const int32_t nc = static_cast<int32_t>(current_.size()), np = static_cast<int32_t>(previous_.size());
  // Matching needs a snapshot from this lock, commands in both frames, enough drawn area and lists
  // of similar length. For 100 commands the lengths may differ by 60, for 20 commands by 16 rather
  // than 12. Both lists being non-empty is also what lets match() read their first elements.
  if (interpolate && !snap_stale_ && nc > 0 && np > 0 && c >= kMatchArea &&
      iabs(nc - np) <= std::max(16, nc * 3 / 5)) {
    match();
    return;  // the snapshot keeps its lock-time content
  }
  set_scale(scale);
  // When no match is tried, the snapshot holds the finished frame rather than the layers as they
  // were at the lock.
  take_snapshot(canvas, text, scale == scale_ ? hd : nullptr);
}

namespace {
constexpr size_t kBuckets = 4096;  // a power of two, at least twice kMaxCommands
// Probing stops at an empty slot. With at most kMaxCommands entries at least half of the slots
// stay empty, so it ends; the power of two lets the mask do the wrap-around.
static_assert(kBuckets >= 2 * FrameCompositor::kMaxCommands && (kBuckets & (kBuckets - 1)) == 0);
inline size_t bucket_of(uint32_t hash, int32_t cell) {
  // The shift keeps the upper 12 bits of the product, which is exactly the range 0..4095.
  return static_cast<size_t>((hash ^ (static_cast<uint32_t>(cell) * 0x9E3779B1u)) * 0x85EBCA6Bu >> 20) &
         (kBuckets - 1);
}
inline int32_t cell_at(int32_t x, int32_t y) { return cell_of(y) * kCells + cell_of(x); }
}  // namespace

void FrameCompositor::build_index(std::vector<Bucket>& table, std::vector<PrevItem>& items,
                                  const std::vector<uint32_t>& hashes) {
  const std::vector<DrawCommand>& P = previous_;
  // A cell of -1 marks an empty slot; real cells are 0 or more.
  table.assign(kBuckets, Bucket{0, -1, 0, 0});
  bucket_of_.resize(P.size());
  for (size_t j = 0; j < P.size(); ++j) {
    const int32_t cell = cell_at(P[j].x, P[j].y);
    // Steps to the next slot until it finds this pair of hash and cell or an empty slot. The
    // lookup in match() must probe in the same way.
    size_t b = bucket_of(hashes[j], cell);
    while (table[b].cell >= 0 && (table[b].cell != cell || table[b].hash != hashes[j])) b = (b + 1) & (kBuckets - 1);
    table[b].hash = hashes[j];
    table[b].cell = cell;
    ++table[b].end;  // the count, until the ranges are laid out
    bucket_of_[j] = static_cast<int32_t>(b);
  }
  // Each bucket's commands side by side, so that a search reads them in a
  // row rather than following links.
  int32_t at = 0;
  // Turns the counts into ranges: buckets with 2 and 3 commands get [0, 2) and [2, 5). end is then
  // set back to begin to serve as the write position while the items are filled in.
  for (Bucket& k : table) {
    if (k.cell < 0) continue;
    k.begin = at;
    at += k.end;
    k.end = k.begin;
  }
  items.resize(P.size());
  // Filling in list order leaves each bucket sorted by index, which the tie rule of pass 1 relies
  // on, and moves end to one past the bucket's last item.
  for (size_t j = 0; j < P.size(); ++j) {
    Bucket& k = table[static_cast<size_t>(bucket_of_[j])];
    items[static_cast<size_t>(k.end++)] = PrevItem{P[j].x, P[j].y, static_cast<int32_t>(j)};
  }
}

void FrameCompositor::match() {
  std::vector<DrawCommand>& C = current_;
  const std::vector<DrawCommand>& P = previous_;
  const int32_t nc = static_cast<int32_t>(C.size()), np = static_cast<int32_t>(P.size());
  // Marks previous commands that already have a partner, so that no two current commands share
  // one.
  taken_.assign(static_cast<size_t>(np), 0);
  int32_t matched = 0;

  // True when both frames open with the same unchanged image at the origin, drawn large enough to
  // cover the screen. It selects which form pass 3 takes.
  const bool backdrop = C[0].type == kCmdImage && P[0].type == kCmdImage && C[0].image_ref == P[0].image_ref &&
                        C[0].image_version == P[0].image_version && C[0].x == 0 && C[0].y == 0 && P[0].x == 0 &&
                        P[0].y == 0 && C[0].w >= kScreen && C[0].h >= kScreen;

  // Hashes are left over from the last frame only if that frame was matched as well; otherwise
  // they are computed again.
  if (!prev_hash_valid_ || prev_hash_.size() != P.size()) {
    prev_hash_.resize(P.size());
    for (size_t j = 0; j < P.size(); ++j) prev_hash_[j] = content_hash(P[j]);
  }
  prev_hash_valid_ = true;
  cur_hash_.resize(C.size());
  for (size_t i = 0; i < C.size(); ++i) cur_hash_[i] = content_hash(C[i]);
  cur_hash_valid_ = true;
  build_index(by_content_, content_items_, prev_hash_);

  // The previous commands in `cell` with hash `hash`.
  static constexpr Bucket kNone{0, -1, 0, 0};
  auto bucket = [](const std::vector<Bucket>& table, uint32_t hash, int32_t cell) -> const Bucket& {
    for (size_t b = bucket_of(hash, cell);; b = (b + 1) & (kBuckets - 1)) {
      const Bucket& k = table[b];
      // An empty slot proves that the pair is absent, and the empty range of kNone lets callers
      // loop without a special case.
      if (k.cell < 0) return kNone;
      if (k.cell == cell && k.hash == hash) return k;
    }
  };

  // Pass 1: unchanged and in place, nearest list position first, then the
  // lower index (as a scan in list order outwards from i chooses). A
  // candidate is compared in full only when it would be chosen.
  for (int32_t i = 0; i < nc; ++i) {
    DrawCommand& ci = C[static_cast<size_t>(i)];
    int32_t best = -1, best_d = 0;
    const Bucket& k = bucket(by_content_, cur_hash_[static_cast<size_t>(i)], cell_at(ci.x, ci.y));
    for (int32_t n = k.begin; n < k.end; ++n) {
      const PrevItem& it = content_items_[static_cast<size_t>(n)];
      const int32_t j = it.j, d = iabs(i - j);
      // The exact position is still compared, because a cell spans 16 pixels and the border cells
      // also take in everything farther out.
      if (it.x == ci.x && it.y == ci.y && !taken_[static_cast<size_t>(j)] && (best < 0 || d < best_d) &&
          draw_commands_equal(ci, P[static_cast<size_t>(j)])) {
        best = j;  // in list order, so a tie keeps the lower index
        best_d = d;
        if (d == 0) break;
      }
    }
    if (best < 0) continue;
    taken_[static_cast<size_t>(best)] = 1;
    ci.prev_x = ci.x;
    ci.prev_y = ci.y;
    ci.matched = 1;
    ++matched;
  }

  // Best untaken previous command within (max_dx, max_dy) of C[i] with hash
  // `want` in `table` that `fits`; the lowest score wins, then the lowest
  // index.
  auto nearest = [&](int32_t i, int32_t max_dx, int32_t max_dy, const std::vector<Bucket>& table,
                     const std::vector<PrevItem>& items, uint32_t want, auto fits) {
    const DrawCommand& ci = C[static_cast<size_t>(i)];
    // Only the cells the window reaches (cells only grow with the position).
    auto reach = [](int32_t v, int32_t d) {
      // Adding in 64 bits and clamping keeps positions near the int32 limits from wrapping to the
      // other side. For x = 20 and a reach of 16 the window is 4..36, which touches three cells.
      return cell_of(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(v) + d, INT32_MIN, INT32_MAX)));
    };
    const int32_t gx0 = reach(ci.x, -max_dx), gx1 = reach(ci.x, max_dx);
    const int32_t gy0 = reach(ci.y, -max_dy), gy1 = reach(ci.y, max_dy);
    int32_t best = -1, best_score = 0;
    for (int32_t gy = gy0; gy <= gy1; ++gy) {
      for (int32_t gx = gx0; gx <= gx1; ++gx) {
        const Bucket& k = bucket(table, want, gy * kCells + gx);
        for (int32_t n = k.begin; n < k.end; ++n) {
          const PrevItem& it = items[static_cast<size_t>(n)];
          const int64_t dx = std::abs(static_cast<int64_t>(it.x) - ci.x), dy = std::abs(static_cast<int64_t>(it.y) - ci.y);
          if (dx > max_dx || dy > max_dy) continue;
          const int32_t j = it.j;
          if (taken_[static_cast<size_t>(j)]) continue;
          // Distance outweighs list order, since the list part is capped at 15 and one pixel
          // counts 16. A candidate 2 pixels away and 40 places off scores 47 and beats one 3
          // pixels away and 2 places off with 50.
          const int32_t score = static_cast<int32_t>(dx + dy) * 16 + std::min(iabs(i - j), 15);
          if ((best < 0 || score < best_score || (score == best_score && j < best)) &&
              fits(P[static_cast<size_t>(j)])) {
            best = j;
            best_score = score;
          }
        }
      }
    }
    return best;
  };

  // Pass 2: moved a little.
  for (int32_t i = 0; i < nc; ++i) {
    DrawCommand& ci = C[static_cast<size_t>(i)];
    // Types numbered above kCmdString take no part in this pass.
    if (ci.matched || ci.type > kCmdString) continue;
    const int32_t best = nearest(i, 16, 15, by_content_, content_items_, cur_hash_[static_cast<size_t>(i)],
                                 [&](const DrawCommand& pj) { return draw_commands_equal(ci, pj); });
    if (best < 0) continue;
    taken_[static_cast<size_t>(best)] = 1;
    ci.prev_x = P[static_cast<size_t>(best)].x;
    ci.prev_y = P[static_cast<size_t>(best)].y;
    ci.matched = 1;
    ++matched;
  }

  // Pass 3.
  auto small = [](const DrawCommand& c) { return c.w <= 64 && c.h <= 64; };
  if (backdrop) {
    // Parts of one sprite drawn side by side move together or not at all.
    for (int32_t i = 0; i < nc; ++i) {
      DrawCommand& ci = C[static_cast<size_t>(i)];
      if (ci.type != kCmdImage || !ci.matched || !small(ci)) continue;
      // Looks at the commands just before and after in the list that use the same image and lie
      // within 32 pixels. If one of them is unmatched or moved by another amount, this part gives
      // up its own movement.
      const int32_t mx = ci.x - ci.prev_x, my = ci.y - ci.prev_y;
      if (mx == 0 && my == 0) continue;
      for (int32_t n : {i - 1, i + 1}) {
        if (n < 0 || n >= nc) continue;
        const DrawCommand& cn = C[static_cast<size_t>(n)];
        if (cn.type != kCmdImage || cn.image_ref != ci.image_ref || !small(cn)) continue;
        if (iabs(cn.x - ci.x) > 32 || iabs(cn.y - ci.y) > 32) continue;
        if (cn.matched && cn.x - cn.prev_x == mx && cn.y - cn.prev_y == my) continue;
        // The part stays matched but is drawn at its new position at once. As the loop runs
        // upwards, the next part sees this one standing still and may give up its movement too.
        ci.prev_x = ci.x;
        ci.prev_y = ci.y;
        break;
      }
    }
  } else {
    // Animated sprites: same image and size, another source cell. The
    // sprite index is built only when some command can use it.
    bool indexed = false;
    for (int32_t i = 0; i < nc; ++i) {
      DrawCommand& ci = C[static_cast<size_t>(i)];
      if (ci.type != kCmdImage || ci.matched || !small(ci)) continue;
      if (!indexed) {
        prev_sprite_.resize(P.size());
        for (size_t j = 0; j < P.size(); ++j) prev_sprite_[j] = sprite_hash(P[j]);
        build_index(by_sprite_, sprite_items_, prev_sprite_);
        indexed = true;
      }
      // The window is smaller than in pass 2 because a changed source cell is weaker evidence of
      // being the same sprite. The fields are compared in full since different commands can share
      // a hash.
      const int32_t best = nearest(i, 10, 6, by_sprite_, sprite_items_, sprite_hash(ci), [&](const DrawCommand& pj) {
        return pj.type == kCmdImage && pj.image_ref == ci.image_ref && pj.image_version == ci.image_version &&
               pj.sw == ci.sw && pj.sh == ci.sh && pj.w == ci.w && pj.h == ci.h;
      });
      if (best < 0) continue;
      taken_[static_cast<size_t>(best)] = 1;
      ci.prev_x = P[static_cast<size_t>(best)].x;
      ci.prev_y = P[static_cast<size_t>(best)].y;
      ci.matched = 1;
      ++matched;
    }
  }

  for (const DrawCommand& c : C)
    if (c.matched && (c.x != c.prev_x || c.y != c.prev_y)) moving_ = true;
  // Two fifths of the current commands must have a partner: of 50 commands, 20 are enough.
  // Starting the count at 1 makes the first step due after 14 ms.
  if (matched * 5 >= nc * 2) {
    ready_ = true;
    present_count_ = 1;
  }
}

void FrameCompositor::render_inbetween(DojaRuntime& rt, float f) {
  set_scale(scale_);
  std::memcpy(out_canvas_.data(), snap_canvas_.data(), kPixels * sizeof(uint32_t));
  std::memcpy(out_text_.data(), snap_text_.data(), kPixels * sizeof(uint32_t));
  // While the HD output holds only zeros, commands that can only clear HD
  // cells are drawn without it.
  if (!snap_hd_tested_) {
    snap_hd_zero_ = all_zero(snap_hd_);
    snap_hd_tested_ = true;
  }
  // While this is true out_hd_ must hold nothing but zeros, as the commands drawn without it rely
  // on that. The two branches below set this up and skip the fill when the last replay already
  // left zeros.
  bool hd_empty = snap_hd_zero_;
  if (!hd_empty)
    std::memcpy(out_hd_.data(), snap_hd_.data(), out_hd_.size() * sizeof(uint32_t));
  else if (!out_hd_zero_)
    std::fill(out_hd_.begin(), out_hd_.end(), 0u);
  DrawTarget full;
  full.base = out_canvas_.data();
  full.text = out_text_.data();
  full.hd_text = out_hd_.data();
  full.width = kScreen;
  full.height = kScreen;
  full.hd_scale = scale_;
  DrawTarget no_hd = full;
  no_hd.hd_text = nullptr;
  const bool base_text = text_into_base(rt);
  // Has to follow the copy of the snapshot, because the rows without text are read from the buffer
  // at this point; the note is dropped after the loop, before the buffer changes again.
  note_empty_text_rows(out_text_.data(), kScreen, kScreen);
  for (const DrawCommand& c : current_) {
    int32_t x = c.x, y = c.y;
    if (c.matched && (c.x != c.prev_x || c.y != c.prev_y)) {
      // Rounds to the nearest pixel, with halves going up: from 10 to 15 at f = 0.5 gives 10 +
      // floor(3.0) = 13, and from 10 to 5 gives 10 + floor(-2.0) = 8.
      x = c.prev_x + static_cast<int32_t>(std::floor(static_cast<float>(c.x - c.prev_x) * f + 0.5f));
      y = c.prev_y + static_cast<int32_t>(std::floor(static_cast<float>(c.y - c.prev_y) * f + 0.5f));
    }
    // Once a command may write HD text, the rest of the list draws with the HD layer too, because
    // later rectangles and images have to clear or fade what was written.
    if (hd_empty && writes_hd(rt, c)) hd_empty = false;
    const DrawTarget& t = hd_empty ? no_hd : full;
    switch (c.type) {
      case kCmdFill:
      case kCmdOutline:
        target_fill_or_outline(t, c.type == kCmdFill, x, y, c.w, c.h, c.colour);
        break;
      case kCmdImage:
        target_blit_image(rt, t, c.image_ref, x, y, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flip);
        break;
      case kCmdString:
        target_draw_text(t, c.text, x, y, c.colour, base_text);
        break;
      case kCmdNativeFill:
        // The native commands honour alpha, so the base is blended with the colour while the text
        // layers above it are faded by the colour's top byte.
        fill_rect_argb(t.base, kScreen, kScreen, x, y, c.w, c.h, c.colour);
        fade_text_layers_rect(t.text, t.hd_text, kScreen, kScreen, scale_, x, y, c.w, c.h, c.colour >> 24);
        break;
      case kCmdNativeOutline:
        outline_rect_argb(t.base, kScreen, kScreen, x, y, c.w, c.h, c.colour);
        fade_text_layers_outline(t.text, t.hd_text, kScreen, kScreen, scale_, x, y, c.w, c.h, c.colour >> 24);
        break;
      case kCmdNativeText:
        draw_text_layers_shadowed(t.text, t.hd_text, kScreen, kScreen, scale_, c.text, x, y, c.colour, c.flag != 0);
        if (base_text) draw_text_shadowed(t.base, kScreen, kScreen, c.text, x, y, c.colour, c.flag != 0);
        break;
      default:
        break;
    }
  }
  forget_empty_text_rows();
  // Remembered for the next call, which can then leave out the zero fill.
  out_hd_zero_ = hd_empty;
}

PresentStep FrameCompositor::next_present(int limit, double upper_ms, int64_t now) {
  static constexpr double kThreshold[4] = {0.0, 14.0, 28.5, 43.0};
  PresentStep step;
  // present_count_ is the index of the next step and 4 means that none is left. The test also
  // keeps the threshold table from being read out of range.
  if (present_count_ < 0 || present_count_ >= limit || present_count_ >= 4) return step;
  if (now < 0) now = now_ns();
  const double elapsed = static_cast<double>(now - frame_time_ns_) / 1e6;
  if (elapsed < kThreshold[present_count_] || elapsed >= upper_ms) return step;
  // Each call hands out at most one step. With a limit of 4, steps 1 and 2 can be in-between
  // frames while step 3 is a plain presentation, so the sequence ends on the real frame.
  const int32_t before = present_count_++;
  step.present = true;
  if (ready_ && moving_ && !snap_stale_ && before < limit - 1) {
    step.inbetween = true;
    // The factor grows with time: 14 ms give 29.5 / 62, about 0.48, and from 46.5 ms on it stays
    // at 1.
    step.factor = static_cast<float>(std::clamp((elapsed + 15.5) / 62.0, 0.25, 1.0));
  }
  return step;
}

// Restarts the time from which next_present measures its thresholds; the step count is left as it
// is.
void FrameCompositor::mark_presented(int64_t now) { frame_time_ns_ = now < 0 ? now_ns() : now; }

void FrameCompositor::record(DrawCommand&& cmd) {
  // Commands beyond the limit are dropped, which also keeps the index table at most half full.
  if (recording_list_.size() >= kMaxCommands) return;
  recording_list_.push_back(std::move(cmd));
}

void FrameCompositor::add_covered(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Clips to the screen before multiplying: x = -10 with a width of 50 counts 40 columns.
  // Overlapping areas are added each time, so the sum can exceed the screen, and it stops at
  // INT32_MAX instead of wrapping.
  const int64_t x0 = std::clamp<int64_t>(x, 0, kScreen), x1 = std::clamp<int64_t>(static_cast<int64_t>(x) + w, 0, kScreen);
  const int64_t y0 = std::clamp<int64_t>(y, 0, kScreen), y1 = std::clamp<int64_t>(static_cast<int64_t>(y) + h, 0, kScreen);
  if (x1 > x0 && y1 > y0) {
    const int64_t sum = covered_ + (x1 - x0) * (y1 - y0);
    covered_ = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  }
}

void FrameCompositor::mark_image_drawn(int32_t ref) {
  // The count serves as the image's version: drawing into an image between two frames makes its
  // commands differ even though the reference is the same. An image without an entry has version
  // 0.
  if (ref > 0) ++draw_counts_[ref];
}

int32_t FrameCompositor::image_version(int32_t ref) const {
  auto it = draw_counts_.find(ref);
  return it == draw_counts_.end() ? 0 : it->second;
}

void FrameCompositor::record_image(int32_t ref, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                   int32_t w, int32_t h, int32_t flip) {
  // Returning here also keeps the area of a dropped command out of covered_. The recording flag is
  // not tested, so the caller has to do that.
  if (recording_list_.size() >= kMaxCommands) return;
  DrawCommand c;
  c.type = kCmdImage;
  c.image_ref = ref;
  c.image_version = image_version(ref);
  c.x = x;
  c.y = y;
  c.sx = sx;
  c.sy = sy;
  c.sw = sw;
  c.sh = sh;
  c.w = w;
  c.h = h;
  c.flip = flip;
  c.colour = 0;
  record(std::move(c));
  add_covered(x, y, w, h);
}

void FrameCompositor::clear_commands() {
  // Clears the lists and the state derived from them, so the next frame has nothing to match
  // against. The snapshots and the image counters stay.
  previous_.clear();
  current_.clear();
  recording_list_.clear();
  cur_hash_valid_ = prev_hash_valid_ = false;
  covered_ = 0;
  recording_ = capture_ = ready_ = moving_ = false;
  present_count_ = 4;
}

FrameCompositor& frame_compositor() {
  static FrameCompositor compositor;
  return compositor;
}

// ---- recorders of the global compositor ----

void record_rect(bool fill, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  FrameCompositor& fc = frame_compositor();
  if (fc.recording_list().size() >= FrameCompositor::kMaxCommands) return;
  DrawCommand c;
  c.type = fill ? kCmdFill : kCmdOutline;
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.colour = colour;
  fc.record(std::move(c));
  if (fill) fc.add_covered(x, y, w, h);
}

void record_string(const std::string& utf8, int32_t x, int32_t y, uint32_t colour) {
  FrameCompositor& fc = frame_compositor();
  if (fc.recording_list().size() >= FrameCompositor::kMaxCommands) return;
  DrawCommand c;
  c.type = kCmdString;
  c.x = x;
  c.y = y;
  c.colour = colour;
  c.text = utf8;
  fc.record(std::move(c));
}

// The native recorders test the recording flag themselves. Their fills do not add to the covered
// area, so they do not help a frame reach kMatchArea.
static void record_native_rect(uint8_t type, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  FrameCompositor& fc = frame_compositor();
  if (!fc.recording()) return;
  DrawCommand c;
  c.type = type;
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.colour = colour;
  fc.record(std::move(c));
}

void record_native_fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  record_native_rect(kCmdNativeFill, x, y, w, h, colour);
}

void record_native_outline(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  record_native_rect(kCmdNativeOutline, x, y, w, h, colour);
}

void record_native_text(const std::string& utf8, int32_t x, int32_t y, uint32_t colour, uint8_t shadow) {
  FrameCompositor& fc = frame_compositor();
  if (!fc.recording() || fc.recording_list().size() >= FrameCompositor::kMaxCommands) return;
  DrawCommand c;
  c.type = kCmdNativeText;
  c.x = x;
  c.y = y;
  c.colour = colour;
  c.flag = shadow;
  c.text = utf8;
  fc.record(std::move(c));
}

void mark_image_drawn(int32_t ref) { frame_compositor().mark_image_drawn(ref); }

void reset_draw_commands() { frame_compositor().clear_commands(); }

// ---- test hooks ----

static const uint32_t* hd_or_null(DojaRuntime& rt) {
  const size_t side = static_cast<size_t>(kScreenW) * static_cast<size_t>(std::max(rt.hd_scale, 1));
  // The layer is passed on only when its size fits the scale, since the snapshot copy trusts the
  // pointer to cover the whole square.
  return rt.hd_text_layer.size() == side * side ? rt.hd_text_layer.data() : nullptr;
}

void begin_frame_capture(DojaRuntime& rt) {
  FrameCompositor& fc = frame_compositor();
  fc.set_capture(true);
  fc.lock_snapshot(rt.canvas.data(), rt.text_layer.data(), hd_or_null(rt), rt.hd_scale);
}

// Closes the frame that begin_frame_capture opened, so the drawing must happen between the two
// calls. Returns false when the frame was not matched, as for the first frame with no earlier
// commands. A non-null out must have room for the 240x240 pixels.
bool render_inbetween_for_test(DojaRuntime& rt, float factor, uint32_t* out) {
  FrameCompositor& fc = frame_compositor();
  fc.finish_frame(rt.canvas.data(), rt.text_layer.data(), hd_or_null(rt), rt.hd_scale, true);
  fc.set_capture(false);
  if (!fc.ready()) return false;
  fc.render_inbetween(rt, factor);
  if (out) {
    const uint32_t* base = fc.output_canvas();
    const uint32_t* text = fc.output_text();
    // A text pixel of 0 adds nothing, so the base is used directly with its alpha forced to
    // opaque.
    for (size_t i = 0; i < kPixels; ++i) out[i] = text[i] != 0 ? flatten_pixel(base[i], text[i]) : base[i] | 0xFF000000u;
  }
  return true;
}

// The runtime is not consulted: the counters belong to the global compositor.
int32_t image_draw_count(DojaRuntime&, int32_t ref) { return frame_compositor().image_version(ref); }

}  // namespace tovra
