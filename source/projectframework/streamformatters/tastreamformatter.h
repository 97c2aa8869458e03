#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TASTREAMFORMATTER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TASTREAMFORMATTER_H

#include <cstddef>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "numeric/tdouble.h"
#include "numeric/tlength.h"
#include "numeric/tscalar.h"
#include "projectframework/streamformatters/tpointlayout.h"
#include "projectframework/streamformatters/tstreamdescription.h"
#include "projectframework/streamformatters/ttablelayout.h"
#include "projectframework/streamformatters/ttextfilestream.h"

namespace kelvo {

class TAAngleFilter;
class TACoordSysVector;
class TALengthFilter;
class TAngle;
class TAPositionFilter;
class TSpatialPoint;
class TSpatialPointName;
class TSpatialPosition;
class TVReferenceFrame;

// The text stream of one point file or result file: a file opened for reading (mode 1) or
// for writing (mode 0, the file is created or truncated), read and written in three layers:
// - characters and tokens: blanks, peeking, words, whole lines, numbers and texts with the
//   rules of TTextFileStream (a blank is a space only; extractions skip all white space; a
//   carriage return before a line feed is part of the line end);
// - values: positions, lengths and angles, whose text form is delegated to the selected
//   position, length and angle filters (shared, stateless objects chosen by the coordinate
//   kind and the length and angle format codes);
// - whole point records (TPointFormatter).
//
// Reading never throws: a failure sets the message (a newer one replaces an older one),
// leaves the value undefined and the stream readable; the caller reads and empties the
// message (GetMessage, SetMessage("")). Writers never write a line end unless asked to
// (EndLine). Output is buffered; a write failure shows in Failed() once the output has been
// handed to the file system (Flush, or a full buffer).
//
// Programming errors stop the program (std::abort) after writing the failed condition, the
// source file and the line to standard error: an angle format other than 0 to 3 or a length
// format other than 0 to 2 ("filter != 0"), and a coordinate kind other than 0 to 2 before
// any position filter was selected ("fPosFilter != 0"). The format settings never hand out
// such values.
//
// The virtual operations are declared in their fixed slot order.
class TAStreamFormatter {
public:
    // A manipulator, applied by Apply: any operation on the formatter.
    using TManipulator = TAStreamFormatter& (*)(TAStreamFormatter&);

    // Deleting the formatter closes the file.
    virtual ~TAStreamFormatter();

    TAStreamFormatter(const TAStreamFormatter&) = delete;
    TAStreamFormatter& operator=(const TAStreamFormatter&) = delete;

    // Format codes: angles 0 radians, 1 gon, 2 gon subunits, 3 degrees-minutes-seconds;
    // lengths 0 kilometres, 1 metres, 2 millimetres. Each also replaces its filter.
    virtual void SetAngleFormat(int code);
    virtual void SetLengthFormat(int code);
    // Stores the kind (even one without a reader), then selects its position filter.
    virtual void SetCoordinateKind(int kind);
    // The frame of the positions read and written (not owned); returns the previous one.
    virtual TVReferenceFrame* SetFrame(TVReferenceFrame* frame);
    // 0 x/y/z, 1 Phi/Lambda/H, 2 x/y/h; any other kind keeps the current filter.
    virtual void SelectPositionFilter(int kind);
    virtual void SetPointLayoutSetting7(int value);
    // Width and decimals of plain real values and of the values written by the filters;
    // each returns the previous value.
    virtual int SetValueWidth(int width);
    virtual int SetValueDecimals(int decimals);
    virtual void SetPointLayout(TPointLayout layout);
    virtual void SetTableLayout(TTableLayout layout);
    virtual int GetAngleFormat() const;
    virtual int GetLengthFormat() const;
    virtual int GetCoordinateKind() const;
    virtual TVReferenceFrame* GetFrame() const;
    virtual int GetPointLayoutSetting7() const;
    virtual int GetValueWidth() const;
    virtual int GetValueDecimals() const;
    virtual TPointLayout& GetPointLayout();
    virtual TTableLayout& GetTableLayout();
    virtual TAStreamFormatter& Apply(TManipulator manipulator);

