#ifndef KELVO_APP_INPUT_TPOINTFILE_H
#define KELVO_APP_INPUT_TPOINTFILE_H

#include "points/tspatialpointlist.h"
#include "projectframework/streamformatters/tstreamdescription.h"

namespace kelvo {

// One point file of a project (the active file, the passive file, or the transform list of
// passive points to carry into the new system): where the file is and how its points are
// written (the stream description), the points read from it and how many the list took.
//
// A new point file reads and writes x, y, z in a new local frame (frame code 9, coordinate
// kind 0) in metres and gon, with 7 decimals, table settings 5 and 7 and the name width 7.
// The frame code stays a code until points are read or written (ResolveFrame), so the
// keywords of the input files may change it as often as they like.
//
// The point file owns its point list; it can be neither copied nor moved, since the listed
// points refer to their list.
class TPointFile : public TStreamDescription {
public:
    TPointFile();
    TPointFile(const TPointFile&) = delete;
    TPointFile& operator=(const TPointFile&) = delete;
    ~TPointFile() override;

    virtual TSpatialPointList& GetPointList();
    virtual const TSpatialPointList& GetPointList() const;
    // Called for every point the list takes.
    virtual void IncrementPointCount();
    virtual int GetPointCount() const;

private:
    TSpatialPointList fPoints;
    int fPointCount = 0;
};

} // namespace kelvo

#endif
