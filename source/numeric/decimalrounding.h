#ifndef KELVO_NUMERIC_DECIMALROUNDING_H
#define KELVO_NUMERIC_DECIMALROUNDING_H

namespace kelvo {

// The number that fixed notation with `decimals` decimals writes for `value`: the exact
// binary value rounded to the nearest multiple of 10^-decimals, ties to even (as std::to_chars
// and the program's text writers round), returned as the double nearest to that decimal.
// Lets a writer see what its text will say before writing it (a 59.99997" that prints as
// 60.0000", a -1e-9 gon that prints as 400.0000 once shifted into [0, 400)).
//
// Non-finite values and negative decimals come back unchanged.
double RoundToDecimals(double value, int decimals);

} // namespace kelvo

#endif
