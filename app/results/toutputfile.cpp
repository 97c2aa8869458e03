#include "results/toutputfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

// The longest base name a directory entry may have on the usual file systems.
constexpr std::size_t kMaxBaseName = 255;

std::string SystemError(int error) {
    return std::strerror(error);
}

// The mode a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The temporary files of this process that are neither committed nor discarded. They are
// removed when the process ends through exit (the library's fatal errors end the program
// so), which runs no destructors of local objects.
std::set<std::string>& PendingFiles() {
    static std::set<std::string> pending;
    static const bool registered = [] {
        return std::atexit([] {
                   for (const std::string& name : PendingFiles()) {
                       unlink(name.c_str());
                   }
                   PendingFiles().clear();
               }) == 0;
    }();
    (void)registered;
    return pending;
}

} // namespace

TOutputFile::TOutputFile(std::string finalName) : fFinalName(std::move(finalName)) {}

TOutputFile::~TOutputFile() {
    Discard();
}

bool TOutputFile::Create(std::string& reason) {
    Discard();
    fCommitted = false;
    fSynced = false;
    if (fFinalName.empty()) {
        reason = "no file name";
        return false;
    }

    mode_t mode = NewFileMode();
    struct stat finalStatus {};
    if (stat(fFinalName.c_str(), &finalStatus) == 0) {
        if (S_ISDIR(finalStatus.st_mode)) {
            reason = SystemError(EISDIR);
            return false;
        }
        if (access(fFinalName.c_str(), W_OK) != 0) {
            reason = SystemError(errno);
            return false;
        }
        mode = finalStatus.st_mode & 0777;
    }

    const std::size_t slash = fFinalName.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : fFinalName.substr(0, slash + 1);
    const std::string baseName =
        slash == std::string::npos ? fFinalName : fFinalName.substr(slash + 1);
    const std::string stem = baseName.size() + 8 <= kMaxBaseName ? "." + baseName : ".kelvo-";
    std::string pattern = directory + stem + (stem.back() == '-' ? "" : ".") + "XXXXXX";

    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0) {
        reason = SystemError(errno);
        return false;
    }
    fTemporaryName = buffer.data();
    PendingFiles().insert(fTemporaryName);
    const bool modeSet = fchmod(descriptor, mode) == 0;
    const int modeError = errno;
    close(descriptor);
    if (!modeSet) {
        reason = SystemError(modeError);
        Discard();
        return false;
    }
    return true;
}

bool TOutputFile::Sync(std::string& reason) {
    if (fSynced) {
        return true;
    }
    if (fTemporaryName.empty()) {
        reason = "the file was not created";
        return false;
    }
    // Put the contents on the disk before the name, so that a crash cannot leave an empty
    // file under the final name.
    const int descriptor = open(fTemporaryName.c_str(), O_RDONLY);
    if (descriptor < 0 || fsync(descriptor) != 0) {
        reason = SystemError(errno);
        if (descriptor >= 0) {
            close(descriptor);
        }
        return false;
    }
    close(descriptor);
    fSynced = true;
    return true;
}

bool TOutputFile::Commit(std::string& reason) {
    if (fCommitted) {
        return true;
    }
    if (!Sync(reason)) {
        Discard();
        return false;
    }
    if (std::rename(fTemporaryName.c_str(), fFinalName.c_str()) != 0) {
        reason = SystemError(errno);
        Discard();
        return false;
    }
    fCommitted = true;
    PendingFiles().erase(fTemporaryName);
    fTemporaryName.clear();

    // Make the new directory entry durable as well; a failure here loses nothing written.
    const std::size_t slash = fFinalName.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : fFinalName.substr(0, slash));
    const int directoryDescriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (directoryDescriptor >= 0) {
        fsync(directoryDescriptor);
        close(directoryDescriptor);
    }
    return true;
}

std::string TOutputFile::FailureText(const std::string& finalName, const std::string& reason) {
    return "Error : cannot write the output file \"" + finalName + "\": " + reason + "\n";
}

void TOutputFile::Discard() {
    if (!fCommitted && !fTemporaryName.empty()) {
        unlink(fTemporaryName.c_str());
        PendingFiles().erase(fTemporaryName);
    }
    fTemporaryName.clear();
}

} // namespace kelvo
