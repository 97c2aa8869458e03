#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TTEXTFILESTREAM_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TTEXTFILESTREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <string>
#include <vector>

namespace kelvo {

// The file stream under a stream formatter: one file opened for reading or for writing,
// with the state and the extraction and insertion rules of a standard character stream in
// the "C" locale, buffered so that reading and writing are linear in the size of the file.
// A stream may also read a text held in memory (OpenText): a part of a file that another
// stream read (TakeWholeLines), so that several threads can read the parts of one file.
//
// Reading
// - Line ends: a carriage return directly followed by a line feed is read as one line feed,
//   so a CR never reaches the text in front of a line end, whichever convention the file
//   was written with. A carriage return anywhere else is an ordinary character.
// - Characters are handed out as values 0 to 255 (Latin-1 bytes pass through unchanged);
//   the end of the file is kEndOfFile.
// - State: end-of-file, failure and bad bits as in a standard stream. Every input operation
//   on a stream that is not good sets the failure bit and does nothing (Peek and Get then
//   return kEndOfFile) until Clear. Peek at the end sets the end-of-file bit; Get at the end
//   sets end-of-file and failure.
// - Extractions (words and numbers) first skip all white space (space, tab, line feed,
//   vertical tab, form feed, carriage return); reaching the end there fails. A number takes
//   the longest prefix of the number grammar ([sign] digits [. digits] [e [sign] digits] for
//   reals, [sign] digits for integers) and fails, with the value 0, when that prefix is not
//   a whole number ("1e" and "-" fail, and what was taken stays consumed); nothing is taken
//   when the first character cannot start a number. Out-of-range values fail with the
//   largest value of the sign; too small reals are taken as read (0 or subnormal). Unsigned
//   extractions accept a minus sign and wrap around, as the C library does.
// - Memory: the input is held one block (64 KiB) at a time, whatever the length of a line.
//   A number text longer than a block is reduced while it is read (its leading zeros and
//   the digits beyond those that decide its value are not kept) and gives the value of the
//   whole text; a word is handed out whole, since the caller keeps it.
//
// Writing
// - Formatted writes use the width (for the next item only, then 0), the number of decimals
//   (the precision, 6 at the start; a negative one counts as 6), the notation (fixed,
//   scientific, or the general form when neither is set) and the alignment (right at the
//   start; internal pads after the sign of a number) of SetFlags. The bytes of a text are
//   written as they are.
// - Other format flags (showpos, showpoint, uppercase, hexadecimal or octal integers,
//   boolalpha, hexfloat) are honoured through a standard string stream.
// - Writing to a stream that is not open sets the bad bit and writes nothing.
// The width applies to output only; extractions are not limited by it.
class TTextFileStream {
public:
    static constexpr int kEndOfFile = -1;

    TTextFileStream();
    ~TTextFileStream();
    TTextFileStream(const TTextFileStream&) = delete;
    TTextFileStream& operator=(const TTextFileStream&) = delete;

    // Open the file for reading, or create or truncate it for writing. False (and the
    // failure bit set) when the file cannot be opened or the stream is already open.
    bool OpenForReading(const std::string& path);
    bool OpenForWriting(const std::string& path);
    // Reads the text as the content of a file whose line ends are already read: every
    // character is handed out as it is (a carriage return too), and the end of the text is
    // the end of the file. False (and the failure bit set) when the stream is already open.
    bool OpenText(std::vector<char> text);
    // The size of an open file when it is a regular file (a pipe or a device has none that
    // tells how much it will give): for buffers no larger than a short file needs.
    static bool RegularFileSize(std::FILE* file, std::uint64_t& size);
    bool IsOpen() const { return fFile != nullptr || fReadingText; }

    // Moves the input from the read position on, up to and including the last line feed
    // within `limit` characters, into `text` (line ends read as always), so that another
    // stream can read those lines (OpenText); at the end of the file the rest of the file,
    // when it is not longer than `limit`, also without a line feed. The read position is
    // then after the text taken. False, with nothing taken and `text` empty, at the end of
    // the file and when the line at the read position is longer than `limit` (read it here).
    // Needs a stream open for reading in a good state; holds at most `limit` characters.
    bool TakeWholeLines(std::vector<char>& text, std::size_t limit);
    // Writes out what is buffered and closes the file.
    void Close();

    // State.
    bool Good() const { return fState == 0; }
    bool Eof() const { return (fState & kEofBit) != 0; }
    // The failure or the bad bit is set.
    bool Fail() const { return (fState & (kFailBit | kBadBit)) != 0; }
    bool Bad() const { return (fState & kBadBit) != 0; }
    // The system's error number (errno) of the first write to the file that failed, for
    // instance ENOSPC; 0 while every write succeeded.
    int GetWriteError() const { return fWriteError; }
    // Clears every state bit, the end-of-file bit included.
    void Clear() { fState = 0; }

    // Character input.
    int Peek() {
        if (fState == 0 && fPos < fEnd) {
            return static_cast<unsigned char>(fBuffer[fPos]);
        }
        return PeekSlow();
    }
    int Get() {
        if (fState == 0 && fPos < fEnd) {
            return static_cast<unsigned char>(fBuffer[fPos++]);
        }
        return GetSlow();
    }
    // The bytes of input held in memory: one block, two while a token crosses blocks.
    std::size_t GetInputBufferSize() const { return fBuffer.size(); }

    // Consumes blanks and stops before anything else (a line feed included).
    void SkipBlanks();
    // A blank: white space within a line, that is a space, a tab, a vertical tab, a form
    // feed or a carriage return that does not end a line (one that does is never seen).
    static bool IsBlank(int c);

