#include "results/tresultset.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/tfilecheck.h"
#include "results/tfolderlock.h"
#include "results/tpendingfiles.h"

namespace kelvo {

namespace {

// The first line of a journal, the line after its last entry, and the line a failed commit
// adds before it puts the files back.
const char* const kJournalHeader = "kelvo result set 2\n";
const char* const kEndMark = "end\n";
const char* const kUndoMark = "undo\n";
// The extensions of the result files (TApplication::OutputName); a journal names no other.
const char* const kResultExtensions[] = {"KLV", "PUN", "COO", "CDR", "json", "svg", "html"};
// A journal of seven files takes a few hundred bytes; a bigger file is none.
constexpr off_t kLargestJournal = 1 << 20;

std::string SystemError(int error) {
    return std::strerror(error);
}

std::string BaseName(const std::string& name) {
    return name.substr(TOutputFile::DirectoryOf(name).size());
}

// A folder as a prefix of names: "" for the current one, else ending in a slash.
std::string Prefix(const std::string& directory) {
    return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

// What a file is, as far as recovery needs to tell a run's file from another: its size and
// the time of its last change, to the nanosecond. Kept by hard links, renames and moves,
// and by copies that keep the times (cp -p, cp -a, rsync -t).
struct TIdentity {
    long long fSize = -1;
    long long fSeconds = 0;
    long long fNanoseconds = 0;

    bool IsKnown() const { return fSize >= 0; }
    bool operator==(const TIdentity& other) const {
        return fSize == other.fSize && fSeconds == other.fSeconds &&
               fNanoseconds == other.fNanoseconds;
    }

    static TIdentity Of(const struct stat& status) {
        return {static_cast<long long>(status.st_size),
                static_cast<long long>(status.st_mtim.tv_sec),
                static_cast<long long>(status.st_mtim.tv_nsec)};
    }
    // The identity of the file the name leads to; unknown when there is none.
    static TIdentity OfFile(const std::string& name) {
        struct stat status {};
        return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? Of(status)
                                                                           : TIdentity();
    }
    std::string Text() const {
        return IsKnown() ? std::to_string(fSize) + " " + std::to_string(fSeconds) + " " +
                               std::to_string(fNanoseconds)
                         : std::string();
    }
    static bool Parse(const std::string& text, TIdentity& identity) {
        identity = TIdentity();
        if (text.empty()) {
            return true;
        }
        long long values[3] = {0, 0, 0};
        char end = '\0';
        if (std::sscanf(text.c_str(), "%lld %lld %lld%c", &values[0], &values[1], &values[2],
                        &end) != 3 ||
            values[0] < 0) {
            return false;
        }
        identity = {values[0], values[1], values[2]};
        return true;
    }
};

// One file of a set as its journal gives it: the bare names of the file (in the journal's
// folder), of its temporary file and of its earlier copy (empty when there was no earlier
// file; both in the folder of the file its links lead to), and the identities of the new and
// of the earlier file.
struct TEntry {
    std::string fName;
    std::string fTemporary;
    std::string fEarlier;
    TIdentity fNew;
    TIdentity fOld;
};

// Where an entry's files are now: its links followed from the journal's folder.
struct TPlace {
    std::string fTarget;
    std::string fTemporary;
    std::string fEarlier;
};

TPlace PlaceOf(const std::string& prefix, const TEntry& entry) {
    TPlace place;
    place.fTarget = TFileCheck::FollowLinks(prefix + entry.fName);
    const std::string folder = TOutputFile::DirectoryOf(place.fTarget);
    place.fTemporary = folder + entry.fTemporary;
    place.fEarlier = entry.fEarlier.empty() ? std::string() : folder + entry.fEarlier;
    return place;
}

// Writes all of `text` to the descriptor; false with errno set when it could not.
bool WriteAll(int descriptor, const char* text, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = write(descriptor, text + done, size - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Writes the text as a new file (append: at the end of the existing one) and makes it
// durable. Never through a link: a name planted as a link must not lead the write elsewhere.
bool WriteDurably(const std::string& name, const std::string& text, bool append,
                  std::string& reason) {
    if (!append) {
        unlink(name.c_str());
    }
    const int descriptor =
        open(name.c_str(),
             O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_CREAT | O_EXCL), 0644);
    if (descriptor < 0) {
        reason = SystemError(errno);
        return false;
    }
    const bool written = WriteAll(descriptor, text.data(), text.size()) && fsync(descriptor) == 0;
    reason = written ? std::string() : SystemError(errno);
    close(descriptor);
    return written;
}

// A copy of the file under another name, durable, with the file's times (so that it keeps the
// identity the journal records); for file systems without hard links.
bool CopyFile(const std::string& from, const std::string& to, std::string& reason) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        reason = SystemError(errno);
        return false;
    }
    struct stat status {};
    fstat(source, &status);
    const int copy = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          status.st_mode & 0777);
    bool copied = copy >= 0;
    std::vector<char> buffer(1 << 16);
    while (copied) {
        const ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            const struct timespec times[2] = {status.st_atim, status.st_mtim};
            copied = got == 0 && futimens(copy, times) == 0 && fsync(copy) == 0;
            break;
        }
        copied = WriteAll(copy, buffer.data(), static_cast<std::size_t>(got));
    }
    if (!copied) {
        reason = SystemError(errno);
    }
    if (copy >= 0) {
        close(copy);
    }
    close(source);
    if (!copied) {
        unlink(to.c_str());
    }
    return copied;
}

