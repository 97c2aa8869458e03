// The texts of the reports' documents: escaping for XML (the residual plot) and HTML (the
// report for people), and fixed decimals.
#include <gtest/gtest.h>

#include <string>

#include "input/tlatin1text.h"
#include "report/tmarkuptext.h"

namespace kelvo {
namespace {

TEST(MarkupText, EscapesMarkupAndReplacesWhatEachDialectDoesNotAllow) {
    using TDialect = TMarkupText::TDialect;
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string latin1;
        std::string xml;
        std::string html;
    } cases[] = {
        {"A<&\xE9", "A&lt;&amp;\xC3\xA9", "A&lt;&amp;\xC3\xA9"},
        {"\"x\" > 'y'", "&quot;x&quot; &gt; 'y'", "&quot;x&quot; &gt; &#39;y&#39;"},
        {"tab\tline\nend\r", "tab\tline\nend\r", "tab\tline\nend\r"},
        // C0 controls are allowed by neither; DEL and the C1 controls (Latin-1 0x80 to 0x9F)
        // by XML only; the no-break space 0xA0 by both.
        {"a\x01"
         "b\x7F"
         "c\x80"
         "d\x9F"
         "e\xA0",
         "a" + replacement +
             "b\x7F"
             "c\xC2\x80"
             "d\xC2\x9F"
             "e\xC2\xA0",
         "a" + replacement + "b" + replacement + "c" + replacement + "d" + replacement +
             "e\xC2\xA0"},
    };
    for (const auto& c : cases) {
        const std::string utf8 = TLatin1Text::ToUtf8(c.latin1);
        EXPECT_EQ(TMarkupText::Escape(utf8, TDialect::kXml), c.xml) << c.latin1;
        EXPECT_EQ(TMarkupText::Escape(utf8, TDialect::kHtml), c.html) << c.latin1;
    }
}

TEST(MarkupText, WritesFixedDecimalsWithoutNegativeZero) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.26, 1, "1.3"}, {-1.26, 1, "-1.3"}, {-0.0004, 3, "0.000"},       {-0.0, 2, "0.00"},
        {2.6, 0, "3"},    {-3.0, 0, "-3"},    {1234.56789, 4, "1234.5679"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TMarkupText::Fixed(c.value, c.decimals), c.text) << c.value;
    }
}

} // namespace
} // namespace kelvo
