#include "trinkets/src/rvar/DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

using decimal::exactPowersOfTen;
constexpr int largestExactPower = 22;

// What rounding took from magnitude * 10^scale to give the product, exactly.
double productError(double magnitude, int scale, double product)
{
  return std::fma(magnitude, exactPowersOfTen[scale], -product);
}

}  // namespace

// The 15 digits are the integer nearest to value * 10^(14 - e), where 10^e <= value < 10^(e+1).
// With an exact power of ten the product is exact as the sum of the rounded product and its
// error (a fused multiply-add gives that), so both the exponent and the rounding are decided on
// the exact value; the error is needed only where the rounded product lies on a boundary. The
// digits (below 2^53) divided by an exact power of ten then round once, as reading their text
// does.
bool fifteenDigitReadBackExactly(double value, double& readBack)
{
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
  // The nearest doubles to the powers of ten may put it one off.
  int exponent = decimal::decimalExponentByComparison(magnitude);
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
  const double power = exactPowersOfTen[14 - exponent];
  readBack = std::copysign(decimal::roundedDigits(magnitude, power, product) / power, value);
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

std::int32_t readDecimalInteger(const char* text)
{
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Digits only, as the C library reads whole numbers; counted in 64 bits, held past the ends.
  constexpr std::int64_t pastTheEnd = std::int64_t(INT32_MAX) + 1;
  std::int64_t value = 0;
  // Once past the end, more digits change nothing.
  for (; isDigit(*text) && value < pastTheEnd; ++text)
    value = std::min(value * 10 + (*text - '0'), pastTheEnd);
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX));
}
