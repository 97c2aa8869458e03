#ifndef KELVO_APP_REPORT_TMARKUPTEXT_H
#define KELVO_APP_REPORT_TMARKUPTEXT_H

#include <string>
#include <string_view>

namespace kelvo {

// Texts of the reports' documents: UTF-8 text as character data or attribute value, and
// numbers.
class TMarkupText {
public:
    enum class TDialect {
        // XML 1.0 (the residual plot): "&", "<", ">" and '"' escaped, the C0 controls but
        // tab, line feed and carriage return, which XML does not allow, made U+FFFD.
        kXml,
        // HTML (the report for people): the same and "'" escaped, and DEL and the C1
        // controls (U+0080 to U+009F, Latin-1 bytes 0x80 to 0x9F) made U+FFFD too, as HTML
        // does not allow them in text.
        kHtml,
    };

    static std::string Escape(std::string_view utf8, TDialect dialect);

    // A file name as UTF-8: kept when it is well-formed UTF-8 already (as names usually are
    // on this platform; TUtf8), otherwise read as Latin-1 like the rest of the input, so
    // that no byte string gives text that is not UTF-8 (an overlong form stays out) and none
    // is converted twice.
    static std::string FileName(const std::string& name);

    // A number with these decimals after the point; never "-0" (-0.0004 with 3 decimals is
    // "0.000").
    static std::string Fixed(double value, int decimals);
};

} // namespace kelvo

#endif
