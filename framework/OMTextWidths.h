#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class OMFont;

// The widths of a text's runs in one font, from one measure of each character code. Every font
// measures a text as the sum of its characters, so a layout that tries a line one character or
// one word longer at a time need not measure the whole line again: a line as long as the text
// costs as much as the text, not its square.
class OMTextWidths {
 public:
  OMTextWidths(const OMFont& font, std::string_view text);

  // The width of characters [from, to), as the font's textWidth gives it for them: up to the
  // first NUL, where a C string ends.
  int width(std::size_t from, std::size_t to) const;

 private:
  std::vector<std::int64_t> sums_;
  std::vector<std::size_t> nuls_;
};