    // Extractions with the stream's own rules (leading white space skipped). A failure sets
    // the stream's failure state (Failed) and leaves the value 0 (or the nearest limit).
    virtual TAStreamFormatter& ReadWord(std::string& word);
    // At most size - 1 characters of one word, then a NUL; the rest of a longer word stays.
    virtual TAStreamFormatter& ReadCString(char* buffer, std::size_t size);
    virtual TAStreamFormatter& ReadDouble(double& value);
    virtual TAStreamFormatter& ReadFloat(float& value);
    virtual TAStreamFormatter& ReadUnsignedLong(unsigned long& value);
    virtual TAStreamFormatter& ReadLong(long& value);
    virtual TAStreamFormatter& ReadUnsignedInt(unsigned int& value);
    virtual TAStreamFormatter& ReadInt(int& value);
    virtual TAStreamFormatter& ReadUnsignedShort(unsigned short& value);
    virtual TAStreamFormatter& ReadShort(short& value);

    // One point record; nothing here (see TPointFormatter).
    virtual void ReadPoint(TSpatialPoint& point);
    // A coordinate triple through the position filter, handed to the position's frame.
    virtual void ReadPosition(TSpatialPosition& position);
    // Skips blanks; unless a line end or the end of the file follows, reads one word as the
    // name's text.
    virtual void ReadName(TSpatialPointName& name);
    virtual void ReadLength(TLength& length);
    virtual void ReadAngle(TAngle& angle);
    // The same as Apply (the writing side's entry).
    virtual TAStreamFormatter& ApplyToOutput(TManipulator manipulator);

    // Formatted writes with the stream's width (next item only), decimals, notation and
    // alignment.
    virtual TAStreamFormatter& WritePointer(const void* pointer);
    virtual TAStreamFormatter& WriteString(const std::string& text);
    virtual TAStreamFormatter& WriteCString(const char* text);
    virtual TAStreamFormatter& WriteDouble(double value);
    virtual TAStreamFormatter& WriteFloat(float value);
    virtual TAStreamFormatter& WriteUnsignedLong(unsigned long value);
    virtual TAStreamFormatter& WriteLong(long value);
    virtual TAStreamFormatter& WriteUnsignedInt(unsigned int value);
    virtual TAStreamFormatter& WriteInt(int value);
    virtual TAStreamFormatter& WriteUnsignedShort(unsigned short value);
    virtual TAStreamFormatter& WriteShort(short value);
    virtual TAStreamFormatter& WriteChar(char c);
    // Sets the table layout (the writing side's form of SetTableLayout).
    virtual TAStreamFormatter& WriteTableLayout(const TTableLayout& layout);
    // The value right-aligned in the value width with the value decimals, fixed notation;
    // nothing at all when the value is undefined.
    virtual TAStreamFormatter& WriteValue(const TDouble& value);
    // Nothing here (see TPointFormatter: the components as lengths, and the vector through
    // the position filter).
    virtual TAStreamFormatter& WriteVector(const TACoordSysVector& vector);
    virtual TAStreamFormatter& WriteFilteredVector(const TACoordSysVector& vector);
    // Sets the point layout (the writing side's form of SetPointLayout).
    virtual TAStreamFormatter& WritePointLayout(const TPointLayout& layout);
    // Nothing here (see TPointFormatter: a whole record, and a position through the position
    // filter).
    virtual TAStreamFormatter& WritePoint(const TSpatialPoint& point);
    virtual TAStreamFormatter& WritePosition(const TSpatialPosition& position);
    // The name's text right-aligned in the point layout's name width.
    virtual TAStreamFormatter& WriteName(const TSpatialPointName& name);
    virtual TAStreamFormatter& WriteLength(const TLength& length);
    virtual TAStreamFormatter& WriteAngle(const TAngle& angle);
    // SkipCommentLines, then AtEnd.
    virtual bool AtEndAfterComments();
    // The stream's end-of-file state: set once a read has met the end of the file.
    virtual bool AtEnd() const;
    // The formatter's flag (here: set is ignored and read gives true).
    virtual void SetFlag(bool flag);
    virtual bool GetFlag() const;
    // "default".
    virtual std::string FormatName() const;
    // Nothing here (see TPointFormatter).
    virtual void SkipCommentLines();
    // The text written between coordinates (here: empty, and setting is ignored).
    virtual std::string GetSeparator() const;
    virtual void SetSeparator(const std::string& separator);

    // Convenience forms of WriteValue for the other real values.
    TAStreamFormatter& WriteValue(const TScalar& value);
    TAStreamFormatter& WriteValue(const TLength& value);

