#ifndef KELVO_FRAMES_TREFERENCEELLIPSOID_H
#define KELVO_FRAMES_TREFERENCEELLIPSOID_H

#include <string>

#include "numeric/tangle.h"

namespace kelvo {

// A reference ellipsoid of revolution: semi-major axis a (metres), first eccentricity squared
// e2, flattening f, semi-minor axis b = (1 - f) a and second eccentricity squared
// e'2 = e2 / (1 - e2). Construct with a name, then call exactly one of the two setters; until
// then every quantity is 0. Ellipsoids are owned by the registry and never change after
// construction. Latitudes and azimuths are radians.
class TReferenceEllipsoid {
public:
    explicit TReferenceEllipsoid(const std::string& name);
    TReferenceEllipsoid(const TReferenceEllipsoid&) = delete;
    TReferenceEllipsoid& operator=(const TReferenceEllipsoid&) = delete;

    virtual ~TReferenceEllipsoid() = default;
    virtual std::string GetName() const { return fName; }
    virtual double GetSemiMajorAxis() const { return fA; }
    virtual double GetEccentricity() const;
    virtual double GetEccentricitySquared() const { return fE2; }
    virtual double GetFlattening() const { return fF; }
    virtual double GetSemiMinorAxis() const { return fB; }
    virtual double GetSecondEccentricity() const;
    virtual double GetSecondEccentricitySquared() const { return fSecondE2; }
    // N = a / W, W^2 = 1 - e2 sin^2(latitude).
    virtual double PrimeVerticalRadius(double latitude) const;
    virtual double PrimeVerticalRadius(const TAngle& latitude) const;
    // M = a (1 - e2) / W^3.
    virtual double MeridianRadius(double latitude) const;
    virtual double MeridianRadius(const TAngle& latitude) const;
    // R = N / (1 + e'2 cos^2(latitude) cos^2(azimuth)).
    virtual double NormalSectionRadius(double latitude, double azimuth) const;
    virtual double NormalSectionRadius(const TAngle& latitude, const TAngle& azimuth) const;
    virtual void SetId(int id) { fId = id; }
    virtual int GetId() const { return fId; }

    // f = 1 - sqrt(1 - e2).
    void SetAxisAndEccentricity(double a, double e2);
    // f = 1 / inverseFlattening, e2 = f (2 - f).
    void SetAxisAndInverseFlattening(double a, double inverseFlattening);

private:
    void DeriveAxes();

    double fA = 0.0;
    double fE2 = 0.0;
    double fF = 0.0;
    double fB = 0.0;
    double fSecondE2 = 0.0;
    std::string fName;
    int fId = 0;
};

} // namespace kelvo

#endif
