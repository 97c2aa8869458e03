#include "points/tspatialpoint.h"

#include <climits>

#include "points/tsmallobjectpool.h"
#include "points/tvspatialptlistener.h"

namespace kelvo {

namespace {

// count + n held within int: the counts are small in practice, and an overflowing sum would
// be undefined behaviour rather than a wrong count.
int SaturatingSum(int count, int n) {
    const long long sum = static_cast<long long>(count) + n;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(sum);
}

} // namespace

TSpatialPoint::TSpatialPoint() = default;

TSpatialPoint::TSpatialPoint(const TSpatialPoint& other)
    : fName(other.fName), fTagValue(other.fTagValue), fNotes(other.fNotes),
      fPosition(other.fPosition), fListener(other.fListener),
      fObservationCount(other.fObservationCount), fRequiredCount(other.fRequiredCount),
      fState(other.fState), fActive(other.fActive), fNameGiven(other.fNameGiven),
      fSecondPartGiven(other.fSecondPartGiven), fThirdPartGiven(other.fThirdPartGiven),
      fFourthPartGiven(other.fFourthPartGiven) {}

TSpatialPoint::TSpatialPoint(TSpatialPoint&& other) noexcept = default;

TSpatialPoint::~TSpatialPoint() = default;

void TSpatialPoint::Assign(const TSpatialPoint& other) {
    if (&other == this) {
        return;
    }
    fName = other.fName;
    fTagValue = other.fTagValue;
    fNotes = other.fNotes;
    fListener = other.fListener;
    fState = other.fState;
    fNameGiven = other.fNameGiven;
    fSecondPartGiven = other.fSecondPartGiven;
    fThirdPartGiven = other.fThirdPartGiven;
    fFourthPartGiven = other.fFourthPartGiven;
    fPosition = other.fPosition;
    UpdateRequirement();
}

bool TSpatialPoint::HasSameName(const TSpatialPoint& other) const {
    return fName == other.fName;
}

bool TSpatialPoint::NameLess(const TSpatialPoint& other) const {
    return fName < other.fName;
}

void TSpatialPoint::SetPosition(std::unique_ptr<TSpatialPosition> position) {
    if (position) {
        // The shared ownership's own small block comes from the pool, like the position.
        fPosition = std::shared_ptr<TSpatialPosition>(position.release(),
                                                      std::default_delete<TSpatialPosition>(),
                                                      TPoolAllocator<TSpatialPosition>());
    } else {
        fPosition.reset();
    }
    Notify(&TVSpatialPtListener::PositionChanged);
}

TSpatialPosition* TSpatialPoint::GetPosition() {
    if (fPosition && fPosition.use_count() > 1) {
        // The caller may change it: this point takes a position of its own first.
        fPosition =
            std::allocate_shared<TSpatialPosition>(TPoolAllocator<TSpatialPosition>(), *fPosition);
    }
    return fPosition.get();
}

bool TSpatialPoint::GetPositionIn(TSpatialPosition& out, TVReferenceFrame* frame) const {
    if (!fPosition) {
        return false;
    }
    // Converting the point's own position would leave the point in another frame for good
    // (and half way along the route when the conversion fails), so a copy travels instead.
    TSpatialPosition copy(*fPosition);
    if (!copy.ConvertTo(frame)) {
        return false;
    }
    out = copy;
    return true;
}

void TSpatialPoint::SetName(const TSpatialPointName& name) {
    fName = name;
    Notify(&TVSpatialPtListener::NameChanged);
}

TSpatialPointName TSpatialPoint::GetName() const {
    return fName;
}

void TSpatialPoint::SetTagValue(double value) {
    fTagValue = value;
    Notify(&TVSpatialPtListener::TagValueChanged);
}

double TSpatialPoint::GetTagValue() const {
    return fTagValue;
}

void TSpatialPoint::SetDescription(const std::string& description) {
    SetNotes(description, RemarkText());
    Notify(&TVSpatialPtListener::DescriptionChanged);
}

std::string TSpatialPoint::GetDescription() const {
    return DescriptionText();
}

void TSpatialPoint::SetRemark(const std::string& remark) {
    SetNotes(DescriptionText(), remark);
}

std::string TSpatialPoint::GetRemark() const {
    return RemarkText();
}

void TSpatialPoint::SetNotes(const std::string& description, const std::string& remark) {
    if (description == DescriptionText() && remark == RemarkText()) {
        return;
    }
    if (description.empty() && remark.empty()) {
        fNotes.reset();
    } else {
        // Built before the old notes go: description or remark may refer into them.
        fNotes = std::make_shared<const TNotes>(TNotes{description, remark});
    }
}

const std::string& TSpatialPoint::DescriptionText() const {
    static const std::string empty;
    return fNotes ? fNotes->fDescription : empty;
}

const std::string& TSpatialPoint::RemarkText() const {
    static const std::string empty;
    return fNotes ? fNotes->fRemark : empty;
}

void TSpatialPoint::SetNameText(const std::string& text) {
    fName.SetFromText(text);
    if (fState == 3) {
        fNameGiven = true;
    }
    Notify(&TVSpatialPtListener::NameChanged);
    if (fState == 3 && fNameGiven && fSecondPartGiven && fThirdPartGiven && fFourthPartGiven) {
        SetState(0);
    }
}

void TSpatialPoint::SetNameTextSilently(const std::string& text) {
    fName.SetFromText(text);
}

const std::string& TSpatialPoint::GetNameText() const {
    return fName.ToText();
}

void TSpatialPoint::SetState(int state) {
    fState = state;
    Notify(&TVSpatialPtListener::StateChanged);
}

int TSpatialPoint::GetState() const {
    return fState;
}

void TSpatialPoint::SetListener(TVSpatialPtListener* listener) {
    fListener = listener;
}

bool TSpatialPoint::IsActive() const {
    return fActive;
}

void TSpatialPoint::Deactivate() {
    if (fActive) {
        fActive = false;
        fObservationCount = 0;
        OnDeactivated();
    }
}

void TSpatialPoint::Activate() {
    if (!fActive) {
        OnActivated();
    }
}

void TSpatialPoint::OnDeactivated() {}

void TSpatialPoint::OnActivated() {}

int TSpatialPoint::GetObservationCount() const {
    return fObservationCount;
}

void TSpatialPoint::AddObservations(int n) {
    if (n > 0) {
        const int count = SaturatingSum(fObservationCount, n);
        if (fActive) {
            fObservationCount = count;
        } else if (count >= fRequiredCount) {
            fObservationCount = count;
            fActive = true;
        }
    } else if (n < 0 && fActive) {
        fObservationCount = SaturatingSum(fObservationCount, n);
        if (fObservationCount < fRequiredCount) {
            fActive = false;
        }
    }
}

void TSpatialPoint::AttachListener(TVSpatialPtListener* listener) {
    SetListener(listener);
}

int TSpatialPoint::GetDimensionClass() const {
    return fPosition ? fPosition->GetDimensionClass() : 0;
}

bool TSpatialPoint::IsSecondPartGiven() const {
    return fSecondPartGiven;
}

bool TSpatialPoint::IsThirdPartGiven() const {
    return fThirdPartGiven;
}

bool TSpatialPoint::IsFourthPartGiven() const {
    return fFourthPartGiven;
}

bool TSpatialPoint::IsNameGiven() const {
    return fNameGiven;
}

void TSpatialPoint::UpdateRequirement() {
    const int oldRequired = fRequiredCount;
    // A point without a position has nothing for observations to determine: it requires as
    // much as a position of status kind 0.
    const int newRequired = fPosition ? fPosition->GetDimensionClass() : 0;
    fRequiredCount = newRequired;
    const int d = oldRequired - newRequired;
    if (!fActive && d > 0 && newRequired < fObservationCount && fObservationCount < oldRequired) {
        Activate();
    } else if (fActive && d < 0 && fObservationCount < newRequired) {
        Deactivate();
    }
}

void TSpatialPoint::Notify(void (TVSpatialPtListener::*operation)(const TSpatialPointName&)) const {
    if (fListener != nullptr) {
        // A copy: whatever the listener does, the point's own name stays out of its reach.
        const TSpatialPointName name(fName);
        (fListener->*operation)(name);
    }
}

} // namespace kelvo
