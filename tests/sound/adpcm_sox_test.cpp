// Our OKI/Dialogic ADPCM decoder against sox's "vox" decoder of the same
// scheme. sox scales the 12-bit predictor by 16 (we by 12), computes the
// difference as (step × (2·code + 1)) >> 3 instead of the sum of shifted
// steps, and clamps at the 16-bit rails instead of ±2048 × 16. The two
// agree exactly while the step is a multiple of 8 and nothing clamps, and
// stay close on real audio elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "runtime/sound/mld.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

class SoxAdpcm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    dir_ = platform::make_private_temp_dir("tovra_sound_sox");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) platform::remove_tree(dir_);
  }
  // sox's decoding of the bytes as 8 kHz OKI ADPCM, as 16-bit samples.
  std::vector<int16_t> sox_decode(const std::vector<uint8_t>& adpcm) {
    const std::string in = dir_ + "/in.vox", out = dir_ + "/out.raw";
    EXPECT_TRUE(platform::write_file_atomic(in, adpcm, false));
    const std::string cmd = "sox -V1 -t vox -r 8000 '" + in + "' -t s16 -e signed -b 16 -L '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> raw;
    EXPECT_TRUE(platform::read_file(out, raw));
    std::vector<int16_t> s(raw.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    return s;
  }
  std::string dir_;
};

TEST_F(SoxAdpcm, ExactWhereTheFormatsAgree) {
  // Codes of magnitude 0..3 keep the step index at 0 (step 16); the signs
  // steer the predictor back toward 0 so that neither side clamps.
  std::vector<uint8_t> adpcm;
  uint32_t rng = 99;
  int predictor = 0;
  auto code = [&]() {
    rng = rng * 1103515245u + 12345u;
    const int mag = static_cast<int>(rng >> 16) & 3;
    const bool down = predictor > 0 ? (rng >> 20) % 4 != 0 : (rng >> 20) % 4 == 0;
    const int d = 2 * (2 * mag + 1);
    predictor += down ? -d : d;
    return (down ? 8 : 0) | mag;
  };
  for (int i = 0; i < 6000; ++i) {
    const int hi = code();
    const int lo = code();
    adpcm.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  const std::vector<int16_t> ours = decode_adpcm(adpcm.data(), adpcm.size());
  const std::vector<int16_t> theirs = sox_decode(adpcm);
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(ours[i] % 12, 0);
    ASSERT_EQ(ours[i] / 12 * 16, theirs[i]) << "sample " << i;
  }
}

TEST_F(SoxAdpcm, CloseOnEncodedAudio) {
  // A swept tone through our encoder: every step size is used.
  std::vector<int16_t> tone(16000);
  for (size_t i = 0; i < tone.size(); ++i) {
    const double t = static_cast<double>(i) / 8000.0;
    tone[i] = static_cast<int16_t>(std::sin(2 * M_PI * (100 + 400 * t) * t) * 9000 * (0.2 + 0.8 * t / 2));
  }
  const std::vector<uint8_t> adpcm = fixtures::encode_adpcm(tone);
  const std::vector<int16_t> ours = decode_adpcm(adpcm.data(), adpcm.size());
  const std::vector<int16_t> theirs = sox_decode(adpcm);
  ASSERT_EQ(ours.size(), theirs.size());
  // Both walk the same step sizes (the index depends on the codes only);
  // each increment differs by the rounding of the two difference formulas,
  // at most 2 predictor units, so the outputs drift apart only slowly.
  double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
  const double n = static_cast<double>(ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    const double a = ours[i] / 12.0, b = theirs[i] / 16.0;  // predictor units
    if (i > 0) {
      const double da = a - ours[i - 1] / 12.0, db = b - theirs[i - 1] / 16.0;
      ASSERT_LE(std::fabs(da - db), 2.0) << "sample " << i;
    }
    sa += a;
    sb += b;
    sab += a * b;
    saa += a * a;
    sbb += b * b;
  }
  const double corr = (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
  EXPECT_GT(corr, 0.99);
  // And our decoder reproduces what the encoder aimed at.
  double enc_err = 0, enc_sig = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const double d = ours[i] - tone[i];
    enc_err += d * d;
    enc_sig += static_cast<double>(tone[i]) * tone[i];
  }
  EXPECT_LT(std::sqrt(enc_err / enc_sig), 0.1);
}

TEST(Adpcm, DecoderKnownValues) {
  // 0x07: +1.875 × 16 = +30 (index → 8); 0x0F then -(step 34 ...).
  const uint8_t bytes[] = {0x70, 0x08, 0xF8};
  const std::vector<int16_t> s = decode_adpcm(bytes, sizeof bytes);
  ASSERT_EQ(s.size(), 6u);
  // code 7 at step 16: 2+4+8+16 = 30; index 8 (step 34)
  EXPECT_EQ(s[0], 30 * 12);
  // code 0 at step 34: +4; index 7 (step 31)
  EXPECT_EQ(s[1], 34 * 12);
  // code 0 at 31: +3; index 6 (28); code 8 at 28: -3; index 5 (25)
  EXPECT_EQ(s[2], 37 * 12);
  EXPECT_EQ(s[3], 34 * 12);
  // code 15 at 25: -(3+6+12+25) = -46 → -12; index 13 (50); code 8 at 50: -6
  EXPECT_EQ(s[4], -12 * 12);
  EXPECT_EQ(s[5], -18 * 12);
  // The predictor clamps at 2047 × 12.
  std::vector<uint8_t> up(200, 0x77);
  EXPECT_EQ(decode_adpcm(up.data(), up.size()).back(), 2047 * 12);
  std::vector<uint8_t> down(200, 0xFF);
  EXPECT_EQ(decode_adpcm(down.data(), down.size()).back(), -2048 * 12);
}

}  // namespace
}  // namespace tovra
