#pragma once

#include <cstddef>

// The decimal number that begins a text, as content writes numbers: an optional sign, digits
// with an optional fraction, and an optional exponent. Whatever follows is not read, so
// "12abc" is 12 and "0x10" is 0; a text that begins with no number ("-", "+inf", "nan") is 0.
// A number too large for a double is an infinity of its sign, as the C library reads it.
double readDecimalNumber(const char* text, std::size_t length);

// The number that the 15-digit text of `value` ("%.15g") reads back as, found without printing
// it: the value rounded to 15 significant digits (ties to even, as the C library prints) and
// read back to the nearest double. Done exactly for magnitudes from 1e-8 to below 1e15; false
// for every other value (zero, infinities, NaN included), which the caller prints and reads.
bool fifteenDigitReadBack(double value, double& readBack);
