#ifndef KELVO_APP_INPUT_TINPUTREADER_H
#define KELVO_APP_INPUT_TINPUTREADER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/tpointsectionparser.h"

namespace kelvo {

class TPointFile;
class TPointFormatter;
class TProjectInputs;
class TWorkerPool;

// Reads the active file or the passive file of a project into its point files, and the
// active file's header into its header values (TProjectInputs); every message goes to the
// error text, one line each, and every warning to the warning list.
//
// Blanks are spaces, tabs and the other white space within a line (TTextFileStream::
// IsBlank); wherever blanks are skipped, all of them are. Every line of a file is a header
// line, a keyword line, a blank line, a comment line, a record or a line-numbered message:
// nothing is read past a line end unless said so below, and no line is lost.
//
// Active file, line by line:
//   optional comment lines (first character after blanks "%"), not counted, skipped whole
//     however long they are;
//   line 1, the title: the rest of the line after blanks, at most 256 characters (the rest of
//     a longer line is dropped); empty: "No Title"; at the end of the file: "end of file";
//   line 2, the tolerance in metres, read as a number (white space, line ends included, is
//     skipped before it); anything but blanks after it on its line fixes the scale factor.
//     A comma glued to the number and followed by a digit ("0,05") also gives the warning
//     "decimal-comma": the number read stops at the comma;
//   optional comment lines, not counted, skipped whole;
//   keyword lines from line 3 on: lines whose first character after blanks is "*";
//   the point section.
// Passive file: keyword lines from line 1 on, then the point section.
//
// Keywords (an exact, upper-case first word):
//   "*OLOC" frame code 9, coordinate kind 0 (x, y, z in a local frame; the default);
//   "*DUV" frame code 7, "*SPHE" frame code 8, "*RS2K" frame code 5, each with coordinate
//     kind 2 (x, y, h in a projection frame);
//   "*PREC n" (active file only): the precision of the active and passive point files, n for
//     n = 0 to 4, 6 and 7, otherwise 5. The integer is read from the keyword's own line only;
//     without one the precision is 5 (the value of "any other n"), and text that is no
//     integer is left on the line, where the check of the rest of the line reports it.
// A frame keyword of the active file sets the active, passive and transform point files and
// the active input stream; one of the passive file sets the passive point file, the
// transform list and the passive input stream. The point files keep the code unresolved, so
// a later keyword overrides an earlier one. A keyword line that holds more than its keyword
// (and the integer of "*PREC") gets a warning; a word that is no keyword replaces the whole
// error text gathered so far by its own message.
//
// Point section, one line each, numbered on from the header (blank and comment lines count):
//   blank lines are skipped;
//   comment lines ("%" or "#" first after blanks): their words, each followed by one blank,
//     are gathered as the description of the next record; the words are taken from the
//     comment's own line only;
//   records: an optional state mark "!" (state 1) or "?" (state 2), then the record that the
//     input stream's point reader reads (name, coordinates, "$" tag block, "%"/"#" remark)
//     from the record's own line. A mark directly followed by a remark ("!% text") is a
//     record without name and coordinates: "No coordinates to read". The point is offered
//     to the point file's list; a name the list holds already keeps the first record and
//     gives the warning "duplicate" ("point N2 given again on line 25 of the passive file;
//     the first record is used"). The point file's name width grows to the longest name
//     read; a name of more than 64 characters gives the warning "long-name" with its first
//     20 characters and its line. The reader's message and "Too much information to read"
//     (for anything left on the line) follow.
// Before the first line of a point section, the frame of the point file's frame code is
// resolved and set on the input stream; the point file's own settings stay unresolved.
//
// Messages, each with a line feed: "Line Number 2 :  Error: Cannot read tolerance. ",
// "Line Number n : Warning : Too many characters on a line", "line number n : Unknown
// Keyword", "line number n : " and the point reader's message, "line number n : Too much
// information to read", and the input stream's opening message. Line numbers are 64-bit:
// they do not overflow, whatever the length of a file.
//
// The messages number the active file's lines as above, without its header comment lines
// (and blank lines between the title and the tolerance), so that the tolerance is always
// line 2. An editor counts every line: when lines were left out before the line of the
// first message, the warning "line-numbers" tells by how many ("line numbers of the active
// file in the messages above do not count its 4 header comment lines: line 11 is line 15 of
// the file"). The reader's own warnings name the lines as an editor counts them.
//
// Besides the messages, warnings about what a spreadsheet or an editor may have made of a
// file: a UTF-8 byte-order mark at the start of a file is skipped and, like a file whose
// characters outside ASCII are all UTF-8, gives the warning "utf-8" (TInputEncoding); records
// that cannot be read and hold ";" or a decimal comma give one hint a file, "separator"
// (TSeparatorCheck).
//
// A carriage return directly before a line feed belongs to the line end (the input stream
// reads it so). The end of the file counts as a line end wherever a line end is looked for.
// The rest of a line is always dropped up to its line end, however long the line; a line is
// read in bounded memory (only what is kept of it, a name, a tag text, a remark or a
// comment's words, grows with it).
//
// The point section is read in parts of whole lines (of at most the part size) on worker
// threads (TPointSectionParser), and its lines are applied to the point file in file order on
// the calling thread: the points, names, descriptions, duplicates, line numbers, messages and
// warnings are those of reading it line by line. A line longer than a part is read on the
// calling thread, in bounded memory as ever.
//
// The reader is made for one reading step and opens its input stream when it reads.
class TInputReader {
public:
    // The size of the parts of a point section read on worker threads, in bytes.
    static constexpr std::size_t kDefaultPartSize = std::size_t(1) << 18;

