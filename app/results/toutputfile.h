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
// error of the library) or by SIGINT, SIGTERM or SIGHUP is removed then as well
// (TPendingFiles).
//
// A final name that is a symbolic link is followed: the file it leads to is replaced, and the
// link stays (GetTargetName).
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

    // Creates the empty temporary file beside the file to replace (the target), named "." +
    // the target's base name + ".kelvo-<pid>." and six random characters (".kelvo-<pid>."
    // and six characters for a very long base name). It takes the permission bits of the
    // file it is to replace, or those of a new file. Refused, with the reason, when the
    // target exists and is no regular file (a directory: "Is a directory"; a device, FIFO or
    // socket: "is a FIFO, not a regular file"), when an existing target may not be written
    // (as writing it in place would be refused), when it could not be replaced by a rename
    // (it belongs to another user in a directory with the sticky bit, where only its owner
    // may replace it), or when the directory takes no new file.
    bool Create(std::string& reason);

    const std::string& GetFinalName() const { return fFinalName; }
    // The file that Commit replaces: the final name with its symbolic links followed (the
    // final name itself when it is none). Set by Create.
    const std::string& GetTargetName() const { return fTargetName; }
    // True when the target existed at Create.
    bool TargetExisted() const { return fTargetExisted; }
    // Empty before Create.
    const std::string& GetTemporaryName() const { return fTemporaryName; }
    // The name a writer opens the temporary file by: the name of the descriptor that Create
    // keeps open ("/proc/self/fd/<n>"), so that no writer creates the file again once a
    // signal removed it; the temporary name where the system has no such names.
    std::string GetWritingName() const;
    bool IsCommitted() const { return fCommitted; }

    // Makes the temporary file durable (puts its contents on the disk), once; false with the
    // reason when that fails. Touches nothing but the temporary file, so the files of one
    // run may be made durable on several threads at once.
    bool Sync(std::string& reason);
    // Makes the temporary file durable (unless Sync did) and renames it onto the target.
    // On failure the temporary file is removed and the target is left as it was.
    bool Commit(std::string& reason);
    // The rename of Commit alone, for a set of files that is committed as a whole
    // (TResultSet): false with the system's reason, the temporary file kept.
    bool Rename(std::string& reason);
    // Removes the temporary file unless it was committed. Safe to call more than once.
    void Discard();

    // The program's message for a result file that could not be written: "Error : cannot
    // write the output file \"<name>\": <reason>" and a line feed.
    static std::string FailureText(const std::string& finalName, const std::string& reason);

    // The directory part of a name, with its slash ("" for a name without one).
    static std::string DirectoryOf(const std::string& name);
    // Makes the directory's entries durable; a failure loses nothing written.
    static void SyncDirectory(const std::string& directory);

private:
    std::string fFinalName;
    std::string fTargetName;
    bool fTargetExisted = false;
    std::string fTemporaryName;
    bool fSynced = false;
    bool fCommitted = false;
    // The temporary file, open from Create until Rename or Discard.
    int fDescriptor = -1;

    void CloseDescriptor();
};

} // namespace kelvo

#endif
