#ifndef KELVO_APP_ESTIMATION_TPARAMETERGROUP_H
#define KELVO_APP_ESTIMATION_TPARAMETERGROUP_H

#include <string>

#include "numeric/tangletriple.h"
#include "numeric/tfreevector.h"
#include "numeric/tscalar.h"

namespace kelvo {

// A group of parameters of the similarity transformation (translation, orientation or scale)
// with one free flag and one index per component. A free component is estimated and holds
// its column in the design matrix as index; a component that is not free keeps its value.
// Components are numbered from 0 (x, y, z; omega, phi, kappa; the scale is component 0).
class TParameterGroup {
public:
    virtual ~TParameterGroup() = default;

    // 1, 3 components are the sizes in use.
    int GetComponentCount() const { return fCount; }
    std::string GetName() const { return fName; }
    void SetName(const std::string& name) { fName = name; }

    // Free flag: 1 estimated, 0 held. A component outside 0 ... count - 1 reads 0 and is not
    // written.
    int IsFree(int component) const;
    void SetFree(int component, int flag);
    // The component's index into the parameter vector; -1 outside 0 ... count - 1.
    int GetIndex(int component) const;
    void SetIndex(int component, int index);

protected:
    // count components (1 to 3), each free with index 0; empty name.
    explicit TParameterGroup(int count);
    TParameterGroup(const TParameterGroup&) = default;
    TParameterGroup& operator=(const TParameterGroup&) = default;

private:
    std::string fName;
    int fCount;
    int fFree[3] = {1, 1, 1};
    int fIndex[3] = {0, 0, 0};
};

// tx, ty, tz in metres, as free vectors of the 3D Cartesian system (id 0). Each of the five
// vectors is (0, 0, 0), defined, at creation. In the estimation the current value is the
// translation of the centroid-reduced coordinates until the solution replaces it by the
// absolute translation T.
class TTranslationParameters : public TParameterGroup {
public:
    TTranslationParameters();

    const TFreeVector& GetAPriori() const { return fAPriori; }
    const TFreeVector& GetSecond() const { return fSecond; }
    const TFreeVector& GetCurrent() const { return fCurrent; }
    const TFreeVector& GetIncrement() const { return fIncrement; }
    const TFreeVector& GetStandardDeviation() const { return fStandardDeviation; }
    void SetAPriori(const TFreeVector& value) { fAPriori = value; }
    void SetSecond(const TFreeVector& value) { fSecond = value; }
    void SetCurrent(const TFreeVector& value) { fCurrent = value; }
    void SetIncrement(const TFreeVector& value) { fIncrement = value; }
    void SetStandardDeviation(const TFreeVector& value) { fStandardDeviation = value; }

private:
    TFreeVector fAPriori;
    TFreeVector fSecond;
    TFreeVector fCurrent;
    TFreeVector fIncrement;
    TFreeVector fStandardDeviation;
};

// omega, phi, kappa in radians (fFirst, fSecond, fThird of each triple), the angles of
// R = R3(kappa) R2(phi) R1(omega). The four triples hold defined zero angles at creation.
class TOrientationParameters : public TParameterGroup {
public:
    TOrientationParameters();

    const TAngleTriple& GetAPriori() const { return fAPriori; }
    const TAngleTriple& GetCurrent() const { return fCurrent; }
    const TAngleTriple& GetIncrement() const { return fIncrement; }
    const TAngleTriple& GetStandardDeviation() const { return fStandardDeviation; }
    void SetAPriori(const TAngleTriple& value) { fAPriori = value; }
    void SetCurrent(const TAngleTriple& value) { fCurrent = value; }
    void SetIncrement(const TAngleTriple& value) { fIncrement = value; }
    void SetStandardDeviation(const TAngleTriple& value) { fStandardDeviation = value; }

    // Component 0 of a triple is omega, 1 phi, any other kappa.
    static TAngle& Component(TAngleTriple& triple, int component);
    static const TAngle& Component(const TAngleTriple& triple, int component);

    // r[row][col] = R of the current angles (TRotationMatrix, convention 0).
    void GetCurrentRotation(double (&r)[3][3]) const;
    // The current angles become AnglesOfRotation(r).
    void SetCurrentRotation(const double (&r)[3][3]);
    // Angles omega, phi, kappa (radians, defined) of a proper rotation r[row][col] such that
    // R3(kappa) R2(phi) R1(omega) gives r back within a few units of epsilon, for every
    // rotation: omega = atan2(-r21, r22) (0 when both are 0), then from M = r R1(omega)^T,
    // which is R3(kappa) R2(phi), phi = atan2(m20, m22) in [-pi/2, pi/2] and
    // kappa = atan2(m01, m11). Away from phi = +-pi/2 these are the usual angles. At
    // phi = +-pi/2 omega and kappa turn about the same axis and only their sum or difference is
    // fixed by r: omega then takes whatever direction rounding has left in r21 and r22 and
    // kappa makes up the rest, so the angles are one valid decomposition of r. (Taking phi
    // from r20 and kappa from r10, r00 as well would lose that consistency near the lock.)
    static TAngleTriple AnglesOfRotation(const double (&r)[3][3]);

private:
    TAngleTriple fAPriori;
    TAngleTriple fCurrent;
    TAngleTriple fIncrement;
    TAngleTriple fStandardDeviation;
};

// The scale factor m (dimensionless). The five scalars are 0.0, defined, at creation; the
// estimation starts from m = 1.
class TScaleParameter : public TParameterGroup {
public:
    TScaleParameter();

    const TScalar& GetAPriori() const { return fAPriori; }
    const TScalar& GetSecond() const { return fSecond; }
    const TScalar& GetCurrent() const { return fCurrent; }
    const TScalar& GetIncrement() const { return fIncrement; }
    const TScalar& GetStandardDeviation() const { return fStandardDeviation; }
    void SetAPriori(const TScalar& value) { fAPriori = value; }
    void SetSecond(const TScalar& value) { fSecond = value; }
    void SetCurrent(const TScalar& value) { fCurrent = value; }
    void SetIncrement(const TScalar& value) { fIncrement = value; }
    void SetStandardDeviation(const TScalar& value) { fStandardDeviation = value; }

private:
    TScalar fAPriori;
    TScalar fSecond;
    TScalar fCurrent;
    TScalar fIncrement;
    TScalar fStandardDeviation;
};

} // namespace kelvo

#endif
