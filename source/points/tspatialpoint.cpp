#include "points/tspatialpoint.h"

#include <atomic>
#include <climits>
#include <new>
#include <utility>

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

// Everything of a point but its listener; shared by copies until one of them changes.
struct TSpatialPoint::TRecord {
    // What most points lack: the texts of comment lines and remarks, the bookkeeping of
    // observations and the completion flags. Held apart, and only while some of it differs
    // from a new point's, so that a point read from a file stays small.
    struct TExtras {
        bool IsPlain() const {
            return fDescription.empty() && fRemark.empty() && fObservationCount == 0 &&
                   fRequiredCount == 0 && fActive && !fNameGiven && !fSecondPartGiven &&
                   !fThirdPartGiven && !fFourthPartGiven;
        }

        std::string fDescription;
        std::string fRemark;
        int fObservationCount = 0;
        int fRequiredCount = 0;
        bool fActive = true;
        bool fNameGiven = false;
        bool fSecondPartGiven = false;
        bool fThirdPartGiven = false;
        bool fFourthPartGiven = false;
    };

    TRecord() = default;
    // A record of the same contents for one point: the extras and the position copied (the
    // position with a fresh status of its kind).
    TRecord(const TRecord& other)
        : fState(other.fState), fTagNumber(other.fTagNumber), fTagValue(other.fTagValue),
          fNameText(other.fNameText), fTagText(other.fTagText),
          fExtras(other.fExtras ? std::make_unique<TExtras>(*other.fExtras) : nullptr) {
        if (const TSpatialPosition* position = other.Position()) {
            ::new (static_cast<void*>(fPositionSpace)) TSpatialPosition(*position);
            fHasPosition = true;
        }
    }
    TRecord& operator=(const TRecord&) = delete;
    ~TRecord() { DropPosition(); }

    // Records come from the small-object pool: a point file holds one per point.
    static void* operator new(std::size_t size) { return TSmallObjectPool::AllocateShared(size); }
    static void operator delete(void* memory, std::size_t size) noexcept {
        TSmallObjectPool::DeallocateShared(memory, size);
    }

    // The name with its tag fields.
    TSpatialPointName Name() const {
        TSpatialPointName name(fNameText);
        name.SetTagNumber(fTagNumber);
        name.SetTagText(fTagText);
        return name;
    }
    void SetName(const TSpatialPointName& name) {
        fNameText = name.ToText();
        fTagNumber = name.GetTagNumber();
        fTagText = name.GetTagText();
    }

    const TExtras& Extras() const {
        static const TExtras plain;
        return fExtras ? *fExtras : plain;
    }
    // Runs change on the extras (made for it when the record has none), and lets them go when
    // they are plain afterwards.
    template <class TChange> void ChangeExtras(TChange change) {
        if (!fExtras) {
            fExtras = std::make_unique<TExtras>();
        }
        change(*fExtras);
        if (fExtras->IsPlain()) {
            fExtras.reset();
        }
    }

    const TSpatialPosition* Position() const {
        return fHasPosition
                   ? std::launder(reinterpret_cast<const TSpatialPosition*>(fPositionSpace))
                   : nullptr;
    }
    TSpatialPosition* Position() {
        return fHasPosition ? std::launder(reinterpret_cast<TSpatialPosition*>(fPositionSpace))
                            : nullptr;
    }
    // The position's contents become the record's position (none for null).
    void TakePosition(std::unique_ptr<TSpatialPosition> position) {
        DropPosition();
        if (position) {
            ::new (static_cast<void*>(fPositionSpace)) TSpatialPosition(std::move(*position));
            fHasPosition = true;
        }
    }
    void DropPosition() {
        if (fHasPosition) {
            Position()->~TSpatialPosition();
            fHasPosition = false;
        }
    }

    // The points that share the record.
    std::atomic<int> fShares{1};
    int fState = 0;
    int fTagNumber = -1;
    bool fHasPosition = false;
    double fTagValue = -1.0;
    // The name's fields (a TSpatialPointName would add a table pointer to every record).
    std::string fNameText;
    std::string fTagText;
    std::unique_ptr<TExtras> fExtras;
    // The position, held in the record itself (fHasPosition tells whether there is one).
    alignas(TSpatialPosition) unsigned char fPositionSpace[sizeof(TSpatialPosition)];
};

const TSpatialPoint::TRecord& TSpatialPoint::Read() const {
    static const TRecord empty{};
    return fRecord != nullptr ? *fRecord : empty;
}

TSpatialPoint::TRecord& TSpatialPoint::Write() {
    if (fRecord == nullptr) {
        fRecord = new TRecord();
    } else if (fRecord->fShares.load(std::memory_order_acquire) != 1) {
        // Shared: this point changes a copy of its own. The other sharers keep the record.
        TRecord* const own = new TRecord(*fRecord);
        Release();
        fRecord = own;
    }
    return *fRecord;
}

