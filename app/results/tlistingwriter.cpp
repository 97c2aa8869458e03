/*
 * Writes the parts that the result listings share into one output file through a TPointFormatter.
 * OpenOutput must come first: it stores the run's inputs, builds the Helmert transformation H once
 * from the model, derives the name width and precision, opens the stream and binds the
 * table-writer base and the position-table writer to it. CloseOutput flushes the stream, unbinds
 * both writers and deletes the stream. Between those two calls the Write* methods emit the banner,
 * the CRS lines, the missing-point list, the point tables and the residual tables, each line
 * closed by EndLine. A point that cannot be written does not stop the writing: its failure text is
 * kept, and CloseOutput returns it as the reason.
 */
#include "results/tlistingwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "crs/tcrsrun.h"
#include "estimation/tcarriedpoints.h"
#include "estimation/testimationmodel.h"
#include "estimation/tpointpair.h"
#include "input/tlatin1text.h"
#include "input/tpointfile.h"
#include "numeric/tangletriple.h"
#include "numeric/tlength.h"
#include "points/tspatialpoint.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {

namespace {

// The separator S. WriteSeparator writes it between cells, the formatter is given it as its own
// separator, and WriteTriple puts it between the three coordinates.
const char* const kSeparator = "  ";

// The program's name in large letters: eleven lines of 111 characters and one of 107.
const char* const kBannerLetters[12] = {
    "        ***        ***      **************      ***                 ***        ***    "
    "     ********            ",
    "        ***       ***       **************      ***                 ***        ***    "
    "   ************          ",
    "        ***     ***         ***                 ***                  ***      ***     "
    "  ****      ****         ",
    "        ***   ***           ***                 ***                  ***      ***     "
    "  ***        ***         ",
    "        *** ***             ***                 ***                   ***    ***      "
    "  ***        ***         ",
    "        ******              **********          ***                   ***    ***      "
    "  ***        ***         ",
    "        *******             **********          ***                    ***  ***       "
    "  ***        ***         ",
    "        ***  ***            ***                 ***                    ***  ***       "
    "  ***        ***         ",
    "        ***    ***          ***                 ***                     ******        "
    "  ***        ***         ",
    "        ***      ***        ***                 ***                     ******        "
    "  ****      ****         ",
    "        ***       ***       **************      **************           ****         "
    "   ************          ",
    "        ***        ***      **************      **************            **          "
    "     ********        ",
};

// The notice under the version line (28 characters, so that its line is as wide as the
// version line: 32 + 28 + 40 = 100).
const char* const kNotice = "Transformation de Helmert 3D";

} // namespace

// The position writer starts bound to no stream until OpenOutput binds it. The clock defaults to
// LocalTime, so the "Fait:" line shows the current local time.
TListingWriter::TListingWriter() : fPositions(nullptr, 0), fClock(&TListingWriter::LocalTime) {}

TListingWriter::~TListingWriter() = default;

void TListingWriter::SetClock(TClock clock) {
    fClock = std::move(clock);
}

// localtime_r fills this caller-owned tm instead of returning the C library's shared static
// buffer, so writers running at the same time do not overwrite each other's result.
std::tm TListingWriter::LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string TListingWriter::DateText(const std::tm& time) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Weekday and month are clamped into the ranges of the two tables, so an out-of-range field
    // cannot index past them; for example tm_wday 7 gives "Sat" and tm_mon -1 gives "Jan".
    const int day = std::clamp(time.tm_wday, 0, 6);
    const int month = std::clamp(time.tm_mon, 0, 11);
    char text[64];
    // %3d pads day 4 to two blanks and a digit, giving "Dec  4" as ctime does. %.2d turns 5
    // minutes into "05". tm_year counts years from 1900, which is why 1900 is added.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[day], kMonths[month],
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, 1900 + time.tm_year);
    return text;
}

