/*
 * Wraps one FreeType face sized for a logical font. open picks the pixel size from the font's
 * height and fills Windows-style text metrics from the face's OS/2 and hhea tables. Single-byte
 * codes are mapped through Windows-1252 to Unicode before glyphs are loaded. Each code's advance
 * and pixel reach are measured once and cached in outlines_. Rendered one-bit bitmaps are cached
 * in kept_ with a running byte count, and FontCatalog may drop them at any time while the
 * measurements stay. The face is freed in the destructor.
 */
#include "platform/src/gdi/FontInstance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace omgdi {

namespace {

// face_ is held as void*, so every use casts it back here.
FT_Face asFace(void* face)
{
  return static_cast<FT_Face>(face);
}

// Converts font units to whole pixels, rounding to nearest: 1854 units at 16 ppem in a 2048-unit
// em is 14.48, so 14.
int scaled(double units, double ppem, double em)
{
  return static_cast<int>(std::lround(units * ppem / em));
}

// Pixels from 26.6 coordinates, held where sums of a few of them stay within an int.
constexpr FT_Pos pixelLimit = FT_Pos{1} << 24;

// Floors a 26.6 value: 130 (2.03 px) gives 2, and -10 gives -1.
int floorPixel(FT_Pos value)
{
  return static_cast<int>(std::clamp<FT_Pos>(value >> 6, -pixelLimit, pixelLimit));
}

// Rounds up: 130 gives 3, and 128 gives exactly 2.
int ceilPixel(FT_Pos value)
{
  return static_cast<int>(std::clamp<FT_Pos>((value + 63) >> 6, -pixelLimit, pixelLimit));
}

// Windows-1252 0x80-0x9F; undefined codes stay as they are.
constexpr std::uint16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Only bytes 0x80 to 0x9F go through the table; every other byte is taken as the code point of the
// same value.
std::uint32_t FontInstance::unicodeOf(unsigned char code)
{
  return code >= 0x80 && code < 0xA0 ? cp1252High[code - 0x80] : code;
}

std::unique_ptr<FontInstance> FontInstance::open(void* library, const std::string& path, long index,
                                                 const LOGFONTA& logFont,
                                                 bool emboldenSynthetically,
                                                 const std::string& familyName)
{
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library), path.c_str(), index, &face) != 0) {
    return nullptr;
  }
  // face_ is set before the checks below, so each early null return frees the face through the
  // destructor.
  std::unique_ptr<FontInstance> font(new FontInstance());
  font->face_ = face;
  font->embolden_ = emboldenSynthetically;
  font->familyName_ = familyName;
  // A zero em would be divided by below, so such faces are refused.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  const double em = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // FreeType's descender is negative, so it is negated to match usWinDescent.
  const double winAscent = os2 != nullptr ? os2->usWinAscent : face->ascender;
  const double winDescent = os2 != nullptr ? os2->usWinDescent : -face->descender;
  // Kept at one unit or more, since the cell divides the positive-height case.
  const double cellUnits = std::max(1.0, winAscent + winDescent);
  // A negative height is the character (em) height, a positive one the cell height.
  const LONG height = logFont.lfHeight == 0 ? 16 : logFont.lfHeight;
  // A cell height of 16, with an em of 2048 and a Windows ascent plus descent of 2300, gives 16 *
  // 2048 / 2300 = 14.25 ppem. A height of -12 gives 12 ppem.
  double ppem = height < 0 ? -static_cast<double>(height) : height * em / cellUnits;
  ppem = std::clamp(ppem, 1.0, static_cast<double>(emLimit));
  // Sizes are in 26.6 units at 72 dpi, so points equal pixels: 14.25 ppem becomes 912.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0) {
    return nullptr;
  }
  TEXTMETRICA& tm = font->metrics_;
  tm.tmAscent = scaled(winAscent, ppem, em);
  tm.tmDescent = scaled(winDescent, ppem, em);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The cell less the em, never negative: a cell of 16 at 14.25 ppem gives 2.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(ppem)));
  if (hhea != nullptr) {
    const double hheaHeight = hhea->Ascender - hhea->Descender;
    // The hhea line gap, less however much the Windows cell exceeds the hhea height, floored at
    // zero once scaled.
    const double gap = hhea->Line_Gap - (cellUnits - hheaHeight);
    tm.tmExternalLeading = std::max(0, scaled(gap, ppem, em));
    tm.tmMaxCharWidth = scaled(hhea->advance_Width_Max, ppem, em);
  }
  tm.tmAveCharWidth = os2 != nullptr ? scaled(os2->xAvgCharWidth, ppem, em) : 0;
  const bool boldFace = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  // The asked weight wins; without one, the weight follows the face's bold flag.
  tm.tmWeight = logFont.lfWeight != 0 ? logFont.lfWeight : (boldFace ? FW_BOLD : FW_NORMAL);
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = logFont.lfItalic ? 1 : 0;
  tm.tmUnderlined = logFont.lfUnderline ? 1 : 0;
  tm.tmStruckOut = logFont.lfStrikeOut ? 1 : 0;
  // The fixed-pitch bit set means variable pitch, as the Windows structure has it.
  tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR |
                                          (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = ANSI_CHARSET;
  // Synthetic bold makes every advance one pixel wider, and the average width follows.
  if (font->embolden_) ++tm.tmAveCharWidth;
  // FreeType gives the underline position as negative below the baseline, so it is negated into a
  // downward offset of at least one pixel.
  font->underlinePosition_ = std::max(1, -scaled(face->underline_position, ppem, em));
  font->underlineThickness_ = std::max(1, scaled(face->underline_thickness, ppem, em));
  return font;
}

