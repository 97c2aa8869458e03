#ifndef KELVO_FRAMES_TVREFERENCEFRAME_H
#define KELVO_FRAMES_TVREFERENCEFRAME_H

#include <string>

namespace kelvo {

class TAngle;
class TFreeVector;
class TPositionVector;
class TRotationMatrix;
class TSpatialOrientation;
class TSpatialPosition;
class TSpatialVector;
class TVRefFrameTransformation;

// A reference frame: says in which datum and orientation the coordinates of a spatial
// attribute are meant. Frames hold no coordinates; they read and write the attributes held
// on their behalf in a coordinate kind (0 Cartesian X, Y, Z; 1 latitude, longitude,
// ellipsoidal height; 2 plane x, y plus height; 3 plane x, y) and carry attributes into
// other frames.
//
// Frames are owned by the registry (or by the frame that made them) and referenced
// everywhere else; nothing handed out by a frame is owned by the caller.
class TVReferenceFrame {
public:
    virtual ~TVReferenceFrame() = default;

    virtual std::string GetName() const = 0;
    virtual int GetId() const = 0;
    // True when the registry's frame list holds this very frame.
    virtual bool IsRegistered() const = 0;

    // The attribute's value expressed in the given coordinate kind; an unsupported kind gives
    // an empty value.
    virtual void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                                   int kind) const = 0;
    virtual void GetOrientationMatrix(TRotationMatrix& out, const TSpatialOrientation& attribute,
                                      int kind) const = 0;
    virtual void GetFreeVector(TFreeVector& out, const TSpatialVector& attribute,
                               int kind) const = 0;
    // Stores a value given in any kind the frame supports; other kinds are ignored.
    virtual void SetPositionVector(TSpatialPosition& attribute,
                                   const TPositionVector& vector) const = 0;
    virtual void SetOrientationMatrix(TSpatialOrientation& attribute,
                                      const TRotationMatrix& matrix) const = 0;
    virtual void SetFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const = 0;

    // The transformation that carries coordinates of this frame into its base frame; owned by
    // the frame (or the registry).
    virtual TVRefFrameTransformation* GetOwnTransformation() = 0;
    // The geodetic frame on which this frame rests; owned by the frame or the registry.
    virtual TVReferenceFrame* GetBaseFrame() = 0;
    // The position that defines the frame.
    virtual void GetOrigin(TSpatialPosition& out) const = 0;
    // Defining angles of a local astronomical frame; 0 for other frames.
    virtual void GetFirstAngle(TAngle& out) const = 0;
    virtual void GetSecondAngle(TAngle& out) const = 0;
    // False for frames that reach the frame graph only through their anchor frame.
    virtual bool IsGraphFrame() const = 0;

    // Carry an attribute expressed in this frame into the target frame along the shortest
    // chain of registered frame transformations. False when no route exists; the attribute
    // then keeps the frame and value it had when the search failed.
    virtual bool ConvertVector(TSpatialVector& attribute, TVReferenceFrame* target) = 0;
    virtual bool ConvertPosition(TSpatialPosition& attribute, TVReferenceFrame* target) = 0;

protected:
    TVReferenceFrame() = default;
    TVReferenceFrame(const TVReferenceFrame&) = delete;
    TVReferenceFrame& operator=(const TVReferenceFrame&) = delete;
};

} // namespace kelvo

#endif
