#ifndef KELVO_FRAMES_TAREFERENCEFRAME_H
#define KELVO_FRAMES_TAREFERENCEFRAME_H

#include <memory>
#include <mutex>
#include <string>

#include "frames/tvreferenceframe.h"

namespace kelvo {

class TARefFrameTransformation;
class TGeodeticRefFrame;

// The common part of every reference frame: its name, its id and the conversion of
// attributes between frames.
//
// The id is 16 at construction; the registry gives its frames ids 0 to 15, frames made on
// demand keep 16. Frames are not copyable and never change their name or defining
// parameters after construction.
//
// Conversion (ConvertPosition, ConvertVector) carries the attribute along the shortest chain
// of registered frame transformations that the frame graph finds, applied one after another.
// Frames that are not graph frames (IsGraphFrame false) reach the graph through their anchor:
// the registered frame "ZGRFSphere" when their base frame's ellipsoid is "SphereGNT", "ZGRF"
// otherwise. When no route exists, or a step of it refuses the value (a free vector that the
// projection transformations do not carry, an undefined position), the conversion returns
// false and the attribute keeps the frame and value it had before that step (possibly the
// anchor frame already). The
// vector converted is the one stored in the attribute, in the kind its frame stores. A null
// target converts nothing and gives false.
//
// Converting many attributes between the same two frames searches the graph once (the graph
// remembers its last route) and builds nothing per attribute: the steps are registered
// transformations whose chains were built when they were made, and the inverse of a target's
// own transformation is made once and kept by the target frame.
//
// Ownership: what GetOwnTransformation, GetOwnInverseTransformation and GetBaseFrame return
// is owned by the frame (or by the registry) and stays valid while the frame lives; the
// caller never deletes it.
class TAReferenceFrame : public TVReferenceFrame {
public:
    std::string GetName() const override { return fName; }
    int GetId() const override { return fId; }
    // True when the registry's frame list holds this very frame (asks the registry).
    bool IsRegistered() const override;

    // A frame transformation with no frames and no parameters, which changes nothing. Made on
    // the first call and kept by the frame.
    TVRefFrameTransformation* GetOwnTransformation() override;
    // A geodetic frame named "NULL" without an ellipsoid. Made on the first call and kept by
    // the frame.
    TVReferenceFrame* GetBaseFrame() override;
    // An empty spatial position without a frame.
    void GetOrigin(TSpatialPosition& out) const override;
    // An angle of 0.
    void GetFirstAngle(TAngle& out) const override;
    void GetSecondAngle(TAngle& out) const override;
    bool IsGraphFrame() const override { return true; }

    ~TAReferenceFrame() override;
    virtual void SetId(int id) { fId = id; }
    bool ConvertVector(TSpatialVector& attribute, TVReferenceFrame* target) override;
    bool ConvertPosition(TSpatialPosition& attribute, TVReferenceFrame* target) override;

    // The only access to an attribute's storage: copies of the stored value, and stores that
    // replace it (the attribute updates its own status kind).
    virtual void ReadPositionVector(TPositionVector& out, const TSpatialPosition& attribute) const;
    virtual void ReadFreeVector(TFreeVector& out, const TSpatialVector& attribute) const;
    virtual void ReadOrientationMatrix(TRotationMatrix& out,
                                       const TSpatialOrientation& attribute) const;
    virtual void WritePositionVector(TSpatialPosition& attribute,
                                     const TPositionVector& vector) const;
    virtual void WriteFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const;
    virtual void WriteOrientationMatrix(TSpatialOrientation& attribute,
                                        const TRotationMatrix& matrix) const;

    // The inverse of GetOwnTransformation, made once on the first call and kept by the frame
    // (the own transformation never changes). Null when the own transformation has no
    // inverse.
    TVRefFrameTransformation* GetOwnInverseTransformation();

    // The registered frame through which a frame that is not a graph frame reaches the graph:
    // "ZGRFSphere" (id 15) when the ellipsoid of frame's base frame is "SphereGNT", "ZGRF"
    // (id 3) otherwise.
    static TVReferenceFrame* AnchorOf(TVReferenceFrame* frame);

protected:
    explicit TAReferenceFrame(const std::string& name);

    // Carries the vector from frame `from` to frame `to` along the frame graph's route (no
    // step when they are the same object). False when no route exists (the vector untouched)
    // or when a step refuses (the vector then holds what the steps before it made of it, for
    // the caller to drop). Vector is a TPositionVector or a TFreeVector.
    template <class Vector>
    static bool ApplyRoute(TVReferenceFrame* from, TVReferenceFrame* to, Vector& vector);

private:
    template <class Attribute, class Vector>
    bool Convert(Attribute& attribute, TVReferenceFrame* target);

    std::string fName;
    int fId = 16;
    // Made on first use, once, also when several threads ask at the same time.
    std::once_flag fEmptyOwnTransformationMade;
    std::unique_ptr<TARefFrameTransformation> fEmptyOwnTransformation;
    std::once_flag fOwnInverseMade;
    std::unique_ptr<TARefFrameTransformation> fOwnInverseTransformation;
    std::once_flag fNullBaseFrameMade;
    std::unique_ptr<TGeodeticRefFrame> fNullBaseFrame;
};

} // namespace kelvo

#endif
