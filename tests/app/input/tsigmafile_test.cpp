// The a-priori precision: the defaults of the command line, the sigma file's lines and their
// errors, and what the run's points make of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/ttempdirectory.h"
#include "input/tsigmafile.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "points/tspatialposition.h"
#include "twarninglist.h"

namespace kelvo {
namespace {

void ExpectSigmas(const TSigmaFile& sigmas, const std::string& name, TSigmaFile::TSystem system,
                  const std::vector<double>& expected) {
    double sigma[3];
    sigmas.Get(name, system, sigma);
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(sigma[c], expected[static_cast<std::size_t>(c)]) << name << " " << c;
    }
}

TEST(TSigmaFileTest, FileLinesOverrideTheDefaultsOfTheirSystem) {
    TTempDirectory directory;
    const std::string path = directory.Write("s.txt", "% precision of the 1998 network\n"
                                                      "\n"
                                                      "  # tripod points\n"
                                                      "P1 new 3 4 8\n"
                                                      "P2\told 20 40\r\n"
                                                      "P1 old 0 0 0\n"
                                                      "P2 old 25 50\n");
    TSigmaFile sigmas;
    double plan = 0.0;
    double height = 0.0;
    ASSERT_TRUE(TSigmaFile::ParseDefault("5,10", plan, height));
    sigmas.SetDefault(TSigmaFile::kNew, plan, height);
    ASSERT_TRUE(TSigmaFile::ParseDefault("15", plan, height));
    sigmas.SetDefault(TSigmaFile::kOld, plan, height);
    std::string errors;
    TWarningList warnings;
    ASSERT_TRUE(sigmas.Read(path, warnings, errors));
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(sigmas.IsGiven());
    EXPECT_TRUE(sigmas.HasOldErrors());
    ExpectSigmas(sigmas, "P1", TSigmaFile::kNew, {0.003, 0.004, 0.008});
    ExpectSigmas(sigmas, "P1", TSigmaFile::kOld, {0.0, 0.0, 0.0});
    // The first line of a name and system counts, as in the point files, and the later one
    // is named with both lines; two values are plan and height.
    ExpectSigmas(sigmas, "P2", TSigmaFile::kOld, {0.020, 0.020, 0.040});
    ASSERT_EQ(warnings.Get().size(), 1U);
    EXPECT_EQ(warnings.Get()[0].fCode, "duplicate");
    EXPECT_EQ(warnings.Get()[0].fMessage, "point P2 given again for the old system on line 7 of "
                                          "the sigma file (first on line 5); the first line is "
                                          "used");
    ExpectSigmas(sigmas, "P2", TSigmaFile::kNew, {0.005, 0.005, 0.010});
    ExpectSigmas(sigmas, "P9", TSigmaFile::kOld, {0.015, 0.015, 0.015});
}

TEST(TSigmaFileTest, AMalformedLineIsAnErrorWithItsNumber) {
    struct TCase {
        std::string line;
        std::string what;
    };
    const std::vector<TCase> cases = {
        {"P1 new 3", "expected NAME new|old and two or three standard deviations"},
        {"P1 new 3 4 5 6", "expected NAME new|old and two or three standard deviations"},
        {"P1 active 3 4", "system \"active\" is neither new nor old"},
        {"P1 new 3 -4", "\"-4\" is not a standard deviation (mm, >= 0)"},
        {"P1 new 3,5 4", "\"3,5\" is not a standard deviation (mm, >= 0)"},
        {"P1 old 3 nan", "\"nan\" is not a standard deviation (mm, >= 0)"},
    };
    for (const TCase& c : cases) {
        TTempDirectory directory;
        const std::string path =
            directory.Write("s.txt", "P0 new 1 1\n% comment\n" + c.line + "\n");
        TSigmaFile sigmas;
        std::string errors;
        TWarningList warnings;
        EXPECT_FALSE(sigmas.Read(path, warnings, errors)) << c.line;
        EXPECT_EQ(errors, "Line Number 3 : " + c.what + " in the sigma file \"" + path + "\"\n");
    }
}

// Only a regular file (or a link to one) is read, and a read error is no end of the file: a
// directory would read as an empty file, /dev/zero without end, a FIFO would wait for a
// writer, and /proc/self/mem, a regular file whose first page cannot be read, would read as
// empty.
TEST(TSigmaFileTest, ReadsOnlyARegularFileAndStopsAtAReadError) {
    TTempDirectory directory;
    std::filesystem::create_directory(directory / "folder");
    ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", directory / "zero");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {"/nonexistent/s.txt", "No such file or directory"},
        {directory / "folder", "Is a directory"},
        {directory / "fifo", "is a FIFO, not a regular file"},
        {directory / "zero", "is a character device, not a regular file"},
        {"/proc/self/mem", "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TSigmaFile sigmas;
        std::string errors;
        TWarningList warnings;
        EXPECT_FALSE(sigmas.Read(c.path, warnings, errors));
        EXPECT_EQ(errors,
                  "Error : cannot read the sigma file \"" + c.path + "\": " + c.reason + "\n");
    }
}

// A byte-order mark is skipped, not read into the first name, and named like the point
// files' mark.
TEST(TSigmaFileTest, SkipsAByteOrderMark) {
    TTempDirectory directory;
    const std::string path = directory.Write("s.txt", "\xEF\xBB\xBFP1 new 3 4\n");
    TSigmaFile sigmas;
    std::string errors;
    TWarningList warnings;
    ASSERT_TRUE(sigmas.Read(path, warnings, errors)) << errors;
    ExpectSigmas(sigmas, "P1", TSigmaFile::kNew, {0.003, 0.003, 0.004});
    ASSERT_EQ(warnings.Get().size(), 1U);
    EXPECT_EQ(warnings.Get()[0].fCode, "utf-8");
    EXPECT_EQ(warnings.Get()[0].fMessage.rfind("the sigma file starts with a UTF-8 byte-order "
                                               "mark, which is skipped",
                                               0),
              0U);
}

// A point table's standard deviations stand for lines of the sigma file that come first: the
// file's line for a name and system replaces them without a "duplicate", and they make the
// precision given.
TEST(TSigmaFileTest, APointTablesValuesGiveWayToTheFilesLines) {
    TTempDirectory directory;
    const std::string path = directory.Write("s.txt", "P1 new 3 4\n");
    TSigmaFile sigmas;
    const double table[3] = {0.001, 0.001, 0.002};
    sigmas.SetPoint("P1", TSigmaFile::kNew, table);
    sigmas.SetPoint("P2", TSigmaFile::kOld, table);
    EXPECT_TRUE(sigmas.IsGiven());
    std::string errors;
    TWarningList warnings;
    ASSERT_TRUE(sigmas.Read(path, warnings, errors)) << errors;
    EXPECT_TRUE(warnings.IsEmpty());
    ExpectSigmas(sigmas, "P1", TSigmaFile::kNew, {0.003, 0.003, 0.004});
    ExpectSigmas(sigmas, "P2", TSigmaFile::kOld, {0.001, 0.001, 0.002});
    EXPECT_TRUE(sigmas.HasOldErrors());
}

void AddPoint(TSpatialPointList& list, const std::string& name, int state = 0) {
    TSpatialPoint point;
    point.SetNameTextSilently(name);
    point.SetPosition(std::make_unique<TSpatialPosition>(nullptr, 1.0, 2.0, 3.0, 0));
    point.SetState(state);
    point.SetListener(nullptr);
    list.AddPoint(point);
}

TEST(TSigmaFileTest, UnknownNamesWarnAndCommonPointsNeedANewPrecision) {
    TSpatialPointList active;
    TSpatialPointList passive;
    for (const char* name : {"C1", "C2", "A1"}) {
        AddPoint(active, name);
    }
    AddPoint(active, "M1", 1);
    for (const char* name : {"C1", "C2", "K1", "M1"}) {
        AddPoint(passive, name);
    }
    TTempDirectory directory;
    // K1 is carried over, A1 only in the active file, M1 marked "!" in the active file (so
    // carried over too), Q9 nowhere.
    const std::string path = directory.Write(
        "s.txt", "C1 new 3 4\nK1 old 9 9\nA1 new 1 1\nQ9 old 1 1\nM1 old 5 5\nC2 old 2 2\n");
    TSigmaFile sigmas;
    std::string errors;
    TWarningList warnings;
    ASSERT_TRUE(sigmas.Read(path, warnings, errors));
    EXPECT_FALSE(sigmas.Check(active, passive, warnings, errors));
    EXPECT_EQ(errors, "Point C2: no a-priori precision above 0 in the new system (give "
                      "--sigma-new or a line \"C2 new ...\" in the sigma file)\n");
    ASSERT_EQ(warnings.Get().size(), 2u);
    EXPECT_EQ(warnings.Get()[0].fCode, "sigma-unknown-point");
    EXPECT_EQ(warnings.Get()[0].fMessage, "the sigma file names point A1 on line 3, which is "
                                          "neither a common nor a carried point");
    EXPECT_EQ(warnings.Get()[1].fMessage, "the sigma file names point Q9 on line 4, which is "
                                          "neither a common nor a carried point");

    // A default for the new system gives C2 its precision.
    sigmas.SetDefault(TSigmaFile::kNew, 0.005, 0.010);
    errors.clear();
    TWarningList again;
    EXPECT_TRUE(sigmas.Check(active, passive, again, errors));
    EXPECT_EQ(errors, "");
    // Without any precision nothing is needed.
    TSigmaFile none;
    EXPECT_FALSE(none.IsGiven());
    EXPECT_TRUE(none.Check(active, passive, again, errors));
}

} // namespace
} // namespace kelvo
