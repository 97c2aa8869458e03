#include "input/tinputencoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "projectframework/streamformatters/ttextfilestream.h"

namespace kelvo {

const char* const TInputEncoding::kWarningCode = "utf-8";

namespace {

// The bytes read at a time.
constexpr std::size_t kBlockSize = std::size_t(1) << 16;
const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// The length of the run of ASCII bytes at the start of the bytes, eight at a time.
std::size_t AsciiRun(const unsigned char* bytes, std::size_t size) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    while (i < size && bytes[i] < 0x80) {
        ++i;
    }
    return i;
}

} // namespace

TInputEncoding TInputEncoding::OfFile(const std::string& path) {
    TInputEncoding encoding;
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return encoding;
    }
    // A file shorter than a block is read in one block of its size.
    std::size_t blockSize = kBlockSize;
    std::uint64_t size = 0;
    if (TTextFileStream::RegularFileSize(file, size) && size < kBlockSize) {
        blockSize = static_cast<std::size_t>(size) + 1;
    }
    std::vector<unsigned char> block(blockSize);
    bool first = true;
    for (;;) {
        std::size_t size = std::fread(block.data(), 1, block.size(), file);
        if (size == 0) {
            break;
        }
        const unsigned char* bytes = block.data();
        if (first && size >= 3 && std::memcmp(bytes, kByteOrderMark, 3) == 0) {
            encoding.fByteOrderMark = true;
            bytes += 3;
            size -= 3;
        }
        first = false;
        encoding.Scan(bytes, size);
        if (!encoding.fValidUtf8) {
            break; // Latin-1 for good: the rest cannot change the answer
        }
    }
    if (encoding.fContinuations != 0) {
        encoding.fValidUtf8 = false; // a character cut by the end of the file
    }
    // The line is counted only for a warning: counting it on every file would cost more than
    // the scan.
    if (encoding.fNonAscii && encoding.LooksLikeUtf8() &&
        std::fseek(file, encoding.fByteOrderMark ? 3 : 0, SEEK_SET) == 0) {
        std::uint64_t left = encoding.fFirstNonAsciiOffset;
        while (left > 0) {
            const std::size_t size = std::fread(
                block.data(), 1,
                static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size())), file);
            if (size == 0) {
                break;
            }
            encoding.fFirstNonAsciiLine += std::count(block.begin(), block.begin() + size, '\n');
            left -= size;
        }
    }
    std::fclose(file);
    return encoding;
}

TInputEncoding TInputEncoding::OfBytes(const char* bytes, std::size_t size) {
    TInputEncoding encoding;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    if (size >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0) {
        encoding.fByteOrderMark = true;
        data += 3;
        size -= 3;
    }
    encoding.Scan(data, size);
    if (encoding.fContinuations != 0) {
        encoding.fValidUtf8 = false;
    }
    if (encoding.fNonAscii && encoding.LooksLikeUtf8()) {
        encoding.fFirstNonAsciiLine += std::count(data, data + encoding.fFirstNonAsciiOffset, '\n');
    }
    return encoding;
}

void TInputEncoding::Scan(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    // The offset of the block when it is done (so also when an invalid byte ends the scan).
    const std::uint64_t start = fScanned;
    fScanned += size;
    while (i < size && fValidUtf8) {
        if (fContinuations == 0) {
            i += AsciiRun(bytes + i, size - i);
            if (i == size) {
                break;
            }
            if (!fNonAscii) {
                fNonAscii = true;
                fFirstNonAsciiOffset = start + i;
            }
            // A lead byte: how many continuation bytes follow, and the range of the first
            // (RFC 3629: no overlong forms, no surrogates, nothing beyond U+10FFFF).
            const unsigned char lead = bytes[i++];
            fNextLow = 0x80;
            fNextHigh = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                fContinuations = 1;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                fContinuations = 2;
                fNextLow = lead == 0xE0 ? 0xA0 : 0x80;
                fNextHigh = lead == 0xED ? 0x9F : 0xBF;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                fContinuations = 3;
                fNextLow = lead == 0xF0 ? 0x90 : 0x80;
                fNextHigh = lead == 0xF4 ? 0x8F : 0xBF;
            } else {
                fValidUtf8 = false;
            }
            continue;
        }
        const unsigned char next = bytes[i++];
        if (next < fNextLow || next > fNextHigh) {
            fValidUtf8 = false;
            break;
        }
        --fContinuations;
        fNextLow = 0x80;
        fNextHigh = 0xBF;
    }
}

std::string TInputEncoding::Warning(const std::string& what) const {
    if (!LooksLikeUtf8()) {
        return std::string();
    }
    std::string text = "the " + what;
    if (fByteOrderMark) {
        text += " starts with a UTF-8 byte-order mark, which is skipped, and";
    }
    text += " looks like UTF-8, while Kelvo reads Latin-1: ";
    if (!fNonAscii) {
        return text + "its other characters are ASCII, which reads the same";
    }
    if (!fValidUtf8) {
        return text + "the rest of it is no UTF-8 and reads as Latin-1";
    }
    text += "each character outside ASCII (the first on line " +
            std::to_string(fFirstNonAsciiLine) +
            ") reads as two; convert the file with iconv -f UTF-8 -t LATIN1";
    // Plain iconv stops at the mark, which Latin-1 has no character for.
    return fByteOrderMark ? text + "//TRANSLIT, which also drops the mark" : text;
}

} // namespace kelvo
