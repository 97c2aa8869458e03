#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/results/tlockholder.h"
#include "app/ttempdirectory.h"
#include "results/tfolderlock.h"
#include "results/tpendingfiles.h"
#include "results/tresultset.h"

namespace kelvo {
namespace {

// A set whose rename of one file fails (as a rename onto an immutable file or across a
// sticky directory does), or whose process dies at one rename (as under kill -9): the child
// ends with _exit before that rename, or, with fDieAfter, right after it. With fSignalAt, the
// process sends itself SIGINT before that rename.
class TScriptedSet : public TResultSet {
public:
    using TResultSet::TResultSet;
    std::size_t fFailing = 99;
    std::size_t fDying = 99;
    bool fDieAfter = false;
    std::size_t fSignalAt = 99;

protected:
    bool RenameFile(std::size_t index, std::string& reason) override {
        if (index == fSignalAt) {
            raise(SIGINT);
        }
        if (index == fFailing) {
            reason = "Operation not permitted";
            return false;
        }
        if (index == fDying && !fDieAfter) {
            _exit(0);
        }
        const bool renamed = TResultSet::RenameFile(index, reason);
        if (index == fDying) {
            _exit(0);
        }
        return renamed;
    }
};

// The messages of a recovery.
std::vector<std::string> Messages(const TResultSet::TRecovery& recovery) {
    std::vector<std::string> messages;
    for (const TWarning& warning : recovery.fWarnings) {
        messages.push_back(warning.fMessage);
    }
    return messages;
}

class TResultSetTest : public ::testing::Test {
protected:
    // site.KLV and site.PUN exist from an earlier run; site.COO does not.
    void SetUp() override { SetUpIn(fDirectory.Path()); }

    void SetUpIn(const std::string& folder) {
        fFolder = folder;
        std::filesystem::remove(folder + "/site.COO");
        std::ofstream(folder + "/site.KLV") << "old listing\n";
        std::ofstream(folder + "/site.PUN") << "old punch\n";
        fNames.clear();
        for (const char* name : {"site.KLV", "site.PUN", "site.COO"}) {
            fNames.push_back(folder + "/" + name);
        }
    }

    // Creates the set's temporary files and writes "new <name>" into each.
    static void Prepare(TResultSet& set, const std::string& text = "new ") {
        std::string failure;
        ASSERT_TRUE(set.Create(failure)) << failure;
        for (std::size_t i = 0; i < set.Size(); ++i) {
            std::ofstream(set.File(i).GetTemporaryName()) << text << i << "\n";
        }
    }

