#ifndef KELVO_REGISTRY_TREFSYSTEMFACTORY_H
#define KELVO_REGISTRY_TREFSYSTEMFACTORY_H

#include <memory>
#include <mutex>
#include <vector>

#include "frames/tageoidmodel.h"
#include "frames/tareferenceframe.h"
#include "frames/treferenceellipsoid.h"
#include "transformations/tarefframetransformation.h"

namespace kelvo {

class TAngle;
class TSpatialPosition;

// The registry of every reference ellipsoid, geoid model, reference frame and frame
// transformation the program knows, with fixed contents built by code. A process-wide
// singleton made and filled on the first Instance call and torn down by DestroyInstance; it
// owns everything in its lists, and every other reference to them is non-owning.
//
// Threads: Instance makes the registry once, also when several threads ask first at the same
// time (the others wait until it is filled); the look-ups only read fixed lists, and
// NewLocalFrame and NewMlaFrame take a lock, so all of them may run on several threads at
// once. DestroyInstance must not run while the registry is used.
//
// Frames 0 to 15 (the registered frames), geoids 0 to 4 and 6, transformations 0 to 29
// (forward k and its inverse k + 15). Frames made later by NewLocalFrame and NewMlaFrame are
// kept in a separate list until teardown (or ReleaseOnDemandFrames) and are never found by id.
//
// A look-up of an id that is not there is fatal: the message goes to standard error without
// a line end and the program ends with exit code 1.
class TRefSystemFactory {
public:
    static TRefSystemFactory& Instance();
    // Destroys the frame graph, then every transformation, geoid, ellipsoid, registered frame
    // and frame made on demand, then the registry. Nothing happens when there is none; a
    // later Instance call builds a fresh registry.
    static void DestroyInstance();

    TRefSystemFactory(const TRefSystemFactory&) = delete;
    TRefSystemFactory& operator=(const TRefSystemFactory&) = delete;
    virtual ~TRefSystemFactory();

    // Fatal "Id. not in GeoidList" when absent.
    TAGeoidModel* GeoidById(int id) const;
    // Registered frames only; fatal "Error : Id. not in RefFrameList" when absent.
    TAReferenceFrame* FrameById(int id) const;
    // Fatal "Error : Id. not in TransformationList" when absent.
    TARefFrameTransformation* TransformationById(int id) const;
    // 3 gives "ZGRF", 15 "ZGRFSphere"; any other id is fatal
    // ("Error : Id. not in RefFrameList").
    TAReferenceFrame* AnchorFrameById(int id) const;
    // The ellipsoid of this id; null when absent.
    const TReferenceEllipsoid* EllipsoidById(int id) const;
    // True when the registered frame list holds this very object.
    bool ContainsFrame(const TVReferenceFrame* frame) const;

    // A new plain Cartesian frame "Local Reference Frame" (id 16), kept by the registry.
    TAReferenceFrame* NewLocalFrame();
    // A new modified local astronomical frame "mla" at the origin, with a zero free vector,
    // the two angles (radians) and the geoid id, kept by the registry. Null, and nothing made,
    // when no origin is given.
    TAReferenceFrame* NewMlaFrame(const TSpatialPosition* origin, const TAngle& firstAngle,
                                  const TAngle& secondAngle, int geoidId);
    // Destroys every frame made by NewLocalFrame and NewMlaFrame and makes the frame graph
    // forget the route it remembers; the fixed lists stay as they are. For a process that
    // reads one project after another without building the registry again: nothing may use
    // those frames any more (no point, position or route that refers to them), and no other
    // thread may use the registry meanwhile.
    void ReleaseOnDemandFrames();

private:
    TRefSystemFactory() = default;
    void Fill();
    void FillEllipsoids();
    void FillFrames();
    void FillGeoids();
    void FillProjectionFrames();
    void FillTransformations();
    template <class Frame> Frame* AddFrame(std::unique_ptr<Frame> frame, int id);
    void AddTransformationPair(std::unique_ptr<TARefFrameTransformation> forward, int id);

    std::vector<std::unique_ptr<TAGeoidModel>> fGeoids;
    std::vector<std::unique_ptr<TReferenceEllipsoid>> fEllipsoids;
    std::vector<std::unique_ptr<TAReferenceFrame>> fFrames;
    std::mutex fOnDemandMutex; // guards fOnDemandFrames
    std::vector<std::unique_ptr<TAReferenceFrame>> fOnDemandFrames;
    std::vector<std::unique_ptr<TARefFrameTransformation>> fTransformations;
    TAReferenceFrame* fAnchor3 = nullptr;
    TAReferenceFrame* fAnchor15 = nullptr;
};

} // namespace kelvo

#endif
