#ifndef KELVO_APP_RESULTS_TPENDINGFILES_H
#define KELVO_APP_RESULTS_TPENDINGFILES_H

#include <csignal>
#include <string>
#include <vector>

namespace kelvo {

// The temporary files of this process that are neither committed nor discarded, so that no
// end of the process leaves them behind:
// - an end through exit (the library's fatal errors end the program so, without running the
//   destructors of local objects) removes them;
// - SIGINT, SIGTERM and SIGHUP, while a TSignalScope lives, remove them and end the process
//   with exit code 128 + the signal's number (130, 143, 129), which tells that the earlier
//   result files are there; once the run's set of result files is replaced
//   (NoteSetReplaced) such a signal is only noted (LateSignal) and the run ends as it would
//   have, so that its exit code tells which set is there;
// - a process killed outright (SIGKILL, a power cut) leaves them; their names say whose they
//   are (TemporaryTag: the program and the process id), and a later run in the same
//   directory removes those of processes that no longer run (RemoveStale).
//
// The list is kept in fixed slots that the signal handler reads without a lock: a slot is
// marked used only after its name is complete, and cleared before it is used again.
class TPendingFiles {
public:
    // The most files pending at once (a run has at most seven result files, and the lock
    // file of their folder while it holds it, TFolderLock).
    static constexpr int kSlots = 16;

    // Adds a name (false when every slot is taken or the name is too long: the file is then
    // not removed by a signal, only by its owner and exit).
    static bool Add(const std::string& name);
    static void Remove(const std::string& name);

    // "kelvo-" and this process's id: the part of a temporary file's name that says whose it
    // is.
    static std::string TemporaryTag();
    // True when the process of this id runs (or may run: it exists under another user).
    static bool ProcessRuns(long pid);

    // The temporary files in this directory ("" the current one) that processes which no
    // longer run left: names ".<name>.kelvo-<pid>.XXXXXX" or ".kelvo-<pid>.XXXXXX". Removes
    // them and returns their names (directory included), in the directory's order.
    static std::vector<std::string> RemoveStale(const std::string& directory);
    // Whether RemoveStale would remove anything.
    static bool HasStale(const std::string& directory);

    // The run's set of result files was replaced: from now on SIGINT, SIGTERM and SIGHUP are
    // noted, not obeyed. Until the next TSignalScope.
    static void NoteSetReplaced();
    static bool SetReplaced();
    // The last of those signals that came after NoteSetReplaced (0: none).
    static int LateSignal();

    // While it lives, SIGINT, SIGTERM and SIGHUP remove the pending files and end the
    // process with 128 + the signal's number (see above); the handlers before it come back
    // afterwards.
    class TSignalScope {
    public:
        TSignalScope();
        TSignalScope(const TSignalScope&) = delete;
        TSignalScope& operator=(const TSignalScope&) = delete;
        ~TSignalScope();

    private:
        struct sigaction fPrevious[3];
    };

    // While it lives, the calling thread holds SIGINT, SIGTERM and SIGHUP back: they are
    // delivered when it ends. For the renames of a set of result files, which must not be
    // cut in half.
    class THoldSignals {
    public:
        THoldSignals();
        THoldSignals(const THoldSignals&) = delete;
        THoldSignals& operator=(const THoldSignals&) = delete;
        ~THoldSignals();

    private:
        sigset_t fPrevious;
    };
};

} // namespace kelvo

#endif
