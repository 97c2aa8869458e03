#include "projectframework/streamformatters/ttextfilestream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "textfiles.h"

namespace kelvo {
namespace {

using testing::LineEnd;
using testing::TTempFile;
using testing::WithLineEnds;

constexpr int kEnd = TTextFileStream::kEndOfFile;

// Every character the stream hands out, up to the end.
std::string ReadAll(TTextFileStream& stream) {
    std::string text;
    for (int c = stream.Get(); c != kEnd; c = stream.Get()) {
        text += static_cast<char>(c);
    }
    return text;
}

TEST(TextFileStreamInput, CarriageReturnBelongsToTheLineEndOnlyBeforeALineFeed) {
    struct Case {
        const char* bytes;
        const char* seen;
    };
    const Case cases[] = {
        {"ab\r\ncd\n", "ab\ncd\n"},
        {"a\rb\r\n", "a\rb\n"},                   // a lone CR is an ordinary character
        {"x\r\r\n", "x\r\n"},                     // only the CR directly before the LF goes
        {"end\r", "end\r"},                       // a CR at the end of the file stays
        {"\r\n\r\n", "\n\n"},                     // empty lines
        {"\xC9t\xE9\xFF\r\n", "\xC9t\xE9\xFF\n"}, // Latin-1 bytes pass unchanged
    };
    for (const Case& c : cases) {
        TTempFile file(c.bytes);
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForReading(file.Path()));
        EXPECT_EQ(ReadAll(stream), c.seen) << c.bytes;
        EXPECT_TRUE(stream.Eof());
    }
}

// Lines around the read block size put a CR at the last byte of a block, with and without
// the LF as the first byte of the next block.
TEST(TextFileStreamInput, CarriageReturnAtABlockBoundaryIsJudgedByTheNextBlock) {
    for (std::size_t filler : {65534u, 65535u, 65536u, 131071u}) {
        for (const char* tail : {"\r\nz", "\rz", "\r"}) {
            std::string bytes(filler, 'a');
            bytes += tail;
            TTempFile file(bytes);
            TTextFileStream stream;
            ASSERT_TRUE(stream.OpenForReading(file.Path()));
            std::string expected(filler, 'a');
            expected += std::string(tail) == "\r\nz" ? "\nz" : tail;
            EXPECT_EQ(ReadAll(stream), expected) << filler << " " << std::string(tail).size();
        }
    }
}

// Whole lines handed to another stream (TakeWholeLines, OpenText) and the lines left to the
// stream itself read the same characters as the stream alone, whatever the limit, with line
// ends read on both sides of a block boundary; no part ends inside a line, and a line longer
// than the limit stays for the stream.
TEST(TextFileStreamInput, WholeLinesHandedOverReadAsTheStreamWould) {
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26);
        bytes += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r\r\n");
    }
    bytes += "tail without a line end";
    TTempFile file(bytes);
    TTextFileStream whole;
    ASSERT_TRUE(whole.OpenForReading(file.Path()));
    const std::string expected = ReadAll(whole);
    for (const std::size_t limit : {1u, 50u, 96u, 4096u, 65535u, 65536u, 300000u}) {
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForReading(file.Path()));
        std::string seen;
        std::vector<char> text;
        for (;;) {
            if (stream.TakeWholeLines(text, limit)) {
                ASSERT_LE(text.size(), limit);
                ASSERT_TRUE(text.back() == '\n' || seen.size() + text.size() == expected.size());
                TTextFileStream part;
                ASSERT_TRUE(part.OpenText(text));
                seen += ReadAll(part);
                continue;
            }
            ASSERT_TRUE(text.empty());
            // A line longer than the limit, or the end: read here, up to its line end.
            int c = stream.Get();
            if (c == kEnd) {
                break;
            }
            for (; c != kEnd; c = stream.Get()) {
                seen += static_cast<char>(c);
                if (c == '\n') {
                    break;
                }
            }
        }
        EXPECT_EQ(seen, expected) << "limit " << limit;
    }
}