    // Parts of `partSize` bytes (at least 1) read by `threads` workers (0: none, the parts
    // are read on the calling thread; by default as many as the hardware runs at once).
    explicit TInputReader(TProjectInputs& inputs, std::size_t partSize = kDefaultPartSize,
                          std::size_t threads = DefaultThreads());
    // Parts of `partSize` bytes read by the threads of `workers`, which outlives the reader
    // and may serve other readers at the same time: for readings one after the other that
    // start no threads of their own.
    TInputReader(TProjectInputs& inputs, std::size_t partSize, TWorkerPool& workers);
    // The hardware's count of threads (TConcurrentTasks::ThreadCount); under a thread limit
    // (TConcurrentTasks::SetThreadLimit) one fewer than the limit.
    static std::size_t DefaultThreads();
    TInputReader(const TInputReader&) = delete;
    TInputReader& operator=(const TInputReader&) = delete;
    virtual ~TInputReader();

    // Reads the active file (its header, keywords and point section). Stops after an opening
    // message or a tolerance that cannot be read.
    virtual void ReadActiveFile();
    // Reads the passive file (keywords and point section). Stops after an opening message.
    virtual void ReadPassiveFile();

protected:
    using TLineNumber = std::int64_t;

    // Reads the point section from line n into the point file (the active file's when
    // activeFile); returns the number of the line after the last one.
    TLineNumber ReadPointSection(TPointFormatter& stream, TPointFile& file, bool activeFile,
                                 TLineNumber line);

private:
    // Reads the active file from its header on.
    void ReadActiveContent(TPointFormatter& stream, TPointFile& file);
    // Reads the keyword lines from line n on; returns the number of the line after them.
    TLineNumber ReadKeywords(TPointFormatter& stream, bool activeFile, TLineNumber line);
    // Handles one keyword of line n (its word already read); returns n + 1.
    TLineNumber HandleKeyword(TPointFormatter& stream, const std::string& keyword, bool activeFile,
                              TLineNumber line);
    // Warns when more than blanks follow on line n.
    void CheckRestOfLine(TPointFormatter& stream, TLineNumber line);
    // Sets the frame code and coordinate kind of the point file's settings.
    static void SetFrame(TPointFile& file, int frameCode, int coordinateKind);
    // Applies line n of a point section as read (TPointSectionParser::ParseLine) to the
    // point file: a comment's words join the description gathered so far; a record takes
    // that description (which is emptied) and is offered to the point file's list, with its
    // duplicate warning, name width and messages.
    void ApplyLine(TPointSectionParser::TLine& line, TPointFile& file, bool activeFile,
                   TLineNumber number, std::string& description);
    void AppendError(const std::string& message);
    // Appends the message, which names line n.
    void AppendLineError(TLineNumber line, const std::string& message);

    // "active file" or "passive file".
    static const char* FileWhat(bool activeFile);
    // The line of the file, as an editor counts it, that the messages call line n.
    TLineNumber FileLine(TLineNumber line, bool activeFile) const;
    // Skips a UTF-8 byte-order mark at the start of the stream of the file; warns when the
    // file looks like UTF-8 (TInputEncoding).
    void CheckEncoding(TPointFormatter& stream, const std::string& path, bool activeFile);
    // Keeps line n of a record that gave a message, for CheckSeparators.
    void NoteFailedRecord(TLineNumber line, bool activeFile);
    // The hint "separator" when the records that gave messages hold ";" or a decimal comma.
    void CheckSeparators(const std::string& path, bool activeFile);
    // The warning "line-numbers" when the active file's messages leave out header lines.
    void NoteLineShift();

    std::unique_ptr<TPointFormatter> fActiveStream;
    std::unique_ptr<TPointFormatter> fPassiveStream;
    bool fFrameSet = false;
    TProjectInputs& fInputs;
    std::size_t fPartSize;
    std::size_t fThreads;
    // The pool that reads the parts; null when the point section parser starts fThreads
    // workers of its own.
    TWorkerPool* fWorkers = nullptr;
    // The active file's header lines that its line numbers leave out: comment lines before
    // the title, blank lines between the title and the tolerance, comment lines after it.
    TLineNumber fCommentsBeforeTitle = 0;
    TLineNumber fBlanksBeforeTolerance = 0;
    TLineNumber fCommentsAfterTolerance = 0;
    // The line named by the first message in the error text; 0 while there is none.
    TLineNumber fFirstMessageLine = 0;
    // The first lines, as the file counts them, of records that gave messages.
    std::vector<TLineNumber> fFailedLines;
};

} // namespace kelvo

#endif
