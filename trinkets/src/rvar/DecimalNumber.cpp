#include "trinkets/src/rvar/DecimalNumber.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

const char* pastDigits(const char* at, const char* end)
{
  while (at < end && isDigit(*at))
    ++at;
  return at;
}

// Where the unsigned number at the start ends: digits with an optional fraction, then an
// exponent when digits follow its letter (and sign). Null when there is no digit before it.
const char* endOfUnsignedNumber(const char* text, const char* end)
{
  const char* at = pastDigits(text, end);
  bool digits = at != text;
  if (at < end && *at == '.') {
    const char* fraction = at + 1;
    at = pastDigits(fraction, end);
    digits = digits || at != fraction;
  }
  if (!digits) return nullptr;
  if (at < end && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent < end && (*exponent == '+' || *exponent == '-')) ++exponent;
    const char* past = pastDigits(exponent, end);
    if (past != exponent) at = past;
  }
  return at;
}

double readUnsigned(const char* text, const char* end)
{
  // A plain whole number of up to 18 digits is exact in 64 bits; its one rounding into the
  // double is the right one.
  const char* digitsEnd = pastDigits(text, end);
  if (digitsEnd == end && end - text <= 18) {
    std::uint64_t whole = 0;
    for (const char* at = text; at < end; ++at)
      whole = whole * 10 + static_cast<std::uint64_t>(*at - '0');
    return static_cast<double>(whole);
  }
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(text, end, value, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) {
    // Beyond a double's range: the C library's infinity or (nearly) zero. The text holds
    // nothing but the decimal number here, so the library reads no other form.
    value = std::strtod(std::string(text, end).c_str(), nullptr);
  }
  return value;
}

// The powers of ten that a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largestExactPower = 22;

// The nearest doubles to 10^-8 ... 10^15, for a guess.
constexpr double roughPowersOfTen[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1,
                                       1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// What rounding took from magnitude * 10^scale to give the product, exactly.
double productError(double magnitude, int scale, double product)
{
  return std::fma(magnitude, exactPowersOfTen[scale], -product);
}

// floor(binary exponent * log10(2)), in integers (78913 / 2^18 is log10(2) closely enough):
// the decimal exponent of a magnitude from 1e-8 to below 1e15, or one short of it.
int decimalExponentGuess(double magnitude)
{
  const int binaryExponent =
      static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023;
  return (binaryExponent * 78913) >> 18;
}

// The integer nearest to a product below 2^50, ties to even: what adding and taking away 2^52
// leaves.
double nearestInteger(double product)
{
  constexpr double integerShift = 4503599627370496.0;
  return (product + integerShift) - integerShift;
}

// The 15 digits are the integer nearest to value * 10^(14 - e), where 10^e <= value < 10^(e+1).
// With an exact power of ten the product is exact as the sum of the rounded product and its
// error (a fused multiply-add gives that), so both the exponent and the rounding are decided on
// the exact value; the error is needed only where the rounded product lies on a boundary. The
// digits (below 2^53) divided by an exact power of ten then round once, as reading their text
// does.
bool readBackExactly(double value, double& readBack)
{
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
  int exponent = decimalExponentGuess(magnitude);
  double product = 0.0;
  for (int tries = 0;; ++tries) {
    const int scale = 14 - exponent;
    if (tries == 3 || scale < 0 || scale > largestExactPower) return false;
    product = magnitude * exactPowersOfTen[scale];
    // The rounded product is below 1e14 only when the exact one is, and above 1e15 only when
    // the exact one is; on either, the error decides.
    if (product < 1e14 || (product == 1e14 && productError(magnitude, scale, product) < 0.0)) {
      --exponent;
    } else if (product > 1e15 ||
               (product == 1e15 && productError(magnitude, scale, product) >= 0.0)) {
      ++exponent;
    } else {
      break;
    }
  }
  double digits = nearestInteger(product);
  const double dropped = product - digits;
  // A product halfway between two integers is decided by the error: none is a true tie, which
  // stays even; otherwise the exact value lies beyond the half or short of it. Short of the half
  // the error cannot reach it: it is at most half the product's last place.
  if (std::fabs(dropped) == 0.5) {
    const double error = productError(magnitude, 14 - exponent, product);
    if (error != 0.0 && (error > 0.0) == (dropped > 0.0)) digits += dropped > 0.0 ? 1.0 : -1.0;
  }
  readBack = std::copysign(digits / exactPowersOfTen[14 - exponent], value);
  return true;
}

}  // namespace

// The common case without the error: a product strictly between 1e14 and 1e15 has the right
// exponent, and one that is not halfway between two integers rounds to the nearer.
bool fifteenDigitReadBack(double value, double& readBack)
{
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
  int exponent = decimalExponentGuess(magnitude);
  if (magnitude >= roughPowersOfTen[exponent + 9]) ++exponent;
  const int scale = 14 - exponent;
  if (scale < 0 || scale > largestExactPower) return readBackExactly(value, readBack);
  const double product = magnitude * exactPowersOfTen[scale];
  const double digits = nearestInteger(product);
  if (!(product > 1e14 && product < 1e15) || std::fabs(product - digits) == 0.5) {
    return readBackExactly(value, readBack);
  }
  readBack = std::copysign(digits / exactPowersOfTen[scale], value);
  return true;
}

double readDecimalNumber(const char* text, std::size_t length)
{
  if (!text) return 0.0;
  const char* end = text + length;
  const char* at = text;
  const bool negative = at < end && *at == '-';
  if (at < end && (*at == '-' || *at == '+')) ++at;
  const char* numberEnd = endOfUnsignedNumber(at, end);
  if (!numberEnd) return 0.0;
  const double value = readUnsigned(at, numberEnd);
  return negative ? -value : value;
}