TEST(TextFileStreamInput, TokensLongerThanABlockAreReadWhole) {
    // A number that straddles the first block boundary, then a word and a number longer than
    // a whole block.
    std::string bytes(65530, ' ');
    bytes += "123.4567890 ";
    bytes += std::string(200000, 'w') + " ";
    bytes += std::string(200000, '0') + "1.5";
    TTempFile file(bytes);
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    double value = 0.0;
    EXPECT_TRUE(stream.ReadDouble(value));
    EXPECT_EQ(value, 123.456789);
    std::string word;
    EXPECT_TRUE(stream.ReadWord(word));
    EXPECT_EQ(word, std::string(200000, 'w'));
    EXPECT_TRUE(stream.ReadDouble(value));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(stream.Eof());
}

// Numbers far longer than a block keep their whole value, checked against the C library's
// strtod on the whole text (both round correctly, so the values are equal), while the input
// never holds more than two blocks.
TEST(TextFileStreamInput, LongNumbersAreReadInBoundedMemoryWithTheirWholeValue) {
    const std::string zeros(100000, '0');
    std::mt19937 random(2026);
    std::string digits;
    for (int i = 0; i < 150000; ++i) {
        digits += static_cast<char>('0' + random() % 10);
    }
    // 1 + 2^-53 lies halfway between 1 and the next double: alone it rounds to even (1), any
    // non-zero digit far behind it rounds it up.
    const std::string half = "1.00000000000000011102230246251565404236316680908203125";
    const std::vector<std::string> reals = {
        "0." + zeros + "12345678901234567890123e100003",
        "-" + zeros + digits.substr(0, 300) + "." + digits,
        "." + digits + "e-149990",
        half + zeros,
        half + zeros + "1",
        "+" + zeros + "." + zeros + "e99999999999999999999",
        "7" + zeros + "e-100400",
    };
    std::string bytes;
    for (const std::string& text : reals) {
        bytes += text + " w\n";
    }
    bytes += "+" + zeros + "42 w -" + zeros + "7 w " + digits + " w 1" + zeros + "e w";
    TTempFile file(bytes);
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    std::string word;
    for (const std::string& text : reals) {
        SCOPED_TRACE(text.substr(0, 40) + "... (" + std::to_string(text.size()) + ")");
        double value = 1.0;
        EXPECT_TRUE(stream.ReadDouble(value));
        EXPECT_EQ(value, std::strtod(text.c_str(), nullptr));
        EXPECT_TRUE(stream.ReadWord(word));
        EXPECT_EQ(word, "w") << "the whole number text is consumed, nothing more";
        EXPECT_LE(stream.GetInputBufferSize(), 2U * 65536U);
    }
    int integer = 0;
    EXPECT_TRUE(stream.ReadInt(integer));
    EXPECT_EQ(integer, 42);
    EXPECT_TRUE(stream.ReadWord(word));
    unsigned long wrapped = 0;
    EXPECT_TRUE(stream.ReadUnsignedLong(wrapped));
    EXPECT_EQ(wrapped, 0UL - 7UL);
    EXPECT_TRUE(stream.ReadWord(word));
    long tooLarge = 0;
    EXPECT_FALSE(stream.ReadLong(tooLarge));
    EXPECT_EQ(tooLarge, LONG_MAX);
    stream.Clear();
    EXPECT_TRUE(stream.ReadWord(word));
    EXPECT_EQ(word, "w");
    double incomplete = 1.0;
    EXPECT_FALSE(stream.ReadDouble(incomplete)) << "an exponent mark without digits";
    EXPECT_EQ(incomplete, 0.0);
    EXPECT_LE(stream.GetInputBufferSize(), 2U * 65536U);
}

TEST(TextFileStreamInput, StateFollowsTheStandardStreamRules) {
    TTempFile file("a");
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    EXPECT_EQ(stream.Peek(), 'a');
    EXPECT_EQ(stream.Get(), 'a');
    EXPECT_TRUE(stream.Good());
    EXPECT_EQ(stream.Peek(), kEnd);
    EXPECT_TRUE(stream.Eof());
    EXPECT_FALSE(stream.Fail()) << "peeking at the end sets only the end-of-file state";
    EXPECT_EQ(stream.Peek(), kEnd);
    EXPECT_TRUE(stream.Fail()) << "any input on a stream that is not good fails";
    stream.Clear();
    EXPECT_TRUE(stream.Good());
    EXPECT_EQ(stream.Get(), kEnd);
    EXPECT_TRUE(stream.Eof() && stream.Fail());

    TTextFileStream unopened;
    EXPECT_FALSE(unopened.OpenForReading(file.Path() + ".missing"));
    unopened.Clear();
    EXPECT_EQ(unopened.Peek(), kEnd) << "a stream without a file reads the end";
}

