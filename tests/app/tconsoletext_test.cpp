// Text for the terminal: control bytes escaped, letters of names and file names kept.
#include <gtest/gtest.h>

#include <string>

#include "tconsoletext.h"

namespace kelvo {
namespace {

TEST(TConsoleTextTest, EscapesControlBytesAndKeepsLetters) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"\x1B]0;owned\x07N2", "\\x1b]0;owned\\x07N2"},           // sets a terminal's title
        {"\x1B[2J", "\\x1b[2J"},                                  // clears the screen
        {"a\tb\rc\x7F", "a\\x09b\\x0dc\\x7f"},                    // C0 and DEL
        {"N3\x9B!", "N3\\x9b!"},                                  // a C1 control as a Latin-1 byte
        {"N3\xC2\x9B!", "N3\\xc2\\x9b!"},                         // the same as UTF-8
        {"C\xF4te", "C\xF4te"},                                   // a Latin-1 letter
        {"C\xC3\xB4te \xE2\x82\xAC", "C\xC3\xB4te \xE2\x82\xAC"}, // UTF-8 letters of a file name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TConsoleText::Escaped(c.text), c.shown);
    }
    EXPECT_EQ(TConsoleText::Escaped("one\ntwo\n", true), "one\ntwo\n");
    EXPECT_EQ(TConsoleText::Escaped("one\ntwo"), "one\\x0atwo");
}

} // namespace
} // namespace kelvo
