/*
 * Pins sample codes of the PC character set to their glyphs, then sends codes through both
 * conversions and back.
 */
#include "platform/pc_charset.h"

#include <gtest/gtest.h>

namespace z27 {
namespace {

TEST(PcCharset, GlyphsOfKnownCodes) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  } cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x1F, U'\u25BC'}, {0x20, U' '},
               {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
               {0xB3, U'\u2502'}, {0xDB, U'\u2588'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
  for (const auto& c : cases) EXPECT_EQ(PcCodeToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(PcCharset, EveryCodeComesBackFromItsGlyph) {
  // Starts at 1 because code 0 shows as a blank, the glyph of 20h, and so would come back as 20h,
  // not as 0.
  for (int code = 1; code < 256; ++code) {
    auto back = UnicodeToPcCode(PcCodeToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(UnicodeToPcCode(U'\u20AC').has_value());  // the euro sign is not in the set
  EXPECT_FALSE(UnicodeToPcCode(U'\U0001F600').has_value());
}

}  // namespace
}  // namespace z27
