#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// The decimal number that begins a text, as content writes numbers: an optional sign, digits
// with an optional fraction, and an optional exponent. Whatever follows is not read, so
// "12abc" is 12 and "0x10" is 0; a text that begins with no number ("-", "+inf", "nan") is 0.
// A number too large for a double is an infinity of its sign, as the C library reads it.
double readDecimalNumber(const char* text, std::size_t length);

// The whole number that begins a text as native code takes numbers from scripts, settings and
// arguments: leading white space passed over, an optional sign, the digits that follow (as the
// C library reads whole numbers: "2.7" is 2, "1e3" is 1), held at the ends of 32 bits
// ("4294967296" is 2147483647). A null text is 0.
std::int32_t readDecimalInteger(const char* text);

// The number that the 15-digit text of `value` ("%.15g") reads back as, found without printing
// it: the value rounded to 15 significant digits (ties to even, as the C library prints) and
// read back to the nearest double. Done exactly for magnitudes from 1e-8 to below 1e15; false
// for every other value (zero, infinities, NaN included), which the caller prints and reads.
// The common case is inline: arithmetic stores a number at every step.
bool fifteenDigitReadBackExactly(double value, double& readBack);

namespace decimal {
// The powers of ten that a double holds exactly.
inline constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal exponent of a magnitude from 1e-8 to below 1e15 (10^e <= magnitude < 10^(e+1)),
// against the nearest doubles to the powers of ten, by comparisons rather than arithmetic: the
// processor predicts them (the numbers of one statement mostly stay in one decade) and goes on
// without waiting for the number, where arithmetic on its bits would hold up the product.
[[gnu::always_inline]] inline int decimalExponentByComparison(double magnitude)
{
  if (magnitude < 1e3) {
    if (magnitude < 1e-3) {
      if (magnitude < 1e-6) return magnitude < 1e-7 ? -8 : -7;
      if (magnitude < 1e-5) return -6;
      return magnitude < 1e-4 ? -5 : -4;
    }
    if (magnitude < 1e0) {
      if (magnitude < 1e-2) return -3;
      return magnitude < 1e-1 ? -2 : -1;
    }
    if (magnitude < 1e1) return 0;
    return magnitude < 1e2 ? 1 : 2;
  }
  if (magnitude < 1e9) {
    if (magnitude < 1e6) {
      if (magnitude < 1e4) return 3;
      return magnitude < 1e5 ? 4 : 5;
    }
    if (magnitude < 1e7) return 6;
    return magnitude < 1e8 ? 7 : 8;
  }
  if (magnitude < 1e12) {
    if (magnitude < 1e10) return 9;
    return magnitude < 1e11 ? 10 : 11;
  }
  if (magnitude < 1e13) return 12;
  return magnitude < 1e14 ? 13 : 14;
}

// The integer nearest to magnitude * power (a power of ten held exactly), ties to even, from
// the rounded product, below 2^50. Adding and taking away 2^52 gives the product's nearest
// integer; a product halfway between two integers after its rounding is decided by the exact
// product (none is a true tie, which stays even). Short of the half the exact product cannot
// reach it, being within half the rounded product's last place.
[[gnu::always_inline]] inline double roundedDigits(double magnitude, double power, double product)
{
  constexpr double integerShift = 4503599627370496.0;
  double digits = (product + integerShift) - integerShift;
  const double dropped = product - digits;
  if (std::fabs(dropped) == 0.5) {
    const double error = std::fma(magnitude, power, -product);
    if (error != 0.0 && (error > 0.0) == (dropped > 0.0)) digits += dropped > 0.0 ? 1.0 : -1.0;
  }
  return digits;
}
}  // namespace decimal

// The common case: a product strictly between 1e14 and 1e15 has the right exponent; the
// digits divided by the exact power of ten then round once, as reading their text does. A
// product on the edge of that range takes the exact road.
[[gnu::always_inline]] inline bool fifteenDigitReadBack(double value, double& readBack)
{
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
  const double power =
      decimal::exactPowersOfTen[14 - decimal::decimalExponentByComparison(magnitude)];
  const double product = magnitude * power;
  if (!(product > 1e14 && product < 1e15)) return fifteenDigitReadBackExactly(value, readBack);
  readBack = std::copysign(decimal::roundedDigits(magnitude, power, product) / power, value);
  return true;
}
