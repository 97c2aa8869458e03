#ifndef KELVO_APP_RESULTS_TLISTINGWRITER_H
#define KELVO_APP_RESULTS_TLISTINGWRITER_H

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "projectframework/streamformatters/tfilelocation.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "projectframework/streamformatters/tpositiontablewriter.h"
#include "projectframework/streamformatters/ttablewriter.h"
#include "transformations/thelmerttransformation.h"

namespace kelvo {

class TCarriedPoints;
class TCrsRun;
class TEstimationModel;
class TPointFile;
class TPointPairObservation;
class TSpatialPoint;

// The base of the result writers (results listing, punch file, coordinates file): the output
// stream, the inputs of the run and the parts the files share (banner, name lists, point
// tables, residual table, EMQ line). Every text is written in Latin-1 and every line ends
// with a line feed alone.
//
// Set-up (OpenOutput), with p the active point file's precision, A and B its table settings
// and q the greater of them: the name width n is the active file's, or for a results file
// (empty error text) the greater of the active and passive files'; the stream is a
// TPointFormatter in mode 0 on the active point file's description (with the output
// location, when one was given, as the file to write), with the point layout (n, p + 9, p,
// 7, p, no flag, 9) and the table layout
// (n, q + 5, B, A, 7, B, A, no flag); its separator S is two blanks. The table-writer base
// and a position-table writer (coordinate triples, name cells) are bound to it.
//
// The writer owns the stream; CloseOutput (or the writer's destruction) closes the file.
// The writer never renames or removes the file. It only reads its inputs (the point files,
// the model, the carried points), so writers of different files may run at the same time. A point
// that cannot be converted may throw the text "incorrect value" from the frames; the caller
// discards the file then.
class TListingWriter : public TTableWriter {
public:
    // Gives the local date and time of the listing's "Fait:" line.
    using TClock = std::function<std::tm()>;

    // The tolerance the listings write as "UNDEFINED ".
    static constexpr double kUndefinedTolerance = -9999.0;

    TListingWriter();
    TListingWriter(const TListingWriter&) = delete;
    TListingWriter& operator=(const TListingWriter&) = delete;
    ~TListingWriter() override;

    // Replaces the clock (the current local time by default); tests fix the date with it.
    void SetClock(TClock clock);
    // The file to write: the stream is opened on a copy of the active point file's
    // description with this location. Without it, the active point file's own location is
    // the file written.
    void SetOutputLocation(const TFileLocation& location) { fOutputLocation = location; }
    // The transform list's points already carried into the new system, in list order, for
    // the writer to use instead of transforming each point itself (null: it transforms them;
    // so it does for positions beyond the table). Not owned; must outlive the writing.
    void SetCarriedPoints(const TCarriedPoints* carried) { fCarried = carried; }
    // A run in coordinate reference systems (not owned; null for other runs): the banner names
    // the new and the old CRS and the frame of the computation, whose x, y, z the tables give.
    void SetCrs(const TCrsRun* crs) { fCrs = crs; }
    // The current local time.
    static std::tm LocalTime();
    // The 24-character form of the C library's ctime without its line feed, in English
    // whatever the locale: "Mon Dec  4 11:31:05 2026" (the day padded to two places with a
    // blank).
    static std::string DateText(const std::tm& time);

    // The first point that could not be written (see SetPointFailure); empty when every
    // point was. Such a file is incomplete for a reason of the data, not of the file system.
    const std::string& GetPointFailure() const { return fPointFailure; }

    // The name width n and precision p of the set-up (0 before it).
    int GetListingNameWidth() const { return fNameWidth; }
    int GetPrecision() const { return fPrecision; }

protected:
    // The set-up above. The passive file, the transform list and the model may be null (the
    // error report has none of them). True when the file was opened; otherwise `reason` holds
    // the stream's opening message and nothing is written.
    bool OpenOutput(const std::string& title, double tolerance, const TPointFile& active,
                    const TPointFile* passive, const TPointFile* transformList,
                    const TEstimationModel* model, const std::string& errorText,
                    std::string& reason);
    // Flushes the stream's buffered output, then closes the file (deletes the stream). True
    // when every line reached the file system at that flush; otherwise false with the
    // reason.
    bool CloseOutput(std::string& reason);

