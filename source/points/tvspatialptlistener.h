#ifndef KELVO_POINTS_TVSPATIALPTLISTENER_H
#define KELVO_POINTS_TVSPATIALPTLISTENER_H

#include "points/tspatialpointname.h"

namespace kelvo {

// Told by a spatial point about its changes. Each operation receives a copy of the point's
// name as it is after the change (valid for the call only); the point never passes itself,
// so a listener identifies the point by its name alone.
class TVSpatialPtListener {
public:
    virtual ~TVSpatialPtListener() = default;

    virtual void DescriptionChanged(const TSpatialPointName& name) = 0;
    virtual void NameChanged(const TSpatialPointName& name) = 0;
    virtual void PositionChanged(const TSpatialPointName& name) = 0;
    virtual void TagValueChanged(const TSpatialPointName& name) = 0;
    virtual void StateChanged(const TSpatialPointName& name) = 0;

protected:
    TVSpatialPtListener() = default;
    TVSpatialPtListener(const TVSpatialPtListener&) = default;
    TVSpatialPtListener& operator=(const TVSpatialPtListener&) = default;
};

} // namespace kelvo

#endif