bool TListingWriter::OpenOutput(const std::string& title, double tolerance,
                                const TPointFile& active, const TPointFile* passive,
                                const TPointFile* transformList, const TEstimationModel* model,
                                const std::string& errorText, std::string& reason) {
    // Every input is replaced on each call, and H is reset first, so a later call without a model
    // leaves no transformation from an earlier run.
    fTitle = title;
    fTolerance = tolerance;
    fActive = &active;
    fPassive = passive;
    fTransformList = transformList;
    fModel = model;
    fErrorText = errorText;
    // Built once: every transformed point of the file uses the same H.
    fTransformation.reset();
    // Only a run with a model gets H. Without a model fTransformation stays null.
    if (model != nullptr) {
        fTransformation = std::make_unique<THelmertTransformation>(model->BuildTransformation());
    }

    fPrecision = active.GetPrecision();
    const int settingA = active.GetTableSettingA();
    const int settingB = active.GetTableSettingB();
    // q, the greater table setting, sets the second table width q + 5; for example settings 3 and
    // 4 give 9.
    const int q = std::max(settingA, settingB);
    fNameWidth = active.GetNameWidth();
    // With an active width of 8 and a passive width of 12, a results file gets n = 12, while an
    // error report keeps 8.
    if (errorText.empty() && passive != nullptr) {
        fNameWidth = std::max(fNameWidth, passive->GetNameWidth());
    }
    // With p = 3 the coordinate cells are 12 wide with 3 decimals, the same width w that
    // GetCoordinateWidthW returns later.
    const TPointLayout pointLayout(fNameWidth, fPrecision + 9, fPrecision, 7, fPrecision, false, 9);
    const TTableLayout tableLayout(fNameWidth, q + 5, settingB, settingA, 7, settingB, settingA,
                                   false);
    TStreamDescription description(active);
    // Only the copied description gets the output location; the active point file's own
    // description is left as it was.
    if (fOutputLocation) {
        description.SetLocation(*fOutputLocation);
    }
    fStream = std::make_unique<TPointFormatter>(0, description, pointLayout, tableLayout);
    // A non-empty message after construction means the file could not be opened. Both writers are
    // unbound and the stream is dropped, so the text methods, which test fStream, write nothing.
    if (!fStream->GetMessage().empty()) {
        reason = fStream->GetMessage();
        fStream.reset();
        SetFormatter(nullptr);
        fPositions = TPositionTableWriter(nullptr, 0);
        return false;
    }
    // The separator is set before the writers are bound, so every cell they write already uses S.
    fStream->SetSeparator(kSeparator);
    SetFormatter(fStream.get());
    fPositions = TPositionTableWriter(fStream.get(), 0);
    return true;
}

bool TListingWriter::CloseOutput(std::string& reason) {
    // Reasons are checked in this order: the file was never opened, then the first point failure,
    // then the flush. A point failure therefore skips the explicit Flush call and wins over any
    // write error.
    bool complete = fStream != nullptr;
    if (!complete) {
        reason = "the output file was not opened";
    } else if (!fPointFailure.empty()) {
        complete = false;
        reason = fPointFailure;
    } else if (!fStream->Flush()) {
        complete = false;
        // The system's reason, for instance "No space left on device".
        const int error = fStream->GetWriteError();
        // GetWriteError gives the system error number. 0 means the system gave none, and a generic
        // text is used instead.
        reason = error != 0 ? std::strerror(error) : "the file could not be written";
    }
    // Unbinding happens on every path, so after CloseOutput nothing is written until the next
    // OpenOutput.
    SetFormatter(nullptr);
    fPositions = TPositionTableWriter(nullptr, 0);
    fStream.reset();
    return complete;
}

void TListingWriter::WriteSeparator(int count) {
    for (int i = 0; i < count; ++i) {
        WriteText(kSeparator);
    }
}

void TListingWriter::WriteText(const std::string& text) {
    if (fStream != nullptr) {
        // The width is reset to 0 before each text, so a width left by an earlier cell cannot pad
        // or align the text.
        fStream->SetWidth(0);
        fStream->WriteString(text);
    }
}

void TListingWriter::EndLine() {
    if (fStream != nullptr) {
        fStream->EndLine();
    }
}

void TListingWriter::WriteNameCell(const std::string& name, int width) {
    // Name cells go through the position writer so that they share its left-aligned layout with
    // the coordinate rows.
    fPositions.WriteLeftCell(name, width);
}

void TListingWriter::WriteBanner(const std::string& heading) {
    EndLine();
    WriteText(std::string(106, '*'));
    EndLine();
    EndLine();
    for (const char* line : kBannerLetters) {
        WriteText(line);
        EndLine();
    }
    EndLine();
    // The banner texts hold Latin-1 bytes as hex escapes, because the file is written in Latin-1.
    WriteText(std::string(47, ' ') + "\xC0 VOTRE SERVICE" + std::string(49, ' '));
    EndLine();
    EndLine();
    WriteText(std::string(49, ' ') + "Kelvo v2.0 " + std::string(40, ' '));
    EndLine();
    WriteText(std::string(32, ' ') + kNotice + std::string(40, ' '));
    EndLine();
    EndLine();
    WriteText(std::string(107, '*'));
    EndLine();
    WriteText(std::string(41, ' ') + "----- " + heading + " -----");
    EndLine();
    WriteText(std::string(107, '*'));
    EndLine();
    EndLine();

    WriteSeparator();
    WriteText("Transformation Effectu\xE9"
              "e: ");
    WriteSeparator();
    WriteText(fTitle);
    EndLine();
    EndLine();

    WriteSeparator();
    WriteText("Fait: ");
    WriteSeparator();
    // The date comes from fClock, so a clock set with SetClock fixes this line.
    WriteText(DateText(fClock()));
    EndLine();
    EndLine();
    EndLine();

    WriteSeparator();
    WriteText("Tolerance de rejet des points actifs: ");
    WriteSeparator();
    // This is an exact comparison with the sentinel. Any other value, negative ones included, is
    // written as a real 10 wide with 7 decimals.
    if (fTolerance == kUndefinedTolerance) {
        WriteText("UNDEFINED ");
    } else {
        WriteReal(10, 7, fTolerance);
    }
    EndLine();
    // The CRS lines appear only when SetCrs was called with a run before the banner was written.
    if (fCrs != nullptr) {
        WriteCrsLines();
    }
    EndLine();
}