    // The banner with this heading ("FICHIER OUTPUT", "FICHIER PUNCH"), ending with the
    // tolerance line (and the lines of the CRSs, see SetCrs) and an empty line.
    void WriteBanner(const std::string& heading);
    // An empty line and the lines naming the CRSs and the computation's frame (see SetCrs).
    void WriteCrsLines();
    // When the active file has more points than there are pairs: the "POINTS ACTIFS NON
    // TROUVÉ" heading and the active points whose name is nowhere in the passive list.
    void WriteMissingPoints(bool emptyLineAfter);
    // The header "NOM", "X(M)", "Y(M)", "Z(M)" of the point tables.
    void WritePointTableHeader();
    // One row of a point table: name cell, S, the triple.
    void WritePointRow(const std::string& name, const TPositionVector& position);
    // The rows of the transform list carried into the new system.
    void WriteTransformListRows();
    // The residual table of the accepted (active) or rejected observations: title, header,
    // rows; then the EMQ line (accepted) or an empty line (rejected).
    void WriteResidualTable(bool accepted);
    // An empty line and the EMQ line of the accepted observations.
    void WriteEmqLine();
    // EMQ = sqrt(sum(DD^2) / k) in millimetres over the k accepted observations, DD the
    // length of H(x) - X; 0 when no observation is accepted.
    double ComputeEmq() const;
    // True when some observation is rejected.
    bool HasRejected() const;

    // H applied to the observation's old position.
    TPositionVector TransformedOld(const TPointPairObservation& observation) const;
    // H applied to the position of the transform-list point at this list position, carried
    // into "ZCS" first when it was not read in 3D Cartesian coordinates (taken from the
    // carried points when the writer has them). False when the point has no usable position.
    bool TransformedPoint(std::size_t position, const TSpatialPoint& point,
                          TPositionVector& out) const;

    // Writes the separator `count` times.
    void WriteSeparator(int count = 1);
    void WriteText(const std::string& text);
    void EndLine();
    // The name left-aligned in the width (a longer name is written whole).
    void WriteNameCell(const std::string& name, int width);

    TPointFormatter* GetStream() const { return fStream.get(); }
    TPositionTableWriter& GetPositionWriter() { return fPositions; }
    const TPointFile* GetActiveFile() const { return fActive; }
    const TPointFile* GetPassiveFile() const { return fPassive; }
    const TPointFile* GetTransformList() const { return fTransformList; }
    const TEstimationModel* GetModel() const { return fModel; }
    const std::string& GetErrorText() const { return fErrorText; }
    const std::string& GetTitle() const { return fTitle; }
    double GetTolerance() const { return fTolerance; }
    // The coordinate width w = p + 9.
    int GetCoordinateWidthW() const { return fPrecision + 9; }
    // Records the first point that could not be written, as "Point <name>: <what>" without
    // a line feed; CloseOutput then fails with it as the reason.
    void SetPointFailure(const std::string& failure) {
        if (fPointFailure.empty()) {
            fPointFailure = failure;
        }
    }

private:
    std::unique_ptr<TPointFormatter> fStream;
    TPositionTableWriter fPositions;
    std::string fErrorText;
    std::string fTitle;
    double fTolerance = kUndefinedTolerance;
    const TPointFile* fActive = nullptr;
    const TPointFile* fPassive = nullptr;
    const TPointFile* fTransformList = nullptr;
    const TEstimationModel* fModel = nullptr;
    // H(x) = m R x + T from the model's final omega, phi, kappa, m and T; null without model.
    std::unique_ptr<THelmertTransformation> fTransformation;
    int fNameWidth = 0;
    int fPrecision = 0;
    std::string fPointFailure;
    TClock fClock;
    const TCarriedPoints* fCarried = nullptr;
    const TCrsRun* fCrs = nullptr;
    std::optional<TFileLocation> fOutputLocation;
};

} // namespace kelvo

#endif
