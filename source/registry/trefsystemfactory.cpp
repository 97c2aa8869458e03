/*
 * Builds the process-wide registry of ellipsoids, reference frames, geoid models, map-projection
 * frames and frame transformations, each owned by a list and looked up by a numeric id. Instance
 * fills it once under a recursive mutex. Fill runs its steps in a fixed order because each step
 * looks up by id what earlier steps made, and calls that reach Instance during filling get the
 * registry under construction through gFilling. DestroyInstance removes the graph before the lists
 * it points into, and frames made on demand live in a separate list behind their own mutex until
 * ReleaseOnDemandFrames.
 */
#include "registry/trefsystemfactory.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "frames/t3dlocalrefframe.h"
#include "frames/ta2dplus1mapprojection.h"
#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/tgeodeticrefframe.h"
#include "frames/tmodifiedlocalastronomicalrf.h"
#include "frames/tmodifiedlocalgeodeticrf.h"
#include "frames/tzelmgridgeoid.h"
#include "frames/tzelmparabolicgeoid.h"
#include "frames/tzelmspheregeoid.h"
#include "numeric/units.h"
#include "points/tspatialposition.h"
#include "registry/tgraph.h"
#include "registry/tgridgeoiddata.h"
#include "tprogramend.h"
#include "transformations/tenlargement.h"
#include "transformations/thelmertrefframetransform.h"
#include "transformations/tla2lgtransformation.h"
#include "transformations/tlg2gctransformation.h"
#include "transformations/tmla2gctransformation.h"
#include "transformations/trotation.h"
#include "transformations/ttranslation.h"
#include "transformations/tx0y0he2xyhetransformation.h"
#include "transformations/txyhe2mlatransformation.h"
#include "transformations/txyhg2xyhetransformation.h"
#include "transformations/txyhs2mlatransformation.h"

