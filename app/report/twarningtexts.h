#ifndef KELVO_APP_REPORT_TWARNINGTEXTS_H
#define KELVO_APP_REPORT_TWARNINGTEXTS_H

#include <string>

namespace kelvo {

// The French sentence of each kind of warning, for the report for people: what the warning
// means, in the report's language. Standard error and the quality report keep the warnings'
// own English lines, which carry the names, lines and figures; the report gives both.
class TWarningTexts {
public:
    // The sentence (UTF-8) of a warning code; a general one for a code it does not know.
    static std::string French(const std::string& code);
};

} // namespace kelvo

#endif
