#include "results/tresultset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "results/tpendingfiles.h"

namespace kelvo {

namespace {

// The first line of a journal.
const char* const kJournalHeader = "kelvo result set 1\n";
const char* const kUndoMark = "undo\n";

std::string SystemError(int error) {
    return std::strerror(error);
}

bool Exists(const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0;
}

std::string BaseName(const std::string& name) {
    return name.substr(TOutputFile::DirectoryOf(name).size());
}

std::string Absolute(const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return name;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data()) + "/" + name;
}

// Writes all of `text` to the descriptor; false with errno set when it could not.
bool WriteAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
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

// Writes the text as the whole file (append: at its end) and makes it durable.
bool WriteDurably(const std::string& name, const std::string& text, bool append,
                  std::string& reason) {
    const int descriptor =
        open(name.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        reason = SystemError(errno);
        return false;
    }
    const bool written = WriteAll(descriptor, text) && fsync(descriptor) == 0;
    reason = written ? std::string() : SystemError(errno);
    close(descriptor);
    return written;
}

// A copy of the file under another name, durable; for file systems without hard links.
bool CopyFile(const std::string& from, const std::string& to, std::string& reason) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        reason = SystemError(errno);
        return false;
    }
    struct stat status {};
    fstat(source, &status);
    const int copy =
        open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, status.st_mode & 0777);
    bool copied = copy >= 0;
    std::vector<char> buffer(1 << 16);
    while (copied) {
        const ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            copied = got == 0 && fsync(copy) == 0;
            break;
        }
        copied = WriteAll(copy, std::string(buffer.data(), static_cast<std::size_t>(got)));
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
    while (position < journal.size() && journal[position] >= '0' && journal[position] <= '9' &&
           digits < 6) {
        length = length * 10 + static_cast<std::size_t>(journal[position] - '0');
        ++position;
        ++digits;
    }
    if (digits == 0 || position >= journal.size() || journal[position] != ' ' ||
        journal.size() - position - 1 < length + 1 || journal[position + 1 + length] != '\n') {
        return false;
    }
    field = journal.substr(position + 1, length);
    position += length + 2;
    return true;
}

bool ReadFile(const std::string& name, std::string& text) {
    std::FILE* const file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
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

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return list;
}

} // namespace

TResultSet::TResultSet(const std::vector<std::string>& finalNames) {
    for (const std::string& name : finalNames) {
        fFiles.push_back(std::make_unique<TOutputFile>(name));
    }
    if (!finalNames.empty()) {
        fJournal = TOutputFile::DirectoryOf(finalNames[0]) + "." + TPendingFiles::TemporaryTag() +
                   ".commit";
    }
}

TResultSet::~TResultSet() {
    Discard();
}

bool TResultSet::Create(std::string& failure) {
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

bool TResultSet::KeepEarlierFiles(std::vector<TEntry>& entries, std::string& failure) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].fEarlier.empty()) {
            continue;
        }
        const std::string& target = entries[i].fTarget;
        const std::string& earlier = entries[i].fEarlier;
        unlink(earlier.c_str());
        std::string reason;
        if (link(target.c_str(), earlier.c_str()) != 0 && !CopyFile(target, earlier, reason)) {
            failure = TOutputFile::FailureText(fFiles[i]->GetFinalName(),
                                               "cannot keep the earlier file: " + reason);
            return false;
        }
    }
    return true;
}

bool TResultSet::Commit(std::string& failure) {
    for (const std::unique_ptr<TOutputFile>& file : fFiles) {
        std::string reason;
        if (!file->Sync(reason)) {
            failure = TOutputFile::FailureText(file->GetFinalName(), reason);
            Discard();
            return false;
        }
    }
    // A signal now would cut the set in half: it waits until the set is whole again.
    const TPendingFiles::THoldSignals held;

    std::vector<TEntry> entries;
    std::string journal = kJournalHeader;
    const std::string tag = "." + TPendingFiles::TemporaryTag();
    for (std::size_t i = 0; i < fFiles.size(); ++i) {
        const TOutputFile& file = *fFiles[i];
        TEntry entry{Absolute(file.GetTargetName()), Absolute(file.GetTemporaryName()), ""};
        if (file.TargetExisted()) {
            const std::string directory = TOutputFile::DirectoryOf(entry.fTarget);
            const std::string base = BaseName(entry.fTarget);
            entry.fEarlier = base.size() + tag.size() + 5 <= 255
                                 ? directory + "." + base + tag + ".old"
                                 : directory + tag + "." + std::to_string(i) + ".old";
        }
        journal += Field(entry.fTarget) + Field(entry.fTemporary) + Field(entry.fEarlier);
        entries.push_back(std::move(entry));
    }
    std::string reason;
    if (!WriteDurably(fJournal, journal, false, reason)) {
        failure = TOutputFile::FailureText(fFiles[0]->GetFinalName(),
                                           "cannot write the journal of the result files \"" +
                                               fJournal + "\": " + reason);
        unlink(fJournal.c_str());
        Discard();
        return false;
    }
    TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(fJournal));
    if (!KeepEarlierFiles(entries, failure)) {
        PutBack(entries, fJournal);
        Discard();
        return false;
    }
    for (const TEntry& entry : entries) {
        TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(entry.fTarget));
    }

    for (std::size_t i = 0; i < fFiles.size(); ++i) {
        if (!RenameFile(i, reason)) {
            failure = TOutputFile::FailureText(fFiles[i]->GetFinalName(), reason);
            WriteDurably(fJournal, kUndoMark, true, reason);
            for (const std::string& kept : PutBack(entries, fJournal).fKept) {
                failure += "Error : " + kept + "\n";
            }
            Discard();
            return false;
        }
    }
    for (const TEntry& entry : entries) {
        TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(entry.fTarget));
    }
    for (const TEntry& entry : entries) {
        if (!entry.fEarlier.empty()) {
            unlink(entry.fEarlier.c_str());
        }
    }
    unlink(fJournal.c_str());
    TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(fJournal));
    return true;
}