FontInstance::~FontInstance()
{
  if (face_ != nullptr) FT_Done_Face(asFace(face_));
}

bool FontInstance::load(unsigned char code)
{
  FT_Face face = asFace(face_);
  const FT_UInt index = FT_Get_Char_Index(face, unicodeOf(code));
  // Leaves the glyph in the face's single slot; callers read the slot right after this call,
  // before any other load. Mono hinting matches the one-bit rendering.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  // 64 in 26.6 units makes strokes one pixel bolder.
  if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, 64);
  return true;
}

const FontInstance::Outline& FontInstance::outline(unsigned char code)
{
  // loaded is set before loading, so a code that fails to load is not retried and keeps a zero
  // advance and reach.
  Outline& outline = outlines_[code];
  if (outline.loaded) return outline;
  outline.loaded = true;
  if (!load(code)) return outline;
  FT_GlyphSlot slot = asFace(face_)->glyph;
  // Adding 32 before flooring rounds to nearest: 580 (9.06 px) gives 9, plus 1 under synthetic
  // bold.
  outline.advance = floorPixel(slot->advance.x + 32) + (embolden_ ? 1 : 0);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // A pixel more on every side than the control box: the rasterizer's rounding stays inside.
    FT_BBox box{};
    FT_Outline_Get_CBox(&slot->outline, &box);
    // y grows downward from the baseline. A box with yMax 640 and yMin -192 gives top -11 and
    // bottom 4.
    outline.reach = Reach{floorPixel(box.xMin) - 1, -ceilPixel(box.yMax) - 1,
                          ceilPixel(box.xMax) + 1, 1 - floorPixel(box.yMin)};
  } else {
    // Sizes are capped at pixelLimit, so the sums below stay inside int.
    const int width = static_cast<int>(std::min<unsigned>(slot->bitmap.width, pixelLimit));
    const int rows = static_cast<int>(std::min<unsigned>(slot->bitmap.rows, pixelLimit));
    outline.reach = Reach{slot->bitmap_left, -slot->bitmap_top, slot->bitmap_left + width,
                          rows - slot->bitmap_top};
  }
  return outline;
}

void FontInstance::render(unsigned char code, Glyph& glyph)
{
  const Outline& measured = outline(code);
  glyph.advance = measured.advance;
  const Reach& reach = measured.reach;
  // Worked out in 64 bits, so a huge reach cannot overflow.
  const std::int64_t area =
      std::int64_t{reach.right - reach.left} * std::int64_t{reach.bottom - reach.top};
  // A glyph larger than the held em can give comes from a face that lies about its units: it
  // stays blank rather than cost a bitmap of that size.
  if (area > glyphAreaLimit || !load(code)) return;
  // The glyph is loaded again because its measurement may be cached and the slot may hold another
  // glyph.
  FT_GlyphSlot slot = asFace(face_)->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (std::int64_t{bitmap.width} * bitmap.rows > glyphAreaLimit) return;
  // Other pixel modes leave the glyph blank.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  const int stride = glyph.stride();
  glyph.bits.assign(static_cast<std::size_t>(stride) * glyph.rows, 0);
  // Mono rows are copied byte for byte. Gray rows are thresholded at 128 into one bit per pixel,
  // highest bit first: x = 10 sets 0x20 in byte 1.
  for (int y = 0; y < glyph.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* out = glyph.bits.data() + static_cast<std::size_t>(y) * stride;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::copy(row, row + stride, out);
      continue;
    }
    for (int x = 0; x < glyph.width; ++x) {
      if (row[x] >= 128) out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
    }
  }
}

const FontInstance::Glyph& FontInstance::glyph(unsigned char code)
{
  Kept& kept = kept_[code];
  if (kept.rendered) return kept.glyph;
  Glyph made;
  render(code, made);
  // When this glyph would push past the budget, every cached bitmap is dropped first; the new one
  // is kept even if it alone exceeds the budget.
  if (bitmapBytes_ + made.bits.size() > bitmapBudget) dropBitmaps();
  bitmapBytes_ += made.bits.size();
  kept.glyph = std::move(made);
  kept.rendered = true;
  return kept.glyph;
}

// Only bitmaps go; the outlines_ measurements stay, so widths need no reload.
void FontInstance::dropBitmaps()
{
  for (Kept& kept : kept_) {
    if (!kept.rendered) continue;
    kept.glyph = Glyph{};
    kept.rendered = false;
  }
  bitmapBytes_ = 0;
}

// Sums in 64 bits and clamps to int; a count of zero or less gives 0.
int FontInstance::textWidth(const char* text, int count)
{
  std::int64_t width = 0;
  for (int i = 0; i < count; ++i)
    width += advance(static_cast<unsigned char>(text[i]));
  return static_cast<int>(std::clamp<std::int64_t>(width, INT_MIN, INT_MAX));
}

}  // namespace omgdi