TEST(TextFileStreamInput, SkipBlanksSkipsWhiteSpaceWithinTheLineOnly) {
    TTempFile file(" \t\v\f\r x\t \r\n\tz");
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    stream.SkipBlanks();
    EXPECT_EQ(stream.Get(), 'x');
    stream.SkipBlanks();
    EXPECT_EQ(stream.Peek(), '\n') << "the line feed (with its carriage return) is no blank";
}

TEST(TextFileStreamInput, WordsAreSeparatedByAnyWhiteSpace) {
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        TTempFile file(WithLineEnds("  P1\tP\xC9\x32\n\n  last\n", style));
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForReading(file.Path()));
        std::string word;
        EXPECT_TRUE(stream.ReadWord(word));
        EXPECT_EQ(word, "P1");
        EXPECT_TRUE(stream.ReadWord(word));
        EXPECT_EQ(word, "P\xC9\x32");
        EXPECT_TRUE(stream.ReadWord(word));
        EXPECT_EQ(word, "last") << "a word never ends in a carriage return (" << style << ")";
        EXPECT_EQ(stream.Peek(), '\n');
        stream.Get();
        EXPECT_FALSE(stream.ReadWord(word));
        EXPECT_TRUE(stream.Eof() && stream.Fail());
    }
}

TEST(TextFileStreamInput, CStringTakesAtMostTheBufferLessOne) {
    TTempFile file("abcdefgh ij");
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(stream.ReadCString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(stream.Peek(), 'd') << "the rest of the word stays in the stream";
    char one[1] = {'x'};
    EXPECT_FALSE(stream.ReadCString(one, 1));
    EXPECT_EQ(one[0], '\0');
}

// Reals: the longest prefix of the number grammar is taken; it must be a whole number.
TEST(TextFileStreamInput, RealExtraction) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        int next; // the character left in front of the stream
    };
    const Case cases[] = {
        {"  12.5 x", true, 12.5, ' '},
        {"\t\n\r\n 3", true, 3.0, kEnd}, // all white space is skipped
        {"+5;", true, 5.0, ';'},
        {"-.5e1,", true, -5.0, ','},
        {"5.x", true, 5.0, 'x'},
        {"1e5x", true, 1e5, 'x'},
        {"1.2.3", true, 1.2, '.'},
        {"0x1A", true, 0.0, 'x'},
        {"1E-2 ", true, 0.01, ' '},
        {"1e-999 ", true, 0.0, ' '}, // too small: taken as read
        {"abc", false, 0.0, 'a'},    // nothing taken
        {"inf", false, 0.0, 'i'},
        {"1e x", false, 0.0, ' '}, // "1e" taken and not a number
        {"- 4", false, 0.0, ' '},
        {".e1", false, 0.0, 'e'},
        {"1e999 ", false, DBL_MAX, ' '},
        {"-1e999 ", false, -DBL_MAX, ' '},
    };
    for (const Case& c : cases) {
        TTempFile file(c.text);
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForReading(file.Path()));
        double value = -7.0;
        EXPECT_EQ(stream.ReadDouble(value), c.ok) << c.text;
        EXPECT_EQ(stream.Fail(), !c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        stream.Clear();
        EXPECT_EQ(stream.Peek(), c.next) << c.text;
    }
}

TEST(TextFileStreamInput, ExtractionMeetingTheEndSetsEndOfFile) {
    TTempFile file("7");
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    double value = 0.0;
    EXPECT_TRUE(stream.ReadDouble(value));
    EXPECT_EQ(value, 7.0);
    EXPECT_TRUE(stream.Eof());
    EXPECT_FALSE(stream.Fail());
    EXPECT_FALSE(stream.ReadDouble(value)) << "no extraction on a stream that is not good";

    TTempFile blank(" \n ");
    TTextFileStream empty;
    ASSERT_TRUE(empty.OpenForReading(blank.Path()));
    EXPECT_FALSE(empty.ReadDouble(value));
    EXPECT_TRUE(empty.Eof() && empty.Fail());
}

