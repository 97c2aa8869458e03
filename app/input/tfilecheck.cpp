/*
 * Checks file names with POSIX calls before they are read or written. It answers whether a name is
 * a regular file, and whether two names denote the same file: by device and inode when both exist,
 * or, when neither exists yet, by equal base names in one directory after following symbolic
 * links. OpenRegularFile tests the descriptor it opened, so the file it hands back is the one it
 * checked. Refusal and NotRegular both word their answer through KindRefusal.
 */
#include "input/tfilecheck.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

// What a file of this mode is, when it is not a regular file; empty for a regular file.
std::string KindRefusal(mode_t mode) {
    if (S_ISREG(mode)) {
        return std::string();
    }
    if (S_ISDIR(mode)) {
        // A directory is refused with the system's own EISDIR message; other kinds get an "is ...,
        // not a regular file" sentence.
        return std::strerror(EISDIR);
    }
    const char* const kind = S_ISFIFO(mode)   ? "a FIFO"
                             : S_ISSOCK(mode) ? "a socket"
                             : S_ISCHR(mode)  ? "a character device"
                             : S_ISBLK(mode)  ? "a block device"
                                              : "no regular file";
    return std::string("is ") + kind + ", not a regular file";
}

// The directory part of a name (with its slash; "." for none) and the rest.
void Split(const std::string& name, std::string& directory, std::string& base) {
    const std::size_t slash = name.rfind('/');
    // For example, "out/a.txt" gives "out/" and "a.txt", and "a.txt" gives "." and "a.txt".
    directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    base = slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

bool TFileCheck::IsRegularFile(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool TFileCheck::IsSameFile(const std::string& first, const std::string& second) {
    struct stat firstStatus {};
    struct stat secondStatus {};
    const bool firstExists = stat(first.c_str(), &firstStatus) == 0;
    const bool secondExists = stat(second.c_str(), &secondStatus) == 0;
    if (firstExists && secondExists) {
        return firstStatus.st_dev == secondStatus.st_dev &&
               firstStatus.st_ino == secondStatus.st_ino;
    }
    // When only one name exists, the two cannot name the same file.
    if (firstExists || secondExists) {
        return false;
    }
    // Two names of files still to be written: the same base name in the same directory.
    std::string firstDirectory;
    std::string firstBase;
    std::string secondDirectory;
    std::string secondBase;
    // Links are followed first, so a dangling link and the name it points to compare by the
    // target's directory.
    Split(FollowLinks(first), firstDirectory, firstBase);
    Split(FollowLinks(second), secondDirectory, secondBase);
    return firstBase == secondBase && !firstBase.empty() &&
           stat(firstDirectory.c_str(), &firstStatus) == 0 &&
           stat(secondDirectory.c_str(), &secondStatus) == 0 &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

std::FILE* TFileCheck::OpenRegularFile(const std::string& name) {
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. Taking the type from the
    // descriptor, not from the name, means a name swapped after a check cannot be read.
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    // Reading a regular file never waits, so the non-blocking flag changes nothing for it.
    std::FILE* const file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        // When fdopen fails, the descriptor is still ours to close. On success, fclose of the
        // returned stream closes it.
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
    // errno is saved here because close may overwrite it.
    const int error = errno;
    close(descriptor);
    if (!examined) {
        return std::strerror(error);
    }
    return KindRefusal(status.st_mode);
}

std::string TFileCheck::FollowLinks(const std::string& name) {
    std::string current = name;
    // At most 40 hops, so a loop of links ends; the name reached by then is returned.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        // The buffer holds 256 bytes more than st_size. A result that fills it counts as possibly
        // truncated, and following stops.
        std::vector<char> target(static_cast<std::size_t>(status.st_size) + 256);
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            return current;
        }
        const std::string link(target.data(), static_cast<std::size_t>(length));
        const std::size_t slash = current.rfind('/');
        // A relative target is taken from the link's directory: "d/l" pointing to "x" gives "d/x".
        current = (!link.empty() && link[0] == '/') || slash == std::string::npos
                      ? link
                      : current.substr(0, slash + 1) + link;
    }
    return current;
}

std::string TFileCheck::NotRegular(const std::string& name) {
    struct stat status {};
    // A name that cannot be examined gets no refusal here and yields the empty string.
    if (stat(name.c_str(), &status) != 0) {
        return std::string();
    }
    return KindRefusal(status.st_mode);
}

} // namespace kelvo
