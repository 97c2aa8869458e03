#include "points/taspatialattribute.h"

#include "points/tsmallobjectpool.h"

namespace kelvo {

namespace {

// Every attribute has a status of its own unless it shares one: from the small-object pool.
TSpatialStatusHandle NewStatus() {
    return std::allocate_shared<TSpatialStatus>(TPoolAllocator<TSpatialStatus>());
}

} // namespace

int TSpatialStatus::GetDimensionClass() const {
    if (fKind >= 3 && fKind <= 5) {
        return 1;
    }
    if (fKind >= 6 && fKind <= 8) {
        return 2;
    }
    return fKind == 9 ? 3 : 0;
}

TASpatialAttribute::TASpatialAttribute(TVReferenceFrame* frame)
    : fStatus(NewStatus()), fFrame(frame) {}

TASpatialAttribute::TASpatialAttribute(const TASpatialAttribute& other)
    : fStatus(NewStatus()), fFrame(other.fFrame) {
    fStatus->SetStatusKind(other.GetStatusKind());
}

TASpatialAttribute& TASpatialAttribute::operator=(const TASpatialAttribute& other) {
    if (this != &other) {
        fStatus = NewStatus();
        fStatus->SetStatusKind(other.GetStatusKind());
        fFrame = other.fFrame;
    }
    return *this;
}

void TASpatialAttribute::SetStatus(TSpatialStatusHandle status) {
    if (status) {
        fStatus = std::move(status);
    }
}

void TASpatialAttribute::SetStatusKind(int kind) {
    fStatus->SetStatusKind(kind);
}
int TASpatialAttribute::GetStatusKind() const {
    return fStatus->GetStatusKind();
}
int TASpatialAttribute::GetDimensionClass() const {
    return fStatus->GetDimensionClass();
}
int TASpatialAttribute::GetAux1() const {
    return fStatus->GetAux1();
}
int TASpatialAttribute::GetAux2() const {
    return fStatus->GetAux2();
}
int TASpatialAttribute::GetAux3() const {
    return fStatus->GetAux3();
}
void TASpatialAttribute::SetFrame(TVReferenceFrame* frame) {
    fFrame = frame;
}

} // namespace kelvo
