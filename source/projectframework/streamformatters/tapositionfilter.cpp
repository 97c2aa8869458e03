/*
 * Reads and writes coordinate triples through one set of static helpers shared by three filters
 * that differ only in their TForm constant. ReadWithForm reads each component through the
 * formatter's angle or length filter and demands that it end at a blank or line end. It stores the
 * three through the vector's coordinate system only when all of them are valid. WriteWithForm
 * fetches each component back from that system and writes it through the same filters, adjusting
 * the formatter's value decimals for angles and restoring them for lengths. Position reads and
 * writes pass through a TPositionVector of the form's kind, and each read and write member of the
 * concrete filters forwards to these helpers with its kForm.
 */
#include "projectframework/streamformatters/tapositionfilter.h"

#include <string>

#include "numeric/tacoordsysvector.h"
#include "numeric/tangle.h"
#include "numeric/tlength.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialposition.h"
#include "projectframework/streamformatters/tastreamformatter.h"
#include "transformations/tvcoordinatesystem.h"

namespace kelvo {

namespace {

// These are the kind codes used by ForKind, by SetCoordSys and by the formatter's coordinate kind.
// StoreComponent and FetchComponent test them to pick the named setters and getters.
constexpr int kXYZ = 0;
constexpr int kPhiLambdaH = 1;
constexpr int kXYH = 2;

// One component as read or to be written: an angle or a length, as the form says.
struct TComponent {
    // Only one of the two fields is used per component, chosen by TForm::angular; the other keeps
    // its default.
    TAngle angle;
    TLength length;
};

// Stores component `index` (in text order) through the named setters of the vector's
// system; the vector is bound to the system of `kind`.
void StoreComponent(TACoordSysVector& vector, int kind, int index, const TComponent& value) {
    // With no system bound, the value is dropped without any message.
    const TVCoordinateSystem* system = vector.GetCoordSys();
    if (system == nullptr) {
        return;
    }
    // Indexes 0 and 1 are Phi and Lambda for the latitude-longitude kind and x and y otherwise.
    // Any other index is the third component: z for kind 0 and H for the other kinds.
    switch (index) {
    case 0:
        if (kind == kPhiLambdaH) {
            system->SetPhi(vector, value.angle);
        } else {
            system->SetX(vector, value.length);
        }
        break;
    case 1:
        if (kind == kPhiLambdaH) {
            system->SetLambda(vector, value.angle);
        } else {
            system->SetY(vector, value.length);
        }
        break;
    default:
        if (kind == kXYZ) {
            system->SetZ(vector, value.length);
        } else {
            system->SetH(vector, value.length);
        }
        break;
    }
}

// Component `index` of the form's kind, as the vector's system answers it (undefined 0.0
// for a coordinate the system does not have, or an unbound vector).
TComponent FetchComponent(const TACoordSysVector& vector, int kind, int index) {
    TComponent value;
    const TVCoordinateSystem* system = vector.GetCoordSys();
    if (system == nullptr) {
        return value;
    }
    switch (index) {
    case 0:
        if (kind == kPhiLambdaH) {
            value.angle = system->GetPhi(vector);
        } else {
            value.length = system->GetX(vector);
        }
        break;
    case 1:
        if (kind == kPhiLambdaH) {
            value.angle = system->GetLambda(vector);
        } else {
            value.length = system->GetY(vector);
        }
        break;
    default:
        value.length = kind == kXYZ ? system->GetZ(vector) : system->GetH(vector);
        break;
    }
    return value;
}

const char* const kNoCoordinates = "No coordinates to read";
const char* const kOnlyOne = "There's only one coordinate to read";
const char* const kOnlyTwo = "There's only two coordinates to read";

} // namespace

// Any other kind gives null, and SelectPositionFilter then keeps its current filter.
const TAPositionFilter* TAPositionFilter::ForKind(int kind) {
    switch (kind) {
    case kXYZ:
        return &TXYZPositionFilter::Instance();
    case kPhiLambdaH:
        return &TPhiLambdaHPositionFilter::Instance();
    case kXYH:
        return &TXYHPositionFilter::Instance();
    default:
        return nullptr;
    }
}

void TAPositionFilter::ReadWithForm(TAStreamFormatter& formatter, TACoordSysVector& vector,
                                    const TForm& form) {
    // The vector is bound and undefined before anything is read, so every early return below
    // leaves a vector of the right kind that reads as undefined.
    vector.SetCoordSys(form.kind);
    vector.SetDefined(0);

    formatter.SkipBlanks();
    // A blank or empty rest of line gives only the no-coordinates message, and nothing past the
    // blanks is consumed.
    if (formatter.AtLineEnd()) {
        formatter.SetMessage(kNoCoordinates);
        return;
    }

    // Components collect here and reach the vector only after all three are valid, so a failed
    // triple never leaves part of itself stored.
    TComponent components[3];
    // A component is valid when its filter reads it and it ends at a blank or a line end:
    // the rest of a text such as 3554.7.4991 is passed over, not read as the next component.
    auto readComponent = [&](int index) {
        bool valid = false;
        if (form.angular[index]) {
            formatter.ReadAngle(components[index].angle);
            valid = components[index].angle.IsDefined() != 0;
        } else {
            formatter.ReadLength(components[index].length);
            valid = components[index].length.IsDefined() != 0;
        }
        // This check also runs after a failed read. The filter may already have passed the word
        // over, and then SkipWord finds a blank or line end and does nothing.
        if (!TTextFileStream::IsBlank(formatter.Peek()) && !formatter.AtLineEnd()) {
            formatter.SkipWord();
            valid = false;
        }
        return valid;
    };
    // Components 1 and 2 must be followed by more text on the line.
    const char* const endMessages[2] = {kOnlyOne, kOnlyTwo};
    // Trace for 10 20 followed by a line end: component 0 is valid with more text behind it, and
    // component 1 is valid but followed by the line end, so reading stops with the only-two
    // message. For 10 abc followed by a line end both messages are set, and the invalid one, set
    // last, is the one left.
    for (int index = 0; index < 2; ++index) {
        const bool valid = readComponent(index);
        formatter.SkipBlanks();
        const bool lineEnd = formatter.AtLineEnd();
        if (lineEnd || !valid) {
            if (lineEnd) {
                formatter.SetMessage(endMessages[index]);
            }
            if (!valid) {
                formatter.SetMessage(form.invalid[index]);
            }
            return;
        }
    }
    // There is no line-end test before the third component, because the loop's last pass has
    // already found more text on the line.
    if (!readComponent(2)) {
        formatter.SetMessage(form.invalid[2]);
        return;
    }
    for (int index = 0; index < 3; ++index) {
        StoreComponent(vector, form.kind, index, components[index]);
    }
    // The vector is defined only here, after all three components were stored.
    vector.SetDefined(1);
}

void TAPositionFilter::ReadPositionWithForm(TAStreamFormatter& formatter,
                                            TSpatialPosition& position, const TForm& form) {
    // A vector of the form's kind carries the triple. The position receives it through FromVector
    // whether or not the read succeeded.
    TPositionVector vector(form.kind);
    ReadWithForm(formatter, vector, form);
    position.FromVector(vector);
}

void TAPositionFilter::WriteWithForm(TAStreamFormatter& formatter, const TACoordSysVector& vector,
                                     const TForm& form, int blankWidth) {
    if (vector.IsUndefined()) {
        // A width of 12 gives 37 blanks. A negative width can make the count zero or less, and
        // then nothing is written.
        const int blanks = 3 * blankWidth + 1;
        if (blanks > 0) {
            formatter.WriteString(std::string(static_cast<std::size_t>(blanks), ' '));
        }
        return;
    }
    // Angles of a latitude-longitude triple get more decimals than lengths: 6 for the
    // seconds of degrees-minutes-seconds, 5 more for gon (1e-5 gon is about 0.16 mm on the
    // earth's surface).
    const int decimals = formatter.GetValueDecimals();
    // Only the latitude-longitude form, with the formatter's coordinate kind 1, changes decimals.
    // Other forms write every component with the value decimals as set.
    const bool replaceDecimals = form.kind == kPhiLambdaH && formatter.GetCoordinateKind() == 1;
    const std::string separator = formatter.GetSeparator();
    for (int index = 0; index < 3; ++index) {
        if (index > 0) {
            formatter.WriteString(separator);
        }
        const TComponent value = FetchComponent(vector, form.kind, index);
        if (form.angular[index]) {
            if (replaceDecimals) {
                // Radians and gon subunits keep the value decimals. With value decimals 4, gon
                // angles are written with 9.
                if (formatter.GetAngleFormat() == 3) {
                    formatter.SetValueDecimals(6);
                } else if (formatter.GetAngleFormat() == 1) {
                    formatter.SetValueDecimals(decimals + 5);
                }
            }
            formatter.WriteAngle(value.angle);
        } else {
            // Putting the decimals back before each length leaves the formatter as it was after
            // the triple, since the third component of every form is a length.
            if (replaceDecimals) {
                formatter.SetValueDecimals(decimals);
            }
            formatter.WriteLength(value.length);
        }
    }
}

void TAPositionFilter::WritePositionWithForm(TAStreamFormatter& formatter,
                                             const TSpatialPosition& position, const TForm& form) {
    // The position is first expressed in the form's kind. An undefined result is written as blanks
    // sized by the point layout's coordinate width.
    TPositionVector vector(form.kind);
    position.ToVector(vector, form.kind);
    WriteWithForm(formatter, vector, form, formatter.GetPointLayout().GetCoordinateWidth());
}

// All three components are lengths, and the messages follow the reading order x, y, z.
const TAPositionFilter::TForm TXYZPositionFilter::kForm = {kXYZ,
                                                           {false, false, false},
                                                           {"The <x> coordinate is not valid",
                                                            "The <y> coordinate is not valid",
                                                            "The <z> coordinate is not valid"}};

// Only Phi and Lambda are angles, read and written through the angle filter; H goes through the
// length filter.
const TAPositionFilter::TForm TPhiLambdaHPositionFilter::kForm = {
    kPhiLambdaH,
    {true, true, false},
    {"The <Phi> coordinate is not valid", "The <Lambda> coordinate is not valid",
     "The <H> coordinate is not valid"}};

const TAPositionFilter::TForm TXYHPositionFilter::kForm = {kXYH,
                                                           {false, false, false},
                                                           {"The <x> coordinate is not valid",
                                                            "The <y> coordinate is not valid",
                                                            "The <h> coordinate is not valid"}};

// The instance is created on first use and kept until the program ends. A function-local static is
// initialised once, even when the first calls come concurrently.
const TXYZPositionFilter& TXYZPositionFilter::Instance() {
    static const TXYZPositionFilter instance;
    return instance;
}

void TXYZPositionFilter::ReadVector(TAStreamFormatter& formatter, TACoordSysVector& vector) const {
    ReadWithForm(formatter, vector, kForm);
}

void TXYZPositionFilter::ReadPosition(TAStreamFormatter& formatter,
                                      TSpatialPosition& position) const {
    ReadPositionWithForm(formatter, position, kForm);
}

void TXYZPositionFilter::WriteVector(TAStreamFormatter& formatter,
                                     const TACoordSysVector& vector) const {
    WriteWithForm(formatter, vector, kForm, formatter.GetValueWidth());
}

void TXYZPositionFilter::WritePosition(TAStreamFormatter& formatter,
                                       const TSpatialPosition& position) const {
    WritePositionWithForm(formatter, position, kForm);
}

const TPhiLambdaHPositionFilter& TPhiLambdaHPositionFilter::Instance() {
    static const TPhiLambdaHPositionFilter instance;
    return instance;
}

void TPhiLambdaHPositionFilter::ReadVector(TAStreamFormatter& formatter,
                                           TACoordSysVector& vector) const {
    ReadWithForm(formatter, vector, kForm);
}

void TPhiLambdaHPositionFilter::ReadPosition(TAStreamFormatter& formatter,
                                             TSpatialPosition& position) const {
    ReadPositionWithForm(formatter, position, kForm);
}

void TPhiLambdaHPositionFilter::WriteVector(TAStreamFormatter& formatter,
                                            const TACoordSysVector& vector) const {
    WriteWithForm(formatter, vector, kForm, formatter.GetPointLayout().GetCoordinateWidth());
}

void TPhiLambdaHPositionFilter::WritePosition(TAStreamFormatter& formatter,
                                              const TSpatialPosition& position) const {
    WritePositionWithForm(formatter, position, kForm);
}

const TXYHPositionFilter& TXYHPositionFilter::Instance() {
    static const TXYHPositionFilter instance;
    return instance;
}

void TXYHPositionFilter::ReadVector(TAStreamFormatter& formatter, TACoordSysVector& vector) const {
    ReadWithForm(formatter, vector, kForm);
}

void TXYHPositionFilter::ReadPosition(TAStreamFormatter& formatter,
                                      TSpatialPosition& position) const {
    ReadPositionWithForm(formatter, position, kForm);
}

void TXYHPositionFilter::WriteVector(TAStreamFormatter& formatter,
                                     const TACoordSysVector& vector) const {
    WriteWithForm(formatter, vector, kForm, formatter.GetPointLayout().GetCoordinateWidth());
}

void TXYHPositionFilter::WritePosition(TAStreamFormatter& formatter,
                                       const TSpatialPosition& position) const {
    WritePositionWithForm(formatter, position, kForm);
}

} // namespace kelvo
