/*
 * Stores the pixels of a bitmap at 1, 8, 16 (5-5-5), 24 or 32 bits and converts between COLORREF
 * and raw pixel values. A Surface either owns a zeroed buffer or wraps memory it is given with its
 * own stride. Rows may run top-down or bottom-up, and row() hides which. readRow and writeRow
 * carry raw values as uint32, and fillBlock fills rectangles by doubling copies. The 1- and 8-bit
 * depths map colours through a colour table, with a nearest-colour cache and a 5-5-5 copy that are
 * both rebuilt after the table changes.
 */
#include "platform/src/gdi/Surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace omgdi {

// COLORREF holds red in its low byte, while RGBQUAD stores blue first.
COLORREF colorOfQuad(const RGBQUAD& quad)
{
  return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

RGBQUAD quadOf(COLORREF color)
{
  return RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
}

// Squared RGB distance, at most 3×255² = 195075, which stays below the 1 << 30 that rawOf starts
// from.
int colorDistance(COLORREF a, COLORREF b)
{
  const int dr = GetRValue(a) - GetRValue(b);
  const int dg = GetGValue(a) - GetGValue(b);
  const int db = GetBValue(a) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

// Keeps the top five bits of each channel, with red in bits 10 to 14; white becomes 0x7FFF.
std::uint32_t pack555(COLORREF color)
{
  return (static_cast<std::uint32_t>(GetRValue(color) >> 3) << 10) |
         (static_cast<std::uint32_t>(GetGValue(color) >> 3) << 5) | (GetBValue(color) >> 3);
}

// For example, 31 widens to (31 << 3) | (31 >> 2) = 248 | 7 = 255.
COLORREF unpack555(std::uint32_t raw)
{
  // Five bits widen to eight by repeating the top bits, so that white stays white.
  auto widen = [](std::uint32_t five) { return static_cast<BYTE>((five << 3) | (five >> 2)); };
  return RGB(widen((raw >> 10) & 31), widen((raw >> 5) & 31), widen(raw & 31));
}

bool Surface::isSupportedDepth(int bitsPerPixel)
{
  return bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 ||
         bitsPerPixel == 32;
}

int Surface::strideFor(int width, int bitsPerPixel)
{
  // Rows are padded to whole 4-byte words, computed in 64 bits. A 3-pixel 24-bit row is (72 + 31)
  // / 32 × 4 = 12 bytes; a 10-pixel 1-bit row is 4 bytes.
  return static_cast<int>(((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
}

bool Surface::fitsInMemory(int width, int height, int bitsPerPixel)
{
  // The cap is 256 MiB. A 2550×3300 page at 24 bits takes 7652 × 3300 ≈ 25 MB.
  constexpr std::int64_t maxBytes = std::int64_t{1} << 28;
  return width > 0 && height > 0 &&
         static_cast<std::int64_t>(strideFor(width, bitsPerPixel)) * height <= maxBytes;
}

// calloc zeroes the pixels, and it is asked for at least one byte so that a zero-byte request
// cannot return null and throw.
Surface::Surface(int width, int height, int bitsPerPixel, bool topDown)
    : width_(width),
      height_(height),
      bitsPerPixel_(bitsPerPixel),
      stride_(strideFor(width, bitsPerPixel)),
      topDown_(topDown),
      owned_(static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(byteSize(), 1), 1))),
      pixels_(owned_.get())
{
  if (!owned_) throw std::bad_alloc();
  if (hasColorTable()) colorTable_.assign(std::size_t{1} << bitsPerPixel, RGBQUAD{0, 0, 0, 0});
}

// Wraps memory it does not own: owned_ stays empty, so the buffer is not freed here.
Surface::Surface(int width, int height, int bitsPerPixel, bool topDown, std::uint8_t* pixels,
                 int stride)
    : width_(width),
      height_(height),
      bitsPerPixel_(bitsPerPixel),
      stride_(stride),
      topDown_(topDown),
      pixels_(pixels)
{
  if (hasColorTable()) colorTable_.assign(std::size_t{1} << bitsPerPixel, RGBQUAD{0, 0, 0, 0});
}

std::uint8_t* Surface::row(int y)
{
  // On a bottom-up surface, row 0 is the last one in memory.
  return pixels_ + static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
}

const std::uint8_t* Surface::row(int y) const
{
  return pixels_ + static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
}

std::uint32_t Surface::pixelMask() const
{
  switch (bitsPerPixel_) {
    case 1:
      return 1;
    case 8:
      return 0xFF;
    case 16:
      return 0x7FFF;
    case 24:
      return 0xFFFFFF;
    default:
      return 0xFFFFFFFF;
  }
}

std::uint32_t Surface::rawPixel(int x, int y) const
{
  std::uint32_t raw = 0;
  readRow(x, y, 1, &raw);
  return raw;
}

void Surface::setRawPixel(int x, int y, std::uint32_t raw)
{
  writeRow(x, y, 1, &raw);
}

// The caller keeps x to x + n within the row. 16-bit pixels are little-endian with the top bit
// dropped, and 24-bit ones are stored B, G, R and read as 0xRRGGBB.
void Surface::readRow(int x, int y, int n, std::uint32_t* out) const
{
  const std::uint8_t* p = row(y);
  switch (bitsPerPixel_) {
    case 1:
      for (int i = 0; i < n; ++i) {
        const int px = x + i;
        out[i] = (p[px >> 3] >> (7 - (px & 7))) & 1;
      }
      break;
    case 8:
      for (int i = 0; i < n; ++i)
        out[i] = p[x + i];
      break;
    case 16:
      p += 2 * x;
      for (int i = 0; i < n; ++i, p += 2)
        out[i] = (p[0] | (p[1] << 8)) & 0x7FFF;
      break;
    case 24:
      p += 3 * x;
      for (int i = 0; i < n; ++i, p += 3)
        out[i] = p[0] | (p[1] << 8) | (p[2] << 16);
      break;
    default:
      p += 4 * x;
      for (int i = 0; i < n; ++i, p += 4) {
        out[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
      }
      break;
  }
}

void Surface::writeRow(int x, int y, int n, const std::uint32_t* in)
{
  std::uint8_t* p = row(y);
  switch (bitsPerPixel_) {
    case 1:
      // Only the addressed bits change; the other pixels sharing a byte keep theirs.
      for (int i = 0; i < n; ++i) {
        const int px = x + i;
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (px & 7));
        if (in[i] & 1) {
          p[px >> 3] |= bit;
        } else {
          p[px >> 3] &= static_cast<std::uint8_t>(~bit);
        }
      }
      break;
    case 8:
      for (int i = 0; i < n; ++i)
        p[x + i] = static_cast<std::uint8_t>(in[i]);
      break;
    case 16:
      p += 2 * x;
      for (int i = 0; i < n; ++i, p += 2) {
        p[0] = static_cast<std::uint8_t>(in[i]);
        // The unused top bit of a 16-bit pixel is always written as 0.
        p[1] = static_cast<std::uint8_t>((in[i] >> 8) & 0x7F);
      }
      break;
    case 24:
      p += 3 * x;
      for (int i = 0; i < n; ++i, p += 3) {
        p[0] = static_cast<std::uint8_t>(in[i]);
        p[1] = static_cast<std::uint8_t>(in[i] >> 8);
        p[2] = static_cast<std::uint8_t>(in[i] >> 16);
      }
      break;
    default:
      p += 4 * x;
      for (int i = 0; i < n; ++i, p += 4) {
        p[0] = static_cast<std::uint8_t>(in[i]);
        p[1] = static_cast<std::uint8_t>(in[i] >> 8);
        p[2] = static_cast<std::uint8_t>(in[i] >> 16);
        p[3] = static_cast<std::uint8_t>(in[i] >> 24);
      }
      break;
  }
}

namespace {

// Repeats the pixel at the start of `span` over all of it: the filled part doubles with each
// copy, so a stage-wide fill is a few block copies rather than a store per pixel.
void repeatFirstPixel(std::uint8_t* span, std::size_t pixelBytes, std::size_t length)
{
  // Each copy doubles the filled part. With 3-byte pixels and length 12, copies of 3 and then 6
  // bytes finish the fill.
  for (std::size_t filled = pixelBytes; filled < length;) {
    const std::size_t copied = std::min(filled, length - filled);
    std::memcpy(span + filled, span, copied);
    filled += copied;
  }
}

}  // namespace

void Surface::fillBlock(int x, int y, int n, int rows, std::uint32_t raw)
{
  if (n <= 0 || rows <= 0) return;
  // 1-bit pixels do not start on byte boundaries, so each row is written pixel by pixel.
  if (bitsPerPixel_ == 1) {
    const std::vector<std::uint32_t> values(static_cast<std::size_t>(n), raw);
    for (int r = 0; r < rows; ++r)
      writeRow(x, y + r, n, values.data());
    return;
  }
  // The block's rows follow one another in memory from its lowest one, which is its last row
  // on a bottom-up surface.
  const int lowest = topDown_ ? y : y + rows - 1;
  const std::size_t pixelBytes = static_cast<std::size_t>(bitsPerPixel_ / 8);
  const std::size_t span = pixelBytes * static_cast<std::size_t>(n);
  std::uint8_t* first = row(lowest) + pixelBytes * static_cast<std::size_t>(x);
  // Seeds the first pixel for repeatFirstPixel to spread.
  writeRow(x, lowest, 1, &raw);
  // This holds when the block spans whole unpadded rows, which then lie back to back in memory.
  if (span == static_cast<std::size_t>(stride_)) {
    // Whole rows without padding: one run.
    repeatFirstPixel(first, pixelBytes, span * static_cast<std::size_t>(rows));
    return;
  }
  repeatFirstPixel(first, pixelBytes, span);
  for (int r = 1; r < rows; ++r)
    std::memcpy(first + static_cast<std::size_t>(r) * stride_, first, span);
}

void Surface::setColorTable(UINT start, UINT count, const RGBQUAD* colors)
{
  // Entries past the table's end are ignored, and both caches, which depend on the table, are
  // dropped.
  for (UINT i = 0; i < count && start + i < colorTable_.size(); ++i) {
    colorTable_[start + i] = colors[i];
  }
  nearestCache_.clear();
  tableAs555_.clear();
}

const std::vector<std::uint16_t>& Surface::tableAs555() const
{
  // Built on first use after each table change.
  if (tableAs555_.empty()) {
    tableAs555_.resize(colorTable_.size());
    for (std::size_t i = 0; i < colorTable_.size(); ++i)
      tableAs555_[i] = static_cast<std::uint16_t>(pack555(colorOfQuad(colorTable_[i])) & 0x7FFF);
  }
  return tableAs555_;
}

COLORREF Surface::colorOf(std::uint32_t raw) const
{
  switch (bitsPerPixel_) {
    case 1:
    case 8:
      // An index past the table gives black.
      return raw < colorTable_.size() ? colorOfQuad(colorTable_[raw]) : 0;
    case 16:
      return unpack555(raw);
    default:
      return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
}

std::uint32_t Surface::rawOf(COLORREF color) const
{
  // The top byte is dropped, so colours differing only there share a cache entry.
  color &= 0xFFFFFF;
  switch (bitsPerPixel_) {
    case 16:
      return pack555(color);
    case 24:
    case 32:
      return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
             (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    default:
      break;
  }
  auto cached = nearestCache_.find(color);
  if (cached != nearestCache_.end()) return cached->second;
  // The nearest entry wins, the lowest index on ties, stopping at an exact match. An empty table
  // gives 0.
  std::uint32_t best = 0;
  int bestDistance = 1 << 30;
  for (std::size_t i = 0; i < colorTable_.size(); ++i) {
    const int distance = colorDistance(color, colorOfQuad(colorTable_[i]));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint32_t>(i);
      if (distance == 0) break;
    }
  }
  // Deep sources can bring many colours; keep the cache bounded.
  if (nearestCache_.size() > 65536) nearestCache_.clear();
  nearestCache_.emplace(color, best);
  return best;
}

}  // namespace omgdi
