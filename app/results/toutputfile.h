#ifndef KELVO_APP_RESULTS_TOUTPUTFILE_H
#define KELVO_APP_RESULTS_TOUTPUTFILE_H

#include <string>

namespace kelvo {

// One result file written safely: its contents go to a temporary file in the same directory
// as the final file, and only a complete file is moved onto the final name (by a rename,
// which replaces an older file in one step). A failed or interrupted run therefore leaves
// either the old file or the new complete one, never a truncated one; a temporary file that
// is not committed is removed when the object is destroyed (or by Discard).
//
// A temporary file still pending when the process ends through exit (for instance on a fatal
// error of the library) is removed then as well.
//
// Use: Create, have the writer write the file named by GetTemporaryName, then Commit.
// Every failing step gives the reason as text (the system's error text, for instance
// "Permission denied").
class TOutputFile {
public:
    explicit TOutputFile(std::string finalName);
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    // Discards the temporary file unless it was committed.
    ~TOutputFile();

    // Creates the empty temporary file beside the final one, named "." + the final file's
    // base name + "." and six random characters (".kelvo-" and six characters for a very
    // long base name). It takes the permission bits of the file it is to replace, or those
    // of a new file. Refused, with the reason, when the final name is a directory, when an
    // existing final file may not be written (as writing it in place would be refused), or
    // when the directory takes no new file.
    bool Create(std::string& reason);

    const std::string& GetFinalName() const { return fFinalName; }
    // Empty before Create.
    const std::string& GetTemporaryName() const { return fTemporaryName; }
    bool IsCommitted() const { return fCommitted; }

    // Makes the temporary file durable (puts its contents on the disk), once; false with the
    // reason when that fails. Touches nothing but the temporary file, so the files of one
    // run may be made durable on several threads at once.
    bool Sync(std::string& reason);
    // Makes the temporary file durable (unless Sync did) and renames it onto the final name.
    // On failure the temporary file is removed and the final file is left as it was.
    bool Commit(std::string& reason);
    // Removes the temporary file unless it was committed. Safe to call more than once.
    void Discard();

    // The program's message for a result file that could not be written: "Error : cannot
    // write the output file \"<name>\": <reason>" and a line feed.
    static std::string FailureText(const std::string& finalName, const std::string& reason);

private:
    std::string fFinalName;
    std::string fTemporaryName;
    bool fSynced = false;
    bool fCommitted = false;
};

} // namespace kelvo

#endif