// A field of the journal: its length in bytes, a blank, the bytes and a line feed (names
// may hold any byte but NUL).
std::string Field(const std::string& text) {
    return std::to_string(text.size()) + " " + text + "\n";
}

bool ReadField(const std::string& journal, std::size_t& position, std::string& field) {
    std::size_t length = 0;
    std::size_t digits = 0;
    std::size_t at = position;
    while (at < journal.size() && journal[at] >= '0' && journal[at] <= '9' && digits < 6) {
        length = length * 10 + static_cast<std::size_t>(journal[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || at >= journal.size() || journal[at] != ' ' ||
        journal.size() - at - 1 < length + 1 || journal[at + 1 + length] != '\n') {
        return false;
    }
    field = journal.substr(at + 1, length);
    position = at + length + 2;
    return true;
}

// Whether a directory entry is a journal ".kelvo-<pid>.commit"; its process id in `pid`.
bool IsJournalName(const std::string& name, long& pid) {
    const std::string prefix = ".kelvo-";
    const std::string suffix = ".commit";
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    pid = std::stol(digits);
    return pid > 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the name is a bare name: no folder, no "." or "..".
bool IsBare(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The stem of a result file's name ("site." of "site.KLV"); false for any other name.
bool StemOf(const std::string& name, std::string& stem) {
    if (!IsBare(name)) {
        return false;
    }
    for (const char* extension : kResultExtensions) {
        const std::string ending = extension;
        if (name.size() > ending.size() && EndsWith(name, ending)) {
            stem = name.substr(0, name.size() - ending.size());
            return true;
        }
    }
    return false;
}

// Whether the name is one the process of this tag gave a temporary file
// (".<name>.kelvo-<pid>.XXXXXX" or ".kelvo-<pid>.XXXXXX") or an earlier copy
// (".<name>.kelvo-<pid>.old" or ".kelvo-<pid>.<n>.old").
bool IsTemporaryOf(const std::string& name, const std::string& tag) {
    if (!IsBare(name) || name.size() < tag.size() + 8 || name[0] != '.') {
        return false;
    }
    const std::size_t at = name.size() - 6 - tag.size() - 1;
    if (name.compare(at, tag.size() + 1, tag + ".") != 0 || (at != 0 && name[at - 1] != '.')) {
        return false;
    }
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

bool IsEarlierCopyOf(const std::string& name, const std::string& tag) {
    if (!IsBare(name) || name[0] != '.' || !EndsWith(name, ".old")) {
        return false;
    }
    if (EndsWith(name, "." + tag + ".old")) {
        return true;
    }
    // The form of a base name too long to take the tag: ".kelvo-<pid>.<n>.old".
    const std::string start = "." + tag + ".";
    if (name.compare(0, start.size(), start) != 0) {
        return false;
    }
    const std::string number = name.substr(start.size(), name.size() - start.size() - 4);
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return list;
}

// A journal as read from its file.
struct TJournal {
    std::string fRun;
    std::vector<TEntry> fEntries;
    bool fUndo = false;
};

enum class TReading { kRead, kCutShort, kRefused };

// Reads and checks the journal of the process `pid` in the folder; the reason of a refusal
// (a journal that is left in place) in `refusal`.
TReading ReadJournal(const std::string& path, long pid, TJournal& journal, std::string& refusal) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        refusal = "cannot be read (" + SystemError(errno) + ")";
        return TReading::kRefused;
    }
    struct stat status {};
    std::string text;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        refusal = "is no regular file";
    } else if (status.st_uid != geteuid()) {
        refusal = "belongs to another user";
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        refusal = std::string("may be written by other users (mode ") + mode + ")";
    } else if (status.st_size > kLargestJournal) {
        refusal = "is too large for a journal";
    } else {
        text.resize(static_cast<std::size_t>(status.st_size));
        const ssize_t got = pread(descriptor, text.data(), text.size(), 0);
        if (got < 0) {
            refusal = "cannot be read (" + SystemError(errno) + ")";
        }
        text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    }
    close(descriptor);
    if (!refusal.empty()) {
        return TReading::kRefused;
    }
    const std::string header = kJournalHeader;
    if (text.compare(0, header.size(), header) != 0) {
        // Cut short while it was written (before anything was replaced), or no journal of
        // this program's.
        if (header.compare(0, text.size(), text) == 0) {
            return TReading::kCutShort;
        }
        refusal = "is no journal of this version of Kelvo";
        return TReading::kRefused;
    }
    std::size_t position = header.size();
    if (!ReadField(text, position, journal.fRun)) {
        return TReading::kCutShort;
    }
    const std::string tag = "kelvo-" + std::to_string(pid);
    std::string stem;
    for (;;) {
        if (text.compare(position, std::string::npos, kEndMark) == 0 ||
            text.compare(position, std::string::npos, std::string(kEndMark) + kUndoMark) == 0) {
            journal.fUndo = EndsWith(text, kUndoMark);
            break;
        }
        TEntry entry;
        std::string identities[2];
        if (!ReadField(text, position, entry.fName) ||
            !ReadField(text, position, entry.fTemporary) ||
            !ReadField(text, position, entry.fEarlier) ||
            !ReadField(text, position, identities[0]) ||
            !ReadField(text, position, identities[1])) {
            // Written in one piece and made durable before anything else: a journal without
            // its end was cut short before any file was touched.
            return TReading::kCutShort;
        }
        std::string entryStem;
        const std::string* wrong =
            !StemOf(entry.fName, entryStem) || (!stem.empty() && entryStem != stem) ? &entry.fName
            : !IsTemporaryOf(entry.fTemporary, tag)                            ? &entry.fTemporary
            : !entry.fEarlier.empty() && !IsEarlierCopyOf(entry.fEarlier, tag) ? &entry.fEarlier
                                                                               : nullptr;
        if (wrong != nullptr) {
            refusal = "names \"" + *wrong +
                      "\", which is no file of a set of result files of its "
                      "folder";
            return TReading::kRefused;
        }
        if (!TIdentity::Parse(identities[0], entry.fNew) || !entry.fNew.IsKnown() ||
            !TIdentity::Parse(identities[1], entry.fOld) ||
            entry.fOld.IsKnown() == entry.fEarlier.empty()) {
            refusal = "is no journal of this version of Kelvo";
            return TReading::kRefused;
        }
        stem = entryStem;
        journal.fEntries.push_back(std::move(entry));
    }
    if (journal.fEntries.empty()) {
        refusal = "names no file";
        return TReading::kRefused;
    }
    return TReading::kRead;
}

// What putting a set back gave.
struct TPutBack {
    std::vector<std::string> fRestored; // the names of the files put back
    std::vector<std::string> fLater;    // the names of files a later run replaced since
    std::vector<std::string> fKept;     // "the earlier <name> could not be put back (...)"
    std::vector<std::string> fUnclear;  // "whether <name> is still that run's cannot be told..."
};

// Undoes a commit: each file that is still the commit's new file gets its earlier file back
// (its copy renamed onto it, when the copy is the earlier file the journal recorded), or
// loses the new file where there was no earlier one; every other file is left as it is. The
// temporary files go, and each copy that was not put back and is the recorded earlier file.
// The same for this process's failed commit and a killed one's.
TPutBack PutBack(const std::string& prefix, const std::vector<TEntry>& entries) {
    TPutBack result;
    for (const TEntry& e : entries) {
        const TPlace place = PlaceOf(prefix, e);
        const bool renamed = access(place.fTemporary.c_str(), F_OK) != 0;
        if (!renamed) {
            unlink(place.fTemporary.c_str());
        }
        const bool earlierKept =
            !place.fEarlier.empty() && TIdentity::OfFile(place.fEarlier) == e.fOld;
        const TIdentity now = TIdentity::OfFile(place.fTarget);
        if (!(now == e.fNew)) {
            // Not the commit's file: never replaced, put back already (by a recovery that was
            // cut short), or replaced again by a later run.
            const bool earlier = e.fOld.IsKnown()
                                     ? now == e.fOld
                                     : access(place.fTarget.c_str(), F_OK) != 0 && errno == ENOENT;
            if (renamed && !earlier) {
                if (!place.fEarlier.empty() && !earlierKept &&
                    access(place.fEarlier.c_str(), F_OK) == 0) {
                    // Neither the file nor its copy is what the journal recorded: their times
                    // changed (a folder copied without them), and nothing tells whose the
                    // file is.
                    result.fUnclear.push_back("whether " + e.fName +
                                              " is still that run's cannot be told (its time "
                                              "or size changed, as in a folder copied without "
                                              "its files' times): it stays, and its earlier "
                                              "copy " +
                                              e.fEarlier + " is kept");
                } else {
                    result.fLater.push_back(e.fName);
                }
            }
            if (earlierKept) {
                unlink(place.fEarlier.c_str());
            }
            continue;
        }
        if (place.fEarlier.empty()) {
            if (unlink(place.fTarget.c_str()) == 0) {
                result.fRestored.push_back(e.fName);
            } else {
                result.fKept.push_back("the new " + e.fName + " could not be removed (" +
                                       SystemError(errno) + ")");
            }
        } else if (!earlierKept) {
            result.fKept.push_back("the earlier " + e.fName + " could not be put back (its copy " +
                                   e.fEarlier + " is missing or was changed)");
        } else if (std::rename(place.fEarlier.c_str(), place.fTarget.c_str()) == 0) {
            result.fRestored.push_back(e.fName);
        } else {
            result.fKept.push_back("the earlier " + e.fName + " could not be put back (" +
                                   SystemError(errno) + "); it is kept as " + e.fEarlier);
        }
    }
    for (const TEntry& e : entries) {
        TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(PlaceOf(prefix, e).fTarget));
    }
    return result;
}

// Finishes or undoes the journal of a killed run; the message for the user.
std::string RecoverJournal(const std::string& prefix, const std::string& name, long pid) {
    const std::string path = prefix + name;
    const std::string run = "an interrupted run (process " + std::to_string(pid) + ")";
    TJournal journal;
    std::string refusal;
    switch (ReadJournal(path, pid, journal, refusal)) {
    case TReading::kRefused:
        return "the journal \"" + path + "\" of " + run + " " + refusal +
               ": it was left in place and nothing was changed for it";
    case TReading::kCutShort:
        unlink(path.c_str());
        TOutputFile::SyncDirectory(prefix);
        return run + " stopped before it replaced any result file: the files are as before "
                     "that run (its unfinished journal was removed)";
    case TReading::kRead:
        break;
    }
    std::vector<std::string> names;
    std::size_t renamed = 0;
    bool complete = !journal.fUndo;
    for (const TEntry& e : journal.fEntries) {
        const TPlace place = PlaceOf(prefix, e);
        renamed += access(place.fTemporary.c_str(), F_OK) != 0 ? 1 : 0;
        complete = complete && TIdentity::OfFile(place.fTarget) == e.fNew;
        names.push_back(e.fName);
    }
    const std::string what = run + " had replaced " + std::to_string(renamed) + " of " +
                             std::to_string(journal.fEntries.size()) + " result files";
    if (complete) {
        for (const TEntry& e : journal.fEntries) {
            const TPlace place = PlaceOf(prefix, e);
            if (!place.fEarlier.empty() && TIdentity::OfFile(place.fEarlier) == e.fOld) {
                unlink(place.fEarlier.c_str());
            }
        }
        unlink(path.c_str());
        TOutputFile::SyncDirectory(prefix);
        return what + ": its set of result files is complete and stays (" + NameList(names) + ")";
    }
    // Marked first, so that a recovery cut short goes on undoing.
    std::string reason;
    if (!journal.fUndo) {
        WriteDurably(path, kUndoMark, true, reason);
    }
    const TPutBack putBack = PutBack(prefix, journal.fEntries);
    std::string message = what + ": ";
    if (putBack.fKept.empty()) {
        unlink(path.c_str());
        TOutputFile::SyncDirectory(prefix);
        message += putBack.fLater.empty() && putBack.fUnclear.empty()
                       ? "the files are as before that run"
                       : "the files that were still its are as before it";
        if (!putBack.fRestored.empty()) {
            message += " (" + NameList(putBack.fRestored) + " put back)";
        }
    } else {
        for (std::size_t i = 0; i < putBack.fKept.size(); ++i) {
            message += (i > 0 ? "; " : "") + putBack.fKept[i];
        }
        if (!putBack.fRestored.empty()) {
            message += "; " + NameList(putBack.fRestored) + " put back";
        }
        message += "; its journal " + name + " stays";
    }
    for (const std::string& unclear : putBack.fUnclear) {
        message += "; " + unclear;
    }
    if (!putBack.fLater.empty()) {
        message += "; " + NameList(putBack.fLater) +
                   (putBack.fLater.size() == 1 ? " was" : " were") +
                   " replaced by a later run and stay" + (putBack.fLater.size() == 1 ? "s" : "") +
                   " as it left " + (putBack.fLater.size() == 1 ? "it" : "them");
    }
    return message;
}

// The journals in the folder, by name and process id; false when the folder cannot be
// listed (errno set). With `stale`, also whether it holds temporary files of processes that
// no longer run.
bool FindJournals(const std::string& prefix, std::vector<std::pair<std::string, long>>& journals) {
    DIR* const folder = opendir(prefix.empty() ? "." : prefix.c_str());
    if (folder == nullptr) {
        return false;
    }
    while (const dirent* entry = readdir(folder)) {
        long pid = 0;
        if (IsJournalName(entry->d_name, pid)) {
            journals.emplace_back(entry->d_name, pid);
        }
    }
    closedir(folder);
    return true;
}

// Finishes or undoes every journal in the folder; the caller holds the folder's lock, so
// that none of them belongs to a run that is committing: whatever runs now under its
// process id, its process was killed.
std::vector<TWarning> RecoverLocked(const std::string& prefix) {
    std::vector<std::pair<std::string, long>> journals;
    std::vector<TWarning> warnings;
    FindJournals(prefix, journals);
    for (const auto& [name, pid] : journals) {
        warnings.push_back({TResultSet::kRecoveryWarning, RecoverJournal(prefix, name, pid)});
    }
    return warnings;
}

} // namespace

