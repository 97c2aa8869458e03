#ifndef KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_FORMATTERS_H
#define KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_FORMATTERS_H

#include <memory>
#include <string>

#include "projectframework/streamformatters/tpointformatter.h"
#include "projectframework/streamformatters/tstreamdescription.h"
#include "textfiles.h"

namespace kelvo::testing {

// A point formatter reading a temporary file that holds the text, with the given coordinate
// kind and formats (set on the formatter, so that codes the settings refuse can be used).
class TTextReader {
public:
    explicit TTextReader(const std::string& text, int kind = 0, int angleFormat = 1,
                         int lengthFormat = 1)
        : fFile(text, "in") {
        TStreamDescription description;
        description.SetFileName(fFile.Path());
        fFormatter = std::make_unique<TPointFormatter>(1, description);
        fFormatter->SetAngleFormat(angleFormat);
        fFormatter->SetLengthFormat(lengthFormat);
        fFormatter->SetCoordinateKind(kind);
    }
    TPointFormatter& operator*() { return *fFormatter; }
    TPointFormatter* operator->() { return fFormatter.get(); }

private:
    TTempFile fFile;
    std::unique_ptr<TPointFormatter> fFormatter;
};

// A point formatter writing a temporary file; Text closes it and returns what was written.
class TTextWriter {
public:
    TTextWriter() { Open(nullptr, nullptr); }
    TTextWriter(const TPointLayout& pointLayout, const TTableLayout& tableLayout) {
        Open(&pointLayout, &tableLayout);
    }
    TPointFormatter& operator*() { return *fFormatter; }
    TPointFormatter* operator->() { return fFormatter.get(); }
    std::string Text() {
        fFormatter.reset();
        return fFile.Contents();
    }

private:
    void Open(const TPointLayout* pointLayout, const TTableLayout* tableLayout) {
        TStreamDescription description;
        description.SetFileName(fFile.Path());
        if (pointLayout != nullptr) {
            fFormatter =
                std::make_unique<TPointFormatter>(0, description, *pointLayout, *tableLayout);
        } else {
            fFormatter = std::make_unique<TPointFormatter>(0, description);
        }
    }

    TTempFile fFile;
    std::unique_ptr<TPointFormatter> fFormatter;
};

} // namespace kelvo::testing

#endif
