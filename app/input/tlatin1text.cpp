/*
 * Converts text byte by byte between Latin-1 and UTF-8; the two static functions share no state,
 * and only code points up to U+00FF take two UTF-8 bytes.
 */
#include "input/tlatin1text.h"

namespace kelvo {

std::string TLatin1Text::ToUtf8(std::string_view latin1) {
    std::string utf8;
    // The input size is the least the result needs, so text that is all ASCII never grows the
    // string.
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8 += c;
        } else {
            // The lead byte holds the top two bits and the next byte the low six: 0xFC gives
            // 0xC0|3 = 0xC3, then 0x80|0x3C = 0xBC.
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

bool TLatin1Text::FromUtf8(std::string_view utf8, std::string& latin1) {
    latin1.clear();
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto code = static_cast<unsigned char>(utf8[i]);
        if (code < 0x80) {
            latin1 += utf8[i];
        } else if ((code == 0xC2 || code == 0xC3) && i + 1 < utf8.size()) {
            // U+0080 to U+00FF: two bytes, the lead carrying the top two bits.
            const auto next = static_cast<unsigned char>(utf8[++i]);
            // The reverse of ToUtf8: 0xC3 0xBC gives (3 << 6) | 0x3C = 0xFC.
            latin1 += static_cast<char>(((code & 0x03) << 6) | (next & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

} // namespace kelvo
