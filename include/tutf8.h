#ifndef KELVO_TUTF8_H
#define KELVO_TUTF8_H

#include <cstddef>
#include <string_view>

namespace kelvo {

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing beyond U+10FFFF.
// For texts whose encoding the program does not choose: file names, which are UTF-8 on this
// platform as a rule but may be any bytes.
class TUtf8 {
public:
    // The length of the well-formed character that starts at `at`, 1 for an ASCII byte; 0
    // when none starts there.
    static std::size_t CharacterLength(std::string_view text, std::size_t at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            return 1;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            low = byte == 0xE0 ? 0xA0 : 0x80;  // E0 80..9F would be overlong
            high = byte == 0xED ? 0x9F : 0xBF; // ED A0..BF are surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            low = byte == 0xF0 ? 0x90 : 0x80;  // F0 80..8F would be overlong
            high = byte == 0xF4 ? 0x8F : 0xBF; // beyond U+10FFFF
        } else {
            return 0; // a continuation byte, C0 and C1 (overlong) or F5 to FF
        }
        if (at + length > text.size()) {
            return 0;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return 0;
            }
        }
        return length;
    }

    static bool IsValid(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t length = CharacterLength(text, i);
            if (length == 0) {
                return false;
            }
            i += length;
        }
        return true;
    }
};

} // namespace kelvo

#endif
