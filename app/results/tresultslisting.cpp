/*
 * Writes the results listing section by section between OpenOutput, which opens the file, and
 * CloseOutput, whose result each public method returns. WriteResults stores the two point counts
 * and picks the optional sections from those counts and from the observations' active flags. The
 * private section writers read the model back through GetModel and use the precision and column
 * widths the listing writer gives. WriteErrorReport passes no passive file, transform list or
 * model, and writes only the banner and the error text. Each line is built from separator, text
 * and cell calls and ended by EndLine.
 */
#include "results/tresultslisting.h"

#include <cmath>

#include "estimation/testimationmodel.h"
#include "estimation/tpointpair.h"
#include "input/tpointfile.h"
#include "numeric/tangletriple.h"
#include "numeric/trotationmatrix.h"

namespace kelvo {

namespace {

// The inner line of the parameter box, written between the box's titled lines by the boxLine
// lambda.
const char* const kBoxLine =
    "*                                                                                  *";

// The value, or 0.0 when it rounds to zero at these decimals: an element such as -sin(0)
// would otherwise be printed as "-0.000000000000".
double ZeroIfRoundedAway(double value, int decimals) {
    // The threshold is half a unit in the last printed decimal. With decimals 12 it is 0.5e-12, so
    // -1e-13 becomes 0.0, while 6e-13 is kept and prints as 0.000000000001.
    return std::fabs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
}

} // namespace

TResultsListing::~TResultsListing() = default;

bool TResultsListing::WriteResults(const std::string& title, double tolerance,
                                   const TPointFile& active, const TPointFile& passive,
                                   const TEstimationModel& model, const TPointFile& transformList,
                                   std::string& reason) {
    // The passive file, the transform list and the model are passed by address. The error report
    // passes null for all three and a non-empty error text, where this call passes an empty one.
    if (!OpenOutput(title, tolerance, active, &passive, &transformList, &model, "", reason)) {
        return false;
    }
    // The counts are set only once the file is open, so a failed open leaves whatever counts the
    // object held before.
    fActiveCount = active.GetPointCount();
    fPassiveCount = passive.GetPointCount();

    WriteBanner("FICHIER OUTPUT");
    WriteMissingPoints(true);
    // More observations than active ones means at least one pair was rejected. With 12
    // observations and 10 active, two names are listed.
    if (model.GetObservations().Size() > model.GetObservations().CountActive()) {
        WriteRejectedNames();
    }
    WriteParameterBlock();
    WriteActiveTable();
    // The residual table called with true comes first. The second table, called with false,
    // follows only when HasRejected reports a rejected point.
    WriteResidualTable(true);
    if (HasRejected()) {
        WriteResidualTable(false);
    }
    // With 8 active and 12 passive points the passive table is written; with 8 and 8 it is left
    // out.
    if (fActiveCount < fPassiveCount) {
        WritePassiveTable();
    }
    // The result is CloseOutput's, together with the reason it gives.
    return CloseOutput(reason);
}

bool TResultsListing::WriteErrorReport(const std::string& title, double tolerance,
                                       const TPointFile& active, const std::string& errorText,
                                       std::string& reason) {
    if (!OpenOutput(title, tolerance, active, nullptr, nullptr, nullptr, errorText, reason)) {
        return false;
    }
    WriteBanner("FICHIER OUTPUT");
    EndLine();
    WriteText("Kelvo terminated under the following error conditions: ");
    EndLine();
    WriteText(errorText);
    EndLine();
    return CloseOutput(reason);
}

void TResultsListing::WriteRejectedNames() {
    WriteSeparator();
    // The literal is split right after the hex escape so that the escape ends there and the
    // letters after it stay plain text.
    WriteText("POINTS ACTIFS HORS TOL\xC9"
              "RANCE:");
    EndLine();
    for (const TPointPairObservation& observation : GetModel()->GetObservations()) {
        // A rejected observation is one whose active flag is 0. Each one gets its own line, with
        // the name left-aligned in 20 characters.
        if (observation.IsActive() == 0) {
            WriteSeparator();
            WriteLeftCell(20, observation.GetPair().GetNameText());
            EndLine();
        }
    }
}

void TResultsListing::WriteParameterBlock() {
    const int p = GetPrecision();
    const TEstimationModel& model = *GetModel();
    const TAngleTriple& estimated = model.GetOrientation().GetCurrent();
    const TRotationMatrix rotation(0, estimated.fFirst.GetRadians(), estimated.fSecond.GetRadians(),
                                   estimated.fThird.GetRadians());
    // The matrix from the angles as estimated; the angles printed with phi within 100 gon.
    const TAngleTriple angles = WithPhiWithinRightAngle(estimated);
    const TFreeVector& translation = model.GetTranslation().GetCurrent();
    const auto boxLine = [this]() {
        WriteSeparator();
        WriteText(kBoxLine);
        EndLine();
    };

    EndLine();
    WriteSeparator();
    WriteText("**************** INFORMATION CONCERNANT LES PARAMETRES CALCUL\xC9"
              "S ********************");
    EndLine();
    boxLine();
    WriteSeparator();
    WriteText(
        "*                         TERMES DE LA MATRICE DE ROTATION:                        *");
    EndLine();
    boxLine();
    // Three rows of three cells, each written as "Rrc = " followed by a 17-wide value with p + 7
    // decimals, so p = 5 gives 12 decimals. Two separators follow the first two cells and one
    // follows the last, before the closing "*".
    for (int row = 0; row < 3; ++row) {
        WriteSeparator();
        WriteText("* ");
        WriteSeparator();
        for (int col = 0; col < 3; ++col) {
            WriteText("R" + std::to_string(row + 1) + std::to_string(col + 1) + " = ");
            WriteReal(17, p + 7, ZeroIfRoundedAway(rotation.GetElement(row, col), p + 7));
            WriteSeparator(col < 2 ? 2 : 1);
        }
        WriteText("*");
        EndLine();
    }
    boxLine();
    WriteSeparator();
    WriteText(
        "*        ANGLES DE ROTATION (Gons):               VECTEUR DE TRANSLATION (M):      *");
    EndLine();
    boxLine();
    const char* const angleNames[3] = {"OMEGA(x) = ", "PHI(y) =   ", "KAPPA(z) = "};
    const TAngle* const angleValues[3] = {&angles.fFirst, &angles.fSecond, &angles.fThird};
    const char* const translationNames[3] = {"TX = ", "TY = ", "TZ = "};
    const TLength translationValues[3] = {translation.GetX(), translation.GetY(),
                                          translation.GetZ()};
    // Each line pairs an angle with the translation component on the same axis. The angle gets p +
    // 5 decimals in 17 characters and the translation p decimals in 16, so p = 4 gives 9 and 4
    // decimals.
    for (int i = 0; i < 3; ++i) {
        WriteSeparator();
        WriteText("*");
        WriteSeparator(4);
        WriteText(angleNames[i]);
        WriteAngleCell(17, p + 5, 1, *angleValues[i]);
        WriteText(" ");
        WriteSeparator(6);
        WriteText(translationNames[i]);
        WriteLengthCell(16, p, 1, translationValues[i]);
        WriteSeparator(6);
        WriteText("*");
        EndLine();
    }
    boxLine();
    WriteSeparator();
    WriteText("*                     COEFFICIENT D'\xC9"
              "CHELLE:");
    // The scale factor gets the matrix's p + 7 decimals, but not the rounding to zero applied to
    // the matrix elements.
    WriteReal(17, p + 7, model.GetScale().GetCurrent().GetValue());
    WriteSeparator(11);
    WriteText("*");
    EndLine();
    boxLine();
    WriteSeparator();
    WriteText(std::string(84, '*'));
    EndLine();
    EndLine();
    EndLine();
}

void TResultsListing::WriteActiveTable() {
    const int n = GetListingNameWidth();
    const int w = GetCoordinateWidthW();
    WriteText("COORDONN\xC9"
              "ES POINTS ACTIFS");
    EndLine();
    EndLine();
    // The widths of the two group headers come from the name width n and the coordinate width w.
    // With n = 10 and w = 15 both are 49 characters.
    WriteCellSep(n + 2 * w + 9, "NOUVEAU SYST\xC8"
                                "ME");
    WriteCellSep(3 * w + 4, "ANCIEN SYST\xC8"
                            "ME");
    EndLine();
    WriteLeftCellSep(n, "NOM");
    for (const char* header : {"X(M)", "Y(M)", "Z(M)", "X(M)", "Y(M)", "Z(M)"}) {
        WriteCellSep(w, header);
    }
    EndLine();
    // Every observation gets a row, rejected ones included. The row holds the name padded to n,
    // then the new and the old position, each as three w-wide coordinates at the listing
    // precision.
    for (const TPointPairObservation& observation : GetModel()->GetObservations()) {
        WriteNameCell(observation.GetPair().GetNameText(), n);
        WriteSeparator();
        GetPositionWriter().WriteTriple(w, GetPrecision(), 1, "  ", observation.GetNewPosition());
        WriteSeparator();
        GetPositionWriter().WriteTriple(w, GetPrecision(), 1, "  ", observation.GetOldPosition());
        EndLine();
    }
}

void TResultsListing::WritePassiveTable() {
    // The leading empty line separates this table from the residual tables that WriteResults
    // writes just before it.
    EndLine();
    WriteText("COORDONN\xC9"
              "ES POINTS PASSIFS DANS LE NOUVEAU SYST\xC8"
              "ME");
    EndLine();
    EndLine();
    WritePointTableHeader();
    WriteTransformListRows();
}

} // namespace kelvo
