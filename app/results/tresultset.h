#ifndef KELVO_APP_RESULTS_TRESULTSET_H
#define KELVO_APP_RESULTS_TRESULTSET_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "results/toutputfile.h"

namespace kelvo {

// The result files of one run (listing, punch file, coordinates file, and the report and
// plot when asked for) replaced as one set: after Commit either every file of the set is the
// new run's, or every file is as it was before the run.
//
// Use: Create (every name is checked and gets its temporary file, TOutputFile::Create,
// before anything is written or replaced), write each temporary file and Sync it, then
// Commit. Commit, with SIGINT, SIGTERM and SIGHUP held back:
// 1. keeps each earlier file under a second name beside it, ".<name>.kelvo-<pid>.old" (a
//    hard link; a copy where the file system has none);
// 2. writes a journal ".kelvo-<pid>.commit" beside the first file, listing each file, its
//    temporary file and its earlier copy, and makes it durable;
// 3. renames the temporary files onto their files, in order;
// 4. on success removes the earlier copies and the journal; when a rename fails, marks the
//    journal "undo", puts every file renamed so far back (its earlier copy renamed onto it,
//    or the new file removed where there was none), removes the temporary files, the copies
//    and the journal, and reports the first file in order that could not be renamed.
// A process that was killed between 2 and 4 leaves the journal: Recover, which a later run
// calls on its directory, finishes such a commit (every temporary file was renamed: the
// copies are removed) or undoes it (restores the earlier files), and says which.
//
// What stays out of reach: a power cut can lose what the file system had not yet written of
// the renames, the journal or the directories (each is made durable in turn, so the next run
// finds a journal it can act on); files of the set on different file systems (reached
// through symbolic links) are renamed each on its own, and the journal's directory must stay
// reachable.
class TResultSet {
public:
    // The files in their order; the journal is written in the directory of the first.
    explicit TResultSet(const std::vector<std::string>& finalNames);
    TResultSet(const TResultSet&) = delete;
    TResultSet& operator=(const TResultSet&) = delete;
    virtual ~TResultSet();

    // Creates the temporary files in order; false at the first that cannot be created, with
    // TOutputFile::FailureText of it in `failure` (and no temporary file left).
    bool Create(std::string& failure);

    std::size_t Size() const { return fFiles.size(); }
    TOutputFile& File(std::size_t index) { return *fFiles[index]; }

    // Replaces every file of the set, or none (see above); false with the failure text of the
    // first file that could not be made durable or renamed (and, when an earlier file could
    // not be put back, a line naming where it was kept).
    bool Commit(std::string& failure);
    // Removes the temporary files; nothing is replaced.
    void Discard();

    // Finishes or undoes the commits that processes which no longer run left in this
    // directory ("" the current one); one message a commit for the user, for instance
    // "an interrupted run (process 4242) had replaced 1 of 3 result files: the earlier
    // site.KLV was put back".
    static std::vector<std::string> Recover(const std::string& directory);

protected:
    // The rename of one temporary file onto its file (TOutputFile::Rename); the tests' seam.
    virtual bool RenameFile(std::size_t index, std::string& reason);

private:
    struct TEntry {
        std::string fTarget;
        std::string fTemporary;
        std::string fEarlier; // empty when there was no earlier file
    };

    // Keeps the earlier file of each existing target; false with the reason at the first
    // that could not be kept.
    bool KeepEarlierFiles(std::vector<TEntry>& entries, std::string& failure);
    // What putting a set back gave.
    struct TPutBack {
        std::vector<std::string> fRestored; // base names of the files put back
        std::vector<std::string>
            fKept; // "the earlier <target> could not be put back (<why>); it is kept as <copy>"
    };
    // Undoes a commit: an entry whose temporary file is gone was renamed, and gets its earlier
    // file back (or loses the new one where there was none); the others lose their temporary
    // file. Every earlier copy that is not kept is removed, and the journal too when nothing
    // had to be kept. The same for this process's failed commit and a killed one's.
    static TPutBack PutBack(const std::vector<TEntry>& entries, const std::string& journal);

    std::vector<std::unique_ptr<TOutputFile>> fFiles;
    std::string fJournal;
};

} // namespace kelvo

#endif