TResultSet::TResultSet(const std::vector<std::string>& finalNames) {
    for (const std::string& name : finalNames) {
        fFiles.push_back(std::make_unique<TOutputFile>(name));
    }
    if (!finalNames.empty()) {
        fDirectory = TOutputFile::DirectoryOf(finalNames[0]);
    }
}

TResultSet::~TResultSet() {
    Discard();
}

bool TResultSet::Create(std::string& failure) {
    // Two names of one file would have the second replace the first.
    for (std::size_t i = 0; i < fFiles.size(); ++i) {
        const std::string& name = fFiles[i]->GetFinalName();
        if (TOutputFile::DirectoryOf(name) != fDirectory) {
            failure = TOutputFile::FailureText(name, "not in the folder of the set \"" +
                                                         fDirectory + "\"");
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (TFileCheck::IsSameFile(fFiles[j]->GetFinalName(), name)) {
                failure = TOutputFile::FailureText(name, "it is the result file \"" +
                                                             fFiles[j]->GetFinalName() +
                                                             "\" too (through a link)");
                return false;
            }
        }
    }
    for (const std::unique_ptr<TOutputFile>& file : fFiles) {
        std::string reason;
        if (!file->Create(reason)) {
            failure = TOutputFile::FailureText(file->GetFinalName(), reason);
            Discard();
            return false;
        }
    }
    return true;
}