    // A process that commits the set of fNames and dies at a rename (TScriptedSet); returns
    // its process id, or -1.
    pid_t KilledCommit(std::size_t dying, bool after, const std::string& text = "new ") const {
        const pid_t child = fork();
        if (child == 0) {
            TScriptedSet set(fNames);
            set.fDying = dying;
            set.fDieAfter = after;
            std::string failure;
            if (set.Create(failure)) {
                for (std::size_t i = 0; i < set.Size(); ++i) {
                    std::ofstream(set.File(i).GetTemporaryName()) << text << i << "\n";
                }
                set.Commit(failure);
            }
            _exit(1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            return -1;
        }
        return child;
    }

    std::vector<std::string> Contents() const {
        std::vector<std::string> contents;
        for (const std::string& name : fNames) {
            contents.push_back(TTempDirectory::Read(name));
        }
        return contents;
    }

    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    const std::vector<std::string> kOld = {"old listing\n", "old punch\n", "<missing>"};
    const std::vector<std::string> kNew = {"new 0\n", "new 1\n", "new 2\n"};
    const std::set<std::string> kEarlierEntries = {"site.KLV", "site.PUN"};
    const std::set<std::string> kAllEntries = {"site.COO", "site.KLV", "site.PUN"};
    TTempDirectory fDirectory;
    std::string fFolder;
    std::vector<std::string> fNames;
};

TEST_F(TResultSetTest, ReplacesEveryFileAndLeavesNothingElse) {
    TResultSet set(fNames);
    Prepare(set);
    std::string failure;
    ASSERT_TRUE(set.Commit(failure)) << failure;
    EXPECT_EQ(Contents(), kNew);
    EXPECT_EQ(Entries(), kAllEntries);
}

// Whichever rename fails, the files renamed before it are put back (the earlier file, or no
// file where there was none) and the failure names the file with the system's reason.
TEST_F(TResultSetTest, AFailedRenamePutsBackEveryFileRenamedBeforeIt) {
    for (std::size_t failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        TScriptedSet set(fNames);
        set.fFailing = failing;
        Prepare(set);
        std::string failure;
        EXPECT_FALSE(set.Commit(failure));
        EXPECT_EQ(failure, "Error : cannot write the output file \"" + fNames[failing] +
                               "\": Operation not permitted\n");
        EXPECT_EQ(Contents(), kOld);
        EXPECT_EQ(Entries(), kEarlierEntries);
    }
}

// A process killed in the middle of the renames leaves its journal, the earlier copies and
// the temporary files; the next run's Recover undoes the commit. Killed after the last
// rename, the set is whole and Recover only tidies up.
TEST_F(TResultSetTest, RecoverUndoesOrFinishesTheCommitOfAKilledProcess) {
    struct TCase {
        std::size_t dying;
        bool after;
        std::vector<std::string> contents;
        std::string message;
    };
    const std::vector<TCase> cases = {
        {1, false, kOld,
         "had replaced 1 of 3 result files: the files are as before that run (site.KLV put "
         "back)"},
        {0, false, kOld, "had replaced 0 of 3 result files: the files are as before that run"},
        {2, true, kNew,
         "had replaced 3 of 3 result files: its set of result files is complete and stays "
         "(site.KLV, site.PUN and site.COO)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.message);
        SetUp();
        const pid_t child = KilledCommit(c.dying, c.after);
        ASSERT_GT(child, 0);
        const std::string journal = ".kelvo-" + std::to_string(child) + ".commit";
        ASSERT_EQ(Entries().count(journal), 1U) << "the killed commit left no journal";

        const TResultSet::TRecovery recovery = TResultSet::Recover(fDirectory.Path());
        EXPECT_FALSE(recovery.fBusy);
        const std::vector<std::string> messages = Messages(recovery);
        ASSERT_GE(messages.size(), 1U);
        EXPECT_EQ(messages[0],
                  "an interrupted run (process " + std::to_string(child) + ") " + c.message);
        EXPECT_EQ(Contents(), c.contents);
        EXPECT_EQ(Entries(), c.after ? kAllEntries : kEarlierEntries);
        EXPECT_TRUE(TResultSet::Recover(fDirectory.Path()).fWarnings.empty()) << "done once";
    }
}

// What recovery may touch: the files of a set of its folder that are still the killed run's,
// by bare name, and what a journal of the user's own, written by no one else, says. A
// planted journal that names files elsewhere (by absolute path, or "../"), that others may
// write, that is a link, or that names files its process did not make, is left in place and
// changes nothing; one cut short before its end is removed (and not taken for a temporary
// file). A journal of the earlier format, with absolute paths, is refused like the others.
TEST_F(TResultSetTest, RecoveryTrustsAJournalOnlyAsFarAsItShows) {
    TTempDirectory outside;
    const std::string sentinel = outside.Write("important.KLV", "the user's own file\n");
    const std::string dead = "999999937";
    const std::string tag = "kelvo-" + dead;
    const auto field = [](const std::string& text) {
        return std::to_string(text.size()) + " " + text + "\n";
    };
    // A journal of the current format: name, temporary file, earlier copy and their
    // identities (size, seconds, nanoseconds of the last change).
    const auto journal = [&field](const std::string& name, const std::string& temporary,
                                  const std::string& earlier) {
        return "kelvo result set 2\n" + field("kelvo-999999937 1") + field(name) +
               field(temporary) + field(earlier) + field("20 1 2") +
               field(earlier.empty() ? "" : "12 1 2") + "end\n";
    };
    struct TCase {
        const char* what;
        std::string text;
        mode_t mode;
        bool link;           // the journal is a link to a file with the text
        std::string refusal; // empty: removed as cut short
    };
    const std::vector<TCase> cases = {
        {"an absolute path", journal(sentinel, ".x." + tag + ".a1B2c3", ""), 0600, false,
         "names \"" + sentinel + "\", which is no file of a set of result files of its folder"},
        {"a name in the folder above", journal("../important.KLV", "." + tag + ".a1B2c3", ""), 0600,
         false,
         "names \"../important.KLV\", which is no file of a set of result files of its folder"},
        {"no result file", journal("notes.txt", "." + tag + ".a1B2c3", ""), 0600, false,
         "names \"notes.txt\", which is no file of a set of result files of its folder"},
        {"a copy elsewhere",
         journal("site.KLV", ".site.KLV." + tag + ".a1B2c3", "../important.KLV"), 0600, false,
         "names \"../important.KLV\", which is no file of a set of result files of its folder"},
        {"another process's temporary file", journal("site.KLV", ".site.KLV.kelvo-12.a1B2c3", ""),
         0600, false,
         "names \".site.KLV.kelvo-12.a1B2c3\", which is no file of a set of result files of its "
         "folder"},
        {"writable by others", journal("site.KLV", ".site.KLV." + tag + ".a1B2c3", ""), 0666, false,
         "may be written by other users (mode 0666)"},
        {"a link", journal("site.KLV", ".site.KLV." + tag + ".a1B2c3", ""), 0600, true,
         "cannot be read (Too many levels of symbolic links)"},
        {"the earlier format",
         "kelvo result set 1\n" + field(sentinel) + field("/tmp/x") + field(outside / "copy"), 0600,
         false, "is no journal of this version of Kelvo"},
        {"an empty journal", "", 0600, false, ""},
        {"a journal cut short",
         "kelvo result set 2\n" + field("kelvo-999999937 1") + field("site.KLV") + "12 .site", 0600,
         false, ""},
    };
    const std::string name = ".kelvo-" + dead + ".commit";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.link) {
            const std::string target = outside.Write("journal", c.text);
            std::filesystem::create_symlink(target, fDirectory / name);
        } else {
            fDirectory.Write(name, c.text);
            chmod((fDirectory / name).c_str(), c.mode);
        }
        const std::vector<std::string> messages = Messages(TResultSet::Recover(fDirectory.Path()));
        ASSERT_EQ(messages.size(), 1U);
        if (c.refusal.empty()) {
            EXPECT_EQ(messages[0], "an interrupted run (process " + dead +
                                       ") stopped before it replaced any result file: the "
                                       "files are as before that run (its unfinished journal "
                                       "was removed)");
            EXPECT_EQ(Entries(), kEarlierEntries);
        } else {
            EXPECT_EQ(messages[0], "the journal \"" + fDirectory / name +
                                       "\" of an interrupted run (process " + dead + ") " +
                                       c.refusal +
                                       ": it was left in place and nothing was changed for it");
            EXPECT_EQ(Entries(), (std::set<std::string>{"site.KLV", "site.PUN", name}));
            std::filesystem::remove(fDirectory / name);
        }
        EXPECT_EQ(Contents(), kOld);
        EXPECT_EQ(TTempDirectory::Read(sentinel), "the user's own file\n");
    }
    if (geteuid() == 0) {
        // Run as root: a journal that belongs to another user is refused as well.
        fDirectory.Write(name, journal("site.KLV", ".site.KLV." + tag + ".a1B2c3", ""));
        chmod((fDirectory / name).c_str(), 0600);
        ASSERT_EQ(chown((fDirectory / name).c_str(), 65534, 65534), 0);
        const std::vector<std::string> messages = Messages(TResultSet::Recover(fDirectory.Path()));
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_NE(messages[0].find("belongs to another user"), std::string::npos) << messages[0];
    }
}

// Recovery never undoes a set that a later run committed: run A was killed after its first
// rename; run B, which did not see A's journal (a run that could not list the folder), then
// replaced the whole set. A's journal puts nothing back over B's files and says so. A
// recovery that was itself cut short after it had put the files back leaves the next one
// nothing to undo, and no complete set to report.
TEST_F(TResultSetTest, RecoveryNeverUndoesALaterSet) {
    const pid_t a = KilledCommit(1, false);
    ASSERT_GT(a, 0);
    const std::string journal = ".kelvo-" + std::to_string(a) + ".commit";
    std::filesystem::rename(fDirectory / journal, fDirectory / "hidden");
    TResultSet b(fNames);
    Prepare(b, "later ");
    std::string failure;
    ASSERT_TRUE(b.Commit(failure)) << failure;
    EXPECT_TRUE(b.GetRecoveryWarnings().empty());
    std::filesystem::rename(fDirectory / "hidden", fDirectory / journal);
    const std::vector<std::string> later = {"later 0\n", "later 1\n", "later 2\n"};
    ASSERT_EQ(Contents(), later);

    std::vector<std::string> messages = Messages(TResultSet::Recover(fDirectory.Path()));
    ASSERT_GE(messages.size(), 1U);
    EXPECT_EQ(messages[0], "an interrupted run (process " + std::to_string(a) +
                               ") had replaced 1 of 3 result files: the files that were still "
                               "its are as before it; site.KLV was replaced by a later run and "
                               "stays as it left it");
    EXPECT_EQ(Contents(), later);
    EXPECT_EQ(Entries(), kAllEntries);

    // A recovery that put the files back and was killed before it removed the journal.
    SetUp();
    const pid_t c = KilledCommit(2, false);
    ASSERT_GT(c, 0);
    const std::string tag = ".kelvo-" + std::to_string(c);
    for (const char* name : {"site.KLV", "site.PUN"}) {
        std::filesystem::rename(fDirectory / ("." + std::string(name) + tag + ".old"),
                                fDirectory / name);
    }
    std::filesystem::remove(fDirectory / "site.COO");
    for (const std::string& entry : Entries()) {
        if (entry.find(tag + ".") != std::string::npos &&
            entry.find(".commit") == std::string::npos) {
            std::filesystem::remove(fDirectory / entry);
        }
    }
    messages = Messages(TResultSet::Recover(fDirectory.Path()));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], "an interrupted run (process " + std::to_string(c) +
                               ") had replaced 3 of 3 result files: the files are as before "
                               "that run");
    EXPECT_EQ(Contents(), kOld);
    EXPECT_EQ(Entries(), kEarlierEntries);
}

