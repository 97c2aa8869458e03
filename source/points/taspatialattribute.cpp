/*
 * Keeps an attribute's status kind inline in fKind until the status is first shared, then sends
 * every status read and write through the handle in fShared. GetStatus creates that shared status
 * from fKind, and SetStatus adopts a given one. A copy takes only the current kind, while a move
 * takes the handle.
 */
#include "points/taspatialattribute.h"

#include <utility>

namespace kelvo {

int TSpatialStatus::GetDimensionClass() const {
    return DimensionClassOf(fKind);
}

// Worked cases: kind 4 gives 1, kind 8 gives 2 and kind 9 gives 3, while kinds 0, 2 and 10 all
// fall through to 0.
int TSpatialStatus::DimensionClassOf(int kind) {
    if (kind >= 3 && kind <= 5) {
        return 1;
    }
    if (kind >= 6 && kind <= 8) {
        return 2;
    }
    return kind == 9 ? 3 : 0;
}

TASpatialAttribute::TASpatialAttribute(TVReferenceFrame* frame) : fFrame(frame) {}

TASpatialAttribute::TASpatialAttribute(const TASpatialAttribute& other)
    : fFrame(other.fFrame), fKind(other.GetStatusKind()) {}

TASpatialAttribute::TASpatialAttribute(TASpatialAttribute&& other) noexcept
    : fShared(std::move(other.fShared)), fFrame(other.fFrame), fKind(other.fKind) {
    if (fShared) {
        // The moved-from unique_ptr is now null, so the source falls back to fKind, which may be
        // stale; it is refreshed with the kind now in force.
        other.fKind = (*fShared)->GetStatusKind();
    }
}

TASpatialAttribute& TASpatialAttribute::operator=(const TASpatialAttribute& other) {
    if (this != &other) {
        fKind = other.GetStatusKind();
        fShared.reset();
        fFrame = other.fFrame;
    }
    return *this;
}

TASpatialAttribute::~TASpatialAttribute() = default;

TSpatialStatusHandle TASpatialAttribute::GetStatus() {
    if (!fShared) {
        // The first call seeds a new status with the inline kind; later calls return the same
        // handle.
        auto status = std::make_shared<TSpatialStatus>();
        status->SetStatusKind(fKind);
        fShared = std::make_unique<TSpatialStatusHandle>(std::move(status));
    }
    return *fShared;
}

void TASpatialAttribute::SetStatus(TSpatialStatusHandle status) {
    if (!status) {
        return;
    }
    if (fShared) {
        *fShared = std::move(status);
    } else {
        fShared = std::make_unique<TSpatialStatusHandle>(std::move(status));
    }
}

void TASpatialAttribute::SetStatusKind(int kind) {
    // Once shared, the kind goes to the status, where every sharing attribute sees it, and fKind
    // is left stale.
    if (fShared) {
        (*fShared)->SetStatusKind(kind);
    } else {
        fKind = kind;
    }
}
int TASpatialAttribute::GetStatusKind() const {
    return fShared ? (*fShared)->GetStatusKind() : fKind;
}
int TASpatialAttribute::GetDimensionClass() const {
    return fShared ? (*fShared)->GetDimensionClass() : TSpatialStatus::DimensionClassOf(fKind);
}
int TASpatialAttribute::GetAux1() const {
    return fShared ? (*fShared)->GetAux1() : 0;
}
int TASpatialAttribute::GetAux2() const {
    return fShared ? (*fShared)->GetAux2() : 0;
}
int TASpatialAttribute::GetAux3() const {
    return fShared ? (*fShared)->GetAux3() : 0;
}
void TASpatialAttribute::SetFrame(TVReferenceFrame* frame) {
    fFrame = frame;
}

} // namespace kelvo
