/*
 * Binds a table writer to a point formatter and writes single table cells through it. SetFormatter
 * takes a snapshot of widths and decimals from the point and table layouts and of the separator.
 * Later changes to the formatter are not seen until it is bound again. Each cell method returns at
 * once when unbound; otherwise it sets the width, plus decimals or format where needed, and the
 * alignment, then writes. The separator variants append the copied separator after the cell.
 */
#include "projectframework/streamformatters/ttablewriter.h"

#include "numeric/tangle.h"
#include "numeric/tlength.h"
#include "projectframework/streamformatters/tpointformatter.h"

namespace kelvo {

TTableWriter::TTableWriter(TPointFormatter* formatter) {
    SetFormatter(formatter);
}

void TTableWriter::SetFormatter(TPointFormatter* formatter) {
    // The pointer is stored even when null, which unbinds the writer. The settings copied from an
    // earlier formatter then stay as they were.
    fFormatter = formatter;
    if (formatter == nullptr) {
        return;
    }
    const TPointLayout& point = formatter->GetPointLayout();
    const TTableLayout& table = formatter->GetTableLayout();
    fNameWidth = point.GetNameWidth();
    // Table settings 2 to 7 are copied, setting 1 is not, and point settings 4 and 5 are copied
    // alongside the name and coordinate formats.
    fTableWidth2 = table.GetSetting2();
    fTableWidth3 = table.GetSetting3();
    fCoordinateWidth = point.GetCoordinateWidth();
    fPointSetting4 = point.GetSetting4();
    fCoordinateDecimals = point.GetCoordinateDecimals();
    fPointSetting5 = point.GetSetting5();
    fTableSetting5 = table.GetSetting5();
    fTableSetting7 = table.GetSetting7();
    fTableSetting4 = table.GetSetting4();
    fTableSetting6 = table.GetSetting6();
    fSeparator = formatter->GetSeparator();
}

void TTableWriter::WriteCell(int width, const std::string& text) {
    if (fFormatter == nullptr) {
        return;
    }
    fFormatter->SetWidth(width);
    // Alignment is set on every cell because it stays in force on the formatter between writes.
    fFormatter->RightAlign();
    fFormatter->WriteString(text);
}

void TTableWriter::WriteCellSep(int width, const std::string& text) {
    WriteCell(width, text);
    // The null check is repeated because WriteCell returns silently when unbound, and the
    // separator must not be written then either.
    if (fFormatter != nullptr) {
        fFormatter->WriteString(fSeparator);
    }
}

void TTableWriter::WriteLeftCell(int width, const std::string& text) {
    if (fFormatter == nullptr) {
        return;
    }
    fFormatter->SetWidth(width);
    fFormatter->LeftAlign();
    fFormatter->WriteString(text);
    // Right alignment is restored so that output written after a left cell is not left-aligned.
    fFormatter->RightAlign();
}

void TTableWriter::WriteLeftCellSep(int width, const std::string& text) {
    WriteLeftCell(width, text);
    if (fFormatter != nullptr) {
        fFormatter->WriteString(fSeparator);
    }
}

void TTableWriter::WriteReal(int width, int decimals, double value) {
    if (fFormatter == nullptr) {
        return;
    }
    fFormatter->SetWidth(width);
    // The decimals stay in force on the formatter after this cell, unlike the width.
    fFormatter->SetDecimals(decimals);
    fFormatter->RightAlign();
    fFormatter->WriteDouble(value);
}

void TTableWriter::WriteInt(int width, int value) {
    if (fFormatter == nullptr) {
        return;
    }
    fFormatter->SetWidth(width);
    fFormatter->RightAlign();
    fFormatter->WriteInt(value);
}

void TTableWriter::WriteLengthCell(int width, int decimals, int lengthFormat,
                                   const TLength& length) {
    if (fFormatter == nullptr) {
        return;
    }
    // Only the value width and decimals are set here, not the cell width, because the length is
    // written by the formatter's length output rather than as a plain text.
    fFormatter->SetLengthFormat(lengthFormat);
    fFormatter->SetValueWidth(width);
    fFormatter->SetValueDecimals(decimals);
    fFormatter->WriteLength(length);
}

void TTableWriter::WriteAngleCell(int width, int decimals, int angleFormat, const TAngle& angle) {
    if (fFormatter == nullptr) {
        return;
    }
    fFormatter->SetAngleFormat(angleFormat);
    fFormatter->SetValueWidth(width);
    fFormatter->SetValueDecimals(decimals);
    fFormatter->WriteAngle(angle);
}

} // namespace kelvo