// A folder that can be written but not listed: its leftovers cannot be looked for, and the
// run says so instead of going on silently.
TEST_F(TResultSetTest, SaysSoWhenItCannotListTheFolder) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root lists every folder";
    }
    ASSERT_EQ(chmod(fDirectory.Path().c_str(), 0300), 0);
    const std::vector<std::string> messages = Messages(TResultSet::Recover(fDirectory.Path()));
    chmod(fDirectory.Path().c_str(), 0700);
    EXPECT_EQ(messages, std::vector<std::string>{"the folder \"" + fDirectory.Path() +
                                                 "/\" cannot be listed (Permission denied): what "
                                                 "interrupted runs left there was not looked for"});
}

// The journal names its files by bare name, so that it holds where the folder went: moved,
// the killed commit is undone there; copied with its times (cp -a), the copy is undone and
// the original folder stays as it was; copied without them, nothing tells whose the files
// are: they stay, with their earlier copies, and the message says so.
TEST_F(TResultSetTest, AJournalHoldsInAMovedOrCopiedFolder) {
    const pid_t killed = KilledCommit(2, false);
    ASSERT_GT(killed, 0);
    const std::vector<std::string> mixed = {"new 0\n", "new 1\n", "<missing>"};
    ASSERT_EQ(Contents(), mixed);
    const std::set<std::string> leftovers = Entries();

    TTempDirectory elsewhere;
    const std::string copied = elsewhere / "copied";
    std::filesystem::create_directory(copied);
    for (const std::string& entry : leftovers) {
        const std::string from = fDirectory / entry;
        const std::string to = copied + "/" + entry;
        std::filesystem::copy_file(from, to);
        struct stat status {};
        ASSERT_EQ(stat(from.c_str(), &status), 0);
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
        chmod(to.c_str(), status.st_mode & 07777);
    }
    const std::string plain = elsewhere / "plain";
    std::filesystem::copy(fDirectory.Path(), plain);
    const std::string moved = elsewhere / "moved";
    std::filesystem::rename(fDirectory.Path(), moved);

    for (const std::string& folder : {copied, moved}) {
        SCOPED_TRACE(folder);
        fFolder = folder;
        fNames = {folder + "/site.KLV", folder + "/site.PUN", folder + "/site.COO"};
        const std::vector<std::string> messages = Messages(TResultSet::Recover(folder));
        ASSERT_GE(messages.size(), 1U);
        EXPECT_EQ(messages[0], "an interrupted run (process " + std::to_string(killed) +
                                   ") had replaced 2 of 3 result files: the files are as before "
                                   "that run (site.KLV and site.PUN put back)");
        EXPECT_EQ(Contents(), kOld);
        EXPECT_EQ(Entries(), kEarlierEntries);
        if (folder == copied) {
            EXPECT_EQ(TTempDirectory::Read(moved + "/site.KLV"), "new 0\n")
                << "the copy's recovery changed the original folder";
        }
    }
    fFolder = plain;
    fNames = {plain + "/site.KLV", plain + "/site.PUN", plain + "/site.COO"};
    const std::vector<std::string> messages = Messages(TResultSet::Recover(plain));
    ASSERT_GE(messages.size(), 1U);
    const std::string tag = ".kelvo-" + std::to_string(killed);
    EXPECT_EQ(messages[0],
              "an interrupted run (process " + std::to_string(killed) +
                  ") had replaced 2 of 3 result files: the files that were still its are as "
                  "before it; whether site.KLV is still that run's cannot be told (its time or "
                  "size changed, as in a folder copied without its files' times): it stays, and "
                  "its earlier copy .site.KLV" +
                  tag +
                  ".old is kept; whether site.PUN is still "
                  "that run's cannot be told (its time or size changed, as in a folder copied "
                  "without its files' times): it stays, and its earlier copy .site.PUN" +
                  tag + ".old is kept");
    EXPECT_EQ(Contents(), mixed);
    EXPECT_EQ(Entries(), (std::set<std::string>{"site.KLV", "site.PUN", ".site.KLV" + tag + ".old",
                                                ".site.PUN" + tag + ".old"}));
}

