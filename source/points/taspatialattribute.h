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
    // The dimension class of a status kind, by the rule above.
    static int DimensionClassOf(int kind);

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
// attribute has a status of its own; SetStatus makes it share another one.
//
// An attribute holds its status kind itself until its status is shared: GetStatus or
// SetStatus then puts it into a TSpatialStatus behind a shared handle, through which every
// status operation goes from then on. A point file of a million positions thus holds no
// status object at all. A copy (construction or assignment) always gets a status of its own
// with the source's status kind.
class TASpatialAttribute {
public:
    virtual ~TASpatialAttribute();

    // The attribute shares the given status from now on (its own is released); a null handle
    // is ignored, so an attribute always has a status.
    virtual void SetStatus(TSpatialStatusHandle status);
    virtual void SetStatusKind(int kind);
    virtual int GetStatusKind() const;
    virtual int GetDimensionClass() const;
    // 0 unless the status is shared and its aux codes were set through the handle.
    virtual int GetAux1() const;
    virtual int GetAux2() const;
    virtual int GetAux3() const;
    virtual void SetFrame(TVReferenceFrame* frame);

    // The frame in which the value is held; null when none was given.
    TVReferenceFrame* GetFrame() const { return fFrame; }
    // The handle of the status, to share it with another attribute (SetStatus) or to set its
    // aux codes. Not const: the first call makes the status shareable, and an attribute
    // handed out read-only (the position that copies of a point share) must not give away a
    // status that every sharing copy would see.
    TSpatialStatusHandle GetStatus();

protected:
    explicit TASpatialAttribute(TVReferenceFrame* frame);
    // A copy gets a status of its own with the source's status kind, and the source's frame.
    TASpatialAttribute(const TASpatialAttribute& other);
    TASpatialAttribute& operator=(const TASpatialAttribute& other);
    // Takes the source's frame and status, a shared status staying shared; the source keeps
    // its status kind in a status of its own.
    TASpatialAttribute(TASpatialAttribute&& other) noexcept;

private:
    // The shared status; null while the attribute holds its status kind in fKind.
    std::unique_ptr<TSpatialStatusHandle> fShared;
    TVReferenceFrame* fFrame = nullptr;
    int fKind = 0;
};

} // namespace kelvo

#endif
