#ifndef KELVO_TESTS_APP_RESULTS_TLOCKHOLDER_H
#define KELVO_TESTS_APP_RESULTS_TLOCKHOLDER_H

#include <chrono>
#include <csignal>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "results/tfolderlock.h"

namespace kelvo {
namespace testing {

// Another process that holds the lock of a folder's result files while the object lives
// (as a run replacing them would), and a short wait for the lock in this process meanwhile.
// The holder is killed at the end: its lock goes with it, its lock file stays.
class TLockHolder {
public:
    TLockHolder(const std::string& directory, std::chrono::milliseconds wait)
        : fWait(TFolderLock::Wait()) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        fHolder = fork();
        if (fHolder == 0) {
            TFolderLock lock(directory);
            std::string failure;
            const char taken = lock.Take(failure) ? 'y' : 'n';
            (void)!write(ready[1], &taken, 1);
            pause();
            _exit(0);
        }
        char taken = 'n';
        fHolding = fHolder > 0 && read(ready[0], &taken, 1) == 1 && taken == 'y';
        close(ready[0]);
        close(ready[1]);
        TFolderLock::SetWait(wait);
    }
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;
    ~TLockHolder() { Release(); }

    // Whether the other process holds the lock; its process id.
    bool IsHolding() const { return fHolding; }
    pid_t Pid() const { return fHolder; }

    // Kills the holder and gives back the wait.
    void Release() {
        if (fHolder > 0) {
            kill(fHolder, SIGKILL);
            waitpid(fHolder, nullptr, 0);
            fHolder = -1;
            TFolderLock::SetWait(fWait);
        }
    }

private:
    std::chrono::milliseconds fWait;
    pid_t fHolder = -1;
    bool fHolding = false;
};

} // namespace testing
} // namespace kelvo

#endif
