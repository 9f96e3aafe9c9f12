// Reading a font file's table directory (shared by the font loader and the
// embedded-bitmap reader).
#pragma once
#include <cstdint>
#include <vector>

namespace tovra::font_tables {

inline uint32_t u8(const std::vector<uint8_t>& b, size_t at) { return b[at]; }
inline uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return (uint32_t(b[at]) << 8) | b[at + 1]; }
inline uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
inline bool fits(const std::vector<uint8_t>& b, uint64_t at, uint64_t len) { return at <= b.size() && len <= b.size() - at; }

struct TableRecord {
  uint32_t tag = 0, offset = 0, length = 0;
};

constexpr uint32_t tag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint8_t(t[3]);
}

// The table records of the face at `face_offset`: false when numTables is
// not 1..max_tables or the records do not fit in the file.
bool read_directory(const std::vector<uint8_t>& b, uint64_t face_offset, std::vector<TableRecord>& out,
                    uint32_t max_tables = 256);

}  // namespace tovra::font_tables
