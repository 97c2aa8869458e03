#ifndef KELVO_TESTS_APP_ESTIMATIONFIXTURE_H
#define KELVO_TESTS_APP_ESTIMATIONFIXTURE_H

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/stubframe.h"
#include "frames/tvreferenceframe.h"
#include "numeric/tangle.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "points/tspatialorientation.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointlist.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo {
namespace testing {

// A stand-in frame. It stores position vectors as given and answers every kind with the
// stored vector, so a frame that stores plane coordinates plus height (system 2) answers
// kind 0 in that system, as a projection frame does. Converting a position into another
// frame adds a fixed offset to the components, binds them to the 3D Cartesian system and
// moves the position to the target; a refusing frame finds no route.
class TStandInFrame : public TStubFrame {
public:
    explicit TStandInFrame(std::string name, double dx = 0.0, double dy = 0.0, double dz = 0.0)
        : TStubFrame(std::move(name), 99), fOffset{dx, dy, dz} {}

    void Refuse() { fRefuses = true; }
    int GetConversionCount() const { return fConversions; }

    bool IsGraphFrame() const override { return true; }
    bool ConvertPosition(TSpatialPosition& attribute, TVReferenceFrame* target) override {
        ++fConversions;
        if (fRefuses) {
            return false;
        }
        const TPositionVector& v = attribute.GetVector();
        attribute.SetFrame(target);
        attribute.SetVector(TPositionVector(v.GetComponent(0) + fOffset[0],
                                            v.GetComponent(1) + fOffset[1],
                                            v.GetComponent(2) + fOffset[2], 0));
        return true;
    }

private:
    double fOffset[3];
    bool fRefuses = false;
    int fConversions = 0;
};

struct TVec3 {
    double x, y, z;
};

// A point to put into a list: name, coordinates and state mark (0 plain, 1 "!", 2 "?").
struct TPointRecord {
    std::string name;
    TVec3 position;
    int state = 0;
};

// Adds the points to the list, each held by the frame in the coordinate system of this kind
// (0: x, y, z; 2: x, y, h).
inline void AddPoints(TSpatialPointList& list, const std::vector<TPointRecord>& records,
                      TVReferenceFrame* frame, int kind = 0) {
    for (const TPointRecord& record : records) {
        TSpatialPoint point;
        point.SetNameTextSilently(record.name);
        point.SetPosition(std::make_unique<TSpatialPosition>(
            frame, record.position.x, record.position.y, record.position.z, kind));
        point.SetState(record.state);
        point.SetListener(nullptr);
        list.AddPoint(point);
        point.SetListener(nullptr);
    }
}

// Seven parameters of X = m R x + T, angles in radians, R = R3(kappa) R2(phi) R1(omega).
struct TSimilarityParameters {
    double omega, phi, kappa, scale, tx, ty, tz;
};

// R3(kappa) R2(phi) R1(omega), multiplied out here from the elementary rotations.
inline void HandRotation(double omega, double phi, double kappa, double r[3][3]) {
    const double c1 = std::cos(omega), s1 = std::sin(omega);
    const double c2 = std::cos(phi), s2 = std::sin(phi);
    const double c3 = std::cos(kappa), s3 = std::sin(kappa);
    const double r1[3][3] = {{1, 0, 0}, {0, c1, s1}, {0, -s1, c1}};
    const double r2[3][3] = {{c2, 0, -s2}, {0, 1, 0}, {s2, 0, c2}};
    const double r3[3][3] = {{c3, s3, 0}, {-s3, c3, 0}, {0, 0, 1}};
    double r21[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r21[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                r21[i][j] += r2[i][k] * r1[k][j];
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                r[i][j] += r3[i][k] * r21[k][j];
            }
        }
    }
}

inline TVec3 Apply(const TSimilarityParameters& h, const TVec3& p) {
    double r[3][3];
    HandRotation(h.omega, h.phi, h.kappa, r);
    const double q[3] = {p.x, p.y, p.z};
    double out[3];
    const double t[3] = {h.tx, h.ty, h.tz};
    for (int i = 0; i < 3; ++i) {
        out[i] = h.scale * (r[i][0] * q[0] + r[i][1] * q[1] + r[i][2] * q[2]) + t[i];
    }
    return {out[0], out[1], out[2]};
}

// count old-system points spread uniformly over a box of +-half metres (per axis) around
// centre, and their images under h plus Gaussian noise of sigma metres per coordinate. Names
// P0, P1, ...
inline void MakeCommonPoints(const TSimilarityParameters& h, int count, TVec3 centre, TVec3 half,
                             double sigma, unsigned seed, std::vector<TPointRecord>& oldPoints,
                             std::vector<TPointRecord>& newPoints) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(-1.0, 1.0);
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
    oldPoints.clear();
    newPoints.clear();
    for (int i = 0; i < count; ++i) {
        const std::string name = "P" + std::to_string(i);
        const TVec3 x{centre.x + half.x * spread(random), centre.y + half.y * spread(random),
                      centre.z + half.z * spread(random)};
        TVec3 image = Apply(h, x);
        if (sigma > 0.0) {
            image.x += noise(random);
            image.y += noise(random);
            image.z += noise(random);
        }
        oldPoints.push_back({name, x, 0});
        newPoints.push_back({name, image, 0});
    }
}

// The same over +-halfSize metres in x and y and a tenth of that in z.
inline void MakeCommonPoints(const TSimilarityParameters& h, int count, TVec3 centre,
                             double halfSize, double sigma, unsigned seed,
                             std::vector<TPointRecord>& oldPoints,
                             std::vector<TPointRecord>& newPoints) {
    MakeCommonPoints(h, count, centre, TVec3{halfSize, halfSize, 0.1 * halfSize}, sigma, seed,
                     oldPoints, newPoints);
}

} // namespace testing
} // namespace kelvo

#endif
