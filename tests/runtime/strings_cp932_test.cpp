// Code page 932 conversion checked against glibc's iconv CP932 on every
// single- and two-byte code and every BMP character.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/text_encoding.h"

using namespace tovra;

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole conversion, or false when iconv rejects any of the input.
  bool convert(const std::string& in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buf(in.size() * 4 + 16);
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = buf.data();
    size_t ol = buf.size();
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return false;
    if (iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return false;
    out.assign(buf.data(), static_cast<size_t>(op - buf.data()));
    return true;
  }

 private:
  iconv_t cd_;
};

std::string utf8(uint32_t cp) {
  std::string s;
  utf8_append(s, cp);
  return s;
}

std::string sjis(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string decode(const std::string& bytes) {
  return sjis_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string encode(uint32_t cp) {
  std::vector<uint8_t> v = utf8_to_sjis(utf8(cp));
  return std::string(v.begin(), v.end());
}

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The six characters that encode one way only, to the codes of their
// code page 932 look-alikes.
const std::map<uint32_t, std::string> kOneWay = {
    {0x00A2, sjis({0x81, 0x91})}, {0x00A3, sjis({0x81, 0x92})}, {0x00AC, sjis({0x81, 0xCA})},
    {0x2016, sjis({0x81, 0x61})}, {0x2212, sjis({0x81, 0x7C})}, {0x301C, sjis({0x81, 0x60})},
};

}  // namespace

TEST(StringsCp932, TablesHaveTheirShape) {
  int filled = 0;
  std::map<uint32_t, int> lowest;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!is_trail(trail)) continue;
      uint32_t cp = cp932::decode_pair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      if (cp == 0) continue;
      ++filled;
      lowest.emplace(cp, (lead << 8) | trail);  // visited in code order: the first is the lowest
    }
  }
  EXPECT_EQ(filled, 9604);
  EXPECT_EQ(lowest.size(), 9206u);

  ASSERT_EQ(cp932::kEncodeCount, 9212u);
  for (size_t i = 1; i < cp932::kEncodeCount; ++i)
    ASSERT_LT(cp932::kEncode[i - 1].unicode, cp932::kEncode[i].unicode) << "entry " << i;
  size_t one_way = 0;
  for (size_t i = 0; i < cp932::kEncodeCount; ++i) {
    const cp932::Pair& p = cp932::kEncode[i];
    auto it = lowest.find(p.unicode);
    if (it == lowest.end()) {
      ++one_way;
      ASSERT_TRUE(kOneWay.count(p.unicode)) << std::hex << p.unicode;
    } else {
      EXPECT_EQ(p.code, it->second) << "U+" << std::hex << p.unicode;
    }
  }
  EXPECT_EQ(one_way, 6u);

  // The user-defined area runs in order over the private-use code points.
  EXPECT_EQ(cp932::decode_pair(0xF0, 0x40), 0xE000u);
  EXPECT_EQ(cp932::decode_pair(0xF9, 0xFC), 0xE757u);
  EXPECT_EQ(cp932::decode_pair(0xFC, 0x4B), 0x9ED1u);  // last IBM extension
  EXPECT_EQ(cp932::decode_pair(0xFC, 0x4C), 0u);
}

TEST(StringsCp932, SingleBytesDecodeAsIconv) {
  Iconv cv("UTF-8", "CP932");
  ASSERT_TRUE(cv.ok());
  for (int b = 1; b < 256; ++b) {
    std::string in(1, static_cast<char>(b)), want;
    bool ok = cv.convert(in, want);
    if (b == 0x80 || b == 0xA0 || b >= 0xFD || is_lead(b)) {
      // Not a character on its own: dropped.
      EXPECT_EQ(decode(in), "") << std::hex << b;
    } else {
      ASSERT_TRUE(ok) << std::hex << b;
      EXPECT_EQ(decode(in), want) << std::hex << b;
    }
  }
}

TEST(StringsCp932, EveryTwoByteCodeDecodesAsIconv) {
  Iconv cv("UTF-8", "CP932");
  ASSERT_TRUE(cv.ok());
  int compared = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x01; trail <= 0xFF; ++trail) {
      std::string in = sjis({lead, trail});
      std::string got = decode(in);
      std::string want;
      if (is_lead(lead) && is_trail(trail) && cv.convert(in, want)) {
        EXPECT_EQ(got, want) << std::hex << lead << ' ' << trail;
        ++compared;
      } else {
        // No pair: each byte decodes on its own (a lone lead is dropped).
        EXPECT_EQ(got, decode(in.substr(0, 1)) + decode(in.substr(1))) << std::hex << lead << ' ' << trail;
      }
    }
  }
  EXPECT_EQ(compared, 9604);
}

TEST(StringsCp932, EveryBmpCharacterEncodesAsIconv) {
  Iconv to_sjis("CP932", "UTF-8");
  Iconv from_sjis("UTF-8", "CP932");
  ASSERT_TRUE(to_sjis.ok());
  ASSERT_TRUE(from_sjis.ok());
  // iconv's best-fit guesses for characters the code page does not hold.
  const std::map<uint32_t, std::string> iconv_only = {
      {0x00A5, "\x5C"}, {0x203E, "\x7E"}, {0x2014, sjis({0x81, 0x5C})}};
  int duplicates = 0;
  for (uint32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string got = encode(cp), want;
    bool ok = to_sjis.convert(utf8(cp), want);
    if (auto it = kOneWay.find(cp); it != kOneWay.end()) {
      EXPECT_EQ(got, it->second) << std::hex << cp;
      continue;
    }
    if (iconv_only.count(cp)) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(got, "") << std::hex << cp;
      continue;
    }
    if (!ok) {
      EXPECT_EQ(got, "") << "U+" << std::hex << cp;
      continue;
    }
    if (got == want) continue;
    // A character with several codes: ours is the lowest one, iconv may pick
    // another; both must decode back to the character.
    ++duplicates;
    ASSERT_EQ(got.size(), 2u) << "U+" << std::hex << cp;
    ASSERT_EQ(want.size(), 2u) << "U+" << std::hex << cp;
    EXPECT_LT(static_cast<uint8_t>(got[0]) * 256 + static_cast<uint8_t>(got[1]),
              static_cast<uint8_t>(want[0]) * 256 + static_cast<uint8_t>(want[1]));
    std::string back;
    ASSERT_TRUE(from_sjis.convert(got, back));
    EXPECT_EQ(back, utf8(cp));
  }
  // The NEC-selected IBM extensions come before the IBM extensions.
  EXPECT_EQ(duplicates, 373);
  EXPECT_EQ(encode(0x2170), sjis({0xEE, 0xEF}));
  EXPECT_EQ(encode(0x2252), sjis({0x81, 0xE0}));  // JIS X 0208 before the NEC row
  EXPECT_EQ(encode(0xFFE2), sjis({0x81, 0xCA}));
}
