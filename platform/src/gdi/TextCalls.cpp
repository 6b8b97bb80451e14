// Fonts and text.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/src/gdi/DeviceContext.h"
#include "platform/src/gdi/FontCatalog.h"
#include "platform/src/gdi/FontInstance.h"
#include "platform/src/gdi/GdiFont.h"
#include "platform/src/gdi/Rasterizer.h"

using namespace omgdi;

// The LOGFONT is copied into a new GdiFont, which is registered to get its handle; a null
// description gives a null handle and registers nothing.
HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
  if (logFont == nullptr) return nullptr;
  return registerObject(std::make_unique<GdiFont>(*logFont));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
  // Starts from a zeroed LOGFONTA. The three DWORD flags become 0 or 1, and the other DWORD
  // arguments are narrowed to their BYTE fields by the casts.
  LOGFONTA logFont{};
  logFont.lfHeight = height;
  logFont.lfWidth = width;
  logFont.lfEscapement = escapement;
  logFont.lfOrientation = orientation;
  logFont.lfWeight = weight;
  logFont.lfItalic = italic ? 1 : 0;
  logFont.lfUnderline = underline ? 1 : 0;
  logFont.lfStrikeOut = strikeOut ? 1 : 0;
  logFont.lfCharSet = static_cast<BYTE>(charSet);
  logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
  logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  logFont.lfQuality = static_cast<BYTE>(quality);
  logFont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // At most LF_FACESIZE - 1 characters are copied, and the zeroed last byte stays as the
  // terminator, so a long face name is cut but still terminated. A null name leaves the face
  // empty.
  if (faceName != nullptr) std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&logFont);
}

