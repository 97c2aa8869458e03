#include "results/toutputfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/tfilecheck.h"
#include "results/tpendingfiles.h"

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
    fTargetName = TFileCheck::FollowLinks(fFinalName);
    const std::string directory = DirectoryOf(fTargetName);
    const std::string baseName = fTargetName.substr(directory.size());

    mode_t mode = NewFileMode();
    struct stat targetStatus {};
    fTargetExisted = stat(fTargetName.c_str(), &targetStatus) == 0;
    if (fTargetExisted) {
        if (!S_ISREG(targetStatus.st_mode)) {
            // A directory, device, FIFO or socket: a rename would put a regular file in its
            // place (the system's /dev/null among them, for a user allowed to).
            reason = TFileCheck::NotRegular(fTargetName);
            if (reason.empty()) {
                reason = "no regular file";
            }
            return false;
        }
        if (access(fTargetName.c_str(), W_OK) != 0) {
            reason = SystemError(errno);
            return false;
        }
        // In a directory with the sticky bit only the owner of a file (or of the directory)
        // may rename onto it.
        struct stat directoryStatus {};
        const uid_t user = geteuid();
        if (stat(directory.empty() ? "." : directory.c_str(), &directoryStatus) == 0 &&
            (directoryStatus.st_mode & S_ISVTX) != 0 && user != 0 && targetStatus.st_uid != user &&
            directoryStatus.st_uid != user) {
            reason = SystemError(EPERM) + std::string(" (the file belongs to another user in a "
                                                      "directory where only its owner may "
                                                      "replace it)");
            return false;
        }
        mode = targetStatus.st_mode & 0777;
    }

    const std::string tag = "." + TPendingFiles::TemporaryTag() + ".";
    const std::string stem =
        baseName.size() + tag.size() + 7 <= kMaxBaseName ? "." + baseName + tag : tag;
    std::string pattern = directory + stem + "XXXXXX";

    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int descriptor = -1;
    {
        // A signal between the file's creation and its registration would leave it behind.
        const TPendingFiles::THoldSignals held;
        descriptor = mkostemp(buffer.data(), O_CLOEXEC);
        if (descriptor >= 0) {
            fTemporaryName = buffer.data();
            TPendingFiles::Add(fTemporaryName);
        }
    }
    if (descriptor < 0) {
        reason = SystemError(errno);
        return false;
    }
    fDescriptor = descriptor;
    const bool modeSet = fchmod(descriptor, mode) == 0;
    const int modeError = errno;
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
    if (fsync(fDescriptor) != 0) {
        reason = SystemError(errno);
        return false;
    }
    fSynced = true;
    return true;
}

std::string TOutputFile::GetWritingName() const {
    if (fDescriptor < 0) {
        return fTemporaryName;
    }
    // The descriptor's name reaches the file itself, never its directory entry: a writer that
    // opens it after a signal removed the temporary file cannot create that file again.
    const std::string name = "/proc/self/fd/" + std::to_string(fDescriptor);
    return access(name.c_str(), W_OK) == 0 ? name : fTemporaryName;
}

void TOutputFile::CloseDescriptor() {
    if (fDescriptor >= 0) {
        close(fDescriptor);
        fDescriptor = -1;
    }
}

bool TOutputFile::Commit(std::string& reason) {
    if (fCommitted) {
        return true;
    }
    if (!Sync(reason) || !Rename(reason)) {
        Discard();
        return false;
    }
    SyncDirectory(DirectoryOf(fTargetName));
    return true;
}

bool TOutputFile::Rename(std::string& reason) {
    if (fCommitted) {
        return true;
    }
    if (fTemporaryName.empty()) {
        reason = "the file was not created";
        return false;
    }
    if (std::rename(fTemporaryName.c_str(), fTargetName.c_str()) != 0) {
        reason = SystemError(errno);
        return false;
    }
    fCommitted = true;
    TPendingFiles::Remove(fTemporaryName);
    fTemporaryName.clear();
    CloseDescriptor();
    return true;
}

void TOutputFile::SyncDirectory(const std::string& directory) {
    const std::string name = directory.empty() ? "." : directory;
    const int descriptor = open(name.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

std::string TOutputFile::DirectoryOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string TOutputFile::FailureText(const std::string& finalName, const std::string& reason) {
    return "Error : cannot write the output file \"" + finalName + "\": " + reason + "\n";
}

void TOutputFile::Discard() {
    if (!fCommitted && !fTemporaryName.empty()) {
        unlink(fTemporaryName.c_str());
        TPendingFiles::Remove(fTemporaryName);
    }
    fTemporaryName.clear();
    CloseDescriptor();
}

} // namespace kelvo
