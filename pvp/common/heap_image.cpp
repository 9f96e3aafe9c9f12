#include "pvp/common/heap_image.h"

#include <algorithm>
#include <cstring>

#include "runtime/gfx/compositor.h"
#include "runtime/gfx/images.h"

namespace tovra::pvp {

namespace {

// The next entry of a list being refilled: an entry left from the previous
// fill is reused (its vectors keep their capacity), a new one is appended.
template <typename T>
T& next_entry(std::vector<T>& v, size_t& n) {
  if (n == v.size()) v.emplace_back();
  return v[n++];
}

bool inside(const DojaRuntime& rt, int64_t index) {
  return index > 0 && static_cast<uint64_t>(index) < rt.heap.size();
}

// Copies `n` values. Most objects hold a handful of fields: copied in line,
// they cost no call.
template <typename T>
void copy_values(T* dst, const T* src, size_t n) {
  if (n <= 16) {
    for (size_t j = 0; j < n; ++j) dst[j] = src[j];
  } else {
    std::memcpy(dst, src, n * sizeof(T));
  }
}

// Appends `from` at position `at` of `to`, whose size runs ahead of what is
// written while a capture is filled; the capture trims it at the end, so a
// refill of the same shape neither allocates nor clears anything.
template <typename T>
size_t append_at(std::vector<T>& to, size_t at, const std::vector<T>& from) {
  const size_t n = from.size();
  if (n == 0) return at;
  if (to.size() - at < n) to.resize(std::max(at + n, to.size() * 2));
  copy_values(to.data() + at, from.data(), n);
  return at + n;
}

// Makes `to` hold the `n` values at `from`. An object keeps its length
// between capture and restore unless its index now names another object:
// then the vector is reassigned.
template <typename T>
void put_back(std::vector<T>& to, const T* from, size_t n) {
  if (to.size() != n) {
    to.assign(from, from + n);
    return;
  }
  if (n != 0) copy_values(to.data(), from, n);
}

}  // namespace

HeapImage& HeapImage::operator=(HeapImage&& o) noexcept {
  object_count = o.object_count;
  parts = std::move(o.parts);
  ints = std::move(o.ints);
  longs = std::move(o.longs);
  palette_refs = std::move(o.palette_refs);
  whole_objects = std::move(o.whole_objects);
  o.parts.clear();
  o.ints.clear();
  o.longs.clear();
  o.palette_refs.clear();
  o.whole_objects.clear();
  return *this;
}

RuntimeCheckpoint& RuntimeCheckpoint::operator=(RuntimeCheckpoint&& o) noexcept {
  heap = std::move(o.heap);
  palettes = std::move(o.palettes);
  image_pixels = std::move(o.image_pixels);
  image_text_layer1 = std::move(o.image_text_layer1);
  image_text_layer2 = std::move(o.image_text_layer2);
  palette_refs = std::move(o.palette_refs);
  o.release();
  return *this;
}

void RuntimeCheckpoint::release() {
  std::vector<HeapObject>().swap(heap);
  std::vector<PaletteBlock>().swap(palettes);
  std::vector<PixelCopy>().swap(image_pixels);
  std::vector<TextLayerCopy>().swap(image_text_layer1);
  std::vector<TextLayerCopy>().swap(image_text_layer2);
  std::vector<PaletteRef>().swap(palette_refs);
}

namespace {

// Adds record `i` to the image being filled: the values battle code changes.
void add_record(HeapImage& image, HeapImageFill& f, uint64_t i, const HeapObject& o) {
  switch (o.kind) {
    case ObjectKind::Object:
    case ObjectKind::IntArray:
    case ObjectKind::RefArray:
    case ObjectKind::Random: {
      // The fill counts move on only once everything is in, so that a copy
      // that throws leaves the image as it was.
      const size_t ints = append_at(image.ints, f.ints, o.ints);
      const size_t longs = append_at(image.longs, f.longs, o.longs);
      HeapImagePart& p = next_entry(image.parts, f.parts);
      p.index = static_cast<int32_t>(i);
      p.int_count = static_cast<uint32_t>(o.ints.size());
      p.long_count = static_cast<uint32_t>(o.longs.size());
      // Only a Random keeps a seed; reading it elsewhere costs a cache line.
      p.seed = o.kind == ObjectKind::Random ? o.seed : 0;
      f.ints = ints;
      f.longs = longs;
      break;
    }
    case ObjectKind::PalettedImage:
      if (o.image) next_entry(image.palette_refs, f.palette_refs) = {static_cast<uint32_t>(i), o.image->palette_ref};
      break;
    default:
      break;
  }
}

void trim(HeapImage& image, const HeapImageFill& f) {
  image.parts.resize(f.parts);
  image.ints.resize(f.ints);
  image.longs.resize(f.longs);
  image.palette_refs.resize(f.palette_refs);
}

}  // namespace

void capture_heap_image(DojaRuntime& rt, HeapImage& image, uint64_t start_index) {
  if (image.object_count == 0) image.object_count = rt.heap.size();
  const uint64_t end = std::min<uint64_t>(image.object_count, rt.heap.size());
  HeapImageFill fill;
  const HeapObject* heap = rt.heap.data();
  for (uint64_t i = std::max<uint64_t>(start_index, 1); i < end; ++i) add_record(image, fill, i, heap[i]);
  trim(image, fill);
  size_t whole = 0;
  for (uint64_t i = end; i < rt.heap.size(); ++i) next_entry(image.whole_objects, whole) = rt.heap[i];
  image.whole_objects.resize(whole);
}

bool WatchedHeapImage::begin(DojaRuntime& rt, uint64_t start_index) {
  stop();
  if (!rt.start_heap_watch(*this)) return false;
  rt_ = &rt;
  start_ = std::max<uint64_t>(start_index, 1);
  image_.object_count = rt.heap.size();
  image_.whole_objects.clear();
  fill_ = HeapImageFill{};
  return true;
}

void WatchedHeapImage::first_touch(int32_t ref, const HeapObject& o) {
  if (static_cast<uint64_t>(ref) >= start_) add_record(image_, fill_, static_cast<uint64_t>(ref), o);
}

void WatchedHeapImage::stop() {
  if (!rt_) return;
  rt_->stop_heap_watch();
  rt_ = nullptr;
  trim(image_, fill_);
}

void WatchedHeapImage::restore() {
  DojaRuntime* rt = rt_;
  stop();
  if (rt) restore_heap_image(*rt, image_);
}

void restore_heap_image(DojaRuntime& rt, const HeapImage& image) {
  if (image.object_count != 0 && rt.heap.size() > image.object_count)
    rt.heap.erase(rt.heap.begin() + static_cast<std::ptrdiff_t>(image.object_count), rt.heap.end());
  const int32_t* ints = image.ints.data();
  const int64_t* longs = image.longs.data();
  for (const HeapImagePart& p : image.parts) {
    if (inside(rt, p.index)) {
      HeapObject& o = rt.heap[static_cast<size_t>(p.index)];
      put_back(o.ints, ints, p.int_count);
      put_back(o.longs, longs, p.long_count);
      if (o.kind == ObjectKind::Random) o.seed = p.seed;
    }
    ints += p.int_count;
    longs += p.long_count;
  }
  for (const HeapObject& o : image.whole_objects) rt.heap.push_back(o);
  for (const PaletteRef& r : image.palette_refs) {
    if (!inside(rt, r.index)) continue;
    HeapObject& o = rt.heap[r.index];
    if (o.image) o.image->palette_ref = r.palette;
  }
}

void capture_runtime_checkpoint(DojaRuntime& rt, RuntimeCheckpoint& cp) {
  cp.heap = rt.heap;
  size_t palettes = 0, pixels = 0, layer1 = 0, layer2 = 0, refs = 0;
  for (size_t i = 1; i < rt.heap.size(); ++i) {
    const HeapObject& o = rt.heap[i];
    const int32_t index = static_cast<int32_t>(i);
    if (o.kind == ObjectKind::Palette && o.palette) {
      PaletteBlock& b = next_entry(cp.palettes, palettes);
      b.index = index;
      b.block = *o.palette;
    } else if (o.kind == ObjectKind::Image && o.image && !o.image->pixels.empty()) {
      PixelCopy& p = next_entry(cp.image_pixels, pixels);
      p.index = index;
      p.pixels = o.image->pixels;
      if (!o.image->text.empty()) {
        TextLayerCopy& t = next_entry(cp.image_text_layer1, layer1);
        t.index = index;
        t.layer = o.image->text;
      }
      if (!o.image->hd_text.empty()) {
        TextLayerCopy& t = next_entry(cp.image_text_layer2, layer2);
        t.index = index;
        t.layer = o.image->hd_text;
      }
    } else if (o.kind == ObjectKind::PalettedImage && o.image) {
      next_entry(cp.palette_refs, refs) = {static_cast<uint32_t>(i), o.image->palette_ref};
    }
  }
  cp.palettes.resize(palettes);
  cp.image_pixels.resize(pixels);
  cp.image_text_layer1.resize(layer1);
  cp.image_text_layer2.resize(layer2);
  cp.palette_refs.resize(refs);
}

void restore_runtime_checkpoint(DojaRuntime& rt, const RuntimeCheckpoint& cp) {
  rt.heap = cp.heap;
  for (const PaletteBlock& b : cp.palettes)
    if (inside(rt, b.index) && rt.heap[static_cast<size_t>(b.index)].palette)
      *rt.heap[static_cast<size_t>(b.index)].palette = b.block;
  for (const PixelCopy& p : cp.image_pixels) {
    if (!inside(rt, p.index) || !rt.heap[static_cast<size_t>(p.index)].image) continue;
    ImageData& img = *rt.heap[static_cast<size_t>(p.index)].image;
    img.pixels = p.pixels;
    img.text.clear();
    img.hd_text.clear();
  }
  for (const auto* list : {&cp.image_text_layer1, &cp.image_text_layer2}) {
    for (const TextLayerCopy& t : *list) {
      if (!inside(rt, t.index) || !rt.heap[static_cast<size_t>(t.index)].image) continue;
      ImageData& img = *rt.heap[static_cast<size_t>(t.index)].image;
      (list == &cp.image_text_layer1 ? img.text : img.hd_text) = t.layer;
    }
  }
  for (const PaletteRef& r : cp.palette_refs)
    if (inside(rt, r.index) && rt.heap[r.index].image) rt.heap[r.index].image->palette_ref = r.palette;
  std::fill(rt.text_layer.begin(), rt.text_layer.end(), 0u);
  std::fill(rt.hd_text_layer.begin(), rt.hd_text_layer.end(), 0u);
  reset_draw_commands();
}

}  // namespace tovra::pvp
