#ifndef KELVO_APP_INPUT_TINPUTENCODING_H
#define KELVO_APP_INPUT_TINPUTENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvo {

// What the bytes of an input file tell of its encoding. The input files are read as Latin-1,
// one byte a character; a file saved as UTF-8 (by a spreadsheet or an editor) reads every
// character outside ASCII as two ("Côte1" as "CÃ´te1"), so its names no longer match those
// of the other file, and a UTF-8 byte-order mark at its start would be glued to the first
// name. The input reader skips such a mark and warns of a file that looks like UTF-8.
//
// A file looks like UTF-8 when it starts with the byte-order mark EF BB BF, or when it has
// bytes outside ASCII and all of them form well-formed UTF-8 characters (no overlong forms,
// no surrogates, nothing beyond U+10FFFF). Latin-1 text with letters outside ASCII hardly
// ever passes that test: a Latin-1 letter (0xC0 to 0xFF) is a UTF-8 character only when
// followed by the right number of bytes 0x80 to 0xBF, which are control codes and signs in
// Latin-1.
class TInputEncoding {
public:
    // Reads the file once, in blocks (and up to the first byte outside ASCII again for its
    // line, when the file looks like UTF-8); a file that cannot be opened is plain (no mark,
    // ASCII).
    static TInputEncoding OfFile(const std::string& path);
    // The same for bytes in memory (the whole content of a file).
    static TInputEncoding OfBytes(const char* bytes, std::size_t size);

    // The file starts with the UTF-8 byte-order mark (3 bytes, which the reader skips).
    bool HasByteOrderMark() const { return fByteOrderMark; }
    // The file looks like UTF-8 (see above).
    bool LooksLikeUtf8() const { return fByteOrderMark || (fNonAscii && fValidUtf8); }
    // The line (from 1) of the first byte outside ASCII after the mark of a file that looks
    // like UTF-8; 0 when there is none or the file does not look like UTF-8.
    std::int64_t GetFirstNonAsciiLine() const {
        return fNonAscii && LooksLikeUtf8() ? fFirstNonAsciiLine : 0;
    }

    // The warning about a file that looks like UTF-8, which `what` names ("active file"):
    // that the mark is skipped, and how its characters outside ASCII read and how to convert
    // the file. Empty when the file does not look like UTF-8.
    std::string Warning(const std::string& what) const;

    // The code of the warning.
    static const char* const kWarningCode;

private:
    // Scans the next bytes of the file (after the mark), carrying a character that the block
    // before cut into this one.
    void Scan(const unsigned char* bytes, std::size_t size);

    bool fByteOrderMark = false;
    bool fNonAscii = false;
    bool fValidUtf8 = true;
    // The bytes scanned after the mark, and the offset there of the first byte outside ASCII
    // with its line (counted once the scan is done).
    std::uint64_t fScanned = 0;
    std::uint64_t fFirstNonAsciiOffset = 0;
    std::int64_t fFirstNonAsciiLine = 1;
    // Bytes still expected of the current UTF-8 character, and the range of the next one
    // (tighter than 0x80 to 0xBF right after some lead bytes).
    int fContinuations = 0;
    unsigned char fNextLow = 0x80;
    unsigned char fNextHigh = 0xBF;
};

} // namespace kelvo

#endif