// A journal named with the id of a process that runs (an id used again: here this test's
// own) is acted on all the same: the folder's lock, not the process id, tells whether a
// commit is under way.
TEST_F(TResultSetTest, AProcessIdUsedAgainKeepsNoJournalAlive) {
    const pid_t killed = KilledCommit(1, false);
    ASSERT_GT(killed, 0);
    const std::string from = "kelvo-" + std::to_string(killed);
    const std::string to = "kelvo-" + std::to_string(getpid());
    const auto renamed = [&from, &to](std::string text) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            at += to.size();
        }
        return text;
    };
    // The killed run's journal and files as if its process id were this process's: each
    // field of the journal ("<length> <bytes>\n") written again with its new length.
    const std::string text = TTempDirectory::Read(fDirectory / ("." + from + ".commit"));
    std::size_t at = text.find('\n') + 1;
    std::string journal = text.substr(0, at);
    while (text.compare(at, 4, "end\n") != 0) {
        const std::size_t blank = text.find(' ', at);
        const std::size_t length = std::stoul(text.substr(at, blank - at));
        const std::string field = renamed(text.substr(blank + 1, length));
        journal += std::to_string(field.size()) + " " + field + "\n";
        at = blank + 1 + length + 1;
    }
    journal += text.substr(at);
    for (const std::string& entry : Entries()) {
        if (entry.find(from) != std::string::npos) {
            std::filesystem::rename(fDirectory / entry, fDirectory / renamed(entry));
        }
    }
    fDirectory.Write("." + to + ".commit", journal);
    chmod((fDirectory / ("." + to + ".commit")).c_str(), 0644);

    const std::vector<std::string> messages = Messages(TResultSet::Recover(fDirectory.Path()));
    ASSERT_GE(messages.size(), 1U);
    EXPECT_EQ(messages[0], "an interrupted run (process " + std::to_string(getpid()) +
                               ") had replaced 1 of 3 result files: the files are as before that "
                               "run (site.KLV put back)");
    EXPECT_EQ(Contents(), kOld);
}