    // Consumes blanks: spaces, tabs and the other white space within a line
    // (TTextFileStream::IsBlank), never a line feed.
    void SkipBlanks() { fStream->SkipBlanks(); }
    // The next character (0 to 255) without consuming it; a carriage return directly before
    // a line feed is not seen, the line feed is. TTextFileStream::kEndOfFile at the end.
    int Peek() { return fStream->Peek(); }
    int Get() { return fStream->Get(); }
    // The next character is a line feed or the end of the file.
    bool AtLineEnd() {
        const int c = Peek();
        return c == '\n' || c == TTextFileStream::kEndOfFile;
    }
    // Consumes characters up to, not including, the next blank or line end, or up to the end
    // of the file: how the filters pass over a text that is no number.
    void SkipWord();
    // Consumes the rest of the line, however long, and its line feed.
    void SkipLine();
    // Hands the whole lines from the read position on, at most `limit` characters, to a
    // formatter that reads them (the text constructor of TPointFormatter); false at the end
    // of the file and when the next line is longer than `limit` (TTextFileStream::
    // TakeWholeLines).
    bool TakeWholeLines(std::vector<char>& text, std::size_t limit) {
        return fStream->TakeWholeLines(text, limit);
    }
    // The rest of the current line, at most 256 characters, without its line end, which is
    // consumed. After 256 characters one more character (or the line end) is consumed and
    // dropped. At the end of the file the text is "end of file".
    void ReadLine(std::string& text);
    // The stream's failure state (a failed extraction; the end of the file met by Get or an
    // extraction).
    bool Failed() const { return fStream->Fail(); }
    // Clears every state bit, end-of-file included, so that reading can go on.
    void ClearFailure() { fStream->Clear(); }
    // Standard format flags under the mask; returns the previous flags.
    std::ios_base::fmtflags SetFlags(std::ios_base::fmtflags flags, std::ios_base::fmtflags mask) {
        return fStream->SetFlags(flags, mask);
    }
    // Width of the next item written.
    void SetWidth(int width) { fStream->SetWidth(width); }
    // Decimals of reals; also selects fixed notation.
    void SetDecimals(int decimals);
    const std::string& GetMessage() const { return fMessage; }
    void SetMessage(const std::string& message) { fMessage = message; }
    void RightAlign() { fStream->SetFlags(std::ios_base::right, std::ios_base::adjustfield); }
    void LeftAlign() { fStream->SetFlags(std::ios_base::left, std::ios_base::adjustfield); }
    // Writes a line feed. The output stays buffered: it reaches the file when the buffer
    // fills, at Flush and when the formatter is deleted.
    void EndLine();
    // Hands the buffered output to the file system; true when every write so far reached it
    // (the stream is not Failed() afterwards). A writer calls it after its last line to
    // learn whether the file was written completely.
    bool Flush();
    // The system's error number of the first write that failed (errno, for instance ENOSPC);
    // 0 while every write reached the file system.
    int GetWriteError() const;

    int GetMode() const { return fMode; }
    const TAAngleFilter* GetAngleFilter() const { return fAngleFilter; }
    const TALengthFilter* GetLengthFilter() const { return fLengthFilter; }
    const TAPositionFilter* GetPositionFilter() const { return fPosFilter; }

protected:
    // Opens the description's full name: mode 1 for reading, mode 0 for writing; any other
    // mode opens nothing. When no file is open the message is "No input file to open, check
    // the path" (mode 1) or "No output file to open, check the path" (any other mode); the
    // formatter then reads the end of the file and writes nothing. Then the description's
    // angle format, length format and coordinate kind select the three filters. The frame
    // starts null.
    TAStreamFormatter(int mode, const TStreamDescription& description);
    // The same with the given layouts; the value width and decimals start as the point
    // layout's coordinate width and decimals.
    TAStreamFormatter(int mode, const TStreamDescription& description,
                      const TPointLayout& pointLayout, const TTableLayout& tableLayout);
    // Reads the text (mode 1) instead of the description's file: lines that another
    // formatter handed over (TakeWholeLines). The filters as above.
    TAStreamFormatter(const TStreamDescription& description, std::vector<char> text);

private:
    void Open(const TStreamDescription& description);
    void SelectFilters(const TStreamDescription& description);

    std::unique_ptr<TTextFileStream> fFileStream;
    TTextFileStream* fStream = nullptr;
    int fMode = 0;
    std::string fMessage;
    int fAngleFormat = 1;
    const TAAngleFilter* fAngleFilter = nullptr;
    int fLengthFormat = 1;
    const TALengthFilter* fLengthFilter = nullptr;
    int fCoordinateKind = 0;
    const TAPositionFilter* fPosFilter = nullptr;
    TVReferenceFrame* fFrame = nullptr;
    TPointLayout fPointLayout;
    TTableLayout fTableLayout;
    int fValueWidth = 13;
    int fValueDecimals = 6;
};

} // namespace kelvo

#endif
