#include <gtest/gtest.h>

#include <string>

#include "app/ttempdirectory.h"
#include "input/tinputencoding.h"

namespace kelvo {
namespace {

// Well-formed and ill-formed UTF-8 after RFC 3629 and the Unicode standard's table 3-7: a
// file looks like UTF-8 when it starts with the byte-order mark or when every byte outside
// ASCII belongs to a well-formed character. Each case is also read from a file in which the
// character outside ASCII straddles the end of the first block read.
TEST(TInputEncodingTest, TellsAFileThatLooksLikeUtf8) {
    struct TCase {
        const char* what;
        std::string bytes;
        bool mark;
        bool utf8;
        std::int64_t firstLine; // of a byte outside ASCII in UTF-8; 0: none
    };
    const std::string bom = "\xEF\xBB\xBF";
    for (const TCase& c : {
             TCase{"ASCII", "P1 1 2 3\n", false, false, 0},
             TCase{"Latin-1", "C\xF4te1 1 2 3\n", false, false, 0},
             TCase{"Latin-1 letters that pair up as UTF-8 once", "\n\xC3\xA9t\xE9\n", false, false,
                   0},
             TCase{"UTF-8 on line 3", "a\nb\nC\xC3\xB4te1\n", false, true, 3},
             TCase{"the mark alone", bom, true, true, 0},
             TCase{"the mark before ASCII", bom + "P1 1 2 3\n", true, true, 0},
             TCase{"the mark before UTF-8", bom + "x\n\xE2\x82\xAC\n", true, true, 2},
             TCase{"the mark before Latin-1", bom + "\xE9\n", true, true, 1},
             TCase{"a mark that is not at the start", "x" + bom, false, true, 1},
             TCase{"four bytes, the highest character", "\xF4\x8F\xBF\xBF", false, true, 1},
             TCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", false, false, 0},
             TCase{"an overlong two-byte form", "\xC0\xAF", false, false, 0},
             TCase{"an overlong three-byte form", "\xE0\x80\xAF", false, false, 0},
             TCase{"a surrogate", "\xED\xA0\x80", false, false, 0},
             TCase{"a lone continuation byte", "\x80", false, false, 0},
             TCase{"a character cut by the end", "ok \xC3", false, false, 0},
         }) {
        SCOPED_TRACE(c.what);
        const TInputEncoding bytes = TInputEncoding::OfBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(bytes.HasByteOrderMark(), c.mark);
        EXPECT_EQ(bytes.LooksLikeUtf8(), c.utf8);
        EXPECT_EQ(bytes.GetFirstNonAsciiLine(), c.firstLine);
        EXPECT_EQ(bytes.Warning("active file").empty(), !c.utf8);

        // The same after a first line that puts the first byte outside ASCII last in the
        // first block of 64 KiB.
        TTempDirectory directory;
        const std::string body = c.mark ? c.bytes.substr(3) : c.bytes;
        std::size_t first = 0;
        while (first < body.size() && static_cast<unsigned char>(body[first]) < 0x80) {
            ++first;
        }
        const std::size_t lastInBlock = (std::size_t(1) << 16) - 1 - (c.mark ? 3 : 0);
        const std::string padding = std::string(lastInBlock - first - 1, 'a') + "\n";
        const std::string text = (c.mark ? bom : "") + padding + body;
        const TInputEncoding file = TInputEncoding::OfFile(directory.Write("site.ACT", text));
        EXPECT_EQ(file.HasByteOrderMark(), c.mark);
        EXPECT_EQ(file.LooksLikeUtf8(), c.utf8);
        EXPECT_EQ(file.GetFirstNonAsciiLine(), c.firstLine == 0 ? 0 : c.firstLine + 1);
    }
}

} // namespace
} // namespace kelvo