void TListingWriter::WriteCrsLines() {
    // PROJ's names are UTF-8; one that Latin-1 cannot hold is left out.
    const auto crsText = [](const TCrs& crs) {
        std::string name;
        return crs.GetDefinition() +
               (TLatin1Text::FromUtf8(crs.GetName(), name) ? " (" + name + ")" : std::string());
    };
    EndLine();
    WriteSeparator();
    WriteText("Nouveau syst\xE8me:        ");
    WriteText(crsText(fCrs->GetNew()));
    EndLine();
    WriteSeparator();
    WriteText("Ancien syst\xE8me:         ");
    WriteText(crsText(fCrs->GetOld()));
    EndLine();
    WriteSeparator();
    WriteText("Rep\xE8re du calcul:       ");
    const TComputationFrame& frame = fCrs->GetFrame();
    if (frame.GetKind() == TComputationFrame::TKind::kGeocentric) {
        WriteText("g\xE9ocentrique X, Y, Z");
    } else {
        // The origin is stored in radians and printed in degrees with 9 decimals; for example 0.8
        // rad becomes "45.836623610".
        const double degrees = 180.0 / 3.14159265358979323846;
        char origin[96];
        std::snprintf(origin, sizeof origin, "%.9f, %.9f", frame.GetOriginLatitude() * degrees,
                      frame.GetOriginLongitude() * degrees);
        WriteText(std::string("local est, nord, haut au centre du site (latitude, longitude: ") +
                  origin + ")");
    }
    EndLine();
}

void TListingWriter::WriteMissingPoints(bool emptyLineAfter) {
    // Dereferences both the model and the passive file, so it is only for runs that have both.
    const std::size_t pairs = fModel->GetObservations().Size();
    // A negative point count is clamped to 0 before the size_t cast so that it cannot wrap into a
    // huge number. With 10 active points and 8 pairs the list is written; with 8 and 8 nothing is
    // written.
    if (static_cast<std::size_t>(std::max(fActive->GetPointCount(), 0)) <= pairs) {
        return;
    }
    WriteSeparator();
    WriteText("POINTS ACTIFS NON TROUV\xC9");
    EndLine();
    for (const TSpatialPoint& point : fActive->GetPointList()) {
        if (fPassive->GetPointList().Find(point.GetNameText()) == nullptr) {
            WriteSeparator();
            // The names here are 20 wide whatever the name width n.
            WriteLeftCell(20, point.GetNameText());
            EndLine();
        }
    }
    if (emptyLineAfter) {
        EndLine();
    }
}

void TListingWriter::WritePointTableHeader() {
    const int w = GetCoordinateWidthW();
    WriteLeftCellSep(fNameWidth, "NOM");
    WriteCellSep(w, "X(M)");
    WriteCellSep(w, "Y(M)");
    WriteCellSep(w, "Z(M)");
    EndLine();
}

void TListingWriter::WritePointRow(const std::string& name, const TPositionVector& position) {
    WriteNameCell(name, fNameWidth);
    WriteSeparator();
    fPositions.WriteTriple(GetCoordinateWidthW(), fPrecision, 1, kSeparator, position);
    EndLine();
}

void TListingWriter::WriteTransformListRows() {
    const TSpatialPointList& points = fTransformList->GetPointList();
    // The list index is passed on so that the entries of the carried table match the list order. A
    // point that cannot be carried is recorded, only the first such failure being kept, and then
    // skipped, so the remaining rows are still written but CloseOutput fails.
    for (std::size_t i = 0; i < points.Size(); ++i) {
        const TSpatialPoint& point = points[i];
        TPositionVector position(0);
        if (!TransformedPoint(i, point, position)) {
            SetPointFailure("Point " + point.GetNameText() +
                            ": cannot be carried into the new system");
            continue;
        }
        WritePointRow(point.GetNameText(), position);
    }
}

