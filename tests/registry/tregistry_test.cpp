// The registry's fixed contents, its fatal look-ups, frames made on demand and teardown.
#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/tgeodeticrefframe.h"
#include "frames/tmodifiedlocalgeodeticrf.h"
#include "frames/tzelmgridgeoid.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "registry/tgraph.h"
#include "tregistryenvironment.h"

namespace kelvo {
namespace {

using testing::Frame;

// Tears the registry down after the last test, so that the leak check of the sanitizer build
// covers the teardown.
class RegistryTeardown : public ::testing::Environment {
public:
    // Runs once, after the last test; a later Instance() would build a new registry (see
    // TearsDownAndBuildsAgain), but no test follows, so the registry stays released at exit.
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }
};
// AddGlobalTestEnvironment takes ownership of the environment; storing the result in a
// namespace-scope constant makes the registration happen during static initialization, before the
// tests run.
const auto* const kTeardown = ::testing::AddGlobalTestEnvironment(new RegistryTeardown);

// The fixed frames take ids 0 to 15 in this order, and every one is marked registered.
TEST(TRefSystemFactory, HoldsTheFixedFramesGeoidsAndTransformations) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    // The array index is the frame id, so reordering or adding fixed frames means changing this
    // table, the loop bound 16 and the same bound in Frame() together.
    const char* frames[16] = {"ZCS",
                              "LA P0",
                              "LG P0",
                              "ZGRF",
                              "ITRF97",
                              "WGS84",
                              "ROMA40",
                              "ZELM XYHe",
                              "ZELM X0Y0He",
                              "ZELM XYHg2000",
                              "ZELM XYHg2000Topo",
                              "ZELM XYHg2000Machine",
                              "ZELM XYHg1985",
                              "ZELM XYHg1985Machine",
                              "ZELM XYHs",
                              "ZGRFSphere"};
    for (int id = 0; id < 16; ++id) {
        EXPECT_EQ(registry.FrameById(id)->GetName(), frames[id]);
        EXPECT_TRUE(registry.FrameById(id)->IsRegistered());
    }
    // AnchorFrameById returns the very same objects as FrameById for ids 3 ("ZGRF") and 15
    // ("ZGRFSphere"); the death test shows that id 4 is no anchor.
    EXPECT_EQ(registry.AnchorFrameById(3), registry.FrameById(3));
    EXPECT_EQ(registry.AnchorFrameById(15), registry.FrameById(15));

    // Index 5 is nullptr because GeoidById(5) ends the program (see the death test), so the loop
    // must skip that id rather than look it up.
    const char* geoids[7] = {"ZG2000 h=0", "ZG2000 h=Machine", "ZG2000 h=surface",
                             "ZG1985 h=0", "ZG1985 h=Machine", nullptr,
                             "Sphere"};
    for (int id = 0; id < 7; ++id) {
        if (geoids[id] != nullptr) {
            EXPECT_EQ(registry.GeoidById(id)->GetName(), geoids[id]);
        }
    }
    EXPECT_EQ(registry.EllipsoidById(0)->GetName(), "GRS80");
    // Compared exactly, so the stored semi-major axis must be 6371000.0 with no rounding.
    EXPECT_EQ(registry.EllipsoidById(3)->GetSemiMajorAxis(), 6371000.0);

    // Every forward transformation k has its inverse k + 15 between the same two frames.
    for (int k = 0; k < 15; ++k) {
        const TARefFrameTransformation* forward = registry.TransformationById(k);
        const TARefFrameTransformation* inverse = registry.TransformationById(k + 15);
        EXPECT_EQ(forward->GetSourceFrame(), inverse->GetTargetFrame()) << k;
        EXPECT_EQ(forward->GetTargetFrame(), inverse->GetSourceFrame()) << k;
    }
    // Id 29 is the inverse of id 14, so by the loop above forward transformation 14 runs from
    // "ZCS" to "ZGRFSphere".
    EXPECT_EQ(registry.TransformationById(29)->GetSourceFrame(), Frame("ZGRFSphere"));
    EXPECT_EQ(registry.TransformationById(29)->GetTargetFrame(), Frame("ZCS"));
}

