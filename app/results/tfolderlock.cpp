#include "results/tfolderlock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "results/tpendingfiles.h"

namespace kelvo {

namespace {

std::atomic<long long> gWaitMilliseconds{60000};

// The process id a holder wrote into the lock file; empty when there is none.
std::string HolderOf(int descriptor) {
    char text[32] = {};
    const ssize_t got = pread(descriptor, text, sizeof text - 1, 0);
    if (got <= 0) {
        return std::string();
    }
    std::string pid(text, static_cast<std::size_t>(got));
    pid = pid.substr(0, pid.find('\n'));
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

} // namespace

TFolderLock::TFolderLock(const std::string& directory)
    : fDirectory(directory.empty()         ? "./"
                 : directory.back() == '/' ? directory
                                           : directory + "/"),
      fPath(fDirectory + kFileName) {}

TFolderLock::~TFolderLock() {
    if (fDescriptor >= 0) {
        // Removed before the lock goes, so that no one locks a file that is about to go.
        unlink(fPath.c_str());
        TPendingFiles::Remove(fPath);
        close(fDescriptor);
    }
}

std::chrono::milliseconds TFolderLock::Wait() {
    return std::chrono::milliseconds(gWaitMilliseconds.load());
}

void TFolderLock::SetWait(std::chrono::milliseconds wait) {
    gWaitMilliseconds.store(wait.count());
}

bool TFolderLock::Take(std::string& failure) {
    fBusy = false;
    if (fDescriptor >= 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + Wait();
    for (;;) {
        // Never through a link: a planted .kelvo.lock leading elsewhere is no lock of ours.
        int descriptor = open(fPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        bool writable = true;
        if (descriptor < 0 && errno == EACCES) {
            // Another user's lock file in a shared folder locks as well when read only.
            descriptor = open(fPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            writable = false;
        }
        if (descriptor < 0) {
            failure = "cannot take the lock \"" + fPath + "\": " + std::strerror(errno);
            return false;
        }
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            close(descriptor);
            failure = "cannot take the lock \"" + fPath + "\": it is no regular file";
            return false;
        }
        int locked = -1;
        while ((locked = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (locked != 0) {
            const int error = errno;
            const std::string holder = HolderOf(descriptor);
            close(descriptor);
            if (error != EWOULDBLOCK) {
                failure = "cannot take the lock \"" + fPath + "\": " + std::strerror(error);
                return false;
            }
            fBusy = true;
            const long long seconds = (Wait().count() + 999) / 1000;
            failure = "another run" + (holder.empty() ? "" : " (process " + holder + ")") +
                      " is replacing the result files in \"" + fDirectory +
                      "\" and held their lock \"" + fPath + "\" for " + std::to_string(seconds) +
                      " s: nothing was changed; run again once it "
                      "has ended";
            return false;
        }
        // The lock of the file that still has the name (its holder removes it before it lets
        // go); otherwise the name is opened again.
        struct stat named {};
        if (stat(fPath.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
            named.st_ino != status.st_ino) {
            close(descriptor);
            continue;
        }
        fDescriptor = descriptor;
        // A signal or an exit that ends the process while it holds the lock removes the file
        // as well (the lock itself goes with the process).
        TPendingFiles::Add(fPath);
        if (writable) {
            const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
            if (ftruncate(descriptor, 0) == 0) {
                const ssize_t written = pwrite(descriptor, pid.data(), pid.size(), 0);
                (void)written;
            }
        }
        return true;
    }
}

} // namespace kelvo