void TListingWriter::WriteResidualTable(bool accepted) {
    const int w = GetCoordinateWidthW();
    EndLine();
    EndLine();
    WriteText(accepted ? "COORDONN\xC9"
                         "ES POINTS ACTIFS ANCIEN SYST\xC8"
                         "ME DANS LE NOUVEAU SYST\xC8"
                         "ME"
                       : "COORDONN\xC9"
                         "ES POINTS ACTIFS HORS TOLERANCE DANS LE NOUVEAU SYST\xC8"
                         "ME");
    EndLine();
    EndLine();
    WriteLeftCellSep(fNameWidth, "NOM");
    WriteCellSep(w, "X(M)");
    WriteCellSep(w, "Y(M)");
    WriteCellSep(w, "Z(M)");
    // The residual columns are w - 5 wide; with p = 3 that is 7.
    WriteCellSep(w - 5, "DX(mm)");
    WriteCellSep(w - 5, "DY(mm)");
    WriteCellSep(w - 5, "DZ(mm)");
    WriteCellSep(w - 5, "DD(mm)");
    EndLine();

    for (const TPointPairObservation& observation : fModel->GetObservations()) {
        // IsActive returns an int, which is compared as nonzero against `accepted`: a true
        // `accepted` keeps the active observations, a false one keeps the rejected ones.
        if ((observation.IsActive() != 0) != accepted) {
            continue;
        }
        const TPositionVector transformed = TransformedOld(observation);
        // The residual d = H(old) - new. Its length DD fills the last column.
        const TFreeVector d = transformed - observation.GetNewPosition();
        WriteNameCell(observation.GetPair().GetNameText(), fNameWidth);
        WriteSeparator();
        fPositions.WriteTriple(w, fPrecision, 1, kSeparator, transformed);
        WriteSeparator();
        if (fStream != nullptr) {
            // The vector format is set just before WriteVector, so the values of d and its length
            // use width w - 5 and p decimals rather than the coordinate settings.
            fStream->SetLengthFormat(2);
            fStream->SetValueWidth(w - 5);
            fStream->SetValueDecimals(fPrecision);
            fStream->WriteVector(d);
            WriteSeparator();
            fStream->WriteLength(d.GetLength());
        }
        EndLine();
    }
    if (accepted) {
        WriteEmqLine();
    } else {
        EndLine();
    }
}

void TListingWriter::WriteEmqLine() {
    EndLine();
    WriteSeparator(3);
    WriteText("*** EMQ DD = ");
    WriteSeparator();
    WriteReal(7, 4, ComputeEmq());
    WriteSeparator();
    WriteText("***");
    EndLine();
}

double TListingWriter::ComputeEmq() const {
    // Lengths in metres are squared and multiplied by 10^6 to give mm². For example, DD values of
    // 0.002 and 0.004 m give 4 + 16 = 20, divided by 2 that is 10, and the root, 3.1623, is
    // written 7 wide with 4 decimals.
    double sum = 0.0;
    int count = 0;
    for (const TPointPairObservation& observation : fModel->GetObservations()) {
        if (observation.IsActive() == 0) {
            continue;
        }
        const double dd =
            (TransformedOld(observation) - observation.GetNewPosition()).GetLength().GetValue();
        sum += dd * dd * 1000000.0;
        ++count;
    }
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}

bool TListingWriter::HasRejected() const {
    // Stops at the first rejected observation.
    for (const TPointPairObservation& observation : fModel->GetObservations()) {
        if (observation.IsActive() == 0) {
            return true;
        }
    }
    return false;
}

TPositionVector TListingWriter::TransformedOld(const TPointPairObservation& observation) const {
    // H is applied to a copy of the old position; the observation itself is not changed.
    TPositionVector position = observation.GetOldPosition();
    fTransformation->TransformPosition(position);
    return position;
}

bool TListingWriter::TransformedPoint(std::size_t position, const TSpatialPoint& point,
                                      TPositionVector& out) const {
    // A carried table takes over only for positions inside it, and its Get result decides the
    // outcome. Later positions are converted here.
    if (fCarried != nullptr && position < fCarried->Size()) {
        return fCarried->Get(position, out);
    }
    TPositionVector carried(0);
    // The point is converted into the factory's frame 0, then H is applied. Both steps must
    // succeed, and `out` is assigned only after they do, so on failure it keeps its earlier value.
    if (!TEstimationModel::CartesianPosition(point, TRefSystemFactory::Instance().FrameById(0),
                                             carried) ||
        !fTransformation->TransformPosition(carried)) {
        return false;
    }
    out = carried;
    return true;
}

} // namespace kelvo
