#ifndef KELVO_APP_INPUT_TLATIN1TEXT_H
#define KELVO_APP_INPUT_TLATIN1TEXT_H

#include <string>
#include <string_view>

namespace kelvo {

// The input files and the listings are Latin-1 (one byte a character); the quality report and
// the residual plot are UTF-8. Point names, titles and remarks are kept as the bytes read.
class TLatin1Text {
public:
    // The UTF-8 form of a Latin-1 text: bytes below 0x80 stay, every other byte becomes the
    // two-byte sequence of the same code point (0xE9 "é" gives 0xC3 0xA9). Every byte string
    // is valid Latin-1, so the result is always valid UTF-8.
    static std::string ToUtf8(std::string_view latin1);
    // The Latin-1 form of well-formed UTF-8 text (TInputEncoding tells): false, latin1
    // unspecified, when it has a character beyond U+00FF, which Latin-1 cannot hold.
    static bool FromUtf8(std::string_view utf8, std::string& latin1);
};

} // namespace kelvo

#endif