TResultSet::TPutBack TResultSet::PutBack(const std::vector<TEntry>& entries,
                                         const std::string& journal) {
    TPutBack result;
    for (const TEntry& e : entries) {
        if (Exists(e.fTemporary)) {
            unlink(e.fTemporary.c_str());
            if (!e.fEarlier.empty()) {
                unlink(e.fEarlier.c_str());
            }
        } else if (e.fEarlier.empty()) {
            if (unlink(e.fTarget.c_str()) == 0) {
                result.fRestored.push_back(BaseName(e.fTarget));
            }
        } else if (Exists(e.fEarlier)) {
            if (std::rename(e.fEarlier.c_str(), e.fTarget.c_str()) == 0) {
                result.fRestored.push_back(BaseName(e.fTarget));
            } else {
                result.fKept.push_back("the earlier " + e.fTarget + " could not be put back (" +
                                       SystemError(errno) + "); it is kept as " + e.fEarlier);
            }
        }
    }
    for (const TEntry& e : entries) {
        TOutputFile::SyncDirectory(TOutputFile::DirectoryOf(e.fTarget));
    }
    if (result.fKept.empty()) {
        unlink(journal.c_str());
    }
    return result;
}

std::vector<std::string> TResultSet::Recover(const std::string& directory) {
    std::vector<std::string> messages;
    DIR* const folder = opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr) {
        return messages;
    }
    std::vector<std::pair<std::string, long>> journals;
    while (const dirent* entry = readdir(folder)) {
        long pid = 0;
        if (IsJournalName(entry->d_name, pid) && !TPendingFiles::ProcessRuns(pid)) {
            journals.emplace_back(entry->d_name, pid);
        }
    }
    closedir(folder);

    const std::string prefix =
        directory.empty() || directory.back() == '/' ? directory : directory + "/";
    for (const auto& [name, pid] : journals) {
        const std::string journalName = prefix + name;
        std::string journal;
        const std::string header = kJournalHeader;
        if (!ReadFile(journalName, journal) || journal.compare(0, header.size(), header) != 0) {
            messages.push_back("the journal \"" + journalName +
                               "\" of an interrupted run "
                               "(process " +
                               std::to_string(pid) +
                               ") cannot be read; it was left "
                               "in place");
            continue;
        }
        std::vector<TEntry> entries;
        std::size_t position = header.size();
        TEntry entry;
        while (ReadField(journal, position, entry.fTarget) &&
               ReadField(journal, position, entry.fTemporary) &&
               ReadField(journal, position, entry.fEarlier)) {
            entries.push_back(entry);
        }
        const bool undo = journal.compare(position, std::string::npos, kUndoMark) == 0;
        std::vector<std::string> renamed;
        for (const TEntry& e : entries) {
            if (!Exists(e.fTemporary)) {
                renamed.push_back(BaseName(e.fTarget));
            }
        }
        const std::string what = "an interrupted run (process " + std::to_string(pid) +
                                 ") had replaced " + std::to_string(renamed.size()) + " of " +
                                 std::to_string(entries.size()) + " result files";
        if (!undo && renamed.size() == entries.size()) {
            for (const TEntry& e : entries) {
                if (!e.fEarlier.empty()) {
                    unlink(e.fEarlier.c_str());
                }
            }
            unlink(journalName.c_str());
            messages.push_back(what + ": its set of result files is complete and stays (" +
                               NameList(renamed) + ")");
            continue;
        }
        const TPutBack putBack = PutBack(entries, journalName);
        std::string kept;
        for (const std::string& line : putBack.fKept) {
            kept += "; " + line;
        }
        messages.push_back(
            what + ": the files are as before that run" +
            (putBack.fRestored.empty() ? "" : " (" + NameList(putBack.fRestored) + " put back)") +
            kept);
    }
    return messages;
}

} // namespace kelvo
