/*
 * Escapes UTF-8 text for the reports' XML and HTML, turning control characters those formats
 * forbid into U+FFFD, turns file names into UTF-8, and formats fixed-point numbers; the three
 * functions share no state.
 */
#include "report/tmarkuptext.h"

#include <cstdio>

#include "input/tlatin1text.h"
#include "tutf8.h"

namespace kelvo {

std::string TMarkupText::Escape(std::string_view utf8, TDialect dialect) {
    const char* const replacement = "\xEF\xBF\xBD";
    const bool html = dialect == TDialect::kHtml;
    std::string escaped;
    // Output is never shorter than the input: each byte is kept, or replaced alone or with the
    // next by an entity or three-byte sequence.
    escaped.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            // The apostrophe is escaped only for HTML; XML output keeps it.
            if (html && c == '\'') {
                escaped += "&#39;";
            } else if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                       (html && byte == 0x7F)) {
                escaped += replacement;
            } else if (html && byte == 0xC2 && i + 1 < utf8.size() &&
                       static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
                // U+0080 to U+009F: 0xC2 followed by 0x80 to 0x9F.
                escaped += replacement;
                // Skips the second byte of the pair, so only the replacement is written for it.
                ++i;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

std::string TMarkupText::FileName(const std::string& name) {
    return TUtf8::IsValid(name) ? name : TLatin1Text::ToUtf8(name);
}

std::string TMarkupText::Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    // A result made only of '-', '0' and '.' is a negative zero: -0.0004 with 3 decimals prints
    // "-0.000" and loses its sign, while -0.001 keeps it.
    if (result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos) {
        result.erase(0, 1);
    }
    return result;
}

} // namespace kelvo
