#include "projectframework/streamformatters/ttextfilestream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

// The stream keeps its own buffers instead of standing on a standard file stream: the line
// ends need a look at the character after a carriage return, numbers are converted with
// std::from_chars and std::to_chars (the standard streams' locale machinery costs several
// times as much per number), and a block of input is translated once, where it is read.

namespace kelvo {

namespace {

// Input is read in blocks of this size. A number is gathered in the buffer while it is
// shorter than a block; a longer one is reduced while it is read (ReduceLongReal,
// ReduceLongInteger), and words are copied out block by block, so the buffer never holds
// more than two blocks, however long a line or a token is.
constexpr std::size_t kBlockSize = 64 * 1024;
// Significant digits a reduced real keeps: more than the 767 that can decide how a decimal
// text rounds to a double, so the reduced text converts to the same value.
constexpr std::size_t kKeptRealDigits = 800;
// Significant digits a reduced integer keeps: more than any integer type holds, so a longer
// number is still out of range.
constexpr std::size_t kKeptIntegerDigits = 40;
// The decimal exponent of a reduced real is kept within this bound: beyond it every double
// has overflowed or underflowed already.
constexpr long long kExponentBound = 100000;
// Below this much free room the input buffer is enlarged before the next read.
constexpr std::size_t kMinimumRead = 4096;
constexpr std::size_t kOutputCapacity = 64 * 1024;
// The fixed size of the blocks in which a number goes into the output buffer: more than the
// longest text of a number in fixed notation that WriteFixedBackward writes.
constexpr std::size_t kCopyBlock = 32;

// White space of the "C" locale.
inline bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// White space within a line: everything IsWhite but the line feed.
inline bool IsBlankChar(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Holds m * 10^decimals below for a mantissa m < 2^53: below 2^83.
__extension__ typedef unsigned __int128 TWideUnsigned;

// Writes the fixed text of round(value * 10^decimals) / 10^decimals, as std::to_chars writes
// it with 0 to 9 decimals (the decimal nearest to the binary value, a tie to the even digit),
// so that it ends just before `end`, and points `first` at its first character: at most 28
// characters. By integer arithmetic, several times faster than the general algorithm: the
// value is m / 2^s with an integer m < 2^53, so value * 10^decimals = m * 10^decimals / 2^s is
// split exactly into its integer part and remainder. False (nothing written) for a value it
// does not cover: one that is not finite or not below 10^17 / 10^decimals.
bool WriteFixedBackward(double value, int decimals, char* end, char*& first) {
    static const std::uint64_t kPowers[10] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
    // 10^17 / 10^decimals, each exact in binary.
    static const double kLimits[10] = {1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8};
    if (decimals < 0 || decimals > 9) {
        return false;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (biasedExponent == 0x7FF || std::fabs(value) >= kLimits[decimals]) {
        return false; // not finite, or too large
    }
    // |value| = mantissa / 2^shift exactly (a subnormal has no hidden bit).
    const std::uint64_t fractionBits = bits & ((std::uint64_t(1) << 52) - 1);
    const std::uint64_t mantissa =
        biasedExponent == 0 ? fractionBits : fractionBits | (std::uint64_t(1) << 52);
    const int shift = biasedExponent == 0 ? 1074 : 1075 - biasedExponent;
    const std::uint64_t power = kPowers[decimals];
    const TWideUnsigned scaled = static_cast<TWideUnsigned>(mantissa) * power; // below 2^83
    std::uint64_t units = 0; // round(value * 10^decimals)
    if (shift <= 0) {
        // An integer of 2^52 or more (and below 10^17): nothing to round.
        units = static_cast<std::uint64_t>(scaled << -shift);
    } else if (shift < 84) {
        units = static_cast<std::uint64_t>(scaled >> shift);
        const TWideUnsigned remainder = scaled - (static_cast<TWideUnsigned>(units) << shift);
        const TWideUnsigned half = static_cast<TWideUnsigned>(1) << (shift - 1);
        if (remainder > half || (remainder == half && (units & 1) != 0)) {
            ++units;
        }
    } // otherwise the value is below half a unit of the last decimal: 0

    // The digits from the last one back, two at a time: the decimals (below 10^9, so in
    // 32-bit arithmetic), the point, and the integer part, at least one digit.
    static const char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930"
                                 "31323334353637383940414243444546474849505152535455565758596061"
                                 "62636465666768697071727374757677787980818283848586878889909192"
                                 "93949596979899";
    char* out = end;
    if (decimals > 0) {
        auto fraction = static_cast<std::uint32_t>(units % power);
        units /= power;
        int left = decimals;
        for (; left >= 2; left -= 2) {
            const std::uint32_t pair = fraction % 100;
            fraction /= 100;
            out -= 2;
            out[0] = kPairs[2 * pair];
            out[1] = kPairs[2 * pair + 1];
        }
        if (left == 1) {
            *--out = static_cast<char>('0' + fraction);
        }
        *--out = '.';
    }
    while (units >= 100) {
        const std::uint64_t pair = units % 100;
        units /= 100;
        out -= 2;
        out[0] = kPairs[2 * pair];
        out[1] = kPairs[2 * pair + 1];
    }
    if (units >= 10) {
        out -= 2;
        out[0] = kPairs[2 * units];
        out[1] = kPairs[2 * units + 1];
    } else {
        *--out = static_cast<char>('0' + units);
    }
    if (std::signbit(value)) {
        *--out = '-';
    }
    first = out;
    return true;
}

// Longest prefix of [sign] digits [. digits] [e [sign] digits] in text[0, length): the
// characters a standard stream gathers for a real before converting them. An exponent mark
// counts only after a mantissa digit. hitEnd tells whether the scan wanted to look beyond
// the given characters.
std::size_t ScanRealPrefix(const char* text, std::size_t length, bool& hitEnd) {
    hitEnd = false;
    std::size_t i = 0;
    auto look = [&](std::size_t k) -> int {
        if (k >= length) {
            hitEnd = true;
            return -1;
        }
        return static_cast<unsigned char>(text[k]);
    };
    int c = look(i);
    if (c == '+' || c == '-') {
        c = look(++i);
    }
    bool mantissa = false;
    bool point = false;
    for (;;) {
        if (IsDigit(c)) {
            mantissa = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        c = look(++i);
    }
    if ((c == 'e' || c == 'E') && mantissa) {
        c = look(++i);
        if (c == '+' || c == '-') {
            c = look(++i);
        }
        while (IsDigit(c)) {
            c = look(++i);
        }
    }
    return i;
}

// Longest prefix of [sign] digits.
std::size_t ScanIntegerPrefix(const char* text, std::size_t length, bool& hitEnd) {
    hitEnd = false;
    std::size_t i = 0;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < length && IsDigit(text[i])) {
        ++i;
    }
    hitEnd = i == length;
    return i;
}

// Converts the gathered characters of a real; false when they are not a whole number or the
// value overflows (the value is then 0, or the largest value of the sign).
template <class TReal> bool ConvertReal(const char* text, std::size_t length, TReal& value) {
    value = 0;
    if (length == 0) {
        return false;
    }
    const char* first = text;
    const char* last = text + length;
    if (*first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last || first == last) {
        value = 0;
        return false;
    }
    if (error == std::errc()) {
        return true;
    }
    if (error != std::errc::result_out_of_range) {
        value = 0;
        return false;
    }
    // Out of range: the C library tells overflow (a failure) from underflow (taken as read).
    const std::string copy(text, length);
    const double converted = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(converted) || std::fabs(converted) > std::numeric_limits<TReal>::max()) {
        value =
            converted > 0 ? std::numeric_limits<TReal>::max() : -std::numeric_limits<TReal>::max();
        return false;
    }
    value = static_cast<TReal>(converted);
    return true;
}

} // namespace

TTextFileStream::TTextFileStream() : fSourceEnded(true) {}

TTextFileStream::~TTextFileStream() {
    Close();
}

bool TTextFileStream::OpenForReading(const std::string& path) {
    if (IsOpen()) {
        fState |= kFailBit;
        return false;
    }
    fFile = std::fopen(path.c_str(), "rb");
    if (fFile == nullptr) {
        fState |= kFailBit;
        return false;
    }
    fWriting = false;
    // A file shorter than a block gets a buffer of its size (at least one read's room): only
    // what is read is allocated and zeroed. One that grows meanwhile makes the buffer grow.
    std::size_t blockSize = kBlockSize;
    std::uint64_t size = 0;
    if (RegularFileSize(fFile, size) && size < kBlockSize) {
        blockSize = std::max(static_cast<std::size_t>(size) + 1, kMinimumRead);
    }
    fBuffer.assign(blockSize, '\0');
    fPos = 0;
    fEnd = 0;
    fSourceEnded = false;
    fHeldReturn = false;
    return true;
}

bool TTextFileStream::RegularFileSize(std::FILE* file, std::uint64_t& size) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool TTextFileStream::OpenText(std::vector<char> text) {
    if (IsOpen()) {
        fState |= kFailBit;
        return false;
    }
    fReadingText = true;
    fWriting = false;
    fBuffer = std::move(text);
    fPos = 0;
    fEnd = fBuffer.size();
    fSourceEnded = true;
    fHeldReturn = false;
    return true;
}

bool TTextFileStream::TakeWholeLines(std::vector<char>& text, std::size_t limit) {
    text.clear();
    if (fState != 0 || !IsOpen() || fWriting || limit == 0) {
        return false;
    }
    const std::size_t available = std::min(Fill(limit + 1), limit);
    const char* const first = fBuffer.data() + fPos;
    std::size_t length = 0;
    if (fSourceEnded && fEnd - fPos <= limit) {
        length = fEnd - fPos; // the rest of the file
    } else {
        for (std::size_t end = available; end > 0; --end) {
            if (first[end - 1] == '\n') {
                length = end;
                break;
            }
        }
    }
    if (length == 0) {
        return false;
    }
    text.assign(first, first + length);
    fPos += length;
    return true;
}

bool TTextFileStream::OpenForWriting(const std::string& path) {
    if (IsOpen()) {
        fState |= kFailBit;
        return false;
    }
    fFile = std::fopen(path.c_str(), "wb");
    if (fFile == nullptr) {
        fState |= kFailBit;
        return false;
    }
    fWriting = true;
    fSourceEnded = true;
    fOutput.assign(kOutputCapacity, '\0');
    fOutputUsed = 0;
    return true;
}

void TTextFileStream::Close() {
    if (!IsOpen()) {
        return;
    }
    if (fWriting) {
        FlushBuffer();
    }
    if (fFile != nullptr && std::fclose(fFile) != 0) {
        fState |= kFailBit;
    }
    fFile = nullptr;
    fReadingText = false;
    fWriting = false;
    fSourceEnded = true;
    fHeldReturn = false;
    fPos = 0;
    fEnd = 0;
    std::vector<char>().swap(fBuffer);
    std::vector<char>().swap(fOutput);
    fOutputUsed = 0;
}

std::size_t TTextFileStream::Fill(std::size_t minimum) {
    std::size_t available = fEnd - fPos;
    while (available < minimum && !fSourceEnded) {
        if (fPos > 0) {
            std::memmove(fBuffer.data(), fBuffer.data() + fPos, available);
            fEnd = available;
            fPos = 0;
        }
        // The buffer grows only when the room left is short of a read, so that a file that
        // ends within the room never makes it grow, however much is asked for.
        const std::size_t needed = std::max(minimum + 1, fEnd + kMinimumRead);
        if (fBuffer.size() - fEnd < kMinimumRead) {
            fBuffer.resize(std::max(needed, 2 * fBuffer.size()));
        }
        const std::size_t start = fEnd;
        if (fHeldReturn) {
            fBuffer[fEnd++] = '\r';
            fHeldReturn = false;
        }
        const std::size_t room = fBuffer.size() - fEnd;
        const std::size_t got = std::fread(fBuffer.data() + fEnd, 1, room, fFile);
        if (got < room) {
            // The end of the file, or a read error, which ends the input the same way.
            fSourceEnded = true;
        }
        fEnd += got;

        // A carriage return directly before a line feed belongs to the line end: drop it.
        char* bytes = fBuffer.data();
        const void* firstReturn = std::memchr(bytes + start, '\r', fEnd - start);
        if (firstReturn != nullptr) {
            std::size_t read =
                static_cast<std::size_t>(static_cast<const char*>(firstReturn) - bytes);
            std::size_t write = read;
            while (read < fEnd) {
                if (bytes[read] == '\r' && read + 1 < fEnd && bytes[read + 1] == '\n') {
                    ++read;
                    continue;
                }
                bytes[write++] = bytes[read++];
            }
            fEnd = write;
            if (!fSourceEnded && fEnd > start && bytes[fEnd - 1] == '\r') {
                --fEnd;
                fHeldReturn = true;
            }
        }
        available = fEnd - fPos;
    }
    return available;
}

int TTextFileStream::PeekSlow() {
    if (fState != 0) {
        fState |= kFailBit;
        return kEndOfFile;
    }
    if (Fill(1) == 0) {
        fState |= kEofBit;
        return kEndOfFile;
    }
    return static_cast<unsigned char>(fBuffer[fPos]);
}

int TTextFileStream::GetSlow() {
    if (fState != 0) {
        fState |= kFailBit;
        return kEndOfFile;
    }
    if (Fill(1) == 0) {
        fState |= kEofBit | kFailBit;
        return kEndOfFile;
    }
    return static_cast<unsigned char>(fBuffer[fPos++]);
}

void TTextFileStream::SkipBlanks() {
    while (IsBlankChar(Peek())) {
        ++fPos;
    }
}

bool TTextFileStream::IsBlank(int c) {
    return IsBlankChar(c);
}

bool TTextFileStream::BeginExtraction() {
    if (fState != 0) {
        fState |= kFailBit;
        return false;
    }
    for (;;) {
        if (fPos == fEnd && Fill(1) == 0) {
            fState |= kEofBit | kFailBit;
            return false;
        }
        while (fPos < fEnd && IsWhite(fBuffer[fPos])) {
            ++fPos;
        }
        if (fPos < fEnd) {
            return true;
        }
    }
}

bool TTextFileStream::ReadWord(std::string& word) {
    word.clear();
    if (!BeginExtraction()) {
        return false;
    }
    for (;;) {
        std::size_t end = fPos;
        while (end < fEnd && !IsWhite(fBuffer[end])) {
            ++end;
        }
        word.append(fBuffer.data() + fPos, end - fPos);
        fPos = end;
        if (fPos < fEnd) {
            return true;
        }
        if (Fill(1) == 0) {
            fState |= kEofBit;
            return true;
        }
    }
}

bool TTextFileStream::ReadCString(char* buffer, std::size_t size) {
    if (size == 0) {
        fState |= kFailBit;
        return false;
    }
    buffer[0] = '\0';
    if (!BeginExtraction()) {
        return false;
    }
    std::size_t count = 0;
    while (count + 1 < size) {
        const int c = Peek();
        if (c == kEndOfFile) {
            break;
        }
        if (IsWhite(static_cast<char>(c))) {
            break;
        }
        buffer[count++] = static_cast<char>(c);
        ++fPos;
    }
    buffer[count] = '\0';
    if (count == 0) {
        fState |= kFailBit;
        return false;
    }
    return true;
}

std::size_t TTextFileStream::ScanToken(ScanPrefixFunction scanPrefix, bool& tooLong) {
    // The token may run past the buffered text: refill (keeping the part scanned) until the
    // scanner stops inside the buffer, the file ends or the token reaches a block.
    tooLong = false;
    for (;;) {
        bool hitEnd = false;
        const std::size_t available = fEnd - fPos;
        const std::size_t length = scanPrefix(fBuffer.data() + fPos, available, hitEnd);
        if (!hitEnd) {
            return length;
        }
        if (available >= kBlockSize) {
            tooLong = true;
            return length;
        }
        if (Fill(available + 1) <= available) {
            fState |= kEofBit;
            return length;
        }
    }
}

int TTextFileStream::TakeAndPeek() {
    ++fPos;
    return Peek();
}

int TTextFileStream::TakeSign(std::string& reduced) {
    reduced.clear();
    const int c = Peek();
    if (c != '+' && c != '-') {
        return c;
    }
    if (c == '-') {
        reduced += '-';
    }
    return TakeAndPeek();
}

void TTextFileStream::ReduceLongReal(std::string& reduced) {
    int c = TakeSign(reduced);
    // The value is digits x 10^exponent, plus something below the last kept digit when a
    // dropped digit was not 0 (sticky).
    std::string digits;
    long long exponent = 0;
    bool sticky = false;
    bool mantissa = false;
    bool point = false;
    for (;; c = TakeAndPeek()) {
        if (IsDigit(c)) {
            mantissa = true;
            if (digits.empty() && c == '0') {
                exponent -= point ? 1 : 0;
            } else if (digits.size() < kKeptRealDigits) {
                digits += static_cast<char>(c);
                exponent -= point ? 1 : 0;
            } else {
                exponent += point ? 0 : 1;
                sticky = sticky || c != '0';
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    bool whole = mantissa;
    if ((c == 'e' || c == 'E') && mantissa) {
        c = TakeAndPeek();
        const bool negative = c == '-';
        if (c == '+' || c == '-') {
            c = TakeAndPeek();
        }
        long long written = 0;
        whole = IsDigit(c);
        for (; IsDigit(c); c = TakeAndPeek()) {
            written = std::min(written * 10 + (c - '0'), 10 * kExponentBound);
        }
        exponent += negative ? -written : written;
    }
    if (!whole) {
        reduced.clear(); // converts to nothing: the number fails
        return;
    }
    if (digits.empty()) {
        reduced += '0';
        return;
    }
    if (sticky) {
        digits += '1';
        --exponent;
    }
    exponent = std::clamp(exponent, -kExponentBound, kExponentBound);
    reduced += digits;
    reduced += 'e';
    reduced += std::to_string(exponent);
}

void TTextFileStream::ReduceLongInteger(std::string& reduced) {
    int c = TakeSign(reduced);
    std::string digits;
    bool any = false;
    for (; IsDigit(c); c = TakeAndPeek()) {
        any = true;
        if ((!digits.empty() || c != '0') && digits.size() < kKeptIntegerDigits) {
            digits += static_cast<char>(c);
        }
    }
    if (!any) {
        reduced.clear();
        return;
    }
    reduced += digits.empty() ? std::string("0") : digits;
}

std::size_t TTextFileStream::TakeNumberText(bool real, std::string& reduced, const char*& text) {
    bool tooLong = false;
    const std::size_t length = ScanToken(real ? ScanRealPrefix : ScanIntegerPrefix, tooLong);
    if (tooLong) {
        if (real) {
            ReduceLongReal(reduced);
        } else {
            ReduceLongInteger(reduced);
        }
        text = reduced.data();
        return reduced.size();
    }
    text = fBuffer.data() + fPos;
    fPos += length;
    return length;
}

template <class TReal> bool TTextFileStream::ExtractReal(TReal& value) {
    if (!BeginExtraction()) {
        value = 0;
        return false;
    }
    std::string reduced;
    const char* text = nullptr;
    const std::size_t length = TakeNumberText(true, reduced, text);
    const bool ok = ConvertReal(text, length, value);
    if (!ok) {
        fState |= kFailBit;
    }
    return ok;
}

bool TTextFileStream::ReadDouble(double& value) {
    return ExtractReal(value);
}

bool TTextFileStream::ReadFloat(float& value) {
    return ExtractReal(value);
}

template <class TSigned> bool TTextFileStream::ExtractSigned(TSigned& value) {
    value = 0;
    if (!BeginExtraction()) {
        return false;
    }
    std::string reduced;
    const char* first = nullptr;
    const std::size_t length = TakeNumberText(false, reduced, first);
    const char* last = first + length;
    const bool negative = length > 0 && *first == '-';
    if (length > 0 && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || end != last || error == std::errc::invalid_argument) {
        value = 0;
        fState |= kFailBit;
        return false;
    }
    if (error == std::errc::result_out_of_range) {
        value =
            negative ? std::numeric_limits<TSigned>::min() : std::numeric_limits<TSigned>::max();
        fState |= kFailBit;
        return false;
    }
    return true;
}

template <class TUnsigned> bool TTextFileStream::ExtractUnsigned(TUnsigned& value) {
    value = 0;
    if (!BeginExtraction()) {
        return false;
    }
    std::string reduced;
    const char* first = nullptr;
    const std::size_t length = TakeNumberText(false, reduced, first);
    const char* last = first + length;
    const bool negative = length > 0 && *first == '-';
    if (length > 0 && (*first == '+' || *first == '-')) {
        ++first;
    }
    TUnsigned magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    if (first == last || end != last || error == std::errc::invalid_argument) {
        fState |= kFailBit;
        return false;
    }
    if (error == std::errc::result_out_of_range) {
        value = std::numeric_limits<TUnsigned>::max();
        fState |= kFailBit;
        return false;
    }
    value = negative ? static_cast<TUnsigned>(TUnsigned(0) - magnitude) : magnitude;
    return true;
}

// int and short are read as a long and then brought into range, so that an out-of-range
// value fails with the nearest limit of the narrower type.
template <class TNarrow> bool TTextFileStream::ExtractNarrow(TNarrow& value) {
    long wide = 0;
    bool ok = ExtractSigned(wide);
    if (wide < std::numeric_limits<TNarrow>::min()) {
        value = std::numeric_limits<TNarrow>::min();
        ok = false;
    } else if (wide > std::numeric_limits<TNarrow>::max()) {
        value = std::numeric_limits<TNarrow>::max();
        ok = false;
    } else {
        value = static_cast<TNarrow>(wide);
    }
    if (!ok) {
        fState |= kFailBit;
    }
    return ok;
}

bool TTextFileStream::ReadLong(long& value) {
    return ExtractSigned(value);
}
bool TTextFileStream::ReadUnsignedLong(unsigned long& value) {
    return ExtractUnsigned(value);
}
bool TTextFileStream::ReadInt(int& value) {
    return ExtractNarrow(value);
}
bool TTextFileStream::ReadUnsignedInt(unsigned int& value) {
    return ExtractUnsigned(value);
}
bool TTextFileStream::ReadShort(short& value) {
    return ExtractNarrow(value);
}
bool TTextFileStream::ReadUnsignedShort(unsigned short& value) {
    return ExtractUnsigned(value);
}

bool TTextFileStream::NeedsStandardFormatting() const {
    const std::ios_base::fmtflags special = std::ios_base::showpos | std::ios_base::showpoint |
                                            std::ios_base::uppercase | std::ios_base::showbase |
                                            std::ios_base::boolalpha;
    const std::ios_base::fmtflags base = fFlags & std::ios_base::basefield;
    const std::ios_base::fmtflags notation = fFlags & std::ios_base::floatfield;
    return (fFlags & special) != 0 || (base != 0 && base != std::ios_base::dec) ||
           notation == (std::ios_base::fixed | std::ios_base::scientific);
}

void TTextFileStream::Put(const char* bytes, std::size_t length) {
    if (fFile == nullptr || !fWriting) {
        fState |= kBadBit;
        return;
    }
    if (fOutputUsed + length > kOutputCapacity) {
        FlushBuffer();
        if (length > kOutputCapacity) {
            if (std::fwrite(bytes, 1, length, fFile) != length) {
                WriteFailed();
            }
            return;
        }
    }
    std::memcpy(fOutput.data() + fOutputUsed, bytes, length);
    fOutputUsed += length;
}

void TTextFileStream::PutBlanks(std::size_t count) {
    if (fFile == nullptr || !fWriting) {
        fState |= kBadBit;
        return;
    }
    while (count > 0) {
        if (fOutputUsed == kOutputCapacity) {
            FlushBuffer();
        }
        const std::size_t chunk = std::min(count, kOutputCapacity - fOutputUsed);
        std::memset(fOutput.data() + fOutputUsed, ' ', chunk);
        fOutputUsed += chunk;
        count -= chunk;
    }
}

void TTextFileStream::WriteFormatted(const char* text, std::size_t length, std::size_t signLength) {
    const std::size_t width = fWidth > 0 ? static_cast<std::size_t>(fWidth) : 0;
    fWidth = 0;
    const std::size_t padding = width > length ? width - length : 0;
    const std::ios_base::fmtflags adjust = fFlags & std::ios_base::adjustfield;
    const bool internal = adjust == std::ios_base::internal && signLength > 0;
    if (fFile != nullptr && fWriting && !internal &&
        fOutputUsed + padding + length <= kOutputCapacity) {
        // The usual cell: straight into the buffer.
        char* out = fOutput.data() + fOutputUsed;
        if (adjust == std::ios_base::left) {
            std::memcpy(out, text, length);
            std::memset(out + length, ' ', padding);
        } else {
            std::memset(out, ' ', padding);
            std::memcpy(out + padding, text, length);
        }
        fOutputUsed += padding + length;
        return;
    }
    if (padding == 0) {
        Put(text, length);
        return;
    }
    if (adjust == std::ios_base::left) {
        Put(text, length);
        PutBlanks(padding);
    } else if (internal) {
        Put(text, signLength);
        PutBlanks(padding);
        Put(text + signLength, length - signLength);
    } else {
        PutBlanks(padding);
        Put(text, length);
    }
}

void TTextFileStream::WriteText(const char* text, std::size_t length) {
    WriteFormatted(text, length, 0);
}

void TTextFileStream::WriteChar(char c) {
    WriteFormatted(&c, 1, 0);
}

void TTextFileStream::WriteDouble(double value) {
    if (NeedsStandardFormatting()) {
        std::ostringstream text;
        text.flags(fFlags);
        text.precision(fPrecision);
        text.width(fWidth);
        text << value;
        fWidth = 0;
        const std::string formatted = text.str();
        Put(formatted.data(), formatted.size());
        return;
    }
    const int precision = fPrecision < 0 ? 6 : fPrecision;
    const std::ios_base::fmtflags notation = fFlags & std::ios_base::floatfield;
    const std::chars_format format = notation == std::ios_base::fixed ? std::chars_format::fixed
                                     : notation == std::ios_base::scientific
                                         ? std::chars_format::scientific
                                         : std::chars_format::general;
    char local[128 + kCopyBlock];
    char* first = nullptr;
    char* const end = local + 128;
    if (format == std::chars_format::fixed && WriteFixedBackward(value, precision, end, first)) {
        const std::size_t length = static_cast<std::size_t>(end - first);
        const std::size_t width = fWidth > 0 ? static_cast<std::size_t>(fWidth) : 0;
        const std::size_t padding = width > length ? width - length : 0;
        const std::ios_base::fmtflags adjust = fFlags & std::ios_base::adjustfield;
        if (fFile != nullptr && fWriting && adjust != std::ios_base::left &&
            adjust != std::ios_base::internal &&
            fOutputUsed + padding + 2 * kCopyBlock <= kOutputCapacity) {
            // A right-aligned number, the usual cell: its blanks and characters go straight
            // into the buffer in blocks of fixed size (the text is at most 28 characters; what
            // a block writes beyond it is overwritten by the next output).
            char* const out = fOutput.data() + fOutputUsed;
            std::memset(out, ' ', kCopyBlock);
            if (padding > kCopyBlock) {
                std::memset(out, ' ', padding);
            }
            std::memcpy(out + padding, first, kCopyBlock);
            fOutputUsed += padding + length;
            fWidth = 0;
            return;
        }
        WriteFormatted(first, length, first[0] == '-' ? 1 : 0);
        return;
    }
    auto result = std::to_chars(local, local + sizeof local, value, format, precision);
    if (result.ec == std::errc()) {
        const std::size_t length = static_cast<std::size_t>(result.ptr - local);
        WriteFormatted(local, length, local[0] == '-' ? 1 : 0);
        return;
    }
    // Large numbers in fixed notation or many decimals: up to 309 integer digits, the sign,
    // the point and the decimals.
    std::vector<char> large(static_cast<std::size_t>(precision) + 400);
    result = std::to_chars(large.data(), large.data() + large.size(), value, format, precision);
    const std::size_t length = static_cast<std::size_t>(result.ptr - large.data());
    WriteFormatted(large.data(), length, large[0] == '-' ? 1 : 0);
}

template <class TInteger> void TTextFileStream::WriteInteger(TInteger value) {
    if (NeedsStandardFormatting()) {
        std::ostringstream text;
        text.flags(fFlags);
        text.width(fWidth);
        text << value;
        fWidth = 0;
        const std::string formatted = text.str();
        Put(formatted.data(), formatted.size());
        return;
    }
    char local[32] = {};
    const auto result = std::to_chars(local, local + sizeof local, value);
    const std::size_t length = static_cast<std::size_t>(result.ptr - local);
    WriteFormatted(local, length, local[0] == '-' ? 1 : 0);
}

void TTextFileStream::WriteLong(long value) {
    WriteInteger(value);
}

void TTextFileStream::WriteUnsignedLong(unsigned long value) {
    WriteInteger(value);
}

void TTextFileStream::WritePointer(const void* pointer) {
    std::ostringstream text;
    text.flags(fFlags);
    text.width(fWidth);
    text << pointer;
    fWidth = 0;
    const std::string formatted = text.str();
    Put(formatted.data(), formatted.size());
}

void TTextFileStream::FlushBuffer() {
    if (fFile == nullptr || !fWriting || fOutputUsed == 0) {
        return;
    }
    if (std::fwrite(fOutput.data(), 1, fOutputUsed, fFile) != fOutputUsed) {
        WriteFailed();
    }
    fOutputUsed = 0;
}

void TTextFileStream::WriteFailed() {
    fState |= kBadBit;
    if (fWriteError == 0) {
        fWriteError = errno != 0 ? errno : EIO;
    }
}

void TTextFileStream::Flush() {
    if (fFile == nullptr || !fWriting) {
        return;
    }
    FlushBuffer();
    if (std::fflush(fFile) != 0) {
        WriteFailed();
    }
}

} // namespace kelvo