// A look-up past its table does not return: the process exits with code 1, and the anchored regex
// must match the whole message on stderr.
TEST(TRefSystemFactoryDeathTest, UnknownIdsEndTheProgram) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    EXPECT_EXIT(registry.FrameById(16), ::testing::ExitedWithCode(1),
                "^Error : Id\\. not in RefFrameList$");
    // Id 4 exists as a frame, yet the anchor look-up fails with the frame-list message.
    EXPECT_EXIT(registry.AnchorFrameById(4), ::testing::ExitedWithCode(1),
                "^Error : Id\\. not in RefFrameList$");
    // This message alone has no "Error : " prefix, so its regex differs from the other three.
    EXPECT_EXIT(registry.GeoidById(5), ::testing::ExitedWithCode(1), "^Id\\. not in GeoidList$");
    EXPECT_EXIT(registry.TransformationById(30), ::testing::ExitedWithCode(1),
                "^Error : Id\\. not in TransformationList$");
}

// Every call makes a new frame object; the first one takes id 16, the next id after the fixed
// frames, because no earlier test in this process has made a frame on this registry instance.
TEST(TRefSystemFactory, MakesFramesOnDemand) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    TAReferenceFrame* first = registry.NewLocalFrame();
    TAReferenceFrame* second = registry.NewLocalFrame();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetName(), "Local Reference Frame");
    EXPECT_EQ(second->GetName(), first->GetName());
    EXPECT_EQ(first->GetId(), 16);
    EXPECT_FALSE(first->IsRegistered());
    EXPECT_TRUE(first->IsGraphFrame());

    // A null origin gives nullptr and no frame.
    EXPECT_EQ(registry.NewMlaFrame(nullptr, TAngle(0.0), TAngle(0.0), 1), nullptr);
    const TSpatialPosition origin(Frame("ZCS"), 2500.0, 3000.0, 2450.0, 0);
    // As checked below, a last argument of 1 gives base "ZGRF" and 6 gives "ZGRFSphere"; both
    // frames are kept out of the graph.
    TAReferenceFrame* onGrid = registry.NewMlaFrame(&origin, TAngle(0.0), TAngle(0.0), 1);
    TAReferenceFrame* onSphere = registry.NewMlaFrame(&origin, TAngle(0.0), TAngle(0.0), 6);
    EXPECT_EQ(onGrid->GetName(), "mla");
    EXPECT_FALSE(onGrid->IsGraphFrame());
    EXPECT_EQ(onGrid->GetBaseFrame(), Frame("ZGRF"));
    EXPECT_EQ(onSphere->GetBaseFrame(), Frame("ZGRFSphere"));
    // GetOrigin fills this position, which is given in "ZCS" but comes back expressed in the base
    // frame "ZGRF".
    TSpatialPosition anchored(nullptr);
    onGrid->GetOrigin(anchored);
    EXPECT_EQ(anchored.GetFrame(), Frame("ZGRF"));
}

// With both angles 0 the direction is the second axis of "ZCS": the frame's orientation turns
// its own second axis onto it, which the frame's own transformation then shows.
TEST(TModifiedLocalAstronomicalRF, OrientationFollowsTheGivenDirection) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    // The origin is the frame vector of "ZCS" itself (2000, 2097.79265, 2433.66, checked in
    // SiteFramesHaveTheirDefiningValues).
    const TSpatialPosition origin(Frame("ZCS"), 2000.0, 2097.79265, 2433.66, 0);
    TAReferenceFrame* mla = registry.NewMlaFrame(&origin, TAngle(0.0), TAngle(0.0), 4);
    // The point 100 m along the new frame's own second axis.
    TSpatialPosition ahead(mla, 0.0, 100.0, 0.0, 0);
    ASSERT_TRUE(ahead.ConvertTo(Frame("ZCS")));
    // 100 m along the second axis of "ZCS" from its free-vector point, less the drop of a
    // level line over 100 m (less than a millimetre).
    EXPECT_NEAR(ahead.GetVector().GetComponent(0), 2000.0, 0.01);
    EXPECT_NEAR(ahead.GetVector().GetComponent(1), 2197.79265, 0.01);
    EXPECT_NEAR(ahead.GetVector().GetComponent(2), 2433.66, 0.01);
}

