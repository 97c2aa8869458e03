#ifndef KELVO_NUMERIC_UNITS_H
#define KELVO_NUMERIC_UNITS_H

// Angle units of the whole system. Angles are radians inside the library and gon in the
// listings and in the registry's constants.
//
// pi is the double nearest to the true value, the same bits as std::acos(-1.0); the other
// constants are the correctly rounded quotients computed from it, exactly what the
// expressions below give at run time.

namespace kelvo::units {

constexpr double kPi = 3.141592653589793;
constexpr double kGonPerRadian = 200.0 / kPi;
constexpr double kRadiansPerGon = kPi / 200.0;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kRadiansPerDegree = kPi / 180.0;

} // namespace kelvo::units

#endif
