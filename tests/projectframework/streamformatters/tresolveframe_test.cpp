/*
 * Tests how TFormatSettings::ResolveFrame turns a frame code into a reference frame. Codes for
 * registered frames return the same object the TRefSystemFactory singleton holds for that id, and
 * unknown codes return null. Code 9 builds a fresh unregistered local frame on each call, and
 * codes 1 and 2 need a local origin before they build a modified local astronomical frame. The
 * fixture destroys the factory after each test, so registered frames never carry over between
 * tests. Further tests round-trip a record through the resolved frame and check
 * TPositionTableWriter's local-frame flag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formatters.h"
#include "frames/tmodifiedlocalastronomicalrf.h"
#include "frames/tvreferenceframe.h"
#include "numeric/tangle.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "projectframework/streamformatters/tformatsettings.h"
#include "projectframework/streamformatters/tpositiontablewriter.h"
#include "projectframework/streamformatters/tstreamdescription.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {
namespace {

using testing::TTextReader;
using testing::TTextWriter;

class ResolveFrame : public ::testing::Test {
protected:
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }

    // A fresh settings object each time, so no earlier resolved frame can lock the code.
    static TVReferenceFrame* Resolve(int code) {
        TFormatSettings settings;
        settings.SetFrameCode(code);
        return settings.ResolveFrame();
    }
};

TEST_F(ResolveFrame, CodesNameTheRegisteredFrames) {
    struct Case {
        int code;
        const char* name;
        int id;
    };
    // Each code is paired with the frame name and factory id it must resolve to.
    const Case cases[] = {
        {3, "ZCS", 0},
        {4, "ZELM X0Y0He", 8},
        {5, "ZELM XYHg2000Machine", 11},
        {6, "ZELM XYHg1985", 12},
        {7, "ZELM XYHg1985Machine", 13},
        {8, "ZELM XYHs", 14},
        {10, "LG P0", 2},
        {11, "ZGRF", 3},
        {12, "WGS84", 5},
        {13, "ROMA40", 6},
    };
    for (const Case& c : cases) {
        TVReferenceFrame* frame = Resolve(c.code);
        ASSERT_NE(frame, nullptr) << c.code;
        EXPECT_EQ(frame->GetName(), c.name);
        EXPECT_EQ(frame->GetId(), c.id);
        EXPECT_EQ(frame, TRefSystemFactory::Instance().FrameById(c.id));
    }
    // Code 0, codes past the table and negative codes give no frame.
    for (int code : {0, 14, 99, -3}) {
        EXPECT_EQ(Resolve(code), nullptr) << code;
    }
}

// Each call with code 9 makes a new frame, and the settings keep the latest one. Once a frame is
// resolved, SetFrameCode returns false and the code stays 9. A copy taken through the description
// keeps that pointer, but the description's own ResolveFrame makes a third frame.
TEST_F(ResolveFrame, LocalFramesAreMadeAnewOnEveryCall) {
    TFormatSettings settings;
    settings.SetFrameCode(9);
    TVReferenceFrame* first = settings.ResolveFrame();
    TVReferenceFrame* second = settings.ResolveFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetName(), "Local Reference Frame");
    EXPECT_FALSE(first->IsRegistered());
    EXPECT_EQ(settings.GetFrame(), second);
    EXPECT_FALSE(settings.SetFrameCode(3)) << "a resolved frame fixes the code";
    EXPECT_EQ(settings.GetFrameCode(), 9);

    TStreamDescription description;
    description.SetSettings(settings);
    TFormatSettings copy = description.GetSettings();
    EXPECT_EQ(copy.GetFrame(), second) << "copies carry the resolved frame";
    TVReferenceFrame* third = description.ResolveFrame();
    EXPECT_EQ(description.GetFrame(), third);
    EXPECT_NE(third, second);
}

TEST_F(ResolveFrame, AstronomicalFramesNeedAnOrigin) {
    TFormatSettings settings;
    settings.SetFrameCode(1);
    EXPECT_EQ(settings.ResolveFrame(), nullptr) << "no origin, no frame";

    // The origin is a kind-0 position in the registered frame with id 0.
    TSpatialPosition origin(TRefSystemFactory::Instance().FrameById(0), 1000.0, 2000.0, 400.0, 0);
    for (int code : {1, 2}) {
        TFormatSettings local;
        local.SetFrameCode(code);
        local.SetLocalFrameOrigin(&origin);
        local.SetLocalFrameAngles(TAngle(0.25), TAngle(0.0));
        auto* frame = dynamic_cast<TModifiedLocalAstronomicalRF*>(local.ResolveFrame());
        ASSERT_NE(frame, nullptr) << code;
        EXPECT_EQ(frame->GetName(), "mla");
        // The geoid id depends on the code: 1 for code 1 and 4 for code 2.
        EXPECT_EQ(frame->GetGeoidId(), code == 1 ? 1 : 4);
        TAngle first;
        frame->GetFirstAngle(first);
        EXPECT_EQ(first.GetRadians(), 0.25);
    }
}

// A record read in the frame of its file's code and written back gives the same text.
TEST_F(ResolveFrame, RecordsSurviveAReadAndWriteInTheResolvedFrame) {
    // Layout (2, 0, 4, ...) gives name width 2, value width 0 (no padding) and 4 decimals. With a
    // single-blank separator, "1.5" comes back as "1.5000".
    struct Case {
        int code, kind;
        const char* record;
        const char* written;
    };
    const Case cases[] = {
        {9, 0, "P1 1.5 -2.25 3.125\n", "P1 1.5000 -2.2500 3.1250"},
        {7, 2, "P2 1000.1234 2000.5678 400.25\n", "P2 1000.1234 2000.5678 400.2500"},
    };
    for (const Case& c : cases) {
        TFormatSettings settings;
        settings.SetFrameCode(c.code);
        settings.SetCoordinateKind(c.kind);
        TTextReader reader(c.record, c.kind);
        reader->SetFrame(settings.ResolveFrame());
        TSpatialPoint point;
        reader->ReadPoint(point);
        EXPECT_EQ(reader->GetMessage(), "");

        TTextWriter writer(TPointLayout(2, 0, 4, 6, 4, false, 2), TTableLayout());
        writer->SetSeparator(" ");
        writer->SetCoordinateKind(c.kind);
        writer->SetFrame(reader->GetFrame());
        writer->WritePoint(point);
        EXPECT_EQ(writer.Text(), c.written) << c.code;
    }
}

// Code 3 resolves the registered frame with id 0, so the flag is 0. The local frame from code 9
// gives 1.
TEST_F(ResolveFrame, TableWriterMarksTheRegisteredFrameZero) {
    TTextWriter zcs;
    zcs->SetFrame(Resolve(3));
    EXPECT_EQ(TPositionTableWriter(&*zcs, 0).GetLocalFrameFlag(), 0);
    TTextWriter local;
    local->SetFrame(Resolve(9));
    EXPECT_EQ(TPositionTableWriter(&*local, 0).GetLocalFrameFlag(), 1);
}

} // namespace
} // namespace kelvo
