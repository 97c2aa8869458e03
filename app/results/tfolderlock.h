#ifndef KELVO_APP_RESULTS_TFOLDERLOCK_H
#define KELVO_APP_RESULTS_TFOLDERLOCK_H

#include <chrono>
#include <string>

namespace kelvo {

// The lock of a folder's set of result files: an exclusive lock (flock) on the file
// ".kelvo.lock" in the folder, held by one process at a time while it replaces its set of
// result files (TResultSet::Commit) or clears what interrupted runs left there
// (TResultSet::Recover). The kernel releases it when its process ends, however it ends, so
// a lock is never held by a process that no longer runs, and a journal found while holding it
// belongs to a run that no longer commits (whatever process now has its number).
//
// The lock file exists only while a lock is held or waited for: the holder removes it before
// it lets go, and a waiter that then gets the lock of the removed file opens the name again
// (so two processes never hold locks of two files of that name). A process killed while it
// held the lock leaves the file, which the next holder takes over and removes. The holder
// writes its process id into the file, so that a waiter that gives up can name it.
class TFolderLock {
public:
    // The name of the lock file in the folder.
    static constexpr const char* kFileName = ".kelvo.lock";

    // The lock of the folder ("" the current one, else ending in a slash or not).
    explicit TFolderLock(const std::string& directory);
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;
    // Lets go of the lock when held.
    ~TFolderLock();

    // Takes the lock, waiting at most Wait() while another process holds it. False with the
    // reason in `failure` when it could not: the other process held it all that time
    // (IsBusy), or the lock file cannot be made (a folder that may not be written) or locked.
    bool Take(std::string& failure);
    // Whether the last Take failed because another process held the lock.
    bool IsBusy() const { return fBusy; }
    bool IsHeld() const { return fDescriptor >= 0; }

    // The longest wait of Take; 60 seconds unless set (the tests wait less).
    static std::chrono::milliseconds Wait();
    static void SetWait(std::chrono::milliseconds wait);

private:
    std::string fDirectory;
    std::string fPath;
    int fDescriptor = -1;
    bool fBusy = false;
};

} // namespace kelvo

#endif