// One commit at a time in a folder: while another process holds the folder's lock, a commit
// waits, then gives up with a message that names it, and changes nothing.
TEST_F(TResultSetTest, ACommitWaitsForTheFolderLockAndGivesUpChangingNothing) {
    testing::TLockHolder holder(fDirectory.Path(), std::chrono::milliseconds(300));
    ASSERT_TRUE(holder.IsHolding());
    TResultSet set(fNames);
    Prepare(set);
    std::string failure;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(set.Commit(failure));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(failure, "Error : cannot write the output file \"" + fNames[0] +
                           "\": another run (process " + std::to_string(holder.Pid()) +
                           ") is replacing the result files in \"" + fDirectory.Path() +
                           "/\" and held their lock \"" + fDirectory.Path() +
                           "/.kelvo.lock\" for 1 s: nothing was changed; run again once it has "
                           "ended\n");
    EXPECT_EQ(Contents(), kOld);
    holder.Release();
    // The holder was killed: its lock went with it, and the next commit takes it over.
    EXPECT_EQ(Entries(), (std::set<std::string>{"site.KLV", "site.PUN", ".kelvo.lock"}));
    TResultSet next(fNames);
    Prepare(next);
    EXPECT_TRUE(next.Commit(failure)) << failure;
    EXPECT_EQ(Contents(), kNew);
    EXPECT_EQ(Entries(), kAllEntries);
}

