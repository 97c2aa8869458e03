#ifndef KELVO_APP_RESULTS_TRESULTSET_H
#define KELVO_APP_RESULTS_TRESULTSET_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "results/toutputfile.h"
#include "twarninglist.h"

namespace kelvo {

// The result files of one run (listing, punch file, coordinates file, and the report and
// plot when asked for), all in one folder, replaced as one set: after Commit either every
// file of the set is the new run's, or every file is as it was before the run.
//
// Use: Create (every name is checked and gets its temporary file, TOutputFile::Create,
// before anything is written or replaced), write each temporary file and Sync it, then
// Commit. Commit takes the folder's lock (TFolderLock; a run that cannot get it within its
// wait changes nothing and fails), finishes or undoes what runs that were killed left there
// (as Recover), and then, with SIGINT, SIGTERM and SIGHUP held back:
// 1. writes a journal ".kelvo-<pid>.commit" in the folder and makes it durable: this run's
//    identity, and for each file its name, its temporary file, the name of its earlier copy
//    and what the new and the earlier file are (their size and time of last change), the
//    names bare (the files' own, relative to the journal's folder; the temporary file and the
//    copy relative to the folder of the file a link leads to), so that a journal still holds
//    in a folder that was moved or copied;
// 2. keeps each earlier file under a second name beside it, ".<name>.kelvo-<pid>.old" (a
//    hard link; a copy with the same time where the file system has none);
// 3. renames the temporary files onto their files, in order;
// 4. on success removes the earlier copies and the journal; when a rename fails, marks the
//    journal "undo", puts back every file that is still this run's (its earlier copy renamed
//    onto it, or the new file removed where there was none), removes the temporary files,
//    the copies and the journal, and reports the first file in order that could not be
//    renamed.
// A process that was killed between 1 and 4 leaves the journal, which the next run in the
// folder finds (Recover, or Commit). Recovery trusts a journal only as far as it shows:
// - it reads a journal only when it belongs to the user running and no one else may write
//   it, names only the result files of a set of this folder ("<stem>.KLV", ".PUN", ".COO",
//   ".CDR", ".json", ".svg", ".html" of one stem) by bare name, and names their temporary
//   files and copies as that process made them; any other journal is left in place, and
//   nothing is changed for it;
// - a journal without its end mark was cut short before anything was replaced: it is
//   removed;
// - a file counts as the killed run's only while it is exactly the file that run wrote (the
//   same size and time); a file a later run wrote, or one that was never replaced, is left
//   alone;
// - when every file is the killed run's, the set is complete and stays (the copies go);
//   otherwise every file that is still the killed run's gets its earlier file back, provided
//   the copy is the earlier file the journal recorded, and the messages say what was done,
//   what a later run had replaced and what could not be put back.
//
// What stays out of reach: a power cut can lose what the file system had not yet written of
// the renames, the journal or the directories (each is made durable in turn, so the next run
// finds a journal it can act on); files of the set on different file systems (reached
// through symbolic links) are renamed each on its own; a folder copied without the files'
// times (cp without -p) no longer shows which files were the killed run's: recovery there
// leaves the files as they are and keeps the copies, and says so.
class TResultSet {
public:
    // The files in their order, all in one folder, where the journal is written.
    explicit TResultSet(const std::vector<std::string>& finalNames);
    TResultSet(const TResultSet&) = delete;
    TResultSet& operator=(const TResultSet&) = delete;
    virtual ~TResultSet();

    // Creates the temporary files in order; false at the first that cannot be created, with
    // TOutputFile::FailureText of it in `failure` (and no temporary file left). Two names of
    // the set that lead to one file (through a link) are refused before any is created.
    bool Create(std::string& failure);

    std::size_t Size() const { return fFiles.size(); }
    TOutputFile& File(std::size_t index) { return *fFiles[index]; }

    // Replaces every file of the set, or none (see above); false with the failure text of the
    // first file that could not be made durable or renamed (and, when an earlier file could
    // not be put back, a line naming where it was kept), or of the folder's lock that could
    // not be had.
    bool Commit(std::string& failure);
    // Removes the temporary files; nothing is replaced.
    void Discard();
    // The codes of the warnings of a recovery: what was done with a journal (or why not),
    // and the temporary files removed.
    static constexpr const char* kRecoveryWarning = "interrupted-run";
    static constexpr const char* kStaleFilesWarning = "stale-temporary-files";

    // What Commit found and did of the journals of killed runs, one warning each (as
    // Recover's).
    const std::vector<TWarning>& GetRecoveryWarnings() const { return fRecovered; }

    // What Recover did.
    struct TRecovery {
        // One warning a journal or a group of removed temporary files, for the user.
        std::vector<TWarning> fWarnings;
        // The lock could not be had while another run held it: nothing was done. The reason
        // is in fFailure.
        bool fBusy = false;
        std::string fFailure;
    };
    // Finishes or undoes the commits that killed runs left in this folder ("" the current
    // one), under the folder's lock, and removes the temporary files of processes that no
    // longer run; one warning each, for instance "an interrupted run (process 4242) had
    // replaced 1 of 3 result files: the files are as before that run (site.KLV put back)". A
    // folder that cannot be listed, or whose leftovers cannot be cleared, is named too. The
    // lock is taken only when there is something to do.
    static TRecovery Recover(const std::string& directory);

protected:
    // The rename of one temporary file onto its file (TOutputFile::Rename); the tests' seam.
    virtual bool RenameFile(std::size_t index, std::string& reason);

private:
    std::vector<std::unique_ptr<TOutputFile>> fFiles;
    std::string fDirectory;
    std::vector<TWarning> fRecovered;
};

} // namespace kelvo

#endif
