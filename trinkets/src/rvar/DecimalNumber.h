#pragma once

#include <cstddef>

// The decimal number that begins a text, as content writes numbers: an optional sign, digits
// with an optional fraction, and an optional exponent. Whatever follows is not read, so
// "12abc" is 12 and "0x10" is 0; a text that begins with no number ("-", "+inf", "nan") is 0.
// A number too large for a double is an infinity of its sign, as the C library reads it.
double readDecimalNumber(const char* text, std::size_t length);