void TSpatialPoint::Release() noexcept {
    if (fRecord != nullptr && fRecord->fShares.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete fRecord;
    }
    fRecord = nullptr;
}

TSpatialPoint::TSpatialPoint() = default;

TSpatialPoint::TSpatialPoint(const TSpatialPoint& other)
    : fRecord(other.fRecord), fListener(other.fListener) {
    if (fRecord != nullptr) {
        fRecord->fShares.fetch_add(1, std::memory_order_relaxed);
    }
}

TSpatialPoint::TSpatialPoint(TSpatialPoint&& other) noexcept
    : fRecord(std::exchange(other.fRecord, nullptr)), fListener(other.fListener) {}

TSpatialPoint::~TSpatialPoint() {
    Release();
}

void TSpatialPoint::Assign(const TSpatialPoint& other) {
    if (&other == this) {
        return;
    }
    // Everything but the activity is the other point's: a copy of its record with this
    // point's active flag and observation count.
    const TRecord::TExtras& mine = Read().Extras();
    const bool active = mine.fActive;
    const int count = mine.fObservationCount;
    const int required = mine.fRequiredCount;
    auto record = std::unique_ptr<TRecord>(new TRecord(other.Read()));
    record->ChangeExtras([&](TRecord::TExtras& extras) {
        extras.fActive = active;
        extras.fObservationCount = count;
        extras.fRequiredCount = required;
    });
    Release();
    fRecord = record.release();
    fListener = other.fListener;
    UpdateRequirement();
}

bool TSpatialPoint::HasSameName(const TSpatialPoint& other) const {
    return Read().fNameText == other.Read().fNameText;
}

bool TSpatialPoint::NameLess(const TSpatialPoint& other) const {
    return Read().fNameText < other.Read().fNameText;
}

void TSpatialPoint::SetPosition(std::unique_ptr<TSpatialPosition> position) {
    if (position || Read().fHasPosition) {
        Write().TakePosition(std::move(position));
    }
    Notify(&TVSpatialPtListener::PositionChanged);
}

TSpatialPosition* TSpatialPoint::GetPosition() {
    // The caller may change it: this point takes a record of its own first.
    return Read().fHasPosition ? Write().Position() : nullptr;
}

const TSpatialPosition* TSpatialPoint::GetPosition() const {
    return Read().Position();
}

bool TSpatialPoint::GetPositionIn(TSpatialPosition& out, TVReferenceFrame* frame) const {
    const TSpatialPosition* const position = Read().Position();
    if (position == nullptr) {
        return false;
    }
    // Converting the point's own position would leave the point in another frame for good
    // (and half way along the route when the conversion fails), so a copy travels instead.
    TSpatialPosition copy(*position);
    if (!copy.ConvertTo(frame)) {
        return false;
    }
    out = copy;
    return true;
}

void TSpatialPoint::SetName(const TSpatialPointName& name) {
    Write().SetName(name);
    Notify(&TVSpatialPtListener::NameChanged);
}

TSpatialPointName TSpatialPoint::GetName() const {
    return Read().Name();
}

void TSpatialPoint::SetTagValue(double value) {
    Write().fTagValue = value;
    Notify(&TVSpatialPtListener::TagValueChanged);
}

double TSpatialPoint::GetTagValue() const {
    return Read().fTagValue;
}

void TSpatialPoint::SetDescription(const std::string& description) {
    if (description != Read().Extras().fDescription) {
        // Copied first: description may be this point's own text.
        std::string text = description;
        Write().ChangeExtras(
            [&text](TRecord::TExtras& extras) { extras.fDescription = std::move(text); });
    }
    Notify(&TVSpatialPtListener::DescriptionChanged);
}

std::string TSpatialPoint::GetDescription() const {
    return Read().Extras().fDescription;
}

void TSpatialPoint::SetRemark(const std::string& remark) {
    if (remark != Read().Extras().fRemark) {
        std::string text = remark;
        Write().ChangeExtras(
            [&text](TRecord::TExtras& extras) { extras.fRemark = std::move(text); });
    }
}

std::string TSpatialPoint::GetRemark() const {
    return Read().Extras().fRemark;
}

void TSpatialPoint::SetNameText(const std::string& text) {
    TRecord& record = Write();
    record.fNameText = text;
    if (record.fState == 3) {
        record.ChangeExtras([](TRecord::TExtras& extras) { extras.fNameGiven = true; });
    }
    Notify(&TVSpatialPtListener::NameChanged);
    const TRecord::TExtras& flags = Read().Extras();
    if (Read().fState == 3 && flags.fNameGiven && flags.fSecondPartGiven && flags.fThirdPartGiven &&
        flags.fFourthPartGiven) {
        SetState(0);
    }
}