// Reads back the stored definitions of "LG P0" and "ZCS" through their getters.
TEST(TRefSystemFactory, SiteFramesHaveTheirDefiningValues) {
    // "LG P0": origin 51.3692 gon, 6.72124 gon, 433.65921 m in "ZGRF".
    TAReferenceFrame* lg = Frame("LG P0");
    EXPECT_EQ(lg->GetBaseFrame(), Frame("ZGRF"));
    TSpatialPosition origin(nullptr);
    lg->GetOrigin(origin);
    EXPECT_EQ(origin.GetFrame(), Frame("ZGRF"));
    TPositionVector geodetic(1);
    // System 1 gives the origin as two angles in radians and a height, so the gon values are
    // converted with kRadiansPerGon before they are compared.
    origin.ToVector(geodetic, 1);
    EXPECT_NEAR(geodetic.GetComponent(0), 51.3692 * units::kRadiansPerGon, 1e-14);
    EXPECT_NEAR(geodetic.GetComponent(1), 6.72124 * units::kRadiansPerGon, 1e-14);
    EXPECT_NEAR(geodetic.GetComponent(2), 433.65921, 1e-7);

    // "ZCS": base "ZGRF" through "LA P0" and "LG P0", axis angles of "LA P0" (0), free vector
    // and the 37.77864 gon angle of its orientation.
    auto* zcs = dynamic_cast<TGraphMLARF*>(Frame("ZCS"));
    ASSERT_NE(zcs, nullptr);
    EXPECT_EQ(zcs->GetBaseFrame(), Frame("ZGRF"));
    EXPECT_EQ(zcs->GetGeodeticFrame(), lg);
    // Starts at 1.0 so that a getter which wrote nothing would leave a nonzero value and fail the
    // check.
    TAngle angle(1.0);
    zcs->GetAxisAngleX(angle);
    EXPECT_EQ(angle.GetRadians(), 0.0);
    zcs->GetAxisAngleZ(angle);
    EXPECT_EQ(angle.GetRadians(), 0.0);
    TFreeVector vector(0);
    zcs->GetFrameVector(vector);
    EXPECT_EQ(vector.GetComponent(0), 2000.0);
    EXPECT_EQ(vector.GetComponent(1), 2097.79265);
    EXPECT_EQ(vector.GetComponent(2), 2433.66);
    TSpatialOrientation orientation(nullptr);
    zcs->GetFrameOrientation(orientation);
    // The third angle that ExtractAngles(0) takes from the orientation matrix, read in gon.
    EXPECT_NEAR(orientation.GetVector().ExtractAngles(0).fThird.GetGon(), 37.77864, 1e-10);
}

// The second DestroyInstance finds nothing to release; Instance() then builds the fixed frames
// again, and the graph's count of 16 equals the fixed frames alone, without the local frame made
// before teardown.
TEST(TRefSystemFactory, TearsDownAndBuildsAgain) {
    TRefSystemFactory::Instance().NewLocalFrame();
    TGraph::GraphInstance();
    TRefSystemFactory::DestroyInstance();
    TRefSystemFactory::DestroyInstance(); // nothing left: no effect
    EXPECT_EQ(TRefSystemFactory::Instance().FrameById(0)->GetName(), "ZCS");
    EXPECT_EQ(TGraph::GraphInstance().GetNodeCount(), 16);
}

} // namespace
} // namespace kelvo