void TResultSet::Discard() {
    for (const std::unique_ptr<TOutputFile>& file : fFiles) {
        file->Discard();
    }
}

bool TResultSet::RenameFile(std::size_t index, std::string& reason) {
    return fFiles[index]->Rename(reason);
}

bool TResultSet::Commit(std::string& failure) {
    fRecovered.clear();
    for (const std::unique_ptr<TOutputFile>& file : fFiles) {
        std::string reason;
        if (!file->Sync(reason)) {
            failure = TOutputFile::FailureText(file->GetFinalName(), reason);
            Discard();
            return false;
        }
    }
    std::string reason;
    // One commit or recovery at a time in the folder; a journal found now belongs to a run
    // that was killed, and is acted on before this set is replaced (its files would otherwise
    // look like a later run's to it).
    TFolderLock lock(fDirectory);
    if (!lock.Take(reason)) {
        failure = TOutputFile::FailureText(fFiles[0]->GetFinalName(), reason);
        Discard();
        return false;
    }
    fRecovered = RecoverLocked(fDirectory);

    // A signal now would cut the set in half: it waits until the set is whole again.
    const TPendingFiles::THoldSignals held;
    const std::string tag = "." + TPendingFiles::TemporaryTag();
    const std::string journalName = fDirectory + tag + ".commit";
    std::vector<TEntry> entries;
    std::vector<TPlace> places;
    std::string journal =
        std::string(kJournalHeader) +
        Field(TPendingFiles::TemporaryTag() + " " +
              std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
    for (std::size_t i = 0; i < fFiles.size(); ++i) {
        const TOutputFile& file = *fFiles[i];
        TEntry entry;
        entry.fName = BaseName(file.GetFinalName());
        entry.fTemporary = BaseName(file.GetTemporaryName());
        entry.fNew = TIdentity::OfFile(file.GetTemporaryName());
        const std::string base = BaseName(file.GetTargetName());
        if (file.TargetExisted()) {
            entry.fEarlier = base.size() + tag.size() + 5 <= 255
                                 ? "." + base + tag + ".old"
                                 : tag + "." + std::to_string(i) + ".old";
            entry.fOld = TIdentity::OfFile(file.GetTargetName());
        }
        if (!entry.fNew.IsKnown() || entry.fOld.IsKnown() == entry.fEarlier.empty()) {
            failure = TOutputFile::FailureText(file.GetFinalName(),
                                               "the file changed while the set was replaced");
            Discard();
            return false;
        }
        journal += Field(entry.fName) + Field(entry.fTemporary) + Field(entry.fEarlier) +
                   Field(entry.fNew.Text()) + Field(entry.fOld.Text());
        places.push_back(PlaceOf(fDirectory, entry));
        entries.push_back(std::move(entry));
    }
    journal += kEndMark;
    if (!WriteDurably(journalName, journal, false, reason)) {
        failure = TOutputFile::FailureText(fFiles[0]->GetFinalName(),
                                           "cannot write the journal of the result files \"" +
                                               journalName + "\": " + reason);
        unlink(journalName.c_str());
        Discard();
        return false;
    }
    TOutputFile::SyncDirectory(fDirectory);
    // The earlier files, each kept under a second name beside it.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (places[i].fEarlier.empty()) {
            continue;
        }
        unlink(places[i].fEarlier.c_str());
        if (link(places[i].fTarget.c_str(), places[i].fEarlier.c_str()) != 0 &&
            !CopyFile(places[i].fTarget, places[i].fEarlier, reason)) {
            failure = TOutputFile::FailureText(fFiles[i]->GetFinalName(),
                                               "cannot keep the earlier file: " + reason);
            PutBack(fDirectory, entries);
            unlink(journalName.c_str());
            Discard();
            return false;
        }
    }
    for (const TPlace& place : places) {
        TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(place.fTarget));
    }

    for (std::size_t i = 0; i < fFiles.size(); ++i) {
        if (!RenameFile(i, reason)) {
            failure = TOutputFile::FailureText(fFiles[i]->GetFinalName(), reason);
            WriteDurably(journalName, kUndoMark, true, reason);
            const TPutBack putBack = PutBack(fDirectory, entries);
            for (const std::string& kept : putBack.fKept) {
                failure += "Error : " + kept + "\n";
            }
            if (putBack.fKept.empty()) {
                unlink(journalName.c_str());
            }
            Discard();
            return false;
        }
    }
    for (const TPlace& place : places) {
        TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(place.fTarget));
    }
    // The set is this run's from here on: a signal no longer ends the run with a code that
    // says the earlier files are there.
    TPendingFiles::NoteSetReplaced();
    for (const TPlace& place : places) {
        if (!place.fEarlier.empty()) {
            unlink(place.fEarlier.c_str());
        }
    }
    unlink(journalName.c_str());
    TOutputFile::SyncDirectory(fDirectory);
    return true;
}