void TSpatialPoint::SetNameTextSilently(const std::string& text) {
    Write().fNameText = text;
}

const std::string& TSpatialPoint::GetNameText() const {
    return Read().fNameText;
}

void TSpatialPoint::SetState(int state) {
    Write().fState = state;
    Notify(&TVSpatialPtListener::StateChanged);
}

int TSpatialPoint::GetState() const {
    return Read().fState;
}

void TSpatialPoint::SetListener(TVSpatialPtListener* listener) {
    fListener = listener;
}

bool TSpatialPoint::IsActive() const {
    return Read().Extras().fActive;
}

void TSpatialPoint::Deactivate() {
    if (Read().Extras().fActive) {
        Write().ChangeExtras([](TRecord::TExtras& extras) {
            extras.fActive = false;
            extras.fObservationCount = 0;
        });
        OnDeactivated();
    }
}

void TSpatialPoint::Activate() {
    if (!Read().Extras().fActive) {
        OnActivated();
    }
}

void TSpatialPoint::OnDeactivated() {}

void TSpatialPoint::OnActivated() {}

int TSpatialPoint::GetObservationCount() const {
    return Read().Extras().fObservationCount;
}

void TSpatialPoint::AddObservations(int n) {
    const TRecord::TExtras& current = Read().Extras();
    const int count = SaturatingSum(current.fObservationCount, n);
    if (n > 0 && (current.fActive || count >= current.fRequiredCount)) {
        // An active point counts them; an inactive one only when they make it active.
        Write().ChangeExtras([count](TRecord::TExtras& extras) {
            extras.fObservationCount = count;
            extras.fActive = true;
        });
    } else if (n < 0 && current.fActive) {
        Write().ChangeExtras([count](TRecord::TExtras& extras) {
            extras.fObservationCount = count;
            extras.fActive = count >= extras.fRequiredCount;
        });
    }
}

void TSpatialPoint::AttachListener(TVSpatialPtListener* listener) {
    SetListener(listener);
}

int TSpatialPoint::GetDimensionClass() const {
    const TSpatialPosition* const position = Read().Position();
    return position != nullptr ? position->GetDimensionClass() : 0;
}

bool TSpatialPoint::IsSecondPartGiven() const {
    return Read().Extras().fSecondPartGiven;
}

bool TSpatialPoint::IsThirdPartGiven() const {
    return Read().Extras().fThirdPartGiven;
}

bool TSpatialPoint::IsFourthPartGiven() const {
    return Read().Extras().fFourthPartGiven;
}

bool TSpatialPoint::IsNameGiven() const {
    return Read().Extras().fNameGiven;
}

int TSpatialPoint::GetRequiredCount() const {
    return Read().Extras().fRequiredCount;
}

void TSpatialPoint::SetSecondPartGiven(bool given) {
    if (given != Read().Extras().fSecondPartGiven) {
        Write().ChangeExtras(
            [given](TRecord::TExtras& extras) { extras.fSecondPartGiven = given; });
    }
}

void TSpatialPoint::SetThirdPartGiven(bool given) {
    if (given != Read().Extras().fThirdPartGiven) {
        Write().ChangeExtras([given](TRecord::TExtras& extras) { extras.fThirdPartGiven = given; });
    }
}

void TSpatialPoint::SetFourthPartGiven(bool given) {
    if (given != Read().Extras().fFourthPartGiven) {
        Write().ChangeExtras(
            [given](TRecord::TExtras& extras) { extras.fFourthPartGiven = given; });
    }
}

void TSpatialPoint::SetActiveFlag(bool active) {
    if (active != Read().Extras().fActive) {
        Write().ChangeExtras([active](TRecord::TExtras& extras) { extras.fActive = active; });
    }
}

void TSpatialPoint::UpdateRequirement() {
    const int oldRequired = Read().Extras().fRequiredCount;
    // A point without a position has nothing for observations to determine: it requires as
    // much as a position of status kind 0.
    const int newRequired = GetDimensionClass();
    if (newRequired != oldRequired) {
        Write().ChangeExtras(
            [newRequired](TRecord::TExtras& extras) { extras.fRequiredCount = newRequired; });
    }
    const TRecord::TExtras& extras = Read().Extras();
    const int d = oldRequired - newRequired;
    if (!extras.fActive && d > 0 && newRequired < extras.fObservationCount &&
        extras.fObservationCount < oldRequired) {
        Activate();
    } else if (extras.fActive && d < 0 && extras.fObservationCount < newRequired) {
        Deactivate();
    }
}

void TSpatialPoint::Notify(void (TVSpatialPtListener::*operation)(const TSpatialPointName&)) const {
    if (fListener != nullptr) {
        // A copy: whatever the listener does, the point's own name stays out of its reach.
        const TSpatialPointName name(Read().Name());
        (fListener->*operation)(name);
    }
}

} // namespace kelvo