namespace {

FontInstance* fontOf(DeviceContext& dc)
{
  // If the selected handle does not resolve to a font, the stock SYSTEM_FONT is used instead. The
  // result is null only when neither resolves; otherwise the catalog supplies the rendered
  // instance.
  GdiFont* font = lookup<GdiFont>(dc.state().font, OBJ_FONT);
  if (font == nullptr) font = lookup<GdiFont>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  return font == nullptr ? nullptr : FontCatalog::instance().instanceFor(*font);
}

FontInstance* fontOf(HDC hdc)
{
  DeviceContext* dc = lookupDC(hdc);
  return dc == nullptr ? nullptr : fontOf(*dc);
}

int lengthOf(LPCSTR text, int count)
{
  if (text == nullptr) return 0;
  // A negative count means the text ends at its NUL and is measured with strlen; null text always
  // has length 0.
  return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

int held(std::int64_t value)
{
  // Values are clamped to half the int range, so adding a second held value cannot overflow int.
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// The width of a text: its advances, or the caller's distances.
int extentOf(FontInstance& font, LPCSTR text, int count, const INT* dx)
{
  // Without dx the font measures the advances. With dx the distances are summed in 64 bits and
  // then held, so {10, 12, -3} gives 19, and many huge entries saturate instead of wrapping.
  if (dx == nullptr) return font.textWidth(text, count);
  std::int64_t width = 0;
  for (int i = 0; i < count; ++i)
    width += dx[i];
  return held(width);
}

// The glyph's ink that lies within the reach, its pen position and baseline given.
void drawGlyph(Rasterizer& rasterizer, const FontInstance::Glyph& glyph, int pen, int base,
               const RECT& reach, std::uint32_t raw)
{
  // (x0, y0) is the glyph's top-left cell: the left bearing is added to the pen and the top is
  // measured up from the baseline. Only rows and columns inside the reach are visited; with
  // reach.top 5 and y0 2, fromY is 3.
  const int x0 = pen + glyph.left, y0 = base - glyph.top;
  const int fromY = std::max(0, reach.top - y0), toY = std::min(glyph.rows, reach.bottom - y0);
  const int fromX = std::max(0, reach.left - x0), toX = std::min(glyph.width, reach.right - x0);
  for (int gy = fromY; gy < toY; ++gy) {
    for (int gx = fromX; gx < toX; ++gx) {
      if (glyph.inked(gx, gy)) rasterizer.plot(x0 + gx, y0 + gy, raw);
    }
  }
}

// Draws text with the context's font, colours, background mode and alignment.
bool drawText(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
              int count, const INT* dx)
{
  FontInstance* font = fontOf(dc);
  Surface* surface = dc.surface();
  // There is nothing to draw with when neither a font resolves nor the context has a surface, and
  // the call fails.
  if (font == nullptr || surface == nullptr) return false;
  const TEXTMETRICA& tm = font->metrics();
  const int width = extentOf(*font, text, count, dx);
  DcState& state = dc.state();
  const bool updatePosition = (state.textAlign & TA_UPDATECP) != 0;
  // With TA_UPDATECP the given point is ignored and drawing starts at the context's current
  // position.
  if (updatePosition) {
    x = state.position.x;
    y = state.position.y;
  }
  // Masking with TA_CENTER gives 0 (left), TA_RIGHT or TA_CENTER. Text 40 wide centred at x = 100
  // starts at x = 80.
  const UINT horizontal = state.textAlign & TA_CENTER;
  if (horizontal == TA_CENTER) {
    x = held(std::int64_t{x} - width / 2);
  } else if (horizontal == TA_RIGHT) {
    x = held(std::int64_t{x} - width);
  }
  // Masking with TA_BASELINE gives top (0), TA_BOTTOM or TA_BASELINE. The reference y is turned
  // into a baseline: it moves down by the ascent for top, and up by the descent for bottom.
  const UINT vertical = state.textAlign & TA_BASELINE;
  const int baseline = vertical == TA_BASELINE ? y
                       : vertical == TA_BOTTOM ? y - tm.tmDescent
                                               : y + tm.tmAscent;
  // The current position moves to the text's right end. Under right alignment it becomes the
  // already shifted left edge, so the next right-aligned text ends where this one began.
  if (updatePosition) state.position.x = horizontal == TA_RIGHT ? x : held(std::int64_t{x} + width);

  const POINT origin = dc.origin();
  std::vector<RECT> clip = dc.clipRects();
  // ETO_CLIPPED narrows only the glyph and background clip, to the rectangle moved by the context
  // origin.
  if (rect != nullptr && (options & ETO_CLIPPED)) {
    const RECT limit{rect->left + origin.x, rect->top + origin.y, rect->right + origin.x,
                     rect->bottom + origin.y};
    clip = intersectRects(clip, {limit});
  }
  Rasterizer rasterizer(*surface, clip);
  std::uint32_t bkRaw = 0, textRaw = 0;
  const bool hasBk = dc.resolveColor(state.bkColor, bkRaw);
  // The ETO_OPAQUE rectangle is filled through the context's own clip, not the narrowed one, and
  // only when the background colour resolves.
  if (rect != nullptr && (options & ETO_OPAQUE) && hasBk) {
    Rasterizer(*surface, dc.clipRects())
        .fillRect(RECT{rect->left + origin.x, rect->top + origin.y, rect->right + origin.x,
                       rect->bottom + origin.y},
                  bkRaw);
  }
  // From here coordinates are device coordinates: the left edge plus the origin, and the right
  // edge at left + width.
  const int left = held(std::int64_t{x} + origin.x);
  const int base = baseline + origin.y;
  const int right = held(std::int64_t{left} + width);
  // Opaque background mode fills the text cell from ascent above to descent below the baseline,
  // after any ETO_OPAQUE fill and before the glyphs.
  if (state.bkMode == OPAQUE && hasBk) {
    rasterizer.fillRect(RECT{left, base - tm.tmAscent, right, base + tm.tmDescent}, bkRaw);
  }
  // A text colour that does not resolve still counts as success; the backgrounds are drawn but no
  // glyph or line is.
  if (!dc.resolveColor(state.textColor, textRaw)) return true;
  // Only glyphs that reach the clipping area are rendered and drawn: most of a long text in a
  // large font lies outside it.
  const RECT reach = boundsOf(clip);
  std::int64_t pen = left;
  for (int i = 0; i < count; ++i) {
    const unsigned char code = static_cast<unsigned char>(text[i]);
    const FontInstance::Reach ink = font->reach(code);
    // The glyph's ink bounds are compared with the reach in 64 bits, so a pen far outside the int
    // range cannot wrap into view.
    if (pen + ink.left < reach.right && pen + ink.right > reach.left &&
        std::int64_t{base} + ink.top < reach.bottom &&
        std::int64_t{base} + ink.bottom > reach.top) {
      drawGlyph(rasterizer, font->glyph(code), static_cast<int>(pen), base, reach, textRaw);
    }
    // The pen advances for every character, drawn or skipped, so later glyphs keep their
    // positions.
    pen += dx != nullptr ? dx[i] : font->advance(code);
  }
  // The underline starts at the font's underline offset from the baseline and spans the measured
  // text width.
  if (tm.tmUnderlined) {
    const int top = base + font->underlinePosition();
    rasterizer.fillRect(RECT{left, top, right, top + font->underlineThickness()}, textRaw);
  }
  if (tm.tmStruckOut) {
    // The strike-out line sits a third of the ascent above the baseline, using the underline's
    // thickness; an ascent of 12 puts its top at base - 4.
    const int top = base - tm.tmAscent / 3;
    rasterizer.fillRect(RECT{left, top, right, top + font->underlineThickness()}, textRaw);
  }
  return true;
}

}  // namespace

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics)
{
  FontInstance* font = fontOf(hdc);
  if (font == nullptr || metrics == nullptr) return FALSE;
  *metrics = font->metrics();
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
  FontInstance* font = fontOf(hdc);
  // Null text is allowed only with a zero count, and a negative count is refused here rather than
  // measured with strlen.
  if (font == nullptr || size == nullptr || (text == nullptr && count > 0) || count < 0) {
    return FALSE;
  }
  size->cx = font->textWidth(text, count);
  size->cy = font->metrics().tmHeight;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
  return GetTextExtentPoint32A(hdc, text, count, size);
}

BOOL GetCharABCWidthsA(HDC hdc, UINT first, UINT last, LPABC widths)
{
  FontInstance* font = fontOf(hdc);
  // Only codes 0 to 255 exist, and the output array needs last - first + 1 entries.
  if (font == nullptr || widths == nullptr || first > last || last > 255) return FALSE;
  for (UINT code = first; code <= last; ++code) {
    const FontInstance::Glyph& glyph = font->glyph(static_cast<unsigned char>(code));
    ABC& abc = widths[code - first];
    abc.abcA = glyph.left;
    abc.abcB = static_cast<UINT>(glyph.width);
    // C is what the advance leaves after A and B: advance 10, left 1 and width 7 give C = 2.
    abc.abcC = glyph.advance - glyph.left - glyph.width;
  }
  return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, LPINT widths)
{
  FontInstance* font = fontOf(hdc);
  if (font == nullptr || widths == nullptr || first > last || last > 255) return FALSE;
  for (UINT code = first; code <= last; ++code) {
    // Each code's advance is stored at its offset from first.
    widths[code - first] = font->advance(static_cast<unsigned char>(code));
  }
  return TRUE;
}

int EnumFontFamiliesA(HDC, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam)
{
  // Without a procedure nothing is enumerated and 0 is returned.
  if (proc == nullptr) return 0;
  int result = 1;
  // A copy: the procedure may add or remove font files, which measures the families anew.
  const std::vector<FontCatalog::Family> families = FontCatalog::instance().families();
  for (const FontCatalog::Family& entry : families) {
    const char* name = entry.logFont.lfFaceName;
    // A non-null family matches only a face name equal in case; the result is 1 when the procedure
    // is never called.
    if (family != nullptr && std::strcmp(name, family) != 0) continue;
    ENUMLOGFONTA logFont{};
    logFont.elfLogFont = entry.logFont;
    std::strncpy(reinterpret_cast<char*>(logFont.elfFullName), name, LF_FULLFACESIZE - 1);
    NEWTEXTMETRICA metrics{};
    // The entry's metrics fill the start of a zeroed NEWTEXTMETRICA, so any fields beyond their
    // size stay zero.
    std::memcpy(&metrics, &entry.metrics, sizeof(entry.metrics));
    result = proc(&logFont.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&metrics),
                  entry.type, lParam);
    // The procedure's zero stops the walk, and its last answer is returned.
    if (result == 0) break;
  }
  return result;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count)
{
  DeviceContext* dc = lookupDC(hdc);
  // Unlike ExtTextOutA, a negative count is refused rather than read as NUL-terminated text.
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  return drawText(*dc, x, y, 0, nullptr, text, count, nullptr) ? TRUE : FALSE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx)
{
  DeviceContext* dc = lookupDC(hdc);
  if (dc == nullptr || (text == nullptr && count > 0)) return FALSE;
  // The UINT count is capped at INT_MAX so the cast stays non-negative; null text with count 0
  // gives length 0.
  const int length = lengthOf(text, static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)));
  return drawText(*dc, x, y, options, rect, text, length, dx) ? TRUE : FALSE;
}

int AddFontResourceA(LPCSTR fileName)
{
  // The catalog's count of fonts added from the file is returned; a null name adds none.
  return fileName == nullptr ? 0 : FontCatalog::instance().addFile(fileName);
}

BOOL RemoveFontResourceA(LPCSTR fileName)
{
  return fileName != nullptr && FontCatalog::instance().removeFile(fileName) ? TRUE : FALSE;
}

BOOL CreateScalableFontResourceA(DWORD, LPCSTR fontResource, LPCSTR fontFile, LPCSTR currentPath)
{
  if (fontResource == nullptr || fontFile == nullptr) return FALSE;
  // A null current path is passed on as an empty string.
  return FontCatalog::instance().writeResource(fontResource, fontFile,
                                               currentPath != nullptr ? currentPath : "")
             ? TRUE
             : FALSE;
}