TEST(TextFileStreamInput, IntegerExtraction) {
    TTempFile file("12.5 -7 +8 99999999999 -99999999999 - x -3 70000 -1");
    TTextFileStream stream;
    ASSERT_TRUE(stream.OpenForReading(file.Path()));
    int i = 0;
    EXPECT_TRUE(stream.ReadInt(i));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(stream.Peek(), '.');
    stream.Get();
    stream.Get();
    EXPECT_TRUE(stream.ReadInt(i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(stream.ReadInt(i));
    EXPECT_EQ(i, 8);
    EXPECT_FALSE(stream.ReadInt(i));
    EXPECT_EQ(i, INT_MAX) << "out of range: the nearest limit";
    stream.Clear();
    EXPECT_FALSE(stream.ReadInt(i));
    EXPECT_EQ(i, INT_MIN);
    stream.Clear();
    EXPECT_FALSE(stream.ReadInt(i)) << "a sign alone";
    EXPECT_EQ(i, 0);
    stream.Clear();
    EXPECT_FALSE(stream.ReadInt(i));
    stream.Clear();
    EXPECT_EQ(stream.Peek(), 'x') << "nothing taken";
    stream.Clear();
    stream.Get();
    unsigned int u = 0;
    EXPECT_TRUE(stream.ReadUnsignedInt(u));
    EXPECT_EQ(u, UINT_MAX - 2) << "a negative unsigned wraps around, as in the C library";
    short s = 0;
    EXPECT_FALSE(stream.ReadShort(s));
    EXPECT_EQ(s, SHRT_MAX);
    stream.Clear();
    unsigned short us = 0;
    EXPECT_TRUE(stream.ReadUnsignedShort(us));
    EXPECT_EQ(us, USHRT_MAX);
}

// The C library's printf is the reference for every number form.
TEST(TextFileStreamOutput, NumbersMatchTheCLibrary) {
    const double values[] = {0.0,  -0.0,           1.0,     -1.5, 0.125,         2.5,
                             1e-7, 123456.7890123, -987.65, 1e21, 6.02214076e23, 1.0 / 3.0,
                             0.05, 1e300,          -2.675};
    struct Form {
        std::ios_base::fmtflags notation;
        const char* letter;
    };
    const Form forms[] = {{std::ios_base::fixed, "f"},
                          {std::ios_base::scientific, "e"},
                          {std::ios_base::fmtflags(0), "g"}};
    TTempFile file;
    std::string expected;
    {
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForWriting(file.Path()));
        for (const Form& form : forms) {
            stream.SetFlags(form.notation, std::ios_base::floatfield);
            for (int precision : {0, 1, 4, 6, 12}) {
                stream.SetPrecision(precision);
                for (double v : values) {
                    stream.SetWidth(14);
                    stream.WriteDouble(v);
                    stream.Put("|", 1);
                    std::vector<char> reference(512);
                    const std::string format = std::string("%14.*") + form.letter + "|";
                    std::snprintf(reference.data(), reference.size(), format.c_str(), precision, v);
                    expected += reference.data();
                }
            }
        }
    }
    EXPECT_EQ(file.Contents(), expected);
}

// Fixed notation with few decimals has a fast path of its own: checked against printf on
// values where rounding is hardest (exact binary ties such as 2.5 or 0.125, neighbours of
// decimal half-way points, integers around 2^53 and up to 10^17, tiny values) and on random
// coordinates, for every precision from 0 to 9.
TEST(TextFileStreamOutput, FixedNotationMatchesTheCLibraryAtEveryRounding) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-6e6, 6e6);
    std::uniform_int_distribution<int> smallInteger(-100000, 100000);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  -0.0625,
                                  9007199254740992.0,
                                  9007199254740993.0,
                                  99999999999999984.0,
                                  1e-300,
                                  4.9e-324,
                                  -1e-12,
                                  0.9999999999,
                                  999999.99999995};
    for (int i = 0; i < 20000; ++i) {
        const double x = coordinate(random);
        values.push_back(x);
        // A decimal half-way point for some precision and its two neighbours.
        const int p = i % 10;
        const double halfway = (smallInteger(random) + 0.5) / std::pow(10.0, p);
        values.push_back(halfway);
        values.push_back(std::nextafter(halfway, 1e300));
        values.push_back(std::nextafter(halfway, -1e300));
        // Exact binary ties: k / 2^n.
        values.push_back(std::ldexp(static_cast<double>(smallInteger(random)), -(i % 12)));
        values.push_back(std::ldexp(1.0, 40 + i % 17) + smallInteger(random));
    }
    TTempFile file;
    std::string expected;
    {
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForWriting(file.Path()));
        stream.SetFlags(std::ios_base::fixed, std::ios_base::floatfield);
        char reference[512];
        for (int precision = 0; precision <= 9; ++precision) {
            stream.SetPrecision(precision);
            for (double v : values) {
                stream.WriteDouble(v);
                stream.Put("\n", 1);
                std::snprintf(reference, sizeof reference, "%.*f\n", precision, v);
                expected += reference;
            }
        }
    }
    const std::string written = file.Contents();
    ASSERT_EQ(written.size(), expected.size());
    // The first differing line, rather than two huge strings.
    std::size_t line = 0;
    for (std::size_t i = 0, start = 0; i < written.size(); ++i) {
        if (written[i] != expected[i]) {
            const std::size_t end = expected.find('\n', start);
            FAIL() << "line " << line << ": " << written.substr(start, end - start)
                   << " instead of " << expected.substr(start, end - start);
        }
        if (written[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
}

// Right-aligned numbers in fields of every width, narrower and wider than the number, in
// enough output to cross the stream's buffer many times: as printf pads them.
TEST(TextFileStreamOutput, FixedNumbersInFieldsArePaddedAsTheCLibraryPadsThem) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-2e6, 2e6);
    TTempFile file;
    std::string expected;
    {
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForWriting(file.Path()));
        stream.SetFlags(std::ios_base::fixed, std::ios_base::floatfield);
        char reference[128];
        for (int i = 0; i < 60000; ++i) {
            const double v = coordinate(random);
            const int precision = i % 7;
            const int width = i % 45;
            stream.SetPrecision(precision);
            stream.SetWidth(width);
            stream.WriteDouble(v);
            stream.Put("|", 1);
            std::snprintf(reference, sizeof reference, "%*.*f|", width, precision, v);
            expected += reference;
        }
    }
    EXPECT_TRUE(file.Contents() == expected);
}

