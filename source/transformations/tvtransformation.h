#ifndef KELVO_TRANSFORMATIONS_TVTRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TVTRANSFORMATION_H

namespace kelvo {

class TRotationMatrix;
class TFreeVector;
class TPositionVector;

// Something that carries orientations, free vectors and positions in place: the root of the
// affine transformations and of the frame transformations. Each operation returns whether
// it acted; a transformation that refuses leaves its argument untouched.
class TVTransformation {
public:
    virtual bool TransformOrientation(TRotationMatrix& matrix) const = 0;
    virtual bool TransformVector(TFreeVector& vector) const = 0;
    virtual bool TransformPosition(TPositionVector& position) const = 0;

protected:
    TVTransformation() = default;
    TVTransformation(const TVTransformation&) = default;
    TVTransformation& operator=(const TVTransformation&) = default;
    ~TVTransformation() = default;
};

} // namespace kelvo

#endif
