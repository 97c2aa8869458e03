#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "input/tpointsectionparser.h"
#include "projectframework/streamformatters/tstreamdescription.h"
#include "registry/trefsystemfactory.h"
#include "tworkerpool.h"

namespace kelvo {
namespace {

class TPointSectionParserTest : public ::testing::Test {
protected:
    void SetUp() override { fFormats.fFrame = TRefSystemFactory::Instance().NewLocalFrame(); }
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }

    // Submits every part and takes them all: the lines read, in the order taken.
    std::string ReadAll(TPointSectionParser& parser) const {
        for (const std::string& text : fTexts) {
            parser.Submit(std::vector<char>(text.begin(), text.end()));
        }
        std::string lines;
        TPointSectionParser::TPart part;
        while (parser.Take(part)) {
            for (const TPointSectionParser::TLine& line : part) {
                lines += line.fKind == TPointSectionParser::TLine::TKind::kRecord
                             ? "record " + line.fPoint.GetNameText() + "|"
                             : "comment " + line.fWords + "|";
            }
        }
        return lines;
    }

    TStreamDescription fDescription;
    TPointSectionParser::TFormats fFormats;
    // Parts of a record and a comment each.
    std::vector<std::string> fTexts = [] {
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i) {
            const std::string n = std::to_string(i);
            texts.push_back("P" + n + " " + n + " 2 3\n% part " + n + "\n");
        }
        return texts;
    }();
};

// A pool's threads, which outlive the parser, hand the parts back in the order submitted, as
// the calling thread reads them. A parser destroyed with parts it did not take waits for the
// pool's jobs of its own; the pool's threads then read the next parser's parts.
TEST_F(TPointSectionParserTest, ReadsOnAPoolThatOutlivesItInTheOrderSubmitted) {
    TPointSectionParser alone(fDescription, fFormats, 0);
    const std::string expected = ReadAll(alone);
    ASSERT_EQ(expected.substr(0, 40), "record P0|comment part 0 |record P1|comm");

    TWorkerPool pool(2);
    ASSERT_EQ(pool.ThreadCount(), 2U);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            TPointSectionParser dropped(fDescription, fFormats, 0, &pool);
            for (const std::string& text : fTexts) {
                dropped.Submit(std::vector<char>(text.begin(), text.end()));
            }
            TPointSectionParser::TPart part;
            ASSERT_TRUE(dropped.Take(part));
            ASSERT_EQ(part.size(), 2U);
            EXPECT_EQ(part[0].fPoint.GetNameText(), "P0");
        }
        TPointSectionParser parser(fDescription, fFormats, 0, &pool);
        EXPECT_EQ(ReadAll(parser), expected);
    }
}

} // namespace
} // namespace kelvo
