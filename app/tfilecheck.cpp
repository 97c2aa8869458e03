/*
 * Answers questions about file names through POSIX stat, open and fstat before the program reads a
 * file or writes beside it. OpenRegularFile and Refusal open without blocking and then examine the
 * descriptor, so they judge the file actually opened.
 */
#include "tfilecheck.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

bool TFileCheck::IsRegularFile(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool TFileCheck::IsSameFile(const std::string& first, const std::string& second) {
    struct stat firstStatus {};
    struct stat secondStatus {};
    return stat(first.c_str(), &firstStatus) == 0 && stat(second.c_str(), &secondStatus) == 0 &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

std::FILE* TFileCheck::OpenRegularFile(const std::string& name) {
    // O_NONBLOCK lets opening a FIFO without a writer return at once instead of waiting.
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        // The descriptor is closed on refusal; after fdopen succeeds the FILE owns it and fclose
        // releases both.
        close(descriptor);
        return nullptr;
    }
    // Reading a regular file never waits, so the non-blocking flag changes nothing for it.
    std::FILE* const file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        close(descriptor);
    }
    return file;
}

std::string TFileCheck::Refusal(const std::string& name) {
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::strerror(errno);
    }
    struct stat status {};
    const bool examined = fstat(descriptor, &status) == 0;
    // errno is saved before close, which may change it.
    const int error = errno;
    close(descriptor);
    if (!examined) {
        return std::strerror(error);
    }
    if (S_ISREG(status.st_mode)) {
        return std::string();
    }
    if (S_ISDIR(status.st_mode)) {
        // A directory gets the system's own text for EISDIR, matching the wording of the other
        // system reasons.
        return std::strerror(EISDIR);
    }
    const char* const kind = S_ISFIFO(status.st_mode)   ? "a FIFO"
                             : S_ISSOCK(status.st_mode) ? "a socket"
                             : S_ISCHR(status.st_mode)  ? "a character device"
                             : S_ISBLK(status.st_mode)  ? "a block device"
                                                        : "no regular file";
    return std::string("is ") + kind + ", not a regular file";
}

} // namespace kelvo
