#include <gtest/gtest.h>

#include <string>

#include "input/tlatin1text.h"

namespace kelvo {
namespace {

// UTF-8 encodings from the Unicode code charts (U+00E9, U+00C8, U+00FF, U+0080).
TEST(TLatin1TextTest, EncodesEveryByteAsItsCodePoint) {
    struct TCase {
        std::string latin1;
        std::string utf8;
    };
    for (const TCase& c :
         {TCase{"", ""}, TCase{"N1 pillar", "N1 pillar"}, TCase{"\xE9", "\xC3\xA9"},
          TCase{"SYST\xC8ME", "SYST\xC3\x88ME"}, TCase{"\xFF\x80", "\xC3\xBF\xC2\x80"},
          TCase{std::string("a\0b", 3), std::string("a\0b", 3)}}) {
        EXPECT_EQ(TLatin1Text::ToUtf8(c.latin1), c.utf8);
    }
}

} // namespace
} // namespace kelvo
