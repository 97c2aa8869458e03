#ifndef KELVO_POINTS_TASPATIALATTRIBUTE_H
#define KELVO_POINTS_TASPATIALATTRIBUTE_H

#include <memory>

namespace kelvo {

class TVReferenceFrame;

// How a spatial attribute was determined. Kind 0: nothing given; 2: given (set whenever a
// value is stored); 3 to 9: graded kinds whose dimension class (see GetDimensionClass) is
// the number of coordinates that observations must determine. aux 1 to 3 are further codes
// that the program only stores.
class TSpatialStatus {
public:
    TSpatialStatus() = default;
    virtual ~TSpatialStatus() = default;

    virtual int GetStatusKind() const { return fKind; }
    virtual int GetAux1() const { return fAux1; }
    virtual int GetAux2() const { return fAux2; }
    virtual int GetAux3() const { return fAux3; }
    virtual void SetStatusKind(int kind) { fKind = kind; }
    virtual void SetAux1(int aux) { fAux1 = aux; }
    virtual void SetAux2(int aux) { fAux2 = aux; }
    virtual void SetAux3(int aux) { fAux3 = aux; }
    // Kinds 3, 4, 5 give 1; 6, 7, 8 give 2; 9 gives 3; every other kind 0.
    virtual int GetDimensionClass() const;

private:
    int fKind = 0;
    int fAux1 = 0;
    int fAux2 = 0;
    int fAux3 = 0;
};

// Shared handle of a status: copying the handle shares the status, the last release deletes
// it.
using TSpatialStatusHandle = std::shared_ptr<TSpatialStatus>;

// A value (position, free vector or orientation) held on behalf of a reference frame, which
// alone knows how to express it in a coordinate kind or carry it into another frame. Every
// attribute gets a fresh status of its own; SetStatus makes it share another one.
class TASpatialAttribute {
public:
    virtual ~TASpatialAttribute() = default;

    // The attribute shares the given status from now on (its own is released); a null handle
    // is ignored, so an attribute always has a status.
    virtual void SetStatus(TSpatialStatusHandle status);
    virtual void SetStatusKind(int kind);
    virtual int GetStatusKind() const;
    virtual int GetDimensionClass() const;
    virtual int GetAux1() const;
    virtual int GetAux2() const;
    virtual int GetAux3() const;
    virtual void SetFrame(TVReferenceFrame* frame);

    // The frame in which the value is held; null when none was given.
    TVReferenceFrame* GetFrame() const { return fFrame; }
    // The handle of the status, to share it with another attribute (SetStatus).
    TSpatialStatusHandle GetStatus() const { return fStatus; }

protected:
    explicit TASpatialAttribute(TVReferenceFrame* frame);
    // A copy gets a fresh status with the source's status kind, and the source's frame.
    TASpatialAttribute(const TASpatialAttribute& other);
    TASpatialAttribute& operator=(const TASpatialAttribute& other);

private:
    TSpatialStatusHandle fStatus;
    TVReferenceFrame* fFrame = nullptr;
};

} // namespace kelvo

#endif