// A signal while the set is replaced waits until it is whole, and the exit code then says
// which set is there: the run goes on to its end when the new set was committed (exit 0,
// the signal noted), and ends with 128 + the signal's number when a failed rename put the
// earlier files back.
TEST_F(TResultSetTest, ASignalDuringTheCommitEndsWithTheCodeOfTheSetThatIsThere) {
    const struct {
        std::size_t failing;
        int code;
        std::vector<std::string> contents;
    } cases[] = {{99, 0, kNew}, {2, 130, kOld}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetUp();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const TPendingFiles::TSignalScope signals;
            TScriptedSet set(fNames);
            set.fSignalAt = 1;
            set.fFailing = c.failing;
            Prepare(set);
            std::string failure;
            const bool committed = set.Commit(failure);
            _exit(committed && TPendingFiles::LateSignal() == SIGINT ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_EQ(Contents(), c.contents);
        EXPECT_EQ(Entries(), c.code == 0 ? kAllEntries : kEarlierEntries);
    }
}

// A result file that is a symbolic link: the file it leads to is replaced, the link stays.
TEST_F(TResultSetTest, FollowsALinkAndKeepsIt) {
    TTempDirectory elsewhere;
    const std::string target = elsewhere.Write("listing.txt", "old target\n");
    std::filesystem::remove(fNames[0]);
    std::filesystem::create_symlink(target, fNames[0]);
    TResultSet set(fNames);
    Prepare(set);
    std::string failure;
    ASSERT_TRUE(set.Commit(failure)) << failure;
    EXPECT_TRUE(std::filesystem::is_symlink(fNames[0]));
    EXPECT_EQ(TTempDirectory::Read(target), "new 0\n");
    EXPECT_EQ(elsewhere.Entries(), std::set<std::string>{"listing.txt"});
    EXPECT_EQ(Entries(), kAllEntries);
}

// Every name is checked before any file is written: a directory among them, or two names
// of one file (a link from one to the other, also to a file still to be written), refuses
// the set, and no temporary file stays.
TEST_F(TResultSetTest, CreateChecksEveryNameFirst) {
    const struct {
        const char* what;
        std::string link; // a link from fNames[2] to this file; none when empty
        std::string reason;
    } cases[] = {
        {"a directory", "", "Is a directory"},
        {"a link to the listing", fNames[0],
         "it is the result file \"" + fNames[0] + "\" too (through a link)"},
        {"a link to the file still to be written", "site.CDR", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<std::string> names = fNames;
        if (c.link.empty()) {
            std::filesystem::create_directory(fNames[2]);
        } else {
            std::filesystem::create_symlink(c.link, fNames[2]);
        }
        if (c.reason.empty()) {
            // Two names that lead to one file not written yet.
            names.push_back(fDirectory / "site.CDR");
        }
        TResultSet set(names);
        std::string failure;
        EXPECT_FALSE(set.Create(failure));
        const std::string reason =
            c.reason.empty() ? "it is the result file \"" + fNames[2] + "\" too (through a link)"
                             : c.reason;
        EXPECT_EQ(failure, "Error : cannot write the output file \"" +
                               names[c.reason.empty() ? 3 : 2] + "\": " + reason + "\n");
        EXPECT_EQ(Entries(), kAllEntries);
        EXPECT_EQ(TTempDirectory::Read(fNames[0]), kOld[0]);
        std::filesystem::remove(fNames[2]);
    }
}

// Temporary files say whose they are; those of processes that no longer run are removed,
// those of this process, other names and journals stay.
TEST(TPendingFilesTest, RemovesOnlyTheTemporaryFilesOfEndedProcesses) {
    TTempDirectory directory;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string mine = TPendingFiles::TemporaryTag();
    const std::vector<std::string> stale = {".site.KLV.kelvo-" + dead + ".a1B2c3",
                                            ".kelvo-" + dead + ".Zz9yY8"};
    const std::vector<std::string> kept = {
        ".site.PUN." + mine + ".a1B2c3", ".site.KLV.a1B2c3", "site.kelvo-" + dead + ".a1B2c3",
        ".site.KLV.kelvo-" + dead + ".old", ".kelvo-" + dead + ".commit"};
    for (const std::string& name : stale) {
        directory.Write(name, "debris");
    }
    for (const std::string& name : kept) {
        directory.Write(name, "keep");
    }
    EXPECT_TRUE(TPendingFiles::HasStale(directory.Path()));
    const std::vector<std::string> removed = TPendingFiles::RemoveStale(directory.Path());
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
              (std::set<std::string>{directory / stale[0], directory / stale[1]}));
    EXPECT_EQ(directory.Entries(), std::set<std::string>(kept.begin(), kept.end()));
    EXPECT_FALSE(TPendingFiles::HasStale(directory.Path()));
}

} // namespace
} // namespace kelvo
