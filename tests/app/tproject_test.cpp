/*
 * Checks how a project writes its result files and computes its solution. TScriptedProject
 * replaces the writing of each file with a word naming the file, records each file it is asked
 * for, and can be set to fail or throw on one file. The write fixture fills a temporary directory
 * with three old files, each holding "old\n", and names them as the listing, punch and coordinates
 * outputs. The tests then check which files end up replaced, that the directory holds no other
 * entries, and the messages that come back. The compute tests read two files through the reading
 * fixture and then call Compute.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/input/treadingfixture.h"
#include "app/ttempdirectory.h"
#include "registry/trefsystemfactory.h"
#include "tproject.h"

namespace kelvo {
namespace {

using TResultFile = TProject::TResultFile;

// The word written into each file and into the record of files written; an enumerator not listed
// here gives "".
const char* NameOf(TResultFile file) {
    switch (file) {
    case TResultFile::kErrorReport:
        return "error report";
    case TResultFile::kResultsListing:
        return "listing";
    case TResultFile::kPunchFile:
        return "punch";
    case TResultFile::kCoordinatesFile:
        return "coordinates";
    case TResultFile::kQualityReport:
        return "report";
    case TResultFile::kResidualPlot:
        return "plot";
    case TResultFile::kDistributedCoordinates:
        return "distributed";
    case TResultFile::kHtmlReport:
        return "html";
    }
    return "";
}

// A project whose writers write "<file> new" into the file they are given, except that one
// file can be made to fail half-way or to throw the "incorrect value" of the frame
// conversions. The writers run at the same time; each records its file under a lock.
class TScriptedProject : public TProject {
public:
    // By default no fault is set, so fFailing is not used.
    TResultFile fFailing = TResultFile::kErrorReport;
    enum { kNone, kFail, kThrow } fFault = kNone;
    // The files written: the result files in any order (they are written at the same time),
    // an error report after them.
    std::vector<std::string> Written() const {
        const std::lock_guard<std::mutex> lock(fMutex);
        return fWritten;
    }

protected:
    // The name is recorded before the file is opened, so even a failing or throwing write appears
    // in Written. The file's name is always written first, so a fault leaves a half-written file
    // behind. That lets the tests see whether the old files were reached at all. The error report
    // also gets the project's error text.
    bool WriteResultFile(TResultFile file, const TFileLocation& output, TResultFileNotes&,
                         std::string& reason) const override {
        {
            const std::lock_guard<std::mutex> lock(fMutex);
            fWritten.push_back(NameOf(file));
        }
        std::ofstream stream(output.GetFullName(), std::ios::binary);
        stream << NameOf(file);
        if (file == fFailing && fFault == kFail) {
            reason = "disk full";
            return false;
        }
        if (file == fFailing && fFault == kThrow) {
            // A bare string is thrown; the project turns it into the "incorrect value" message
            // about the projection frame, as the last write test shows.
            throw "incorrect value";
        }
        stream << " new\n";
        if (file == TResultFile::kErrorReport) {
            stream << GetErrorText();
        }
        return true;
    }

private:
    // Mutable because both the const writer and Written use them, from several threads at once.
    mutable std::mutex fMutex;
    mutable std::vector<std::string> fWritten;
};

class TProjectWriteTest : public ::testing::Test {
protected:
    // The frame factory is destroyed after each test, so no test sees the state another one left
    // behind.
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }

    // The locations are kept in the order listing, punch, coordinates; Contents and the
    // failing-file index both rely on that order. The active file is only named here, never
    // written.
    void SetUp() override {
        for (const char* extension : {"KLV", "PUN", "COO"}) {
            TFileLocation location;
            location.SetName(fDirectory.Write(std::string("site.") + extension, "old\n"));
            fLocations.push_back(location);
        }
        fProject.SetListingFile(fLocations[0]);
        fProject.SetPunchFile(fLocations[1]);
        fProject.SetCoordinatesFile(fLocations[2]);
        TFileLocation active;
        active.SetName(fDirectory / "site.ACT");
        fProject.GetActivePointFile().SetLocation(active);
    }

    std::vector<std::string> Contents() const {
        std::vector<std::string> contents;
        for (const TFileLocation& location : fLocations) {
            contents.push_back(TTempDirectory::Read(location.GetFullName()));
        }
        return contents;
    }

    // After every write the directory must hold exactly these three names, so no extra files may
    // be left behind.
    const std::set<std::string> kFiles = {"site.COO", "site.KLV", "site.PUN"};
    TTempDirectory fDirectory;
    std::vector<TFileLocation> fLocations;
    TScriptedProject fProject;
};

TEST_F(TProjectWriteTest, WritesTheThreeResultFilesInPlaceOfTheOldOnes) {
    EXPECT_TRUE(fProject.WriteResults());
    EXPECT_EQ(fProject.GetOutputErrorText(), "");
    EXPECT_EQ(Contents(),
              (std::vector<std::string>{"listing new\n", "punch new\n", "coordinates new\n"}));
    EXPECT_EQ(fDirectory.Entries(), kFiles);
    // Writing results leaves the active file's name as it was.
    EXPECT_EQ(fProject.GetActivePointFile().GetFullName(), fDirectory / "site.ACT");
}

// With an error text set, only the error report is written, and it goes into the listing file's
// place; the punch and coordinates files stay old.
TEST_F(TProjectWriteTest, WritesOnlyTheErrorReportAfterAFailedComputation) {
    fProject.SetErrorText("Error in internal iteration: Solution did not converge.\n");
    EXPECT_TRUE(fProject.WriteResults());
    EXPECT_EQ(fProject.Written(), std::vector<std::string>{"error report"});
    EXPECT_EQ(Contents(), (std::vector<std::string>{
                              "error report new\nError in internal iteration: Solution did not "
                              "converge.\n",
                              "old\n", "old\n"}));
    EXPECT_EQ(fDirectory.Entries(), kFiles);
}

TEST_F(TProjectWriteTest, AFailingFileLeavesEveryOldFileAndNamesTheFile) {
    for (const TResultFile failing :
         {TResultFile::kResultsListing, TResultFile::kPunchFile, TResultFile::kCoordinatesFile}) {
        SCOPED_TRACE(NameOf(failing));
        fProject.fFailing = failing;
        fProject.fFault = TScriptedProject::kFail;
        EXPECT_FALSE(fProject.WriteResults());
        // The index relies on kResultsListing, kPunchFile and kCoordinatesFile being 1, 2 and 3:
        // kPunchFile gives index 1, site.PUN. The fixture's project is reused across the loop, and
        // its error text stays empty.
        const std::string failingName = fLocations[static_cast<int>(failing) - 1].GetFullName();
        EXPECT_EQ(fProject.GetOutputErrorText(),
                  "Error : cannot write the output file \"" + failingName + "\": disk full\n");
        EXPECT_EQ(Contents(), (std::vector<std::string>{"old\n", "old\n", "old\n"}));
        EXPECT_EQ(fDirectory.Entries(), kFiles);
        EXPECT_EQ(fProject.GetErrorText(), "");
    }
}

TEST_F(TProjectWriteTest, AnOutputThatCannotBeCreatedIsReported) {
    // A directory in place of the punch file makes the write fail with the system's reason. The
    // listing file still holds "old\n", so no file is replaced when any one fails.
    std::filesystem::remove(fLocations[1].GetFullName());
    std::filesystem::create_directory(fLocations[1].GetFullName());
    EXPECT_FALSE(fProject.WriteResults());
    EXPECT_EQ(fProject.GetOutputErrorText(), "Error : cannot write the output file \"" +
                                                 fLocations[1].GetFullName() +
                                                 "\": Is a directory\n");
    EXPECT_EQ(TTempDirectory::Read(fLocations[0].GetFullName()), "old\n");
    EXPECT_EQ(fDirectory.Entries(), kFiles);
}

// A thrown value still returns true: all three files are tried, then the error report is written
// into the listing file's place with the message, and the punch and coordinates files stay old.
TEST_F(TProjectWriteTest, AnIncorrectValueWhileWritingGivesTheErrorReport) {
    fProject.fFailing = TResultFile::kCoordinatesFile;
    fProject.fFault = TScriptedProject::kThrow;
    EXPECT_TRUE(fProject.WriteResults());
    std::vector<std::string> written = fProject.Written();
    ASSERT_EQ(written.size(), 4U);
    EXPECT_EQ(written.back(), "error report");
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end() - 1),
              (std::set<std::string>{"listing", "punch", "coordinates"}));
    const std::string message = "Error : incorrect value (position too far from the site for the "
                                "projection frame)\n";
    EXPECT_EQ(fProject.GetErrorText(), message);
    EXPECT_EQ(Contents(),
              (std::vector<std::string>{"error report new\n" + message, "old\n", "old\n"}));
    EXPECT_EQ(fDirectory.Entries(), kFiles);
}

using TProjectComputeTest = TReadingFixture;

// A, B, C and D appear in both files and make the four pairs. E appears only in the passive file
// and is the one point of the transform list. F, marked with "?", does not join it.
TEST_F(TProjectComputeTest, ComputesFromThePointsReadAndFillsTheTransformList) {
    ASSERT_EQ(Read("Shifted\n0.05\nA 10 0 0\nB 10 10 0\nC 0 10 5\nD 0 0 5\n",
                   "A 0 0 0\nB 0 10 0\nC -10 10 5\nD -10 0 5\nE 1 2 3\n?F 4 5 6\n"),
              0)
        << fProject->GetErrorText();
    fProject->Compute();
    EXPECT_EQ(fProject->GetErrorText(), "");
    EXPECT_TRUE(fProject->GetComputation().HasSolution());
    EXPECT_EQ(fProject->GetComputation().GetPairList().Size(), 4U);
    const TPointFile& transformList = fProject->GetTransformList();
    ASSERT_EQ(transformList.GetPointList().Size(), 1U);
    EXPECT_EQ(transformList.GetPointList()[0].GetNameText(), "E");
    EXPECT_EQ(transformList.GetPointCount(), 1);
}

// Two pairs are too few; Compute leaves its message in the error text rather than failing.
TEST_F(TProjectComputeTest, TooFewPairsLeaveTheComputationsMessage) {
    ASSERT_EQ(Read("T\n0.05\nA 1 0 0\nB 0 1 0\n", "A 1 0 0\nB 0 1 0\n"), 0);
    fProject->Compute();
    EXPECT_EQ(fProject->GetErrorText(),
              "Solution Not found: Not enough point pairs to compute a solution or  tolerance is "
              "too optimistic. \n");
}

} // namespace
} // namespace kelvo
