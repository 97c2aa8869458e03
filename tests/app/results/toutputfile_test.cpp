/*
 * Tests of TOutputFile, which writes a result file through a temporary file in the same folder and
 * puts it in place only on Commit. Create checks the final name and makes the temporary file; the
 * caller writes into that file by its name; Commit renames it onto the final name. Without a
 * commit, whether the object goes out of scope or the process exits, the temporary file goes away
 * and the earlier file stays untouched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/ttempdirectory.h"
#include "results/toutputfile.h"

namespace kelvo {
namespace {

TEST(TOutputFileTest, ReplacesTheOldFileOnlyWhenCommitted) {
    TTempDirectory directory;
    const std::string finalName = directory.Write("site.KLV", "old listing\n");
    // The new file must end up with this mode, not the mode the temporary file was made with.
    chmod(finalName.c_str(), 0640);

    TOutputFile output(finalName);
    std::string reason;
    ASSERT_TRUE(output.Create(reason)) << reason;
    const std::string temporary = output.GetTemporaryName();
    // rfind(prefix, 0) == 0 is a prefix test. The name is hidden, beside the final file, and
    // starts with the final name, so Commit is a rename within one folder.
    EXPECT_EQ(temporary.rfind(directory.Path() + "/.site.KLV.", 0), 0U) << temporary;
    directory.Write(std::filesystem::path(temporary).filename(), "new listing\n");
    // Until Commit, readers of the final name still see the earlier content.
    EXPECT_EQ(TTempDirectory::Read(finalName), "old listing\n");

    ASSERT_TRUE(output.Commit(reason)) << reason;
    EXPECT_TRUE(output.IsCommitted());
    EXPECT_EQ(TTempDirectory::Read(finalName), "new listing\n");
    // After the rename only the final name is left, with no temporary file beside it.
    EXPECT_EQ(directory.Entries(), std::set<std::string>{"site.KLV"});
    struct stat status {};
    ASSERT_EQ(stat(finalName.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640U) << "the replaced file's permissions are kept";
}

TEST(TOutputFileTest, LeavesTheOldFileAndNoTemporaryFileWhenNotCommitted) {
    TTempDirectory directory;
    const std::string finalName = directory.Write("site.PUN", "complete old file\n");
    {
        TOutputFile output(finalName);
        std::string reason;
        ASSERT_TRUE(output.Create(reason)) << reason;
        directory.Write(std::filesystem::path(output.GetTemporaryName()).filename(), "half");
    }
    EXPECT_EQ(TTempDirectory::Read(finalName), "complete old file\n");
    EXPECT_EQ(directory.Entries(), std::set<std::string>{"site.PUN"});
}

TEST(TOutputFileTest, AnExitWhileWritingRemovesTheTemporaryFile) {
    TTempDirectory directory;
    const std::string finalName = directory.Write("site.KLV", "complete old file\n");
    // EXPECT_EXIT runs the block in a child process. std::exit does not destroy automatic objects,
    // so the removal checked below cannot come from output's destructor.
    EXPECT_EXIT(
        {
            TOutputFile output(finalName);
            std::string reason;
            if (output.Create(reason)) {
                std::ofstream(output.GetTemporaryName()) << "half";
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(TTempDirectory::Read(finalName), "complete old file\n");
    EXPECT_EQ(directory.Entries(), std::set<std::string>{"site.KLV"});
}

// A name that cannot be written, or whose file is no regular file (directly or through a
// link: a rename would put a regular file in the place of a FIFO, a socket or the system's
// /dev/null), is refused with the reason before anything is written.
TEST(TOutputFileTest, RefusesNamesThatCannotBeWritten) {
    TTempDirectory directory;
    std::filesystem::create_directory(directory / "site.COO");
    directory.Write("plain", "");
    ASSERT_EQ(mkfifo((directory / "site.PUN").c_str(), 0600), 0);
    // Through this link the target is /dev/null, a character device. The check after the loop
    // shows it was never replaced by a regular file.
    std::filesystem::create_symlink("/dev/null", directory / "site.KLV");
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketName = directory / "site.svg";
    // sun_path is a fixed array, so a longer path would be cut short and bound under another name.
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketName.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct TCase {
        std::string finalName;
        std::string reason;
    };
    for (const TCase& c :
         {TCase{directory / "site.COO", "Is a directory"},
          TCase{directory / "site.PUN", "is a FIFO, not a regular file"},
          TCase{directory / "site.KLV", "is a character device, not a regular file"},
          TCase{socketName, "is a socket, not a regular file"},
          TCase{directory / "missing/site.COO", "No such file or directory"},
          TCase{directory / "plain/site.COO", "Not a directory"}, TCase{"", "no file name"}}) {
        SCOPED_TRACE(c.finalName);
        TOutputFile output(c.finalName);
        std::string reason;
        EXPECT_FALSE(output.Create(reason));
        EXPECT_EQ(reason, c.reason);
        // After a refused Create, Commit also fails and renames nothing.
        EXPECT_FALSE(output.Commit(reason));
    }
    close(listening);
    EXPECT_EQ(directory.Entries(),
              (std::set<std::string>{"plain", "site.COO", "site.KLV", "site.PUN", "site.svg"}));
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(TOutputFileTest, ShortensTheTemporaryNameOfAVeryLongName) {
    TTempDirectory directory;
    // With a dot, a separator and a tag added, 250 characters would exceed the usual 255-byte
    // limit of a file name. The temporary name therefore falls back to the ".kelvo-" form checked
    // below.
    const std::string longName(250, 'n');
    TOutputFile output(directory / longName);
    std::string reason;
    ASSERT_TRUE(output.Create(reason)) << reason;
    EXPECT_EQ(output.GetTemporaryName().rfind(directory.Path() + "/.kelvo-", 0), 0U);
    ASSERT_TRUE(output.Commit(reason)) << reason;
    EXPECT_EQ(directory.Entries(), std::set<std::string>{longName});
}

} // namespace
} // namespace kelvo