namespace kelvo {

namespace {

// The registry, published to other threads only once it is filled.
std::atomic<TRefSystemFactory*> gRegistry{nullptr};
// The registry being filled: what the filling thread itself finds meanwhile.
TRefSystemFactory* gFilling = nullptr;

// Guards making and destroying the registry; recursive, since filling it asks for it.
std::recursive_mutex& InstanceMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The ById lookups end the program here when no item carries the id, which is why they need no
// return after their loops.
[[noreturn]] void Fatal(const char* message) {
    TProgramEnd::End(1, message);
}

// The angles below are written in gons and passed on in radians through this.
double Gon(double gon) {
    return gon * units::kRadiansPerGon;
}

// Arc seconds to radians through TAngle, as the angle of 0 degrees, 0 minutes and the given
// seconds.
double ArcSeconds(double seconds) {
    TAngle angle;
    angle.SetDegMinSec(0, 0, seconds);
    return angle.GetRadians();
}

// The parameter decays to a pointer to rows of kCols doubles, so a TGridSet array converts only
// when its column count equals kCols; kRows rows are read from it.
TMatrix GridMatrix(const double values[TZelmGridGeoid::kRows][TZelmGridGeoid::kCols]) {
    TMatrix matrix(TZelmGridGeoid::kRows, TZelmGridGeoid::kCols);
    for (int i = 0; i < TZelmGridGeoid::kRows; ++i) {
        for (int j = 0; j < TZelmGridGeoid::kCols; ++j) {
            matrix.ElementRef(i, j) = values[i][j];
        }
    }
    return matrix;
}

// Bundles one scale, three rotation angles and three translations into a Helmert transformation
// from source to target.
std::unique_ptr<TARefFrameTransformation> NewHelmert(TVReferenceFrame* source,
                                                     TVReferenceFrame* target, double scale,
                                                     double rx, double ry, double rz, double tx,
                                                     double ty, double tz) {
    return std::make_unique<THelmertRefFrameTransform>(
        source, target, TEnlargement(scale), TRotation(0, rx, ry, rz),
        TTranslation(TLength(tx), TLength(ty), TLength(tz)));
}

} // namespace

TRefSystemFactory& TRefSystemFactory::Instance() {
    TRefSystemFactory* registry = gRegistry.load(std::memory_order_acquire);
    if (registry != nullptr) {
        return *registry;
    }
    const std::lock_guard<std::recursive_mutex> lock(InstanceMutex());
    registry = gRegistry.load(std::memory_order_relaxed);
    if (registry != nullptr) {
        return *registry;
    }
    // Only the filling thread can get here with gFilling set, since it alone holds the mutex
    // during Fill.
    if (gFilling != nullptr) {
        // Asked while it is being filled (by this thread, which holds the lock): anything
        // asked during the filling finds the registry instead of making another one.
        return *gFilling;
    }
    // A filling that throws (memory ran out) leaves no half-filled registry behind: the next
    // caller fills a new one.
    std::unique_ptr<TRefSystemFactory> filling(new TRefSystemFactory());
    // Set before Fill so that anything Fill calls that asks for Instance on this thread gets this
    // registry; the recursive mutex lets that call lock again.
    gFilling = filling.get();
    try {
        filling->Fill();
    } catch (...) {
        gFilling = nullptr;
        // A graph made during the filling (GraphInstance asks Instance, which returns gFilling
        // here) points into the registry the unique_ptr is about to delete, so the graph goes too.
        TGraph::DestroyGraphInstance();
        throw;
    }
    // Ownership leaves the unique_ptr only after Fill succeeded; gFilling is cleared before
    // publishing, so later calls take the published pointer.
    registry = filling.release();
    gFilling = nullptr;
    gRegistry.store(registry, std::memory_order_release);
    return *registry;
}

void TRefSystemFactory::DestroyInstance() {
    const std::lock_guard<std::recursive_mutex> lock(InstanceMutex());
    TRefSystemFactory* registry = gRegistry.load(std::memory_order_relaxed);
    if (registry == nullptr) {
        return;
    }
    // The graph holds raw pointers to the registry's frames and transformations, so it goes before
    // them.
    TGraph::DestroyGraphInstance();
    // In this order the transformations are destroyed while the geoids, ellipsoids and frames they
    // were built on still exist; on-demand frames go last.
    registry->fTransformations.clear();
    registry->fGeoids.clear();
    registry->fEllipsoids.clear();
    registry->fFrames.clear();
    registry->fOnDemandFrames.clear();
    delete registry;
    gRegistry.store(nullptr, std::memory_order_release);
}

TRefSystemFactory::~TRefSystemFactory() = default;

void TRefSystemFactory::Fill() {
    // Order matters: frames use ellipsoids, geoids use ellipsoid 0 and frames 0, 3 and 15,
    // projection frames use geoids and frame 0, and transformations use frames and geoid 4.
    FillEllipsoids();
    FillFrames();
    FillGeoids();
    FillProjectionFrames();
    FillTransformations();
}

void TRefSystemFactory::FillEllipsoids() {
    struct Definition {
        const char* name;
        int id;
        double a;
        double parameter;
        bool inverseFlattening;
    };
    // Ids differ from list order (the sphere, id 3, comes first); every lookup goes by id, so the
    // order here does not matter.
    static const Definition kEllipsoids[] = {
        {"SphereGNT", 3, 6371000.0, 0.0, false},
        {"GRS80", 0, 6378137.0, 0.0066943800229, false},
        {"WGS84 Ellipsoid", 1, 6378137.0, 298.257223563, true},
        {"Hayford1903 Ellipsoid", 2, 6378388.0, 0.006722670022, false},
    };
    for (const Definition& definition : kEllipsoids) {
        auto ellipsoid = std::make_unique<TReferenceEllipsoid>(definition.name);
        // The parameter is an inverse flattening when the flag is set and otherwise passed as the
        // eccentricity value; the sphere passes 0.
        if (definition.inverseFlattening) {
            ellipsoid->SetAxisAndInverseFlattening(definition.a, definition.parameter);
        } else {
            ellipsoid->SetAxisAndEccentricity(definition.a, definition.parameter);
        }
        ellipsoid->SetId(definition.id);
        fEllipsoids.push_back(std::move(ellipsoid));
    }
}

template <class Frame> Frame* TRefSystemFactory::AddFrame(std::unique_ptr<Frame> frame, int id) {
    // The raw pointer is taken before the move; it stays valid because growing fFrames moves the
    // unique_ptr, not the frame.
    Frame* added = frame.get();
    added->SetId(id);
    fFrames.push_back(std::move(frame));
    return added;
}

void TRefSystemFactory::FillFrames() {
    const TReferenceEllipsoid* grs80 = EllipsoidById(0);
    // The two anchors are also kept in fAnchor3 and fAnchor15, which AnchorFrameById returns and
    // FillGeoids uses.
    fAnchor3 = AddFrame(std::make_unique<TGeodeticRefFrame>("ZGRF", grs80), 3);
    fAnchor15 = AddFrame(std::make_unique<TGeodeticRefFrame>("ZGRFSphere", EllipsoidById(3)), 15);
    AddFrame(std::make_unique<TGeodeticRefFrame>("ITRF97", grs80), 4);
    AddFrame(std::make_unique<TGeodeticRefFrame>("WGS84", EllipsoidById(1)), 5);
    AddFrame(std::make_unique<TGeodeticRefFrame>("ROMA40", EllipsoidById(2)), 6);

    TSpatialPosition origin(fAnchor3);
    fAnchor3->SetPositionVector(origin, TPositionVector(Gon(51.3692), Gon(6.72124), 433.65921, 1));
    origin.SetStatusKind(2);
    // Each local frame is built on the one before: LG P0 on the origin in ZGRF, LA P0 on LG P0,
    // ZCS on LA P0.
    auto* lg = AddFrame(std::make_unique<TModifiedLocalGeodeticRF>("LG P0", origin, fAnchor3), 2);
    auto* la = AddFrame(std::make_unique<TGraphLocalAstronomicalRF>("LA P0", TAngle(0.0),
                                                                    TAngle(0.0), TAngle(0.0), lg),
                        1);
    // The offset (2000.0, 2097.79265, 2433.66) and the angle of 37.77864 gon are repeated in the
    // Helmert pair with id 3 from LA P0 to ZCS; changing one does not change the other.
    AddFrame(std::make_unique<TGraphMLARF>("ZCS", TFreeVector(2000.0, 2097.79265, 2433.66, 0), la,
                                           TAngle(0.0), TAngle(0.0), TAngle(Gon(37.77864))),
             0);
}

void TRefSystemFactory::FillGeoids() {
    const TReferenceEllipsoid* grs80 = EllipsoidById(0);
    // Both anchors were made as TGeodeticRefFrame in FillFrames, which is what these static_casts
    // rely on.
    auto* zgrf = static_cast<TGeodeticRefFrame*>(fAnchor3);
    auto* zgrfSphere = static_cast<TGeodeticRefFrame*>(fAnchor15);
    TAReferenceFrame* zcs = FrameById(0);
    const TPositionVector lower(-5000.0, 0.0, 0.0, 0);
    const TPositionVector upper(6000.0, 12000.0, 0.0, 0);

    struct Grid {
        const char* name;
        int id;
        const gridgeoiddata::TGridSet& set;
    };
    // Ids are not in list order: set B gets id 2 and set C id 1, the ids the projection frames 10
    // and 11 ask for below.
    const Grid grids[] = {
        {"ZG2000 h=0", 0, gridgeoiddata::kGridSetA},
        {"ZG2000 h=surface", 2, gridgeoiddata::kGridSetB},
        {"ZG2000 h=Machine", 1, gridgeoiddata::kGridSetC},
    };
    for (const Grid& grid : grids) {
        // The geoid takes copies; the matrices go when this scope ends.
        const TMatrix undulation = GridMatrix(grid.set.fUndulation);
        const TMatrix deflectionA = GridMatrix(grid.set.fDeflectionA);
        const TMatrix deflectionB = GridMatrix(grid.set.fDeflectionB);
        auto geoid = std::make_unique<TZelmGridGeoid>(grid.name, undulation, deflectionA,
                                                      deflectionB, lower, upper, zgrf, grs80, zcs);
        geoid->SetId(grid.id);
        fGeoids.push_back(std::move(geoid));
    }

    auto zg1985 = std::make_unique<TZelmParabolicGeoid>("ZG1985 h=0", 0.535, -0.096, Gon(48.772),
                                                        zgrf, grs80, zcs);
    // The geoid ids in use are 0 to 4 and 6; GeoidById with any other id ends the program.
    zg1985->SetId(3);
    fGeoids.push_back(std::move(zg1985));
    auto zg1985Machine = std::make_unique<TZelmParabolicGeoid>("ZG1985 h=Machine", 0.614, -0.106,
                                                               Gon(48.219), zgrf, grs80, zcs);
    zg1985Machine->SetId(4);
    fGeoids.push_back(std::move(zg1985Machine));
    auto sphere = std::make_unique<TZelmSphereGeoid>("Sphere", zgrfSphere, EllipsoidById(3), zcs);
    sphere->SetId(6);
    fGeoids.push_back(std::move(sphere));
}

void TRefSystemFactory::FillProjectionFrames() {
    auto* zcs = static_cast<TGraphMLARF*>(FrameById(0));
    AddFrame(std::make_unique<TXYHeProjection>("ZELM XYHs", EllipsoidById(3), zcs), 14);
    // Frame 14 on the sphere ellipsoid and frame 7 on GRS80 are both XYHe projections on ZCS; the
    // X0Y0He and XYHg frames build on frame 7.
    auto* xyhe = AddFrame(std::make_unique<TXYHeProjection>("ZELM XYHe", EllipsoidById(0), zcs), 7);
    AddFrame(std::make_unique<TX0Y0HeProjection>("ZELM X0Y0He", xyhe), 8);
    // Frames 9 to 13 take geoids 0, 2, 1, 3 and 4 in that order; FillTransformations casts these
    // five ids to TXYHgProjection.
    AddFrame(std::make_unique<TXYHgProjection>("ZELM XYHg2000", GeoidById(0), xyhe), 9);
    AddFrame(std::make_unique<TXYHgProjection>("ZELM XYHg2000Topo", GeoidById(2), xyhe), 10);
    AddFrame(std::make_unique<TXYHgProjection>("ZELM XYHg2000Machine", GeoidById(1), xyhe), 11);
    AddFrame(std::make_unique<TXYHgProjection>("ZELM XYHg1985", GeoidById(3), xyhe), 12);
    AddFrame(std::make_unique<TXYHgProjection>("ZELM XYHg1985Machine", GeoidById(4), xyhe), 13);
}

void TRefSystemFactory::AddTransformationPair(std::unique_ptr<TARefFrameTransformation> forward,
                                              int id) {
    std::unique_ptr<TARefFrameTransformation> inverse = forward->CreateInverse();
    forward->SetId(id);
    // The inverse takes id + 15, the id GraphInstance pairs with forward id k, so forward ids must
    // stay within 0 to 14 for the graph to find both.
    inverse->SetId(id + 15);
    fTransformations.push_back(std::move(forward));
    fTransformations.push_back(std::move(inverse));
}

void TRefSystemFactory::FillTransformations() {
    auto* zcs = static_cast<TGraphMLARF*>(FrameById(0));
    auto* la = static_cast<TGraphLocalAstronomicalRF*>(FrameById(1));
    auto* lg = static_cast<TModifiedLocalGeodeticRF*>(FrameById(2));
    const auto projection = [this](int id) { return FrameById(id); };

    // The static_casts rely on the frame types made under these ids in FillProjectionFrames: 14
    // and 7 TXYHeProjection, 8 TX0Y0HeProjection, 9 to 13 TXYHgProjection.
    AddTransformationPair(
        std::make_unique<TXYHs2MLATransformation>(static_cast<TXYHeProjection*>(projection(14))),
        13);
    AddTransformationPair(std::make_unique<TMLA2GCTransformation>(zcs, GeoidById(4)), 0);
    AddTransformationPair(NewHelmert(zcs, fAnchor15, 1.0, Gon(-42.726243230216),
                                     Gon(-25.285434244947), Gon(-77.864346765085), 4381882.331989,
                                     461505.530464, 4598944.364158),
                          14);
    AddTransformationPair(std::make_unique<TLA2LGTransformation>(la), 1);
    AddTransformationPair(std::make_unique<TLG2GCTransformation>(lg), 2);
    AddTransformationPair(
        NewHelmert(la, zcs, 1.0, 0.0, 0.0, Gon(37.77864), 2000.0, 2097.79265, 2433.66), 3);
    // Frame 6 (ROMA40) and frame 5 (WGS84) are linked here with a scale just below 1 and rotations
    // in arc seconds; pair 5 then links WGS84 with ZGRF.
    AddTransformationPair(NewHelmert(FrameById(6), FrameById(5), 0.99997199, ArcSeconds(-1.822),
                                     ArcSeconds(3.235), ArcSeconds(-0.762), -54.62, -24.26, 17.75),
                          4);
    AddTransformationPair(NewHelmert(FrameById(5), fAnchor3, 0.999998644222261,
                                     Gon(-0.0003314103458), Gon(0.0022563667184),
                                     Gon(0.000862968074), 114.1736041, 114.1154332, -178.5526666),
                          5);
    AddTransformationPair(
        std::make_unique<TXYHe2MLATransformation>(static_cast<TXYHeProjection*>(projection(7))), 6);
    AddTransformationPair(std::make_unique<TX0Y0He2XYHeTransformation>(
                              static_cast<TX0Y0HeProjection*>(projection(8))),
                          7);
    // Pairs 8 to 12 are built on frames 9 to 13; with the pairs above, ids 0 to 14 are each used
    // once, the fifteen GraphInstance asks for.
    for (int k = 0; k < 5; ++k) {
        AddTransformationPair(std::make_unique<TXYHg2XYHeTransformation>(
                                  static_cast<TXYHgProjection*>(projection(9 + k))),
                              8 + k);
    }
}

TAGeoidModel* TRefSystemFactory::GeoidById(int id) const {
    for (const auto& geoid : fGeoids) {
        if (geoid->GetId() == id) {
            return geoid.get();
        }
    }
    Fatal("Id. not in GeoidList");
}

TAReferenceFrame* TRefSystemFactory::FrameById(int id) const {
    for (const auto& frame : fFrames) {
        if (frame->GetId() == id) {
            return frame.get();
        }
    }
    Fatal("Error : Id. not in RefFrameList");
}

TARefFrameTransformation* TRefSystemFactory::TransformationById(int id) const {
    for (const auto& transformation : fTransformations) {
        if (transformation->GetId() == id) {
            return transformation.get();
        }
    }
    Fatal("Error : Id. not in TransformationList");
}

// Only the two anchor ids are accepted; any other id ends the program, even one that FrameById
// would find.
TAReferenceFrame* TRefSystemFactory::AnchorFrameById(int id) const {
    if (id == 15) {
        return fAnchor15;
    }
    if (id == 3) {
        return fAnchor3;
    }
    Fatal("Error : Id. not in RefFrameList");
}

// Unlike the other lookups, a missing id gives null here instead of ending the program.
const TReferenceEllipsoid* TRefSystemFactory::EllipsoidById(int id) const {
    for (const auto& ellipsoid : fEllipsoids) {
        if (ellipsoid->GetId() == id) {
            return ellipsoid.get();
        }
    }
    return nullptr;
}

// Compares addresses with the registry's own frames only; frames made by NewLocalFrame or
// NewMlaFrame are not found.
bool TRefSystemFactory::ContainsFrame(const TVReferenceFrame* frame) const {
    for (const auto& registered : fFrames) {
        if (registered.get() == frame) {
            return true;
        }
    }
    return false;
}

TAReferenceFrame* TRefSystemFactory::NewLocalFrame() {
    // The lock orders appends to fOnDemandFrames; the frame returned lives until
    // ReleaseOnDemandFrames or DestroyInstance.
    const std::lock_guard<std::mutex> lock(fOnDemandMutex);
    fOnDemandFrames.push_back(std::make_unique<T3DLocalRefFrame>("Local Reference Frame"));
    return fOnDemandFrames.back().get();
}

TAReferenceFrame* TRefSystemFactory::NewMlaFrame(const TSpatialPosition* origin,
                                                 const TAngle& firstAngle,
                                                 const TAngle& secondAngle, int geoidId) {
    // A null origin gives null without taking the lock or adding a frame.
    if (origin == nullptr) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(fOnDemandMutex);
    fOnDemandFrames.push_back(std::make_unique<TModifiedLocalAstronomicalRF>(
        "mla", geoidId, *origin, TFreeVector(0.0, 0.0, 0.0, 0), firstAngle, secondAngle));
    return fOnDemandFrames.back().get();
}

void TRefSystemFactory::ReleaseOnDemandFrames() {
    // Runs first because the graph's remembered route may carry these frames' own transformations
    // or be keyed by their addresses.
    TGraph::ForgetRememberedRoute();
    std::vector<std::unique_ptr<TAReferenceFrame>> released;
    {
        const std::lock_guard<std::mutex> lock(fOnDemandMutex);
        // The frames are swapped out under the lock and destroyed when released goes out of scope,
        // after the lock is let go.
        released.swap(fOnDemandFrames);
    }
}

} // namespace kelvo
