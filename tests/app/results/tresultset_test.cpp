#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/ttempdirectory.h"
#include "results/tpendingfiles.h"
#include "results/tresultset.h"

namespace kelvo {
namespace {

// A set whose rename of one file fails (as a rename onto an immutable file or across a
// sticky directory does), or whose process dies at one rename (as under kill -9): the child
// ends with _exit before that rename, or, with fDieAfter, right after it.
class TScriptedSet : public TResultSet {
public:
    using TResultSet::TResultSet;
    std::size_t fFailing = 99;
    std::size_t fDying = 99;
    bool fDieAfter = false;

protected:
    bool RenameFile(std::size_t index, std::string& reason) override {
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

class TResultSetTest : public ::testing::Test {
protected:
    // site.KLV and site.PUN exist from an earlier run; site.COO does not.
    void SetUp() override {
        fDirectory.Write("site.KLV", "old listing\n");
        fDirectory.Write("site.PUN", "old punch\n");
        for (const char* name : {"site.KLV", "site.PUN", "site.COO"}) {
            fNames.push_back(fDirectory / name);
        }
    }

    // Creates the set's temporary files and writes "new <name>" into each.
    void Prepare(TResultSet& set) {
        std::string failure;
        ASSERT_TRUE(set.Create(failure)) << failure;
        for (std::size_t i = 0; i < set.Size(); ++i) {
            std::ofstream(set.File(i).GetTemporaryName()) << "new " << i << "\n";
        }
    }

    std::vector<std::string> Contents() const {
        std::vector<std::string> contents;
        for (const std::string& name : fNames) {
            contents.push_back(TTempDirectory::Read(name));
        }
        return contents;
    }

    const std::vector<std::string> kOld = {"old listing\n", "old punch\n", "<missing>"};
    const std::vector<std::string> kNew = {"new 0\n", "new 1\n", "new 2\n"};
    const std::set<std::string> kEarlierEntries = {"site.KLV", "site.PUN"};
    const std::set<std::string> kAllEntries = {"site.COO", "site.KLV", "site.PUN"};
    TTempDirectory fDirectory;
    std::vector<std::string> fNames;
};

TEST_F(TResultSetTest, ReplacesEveryFileAndLeavesNothingElse) {
    TResultSet set(fNames);
    Prepare(set);
    std::string failure;
    ASSERT_TRUE(set.Commit(failure)) << failure;
    EXPECT_EQ(Contents(), kNew);
    EXPECT_EQ(fDirectory.Entries(), kAllEntries);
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
        EXPECT_EQ(fDirectory.Entries(), kEarlierEntries);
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
        std::filesystem::remove(fNames[2]);
        fDirectory.Write("site.KLV", "old listing\n");
        fDirectory.Write("site.PUN", "old punch\n");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TScriptedSet set(fNames);
            set.fDying = c.dying;
            set.fDieAfter = c.after;
            std::string failure;
            if (set.Create(failure)) {
                for (std::size_t i = 0; i < set.Size(); ++i) {
                    std::ofstream(set.File(i).GetTemporaryName()) << "new " << i << "\n";
                }
                set.Commit(failure);
            }
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string journal = ".kelvo-" + std::to_string(child) + ".commit";
        ASSERT_EQ(fDirectory.Entries().count(journal), 1U) << "the killed commit left no journal";

        const std::vector<std::string> messages = TResultSet::Recover(fDirectory.Path());
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0],
                  "an interrupted run (process " + std::to_string(child) + ") " + c.message);
        EXPECT_EQ(Contents(), c.contents);
        EXPECT_EQ(fDirectory.Entries(), c.after ? kAllEntries : kEarlierEntries);
        EXPECT_TRUE(TResultSet::Recover(fDirectory.Path()).empty()) << "done once";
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
    EXPECT_EQ(fDirectory.Entries(), kAllEntries);
}

// Every name is checked before any file is written: a directory among them refuses the set,
// and no temporary file stays.
TEST_F(TResultSetTest, CreateChecksEveryNameFirst) {
    std::filesystem::create_directory(fNames[2]);
    TResultSet set(fNames);
    std::string failure;
    EXPECT_FALSE(set.Create(failure));
    EXPECT_EQ(failure, "Error : cannot write the output file \"" + fNames[2] + "\": Is a directory\n");
    EXPECT_EQ(fDirectory.Entries(), kAllEntries);
}

// Temporary files say whose they are; those of processes that no longer run are removed,
// those of this process and other names stay.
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
    const std::vector<std::string> kept = {".site.PUN." + mine + ".a1B2c3", ".site.KLV.a1B2c3",
                                           "site.kelvo-" + dead + ".a1B2c3",
                                           ".site.KLV.kelvo-" + dead + ".old"};
    for (const std::string& name : stale) {
        directory.Write(name, "debris");
    }
    for (const std::string& name : kept) {
        directory.Write(name, "keep");
    }
    const std::vector<std::string> removed = TPendingFiles::RemoveStale(directory.Path());
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
              (std::set<std::string>{directory / stale[0], directory / stale[1]}));
    EXPECT_EQ(directory.Entries(), std::set<std::string>(kept.begin(), kept.end()));
}

} // namespace
} // namespace kelvo
