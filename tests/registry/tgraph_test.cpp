// Routes of the frame graph and conversions between frames along them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frames/tareferenceframe.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"
#include "registry/tgraph.h"
#include "tregistryenvironment.h"

namespace kelvo {
namespace {

using testing::Frame;

// The ids of a route in the order of application.
std::vector<int> RouteIds(TVReferenceFrame* source, TVReferenceFrame* target) {
    TGraph::TRoute route;
    TGraph::GraphInstance().FindRoute(route, TRefFrameWrapper(source), TRefFrameWrapper(target));
    std::vector<int> ids;
    if (!route.empty() && route.front() == nullptr) {
        return {-1};
    }
    for (auto step = route.rbegin(); step != route.rend(); ++step) {
        ids.push_back((*step)->GetId());
    }
    return ids;
}

TEST(TGraph, FindsTheShortestRoutesWithTheirTieBreaks) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"ZCS", "LG P0", {0, 17}},
        {"LG P0", "ZCS", {2, 15}},
        {"ZGRF", "LA P0", {15, 18}},
        {"LA P0", "ZGRF", {3, 0}},
        {"LA P0", "WGS84", {3, 0, 20}},
        {"LG P0", "ZGRFSphere", {2, 15, 14}},
        {"ZCS", "ZGRF", {0}},
        {"ZGRF", "ZGRFSphere", {15, 14}},
        {"ZELM XYHg2000", "ZGRF", {8, 6, 0}},
        {"ROMA40", "ZCS", {4, 5, 15}},
        {"ZCS", "ZCS", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RouteIds(Frame(c.from), Frame(c.to)), c.ids) << c.from << " -> " << c.to;
    }
    // The nodes in the order of filling.
    TGraph& graph = TGraph::GraphInstance();
    ASSERT_EQ(graph.GetNodeCount(), 16);
    EXPECT_EQ(graph.GetNodeFrame(0)->GetName(), "ZCS");
    EXPECT_EQ(graph.GetNodeFrame(14)->GetName(), "ZGRFSphere");
    EXPECT_EQ(graph.GetNodeFrame(15)->GetName(), "ITRF97");
}

TEST(TGraph, NothingReachesITRF97) {
    TAReferenceFrame* itrf = Frame("ITRF97");
    for (int id = 0; id < 16; ++id) {
        TAReferenceFrame* frame = TRefSystemFactory::Instance().FrameById(id);
        if (frame == itrf) {
            continue;
        }
        EXPECT_EQ(RouteIds(frame, itrf), std::vector<int>{-1}) << frame->GetName();
        EXPECT_EQ(RouteIds(itrf, frame), std::vector<int>{-1}) << frame->GetName();
    }
    TSpatialPosition position(Frame("ZCS"), 1.0, 2.0, 3.0, 0);
    EXPECT_FALSE(position.ConvertTo(itrf));
    EXPECT_EQ(position.GetFrame(), Frame("ZCS"));
    EXPECT_EQ(position.GetVector().GetComponent(2), 3.0);
}

TEST(TGraph, AnswersARepeatedQueryFromItsMemory) {
    TGraph& graph = TGraph::GraphInstance();
    RouteIds(Frame("ZCS"), Frame("WGS84"));
    const long searches = graph.GetSearchCount();
    // The same pair, asked again, and many conversions between the same two frames.
    RouteIds(Frame("ZCS"), Frame("WGS84"));
    for (int i = 0; i < 100; ++i) {
        TSpatialPosition position(Frame("ZCS"), 10.0 * i, 20.0, 30.0, 0);
        ASSERT_TRUE(position.ConvertTo(Frame("WGS84")));
    }
    EXPECT_EQ(graph.GetSearchCount(), searches);
    RouteIds(Frame("ZGRF"), Frame("WGS84"));
    EXPECT_EQ(graph.GetSearchCount(), searches + 1);
}

TEST(TGraph, FrameOutsideTheGraphEntersThroughZGRF) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    TAReferenceFrame* local = registry.NewLocalFrame();
    TGraph::TRoute route;
    TGraph::GraphInstance().FindRoute(route, TRefFrameWrapper(local),
                                      TRefFrameWrapper(Frame("ZCS")));
    // Last first: the step into "ZCS", then the frame's own transformation.
    ASSERT_EQ(route.size(), 2u);
    EXPECT_EQ(route[0]->GetId(), 15);
    EXPECT_EQ(route[1], local->GetOwnTransformation());

    // The route carries the own transformation of one frame only: asked for another frame of
    // the same name, the graph searches again.
    const TSpatialPosition origin(Frame("ZCS"), 2500.0, 3000.0, 2450.0, 0);
    TAReferenceFrame* first = registry.NewMlaFrame(&origin, TAngle(0.2), TAngle(0.0), 4);
    TAReferenceFrame* second = registry.NewMlaFrame(&origin, TAngle(1.2), TAngle(0.0), 4);
    for (TAReferenceFrame* mla : {first, second}) {
        TSpatialPosition position(Frame("ZGRF"));
        TSpatialPosition there(mla, 5.0, 6.0, 7.0, 0);
        ASSERT_TRUE(there.ConvertTo(Frame("ZGRF")));
        position = there;
        // From "ZGRF" to the frame (the graph's route, not the conversion through the anchor).
        TGraph::TRoute back;
        TGraph::GraphInstance().FindRoute(back, TRefFrameWrapper(Frame("ZGRF")),
                                          TRefFrameWrapper(mla));
        TPositionVector vector = position.GetVector();
        for (auto step = back.rbegin(); step != back.rend(); ++step) {
            (*step)->TransformPosition(vector);
        }
        EXPECT_NEAR(vector.GetComponent(0), 5.0, 1e-6);
        EXPECT_NEAR(vector.GetComponent(1), 6.0, 1e-6);
    }
}