    // Extractions; each returns whether it succeeded (the state tells the same).
    bool ReadWord(std::string& word);
    // At most size - 1 characters of one word and a terminating NUL; the rest of a longer
    // word stays in the stream. Needs size >= 2; with a smaller size it fails and reads
    // nothing (a size of 1 still receives the NUL).
    bool ReadCString(char* buffer, std::size_t size);
    bool ReadDouble(double& value);
    bool ReadFloat(float& value);
    bool ReadLong(long& value);
    bool ReadUnsignedLong(unsigned long& value);
    bool ReadInt(int& value);
    bool ReadUnsignedInt(unsigned int& value);
    bool ReadShort(short& value);
    bool ReadUnsignedShort(unsigned short& value);

    // Format state.
    // Each returns the previous value.
    int SetWidth(int width) {
        const int previous = fWidth;
        fWidth = width;
        return previous;
    }
    int GetWidth() const { return fWidth; }
    int SetPrecision(int precision) {
        const int previous = fPrecision;
        fPrecision = precision;
        return previous;
    }
    int GetPrecision() const { return fPrecision; }
    std::ios_base::fmtflags SetFlags(std::ios_base::fmtflags flags, std::ios_base::fmtflags mask) {
        const std::ios_base::fmtflags previous = fFlags;
        fFlags = (fFlags & ~mask) | (flags & mask);
        return previous;
    }
    std::ios_base::fmtflags GetFlags() const { return fFlags; }

    // Formatted output.
    void WriteText(const char* text, std::size_t length);
    void WriteText(const std::string& text) { WriteText(text.data(), text.size()); }
    void WriteChar(char c);
    void WriteDouble(double value);
    void WriteLong(long value);
    void WriteUnsignedLong(unsigned long value);
    void WritePointer(const void* pointer);
    // Unformatted output: the bytes as they are, no padding, width untouched.
    void Put(const char* bytes, std::size_t length);
    // Hands the buffered output to the file system.
    void Flush();

private:
    static constexpr unsigned kEofBit = 1;
    static constexpr unsigned kFailBit = 2;
    static constexpr unsigned kBadBit = 4;

    int PeekSlow();
    int GetSlow();
    // Makes at least `minimum` characters available from fPos on, unless the file ends
    // first; grows the buffer when needed. Returns the number available.
    std::size_t Fill(std::size_t minimum);
    // The input sentry: fails unless the stream is good, then skips white space; false (with
    // end-of-file and failure set) when only white space is left.
    bool BeginExtraction();
    // Length of the number text at the read position, as the prefix scanner delimits it,
    // refilling as needed; the prefix is then contiguous at fBuffer[fPos]. Sets the
    // end-of-file bit when the prefix reaches the end of the file. A prefix that reaches a
    // block's length is not gathered: tooLong is then set and the text is not consumed.
    using ScanPrefixFunction = std::size_t (*)(const char* text, std::size_t length, bool& hitEnd);
    std::size_t ScanToken(ScanPrefixFunction scanPrefix, bool& tooLong);
    // Consumes the number text (of a real when `real`, else of an integer) at the read
    // position and points text at its characters: in the buffer, or, for a text too long to
    // gather, at its reduced form in `reduced`. Returns the length. The characters stay
    // valid until the next input operation.
    std::size_t TakeNumberText(bool real, std::string& reduced, const char*& text);
    // Consume a number text character by character and leave in `reduced` a short text of
    // the same value (sign, significant digits and exponent), or nothing when the text is no
    // whole number.
    void ReduceLongReal(std::string& reduced);
    void ReduceLongInteger(std::string& reduced);
    // Consumes the character at the read position (one that Peek has just handed out) and
    // peeks at the next.
    int TakeAndPeek();
    // Empties `reduced`, consumes a sign at the read position (a minus goes to `reduced`)
    // and peeks at the next character.
    int TakeSign(std::string& reduced);
    template <class TReal> bool ExtractReal(TReal& value);
    template <class TSigned> bool ExtractSigned(TSigned& value);
    template <class TUnsigned> bool ExtractUnsigned(TUnsigned& value);
    template <class TNarrow> bool ExtractNarrow(TNarrow& value);
    // Pads and writes one formatted item of `length` characters whose first `signLength`
    // characters are its sign (for internal alignment); resets the width.
    void WriteFormatted(const char* text, std::size_t length, std::size_t signLength);
    template <class TInteger> void WriteInteger(TInteger value);
    // Unformatted blanks.
    void PutBlanks(std::size_t count);
    bool NeedsStandardFormatting() const;
    void FlushBuffer();
    // Sets the bad bit and keeps errno as the write error unless one is kept already.
    void WriteFailed();

    std::FILE* fFile = nullptr;
    int fWriteError = 0;
    bool fWriting = false;
    // Reading a text given by OpenText.
    bool fReadingText = false;
    unsigned fState = 0;

    // Input buffer: fBuffer[fPos, fEnd) is read and translated but not yet consumed.
    std::vector<char> fBuffer;
    std::size_t fPos = 0;
    std::size_t fEnd = 0;
    // The file has no more bytes.
    bool fSourceEnded = false;
    // A carriage return at the end of the bytes read so far, held back until the next byte
    // tells whether it belongs to a line end.
    bool fHeldReturn = false;

    // Output buffer.
    std::vector<char> fOutput;
    std::size_t fOutputUsed = 0;
    int fWidth = 0;
    int fPrecision = 6;
    std::ios_base::fmtflags fFlags = std::ios_base::skipws | std::ios_base::dec;
};

} // namespace kelvo

#endif
