/*
 * Writes coordinate cells of a position table through the bound point formatter. The constructor
 * binds through TTableWriter and derives the local-frame flag from the formatter's frame.
 * WriteTriple and WriteTripleByKind share WriteFirstTwo, which sets the length format, value width
 * and decimals, then writes x and y, each followed by the separator. The two differ only in the
 * third coordinate.
 */
#include "projectframework/streamformatters/tpositiontablewriter.h"

#include "frames/tvreferenceframe.h"
#include "numeric/tpositionvector.h"
#include "projectframework/streamformatters/tpointformatter.h"

namespace kelvo {

TPositionTableWriter::TPositionTableWriter(TPointFormatter* formatter, int option)
    : TTableWriter(formatter), fOption(option) {
    // The registry holds exactly one frame with id 0; frames made on demand are never
    // registered.
    const TVReferenceFrame* frame = formatter != nullptr ? formatter->GetFrame() : nullptr;
    // The flag becomes 0 only when the frame exists, has id 0 and is registered. A null formatter
    // or frame keeps the default 1.
    if (frame != nullptr && frame->GetId() == 0 && frame->IsRegistered()) {
        fLocalFrameFlag = 0;
    }
}

void TPositionTableWriter::WriteLeftCell(const std::string& text, int width) {
    // The argument order is swapped to match the base method; the using declaration keeps the base
    // overload visible.
    TTableWriter::WriteLeftCell(width, text);
}

bool TPositionTableWriter::WriteFirstTwo(int width, int decimals, int lengthFormat,
                                         const std::string& separator,
                                         const TPositionVector& vector) {
    // Returning false for an unbound writer lets the callers skip the third coordinate too.
    TPointFormatter* formatter = GetFormatter();
    if (formatter == nullptr) {
        return false;
    }
    // These settings stay on the formatter and apply to every length written after them, including
    // the third coordinate.
    formatter->SetLengthFormat(lengthFormat);
    formatter->SetValueWidth(width);
    formatter->SetValueDecimals(decimals);
    formatter->WriteLength(vector.GetX());
    formatter->WriteString(separator);
    formatter->WriteLength(vector.GetY());
    formatter->WriteString(separator);
    return true;
}

void TPositionTableWriter::WriteTriple(int width, int decimals, int lengthFormat,
                                       const std::string& separator,
                                       const TPositionVector& vector) {
    if (WriteFirstTwo(width, decimals, lengthFormat, separator, vector)) {
        GetFormatter()->WriteLength(vector.GetZ());
    }
}

void TPositionTableWriter::WriteTripleByKind(int width, int decimals, int lengthFormat,
                                             const std::string& separator,
                                             const TPositionVector& vector) {
    if (!WriteFirstTwo(width, decimals, lengthFormat, separator, vector)) {
        return;
    }
    // The third value depends on the vector's coordinate system id. For kind 1 the cell ends right
    // after the second separator, as "x<sep>y<sep>".
    const int kind = vector.GetCoordSysId();
    if (kind == 0) {
        GetFormatter()->WriteLength(vector.GetZ());
    } else if (kind == 2) {
        GetFormatter()->WriteLength(vector.GetH());
    }
}

} // namespace kelvo
