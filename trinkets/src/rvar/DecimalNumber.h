#pragma once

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
