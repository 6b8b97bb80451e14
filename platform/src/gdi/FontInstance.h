#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wingdi.h>

namespace omgdi {

// One face at one size: its text metrics and its glyphs, rasterized without antialiasing.
// What one instance may cost is held whatever the size or the face asks for: the em height
// is held at emLimit pixels, a glyph larger than glyphAreaLimit pixels is left without ink,
// and the glyph bitmaps kept stay within bitmapBudget bytes (more are drawn again as needed).
class FontInstance {
 public:
  static constexpr int emLimit = 2048;
  static constexpr std::int64_t glyphAreaLimit = std::int64_t{2 * emLimit} * (2 * emLimit);
  static constexpr std::size_t bitmapBudget = std::size_t{1} << 20;

  // A rendered glyph, one bit a pixel.
  struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen position to the first ink column
    int top = 0;   // from the baseline up to the first ink row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> bits;  // rows of stride() bytes, leftmost pixel in the high bit

    int stride() const { return (width + 7) / 8; }
    bool inked(int x, int y) const
    {
      return (bits[static_cast<std::size_t>(y) * stride() + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
  };

  // Where a glyph's ink can lie, from its outline alone: columns from the pen position, rows
  // from the baseline downwards; right and bottom exclusive.
  struct Reach {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  // Opens the face file; `height` is the logical font's height (negative = character height,
  // positive = cell height, 0 = the default). False when the file cannot be read.
  static std::unique_ptr<FontInstance> open(void* library, const std::string& path, long index,
                                            const LOGFONTA& logFont, bool emboldenSynthetically,
                                            const std::string& familyName);
  ~FontInstance();

  const TEXTMETRICA& metrics() const { return metrics_; }
  const std::string& familyName() const { return familyName_; }
  // Measuring needs no bitmap: the advance and the reach come from the outline.
  int advance(unsigned char code) { return outline(code).advance; }
  Reach reach(unsigned char code) { return outline(code).reach; }
  // The rendered glyph; valid until the next call, which may let it go.
  const Glyph& glyph(unsigned char code);
  // The sum of the advances, held within the range of an int.
  int textWidth(const char* text, int count);
  int underlinePosition() const { return underlinePosition_; }
  int underlineThickness() const { return underlineThickness_; }
  std::size_t bitmapBytes() const { return bitmapBytes_; }
  void dropBitmaps();

  // The Windows-1252 character as Unicode.
  static std::uint32_t unicodeOf(unsigned char code);

 private:
  struct Outline {
    bool loaded = false;
    int advance = 0;
    Reach reach;
  };
  struct Kept {
    bool rendered = false;
    Glyph glyph;
  };

  FontInstance() = default;
  const Outline& outline(unsigned char code);
  // Loads the glyph's scaled outline (emboldened when the face asks for it) into the face's slot.
  bool load(unsigned char code);
  void render(unsigned char code, Glyph& glyph);

  void* face_ = nullptr;
  TEXTMETRICA metrics_{};
  std::string familyName_;
  bool embolden_ = false;
  int underlinePosition_ = 1;
  int underlineThickness_ = 1;
  std::array<Outline, 256> outlines_{};
  std::array<Kept, 256> kept_{};
  std::size_t bitmapBytes_ = 0;
};

}  // namespace omgdi