// Releasing the frames made on demand leaves the fixed lists and makes the graph forget a route
// that carried one of them: a new frame, even at the released one's address, is searched for.
TEST(TGraph, ForgetsItsRouteWhenTheFramesMadeOnDemandAreReleased) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    TAReferenceFrame* const zcs = Frame("ZCS");
    TGraph& graph = TGraph::GraphInstance();
    for (int round = 0; round < 3; ++round) {
        TAReferenceFrame* local = registry.NewLocalFrame();
        TGraph::TRoute route;
        graph.FindRoute(route, TRefFrameWrapper(local), TRefFrameWrapper(zcs));
        ASSERT_EQ(route.size(), 2u);
        EXPECT_EQ(route[1], local->GetOwnTransformation());
        const long searches = graph.GetSearchCount();
        registry.ReleaseOnDemandFrames();

        TAReferenceFrame* next = registry.NewLocalFrame();
        graph.FindRoute(route, TRefFrameWrapper(next), TRefFrameWrapper(zcs));
        ASSERT_EQ(route.size(), 2u);
        EXPECT_EQ(route[1], next->GetOwnTransformation());
        EXPECT_EQ(graph.GetSearchCount(), searches + 1);
        registry.ReleaseOnDemandFrames();
    }
    EXPECT_EQ(Frame("ZCS"), zcs);
    EXPECT_EQ(&TGraph::GraphInstance(), &graph);
}

// Points of the site area, carried from every frame with a route to "ZCS" into "ZCS" and back,
// return to themselves within 0.1 mm.
TEST(TAReferenceFrame, RoundTripsThroughZCS) {
    TAReferenceFrame* zcs = Frame("ZCS");
    const double sitePoints[][3] = {
        {2000.0, 2097.79265, 2433.66}, {-4000.0, 500.0, 2200.0}, {5500.0, 11000.0, 2600.0}};
    for (int id = 0; id < 16; ++id) {
        TAReferenceFrame* frame = TRefSystemFactory::Instance().FrameById(id);
        if (frame->GetName() == "ITRF97") {
            continue;
        }
        for (const auto& p : sitePoints) {
            // The site point expressed in the frame, then there and back again.
            TSpatialPosition start(zcs, p[0], p[1], p[2], 0);
            ASSERT_TRUE(start.ConvertTo(frame)) << frame->GetName();
            const TPositionVector expected = start.GetVector();
            TSpatialPosition position(start);
            ASSERT_TRUE(position.ConvertTo(zcs)) << frame->GetName();
            EXPECT_NEAR(position.GetVector().GetComponent(0), p[0], 1e-4) << frame->GetName();
            EXPECT_NEAR(position.GetVector().GetComponent(2), p[2], 1e-4) << frame->GetName();
            ASSERT_TRUE(position.ConvertTo(frame));
            EXPECT_EQ(position.GetFrame(), frame);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(position.GetVector().GetComponent(c), expected.GetComponent(c), 1e-4)
                    << frame->GetName() << " component " << c;
            }
        }
    }
}

TEST(TModifiedLocalAstronomicalRF, RoundTripsAndReachesItsAnchorByItsOwnTransformation) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    TAReferenceFrame* zcs = Frame("ZCS");
    // Frame codes 1 and 2: frames made at a site point with geoid ids 1 and 4.
    for (int geoidId : {1, 4}) {
        const TSpatialPosition origin(Frame("ZELM XYHg1985Machine"), 3000.0, 4000.0, 450.0, 2);
        TAReferenceFrame* mla = registry.NewMlaFrame(&origin, TAngle(0.7), TAngle(0.01), geoidId);
        TSpatialPosition position(mla, 12.0, -34.0, 5.0, 0);
        ASSERT_TRUE(position.ConvertTo(zcs));
        EXPECT_EQ(position.GetFrame(), zcs);
        ASSERT_TRUE(position.ConvertTo(mla));
        EXPECT_EQ(position.GetFrame(), mla);
        EXPECT_NEAR(position.GetVector().GetComponent(0), 12.0, 1e-4);
        EXPECT_NEAR(position.GetVector().GetComponent(1), -34.0, 1e-4);
        EXPECT_NEAR(position.GetVector().GetComponent(2), 5.0, 1e-4);

        // Into its own anchor: the own transformation alone.
        TSpatialPosition anchored(mla, 12.0, -34.0, 5.0, 0);
        ASSERT_TRUE(anchored.ConvertTo(mla->GetBaseFrame()));
        TPositionVector expected(12.0, -34.0, 5.0, 0);
        mla->GetOwnTransformation()->TransformPosition(expected);
        EXPECT_EQ(anchored.GetFrame(), Frame("ZGRF"));
        EXPECT_EQ(anchored.GetVector().GetComponent(0), expected.GetComponent(0));
        EXPECT_EQ(anchored.GetVector().GetComponent(2), expected.GetComponent(2));

        // Free vectors turn but do not move.
        TSpatialVector vector(mla);
        vector.SetVector(TFreeVector(0.0, 0.0, 1.0, 0));
        ASSERT_TRUE(vector.ConvertTo(zcs));
        EXPECT_NEAR(vector.GetVector().GetLength().GetValue(), 1.0, 1e-12);
        EXPECT_GT(vector.GetVector().GetComponent(2), 0.999999);
    }
}

