/*
 * Holds prefix sums of per-character widths, so the width of any run is one subtraction. A
 * 256-entry cache measures each byte value through the font once. NUL positions are stored in
 * ascending order, so width stops at the first NUL.
 */
#include "framework/OMTextWidths.h"

#include <algorithm>
#include <array>
#include <climits>

#include "framework/OMFont.h"

OMTextWidths::OMTextWidths(const OMFont& font, std::string_view text)
{
  // A font object measures a character through the system each time: each code once.
  constexpr int unmeasured = INT_MIN;
  std::array<int, 256> widths;
  widths.fill(unmeasured);
  sums_.reserve(text.size() + 1);
  sums_.push_back(0);
  for (const char c : text) {
    // Before the push, sums_.size() - 1 is this character's index. The indices arrive in order, so
    // nuls_ stays sorted for lower_bound.
    if (c == '\0') nuls_.push_back(sums_.size() - 1);
    int& measured = widths[static_cast<unsigned char>(c)];
    if (measured == unmeasured) {
      const char alone[2] = {c, '\0'};
      measured = font.textWidth(alone);
    }
    sums_.push_back(sums_.back() + measured);
  }
}

int OMTextWidths::width(std::size_t from, std::size_t to) const
{
  const std::size_t last = sums_.size() - 1;
  to = std::min(to, last);
  from = std::min(from, to);
  if (const auto nul = std::lower_bound(nuls_.begin(), nuls_.end(), from); nul != nuls_.end())
    to = std::min(to, *nul);
  // For "ab\0c", width(0, 4) finds the NUL at 2, so it answers sums_[2]. The 64-bit sum is clamped
  // into int.
  return static_cast<int>(std::clamp<std::int64_t>(sums_[to] - sums_[from], INT_MIN, INT_MAX));
}
