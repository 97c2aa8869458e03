#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TPOSITIONTABLEWRITER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TPOSITIONTABLEWRITER_H

#include <string>

#include "projectframework/streamformatters/ttablewriter.h"

namespace kelvo {

class TPositionVector;

// A table writer with coordinate-triple cells. It also keeps two values for the result
// writers, which no cell reads: the local-frame flag (0 when the formatter's frame is the
// registered frame with id 0, "ZCS", else 1) and an option given at construction.
class TPositionTableWriter : public TTableWriter {
public:
    TPositionTableWriter(TPointFormatter* formatter, int option);

    using TTableWriter::WriteLeftCell;
    // The text left-aligned in the width (note the argument order); right-aligned again
    // afterwards.
    void WriteLeftCell(const std::string& text, int width);
    // Length format, value width and decimals as WriteLengthCell, then the vector's x,
    // the separator text, its y, the separator text, its z, each through the length filter.
    // A coordinate the vector's system lacks is written as its undefined 0.0.
    void WriteTriple(int width, int decimals, int lengthFormat, const std::string& separator,
                     const TPositionVector& vector);
    // As WriteTriple up to the second separator; then z for a vector of coordinate kind 0,
    // h for kind 2, and nothing for any other kind.
    void WriteTripleByKind(int width, int decimals, int lengthFormat, const std::string& separator,
                           const TPositionVector& vector);

    unsigned char GetLocalFrameFlag() const { return fLocalFrameFlag; }
    int GetOption() const { return fOption; }

private:
    // Writes x, separator, y, separator; false when the writer is not bound.
    bool WriteFirstTwo(int width, int decimals, int lengthFormat, const std::string& separator,
                       const TPositionVector& vector);

    unsigned char fLocalFrameFlag = 1;
    int fOption = 0;
};

} // namespace kelvo

#endif