// Frames made on demand with geoid ids 1 and 4 (anchor "ZGRF") and 6 (anchor "ZGRFSphere"):
// converting a point from one to another directly lands where converting it through "ZCS"
// does, and a point converted from "ZCS" into a frame and back returns. Every conversion
// here is a chain of rotations and translations of geocentric coordinates of 6.4e6 m (one
// unit in the last place 9.3e-10 m); the largest difference seen is 7e-10 m: tolerance
// 1e-8 m. (Routed through the wrong anchor, a frame on the sphere lands some 21 km off.)
TEST(TModifiedLocalAstronomicalRF, DirectConversionsEqualThoseThroughZCS) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    TAReferenceFrame* zcs = Frame("ZCS");
    const TSpatialPosition first(zcs, 2500.0, 3000.0, 2450.0, 0);
    const TSpatialPosition second(zcs, -1200.0, 8000.0, 2380.0, 0);
    const int geoidIds[] = {1, 4, 6};
    for (int fromId : geoidIds) {
        for (int toId : geoidIds) {
            SCOPED_TRACE(::testing::Message() << "geoid " << fromId << " to geoid " << toId);
            TAReferenceFrame* from = registry.NewMlaFrame(&first, TAngle(0.3), TAngle(0.0), fromId);
            TAReferenceFrame* to = registry.NewMlaFrame(&second, TAngle(1.1), TAngle(0.0), toId);
            TSpatialPosition direct(from, 120.0, -45.0, 8.0, 0);
            TSpatialPosition throughZcs(direct);
            ASSERT_TRUE(direct.ConvertTo(to));
            ASSERT_TRUE(throughZcs.ConvertTo(zcs));
            ASSERT_TRUE(throughZcs.ConvertTo(to));
            EXPECT_EQ(direct.GetFrame(), to);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(direct.GetVector().GetComponent(c),
                            throughZcs.GetVector().GetComponent(c), 1e-8)
                    << "component " << c;
            }
            // From a graph frame into the frame made on demand and back.
            TSpatialPosition there(zcs, 2600.0, 2900.0, 2455.0, 0);
            ASSERT_TRUE(there.ConvertTo(to));
            ASSERT_TRUE(there.ConvertTo(zcs));
            EXPECT_NEAR(there.GetVector().GetComponent(0), 2600.0, 1e-8);
            EXPECT_NEAR(there.GetVector().GetComponent(1), 2900.0, 1e-8);
            EXPECT_NEAR(there.GetVector().GetComponent(2), 2455.0, 1e-8);
        }
    }
}

// A step of the route that refuses the value fails the conversion and keeps the attribute as
// it was, instead of handing the value on to the next steps unchanged.
TEST(TAReferenceFrame, AStepThatRefusesFailsTheConversion) {
    TAReferenceFrame* zcs = Frame("ZCS");
    // The projection transformations carry positions only.
    TSpatialVector vector(zcs);
    vector.SetVector(TFreeVector(1.0, 2.0, 3.0, 0));
    EXPECT_FALSE(vector.ConvertTo(Frame("ZELM XYHe")));
    EXPECT_EQ(vector.GetFrame(), zcs);
    EXPECT_EQ(vector.GetVector().GetComponent(0), 1.0);
    EXPECT_EQ(vector.GetVector().GetCoordSysId(), 0);
    // An undefined position is carried by no step.
    TSpatialPosition unset(zcs);
    EXPECT_FALSE(unset.ConvertTo(Frame("WGS84")));
    EXPECT_EQ(unset.GetFrame(), zcs);
}

TEST(TAReferenceFrame, ConvertingIntoTheSameFrameChangesNothing) {
    TAReferenceFrame* zcs = Frame("ZCS");
    TSpatialPosition position(zcs, 1.5, 2.5, 3.5, 0);
    EXPECT_TRUE(zcs->ConvertPosition(position, zcs));
    EXPECT_EQ(position.GetVector().GetComponent(0), 1.5);
    EXPECT_EQ(position.GetFrame(), zcs);
}

} // namespace
} // namespace kelvo
