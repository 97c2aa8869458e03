#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TPOINTFORMATTER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TPOINTFORMATTER_H

#include <string>

#include "projectframework/streamformatters/tastreamformatter.h"
#include "projectframework/streamformatters/ttextfilestream.h"

namespace kelvo {

// The stream formatter of point files and result files: reads and writes whole point
// records and writes coordinate triples separated by its separator (three blanks at the
// start).
//
// A point record is one line:
//   name  c1 c2 c3  [$[tag value] [tag number] [tag words...]]  [% or # remark words...]
// The coordinates are in the formatter's coordinate kind and formats. Blanks (spaces, tabs
// and the other white space within a line) separate the parts; a record is read from its
// own line only and never past its line end.
class TPointFormatter : public TAStreamFormatter {
public:
    // Opens the description's file (mode 1 reading, mode 0 writing); see TAStreamFormatter.
    TPointFormatter(int mode, const TStreamDescription& description);
    // The same with the given layouts (the result files' form).
    TPointFormatter(int mode, const TStreamDescription& description,
                    const TPointLayout& pointLayout, const TTableLayout& tableLayout);
    // Reads the text: lines of a file that another formatter handed over (TakeWholeLines),
    // so that they can be read on another thread.
    TPointFormatter(const TStreamDescription& description, std::vector<char> text);
    ~TPointFormatter() override;

    // Reads one record, from the read position to its line end, into the point:
    // 1. a new position in the formatter's frame, without a value;
    // 2. after blanks, the name and the coordinate triple (through the position filter,
    //    which may set the message), then blanks; a "%" or "#" where the record starts opens
    //    its remark at once: no name, no coordinates and the message "No coordinates to
    //    read";
    // 3. the tag value -1.0, tag number -1, empty tag text and empty remark are the defaults;
    // 4. after "$": the tag value, unless a blank or the line end follows the "$"; then
    //    blanks and the tag number (a number that cannot be read keeps its default); then
    //    the words up to the line end or a word starting with "%", each followed by one
    //    blank, are the tag text;
    // 5. after "%" or "#": the words up to the line end, each followed by one blank, are the
    //    remark;
    // 6. the name (with tag number and text), the position, the tag value and the remark go
    //    to the point, which takes the position.
    // The line end of the record stays in the stream. Comment lines are not skipped here:
    // callers that allow them skip them first (SkipCommentLines, AtEndAfterComments).
    void ReadPoint(TSpatialPoint& point) override;
    // Appends the words up to the line end, the end of the text or the stop character (looked
    // for at the start of a word), each followed by one blank: a record's tag text and
    // remark, and the words of a comment line. The line end stays in the stream.
    void ReadWords(std::string& text, int stop = TTextFileStream::kEndOfFile);
    // The vector's x, the separator, its y, the separator, its z, each as a length.
    TAStreamFormatter& WriteVector(const TACoordSysVector& vector) override;
    // The vector through the position filter.
    TAStreamFormatter& WriteFilteredVector(const TACoordSysVector& vector) override;
    // The name (right-aligned in the point layout's name width) and the separator; then, if
    // the position has a value in the formatter's coordinate kind, the position through the
    // position filter in the point layout's coordinate width and decimals (which become the
    // value width and decimals). No line end.
    TAStreamFormatter& WritePoint(const TSpatialPoint& point) override;
    // The position through the position filter.
    TAStreamFormatter& WritePosition(const TSpatialPosition& position) override;
    // The formatter's own flag, false at the start.
    void SetFlag(bool flag) override;
    bool GetFlag() const override;
    // Skips lines whose first character after blanks is "%", whole, however long; blanks in
    // front of the next line are consumed as well.
    void SkipCommentLines() override;
    std::string GetSeparator() const override;
    void SetSeparator(const std::string& separator) override;

private:
    std::string fSeparator = "   ";
    bool fFlag = false;
};

} // namespace kelvo

#endif