TResultSet::TRecovery TResultSet::Recover(const std::string& directory) {
    TRecovery recovery;
    const std::string prefix = Prefix(directory);
    const std::string shown = prefix.empty() ? "./" : prefix;
    std::vector<std::pair<std::string, long>> journals;
    if (!FindJournals(prefix, journals)) {
        recovery.fWarnings.push_back(
            {kRecoveryWarning, "the folder \"" + shown + "\" cannot be listed (" +
                                   SystemError(errno) +
                                   "): what interrupted runs left there was not looked for"});
        return recovery;
    }
    if (journals.empty() && !TPendingFiles::HasStale(prefix)) {
        return recovery;
    }
    TFolderLock lock(prefix);
    std::string reason;
    if (!lock.Take(reason)) {
        if (lock.IsBusy()) {
            recovery.fBusy = true;
            recovery.fFailure = reason;
        } else {
            recovery.fWarnings.push_back(
                {kRecoveryWarning,
                 "what interrupted runs left in \"" + shown + "\" cannot be cleared: " + reason});
        }
        return recovery;
    }
    recovery.fWarnings = RecoverLocked(prefix);
    const std::vector<std::string> removed = TPendingFiles::RemoveStale(prefix);
    if (!removed.empty()) {
        std::string names;
        for (const std::string& name : removed) {
            names += (names.empty() ? "" : ", ") + name;
        }
        recovery.fWarnings.push_back(
            {kStaleFilesWarning,
             "removed the temporary files that interrupted runs left: " + names});
    }
    return recovery;
}

} // namespace kelvo