TEST(TextFileStreamOutput, WidthAppliesToOneItemAndAlignmentStays) {
    TTempFile file;
    {
        TTextFileStream stream;
        ASSERT_TRUE(stream.OpenForWriting(file.Path()));
        stream.SetWidth(5);
        stream.WriteText("ab");
        stream.WriteText("cd"); // width back to 0
        stream.SetFlags(std::ios_base::left, std::ios_base::adjustfield);
        stream.SetWidth(4);
        stream.WriteLong(-7);
        stream.SetWidth(3);
        stream.WriteChar('x');
        stream.SetFlags(std::ios_base::internal, std::ios_base::adjustfield);
        stream.SetWidth(5);
        stream.WriteLong(-7);
        stream.SetWidth(4);
        stream.WriteText("in"); // internal pads a text on the left
        stream.SetFlags(std::ios_base::right, std::ios_base::adjustfield);
        stream.SetWidth(1);
        stream.WriteText("longer"); // a longer text is written whole
        stream.SetFlags(std::ios_base::showpos, std::ios_base::showpos);
        stream.SetWidth(4);
        stream.WriteLong(5);
        stream.WriteText("\xC9\n");
    }
    EXPECT_EQ(file.Contents(), "   abcd-7  x  -   7  inlonger  +5\xC9\n");
}

TEST(TextFileStreamOutput, WritingWithoutAFileSetsTheBadState) {
    TTextFileStream stream;
    stream.WriteText("x");
    EXPECT_TRUE(stream.Bad());
}

} // namespace
} // namespace kelvo
