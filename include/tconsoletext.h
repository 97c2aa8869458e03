#ifndef KELVO_TCONSOLETEXT_H
#define KELVO_TCONSOLETEXT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "tutf8.h"

namespace kelvo {

// Text for the terminal: what the program prints of its inputs (point names, titles, file
// names in warnings and messages) must not drive the terminal. A name holding ESC ] 0 ; ...
// BEL would set the window's title, ESC [ 2 J clear the screen.
class TConsoleText {
public:
    // The text with every control byte written as \xHH (lower-case hex digits): the C0
    // controls and DEL, the C1 controls as bytes 0x80 to 0x9F that are not part of a UTF-8
    // character, and the C1 controls written as UTF-8 (C2 80 to C2 9F), which terminals in
    // UTF-8 obey like the bytes. Everything else stays as it is: Latin-1 letters of names
    // (0xA0 to 0xFF) and UTF-8 characters of file names, so the line reads as before. A line
    // feed is kept when `keepLineFeeds` (text of several lines).
    static std::string Escaped(std::string_view text, bool keepLineFeeds = false) {
        std::string escaped;
        escaped.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte == '\n' && keepLineFeeds) {
                escaped += '\n';
            } else if (byte < 0x20 || byte == 0x7F) {
                Hex(byte, escaped);
            } else if (byte < 0x80) {
                escaped += text[i];
            } else {
                const std::size_t length = TUtf8::CharacterLength(text, i);
                const bool c1 =
                    length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
                if (length == 0 ? byte < 0xA0 : c1) {
                    // A C1 control: a lone byte 0x80 to 0x9F, or its UTF-8 form.
                    for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k) {
                        Hex(static_cast<unsigned char>(text[i + k]), escaped);
                    }
                } else {
                    escaped.append(text.substr(i, length == 0 ? 1 : length));
                }
                i += length == 0 ? 0 : length - 1;
            }
        }
        return escaped;
    }

private:
    static void Hex(unsigned char byte, std::string& out) {
        const char* const digits = "0123456789abcdef";
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
};

} // namespace kelvo

#endif
