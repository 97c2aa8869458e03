#include "results/tpendingfiles.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

namespace kelvo {

namespace {

// The signals that remove the pending files.
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

constexpr std::size_t kMaxName = 4096;

struct TSlot {
    std::atomic<bool> fUsed{false};
    char fName[kMaxName];
};

TSlot gSlots[TPendingFiles::kSlots];
// Serialises Add and Remove (never taken by the signal handler).
std::mutex gSlotMutex;

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the slots");

// Removes every pending file; safe in a signal handler (unlink only).
void RemovePending() {
    for (TSlot& slot : gSlots) {
        if (slot.fUsed.load(std::memory_order_acquire)) {
            unlink(slot.fName);
        }
    }
}

void RegisterExitRemoval() {
    static const bool registered = std::atexit([] {
                                       RemovePending();
                                       for (TSlot& slot : gSlots) {
                                           slot.fUsed.store(false, std::memory_order_release);
                                       }
                                   }) == 0;
    (void)registered;
}

// Set once the run's set of result files is replaced: a signal then no longer ends the run
// (its exit code would say that the earlier files are there); it is noted instead.
std::atomic<bool> gSetReplaced{false};
std::atomic<int> gLateSignal{0};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler notes the signal");

extern "C" void RemovePendingAndEnd(int signal) {
    if (gSetReplaced.load(std::memory_order_acquire)) {
        gLateSignal.store(signal, std::memory_order_release);
        return;
    }
    RemovePending();
    _exit(128 + signal);
}

// Whether a directory entry is a temporary file of the program: ".<name>.kelvo-<pid>.XXXXXX"
// or ".kelvo-<pid>.XXXXXX" (XXXXXX: six letters or digits); its process id in `pid`.
bool IsTemporaryName(const std::string& name, long& pid) {
    const std::size_t tag = name.rfind("kelvo-");
    if (name.size() < 15 || name[0] != '.' || tag == std::string::npos ||
        (tag != 1 && name[tag - 1] != '.')) {
        return false;
    }
    std::size_t position = tag + 6;
    const std::size_t digits = position;
    pid = 0;
    while (position < name.size() && name[position] >= '0' && name[position] <= '9') {
        if (position - digits >= 9) {
            return false;
        }
        pid = pid * 10 + (name[position] - '0');
        ++position;
    }
    if (position == digits || position + 7 != name.size() || name[position] != '.' ||
        name.compare(position, std::string::npos, ".commit") == 0) {
        // ".kelvo-<pid>.commit" is a journal (TResultSet), no temporary file.
        return false;
    }
    for (std::size_t i = position + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return pid > 0;
}

} // namespace

bool TPendingFiles::Add(const std::string& name) {
    RegisterExitRemoval();
    if (name.size() >= kMaxName) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(gSlotMutex);
    for (TSlot& slot : gSlots) {
        if (!slot.fUsed.load(std::memory_order_relaxed)) {
            std::memcpy(slot.fName, name.c_str(), name.size() + 1);
            slot.fUsed.store(true, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void TPendingFiles::Remove(const std::string& name) {
    const std::lock_guard<std::mutex> lock(gSlotMutex);
    for (TSlot& slot : gSlots) {
        if (slot.fUsed.load(std::memory_order_relaxed) && name == slot.fName) {
            slot.fUsed.store(false, std::memory_order_release);
        }
    }
}

std::string TPendingFiles::TemporaryTag() {
    return "kelvo-" + std::to_string(static_cast<long>(getpid()));
}

bool TPendingFiles::ProcessRuns(long pid) {
    if (pid == static_cast<long>(getpid())) {
        return true;
    }
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

namespace {

// The temporary files in the directory that processes which no longer run left (see
// RemoveStale), directory included; removed when `remove`.
std::vector<std::string> Stale(const std::string& directory, bool remove) {
    std::vector<std::string> stale;
    DIR* const folder = opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr) {
        return stale;
    }
    const std::string prefix =
        directory.empty() || directory.back() == '/' ? directory : directory + "/";
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        long pid = 0;
        if (IsTemporaryName(name, pid) && !TPendingFiles::ProcessRuns(pid) &&
            (!remove || unlink((prefix + name).c_str()) == 0)) {
            stale.push_back(prefix + name);
        }
    }
    closedir(folder);
    return stale;
}

} // namespace

std::vector<std::string> TPendingFiles::RemoveStale(const std::string& directory) {
    return Stale(directory, true);
}

bool TPendingFiles::HasStale(const std::string& directory) {
    return !Stale(directory, false).empty();
}

void TPendingFiles::NoteSetReplaced() {
    gSetReplaced.store(true, std::memory_order_release);
}

bool TPendingFiles::SetReplaced() {
    return gSetReplaced.load(std::memory_order_acquire);
}

int TPendingFiles::LateSignal() {
    return gLateSignal.load(std::memory_order_acquire);
}

TPendingFiles::TSignalScope::TSignalScope() {
    gSetReplaced.store(false, std::memory_order_release);
    gLateSignal.store(0, std::memory_order_release);
    struct sigaction action {};
    action.sa_handler = &RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &action, &fPrevious[i]);
    }
}

TPendingFiles::TSignalScope::~TSignalScope() {
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &fPrevious[i], nullptr);
    }
}

TPendingFiles::THoldSignals::THoldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kSignals) {
        sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &fPrevious);
}

TPendingFiles::THoldSignals::~THoldSignals() {
    pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr);
}

} // namespace kelvo
