/*
 * Provides the drawing base shared by GDI and DirectDraw canvases. Each canvas builds a logical
 * palette whose entries 0–9 and 246–255 hold system colours and whose entries 10–245 are reserved,
 * and it may also own a DirectDraw palette, a clipper, a surface and a clip region. Drawing calls
 * are bracketed by beginDraw and endDraw and paint on dc_, converting colours through deviceColor.
 * copyBits clips the source and destination rectangles together in 64-bit arithmetic and then
 * picks among BltFast, Blt, row-by-row memory copying and BitBlt, depending on the canvas kinds,
 * the surfaces and any clipping region.
 */
#include "framework/OMCanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/OMApp.h"
#include "framework/OMBitmap.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMNFNTFont.h"
#include "framework/OMRegion.h"
#include "framework/OMSysFont.h"
#include "framework/OMSystem.h"
#include "framework/OMWindow.h"
#include "framework/OMWndCanvas.h"

namespace {

PALETTEENTRY entry(BYTE red, BYTE green, BYTE blue)
{
  return PALETTEENTRY{red, green, blue, 0};
}

struct Deleter {
  // Lets unique_ptr own GDI objects, deleting them when its scope ends.
  void operator()(HGDIOBJ object) const
  {
    if (object) DeleteObject(object);
  }
};

// A rectangle computed wide: scripts can place and size rectangles anywhere in the coordinate
// range, so that an edge (a corner plus a size) may lie beyond what 32 bits hold.
struct WideRect {
  long long left, top, right, bottom;
};

// A source and destination rectangle clipped together against bounds on one side.
void clipTogether(WideRect& clipped, WideRect& other, const RECT& bounds)
{
  // Each margin is how far the rectangle sticks out past that side of the bounds. Both rectangles
  // move by the same amount so their pixels still correspond: clipped {-10,…,120} and other
  // {5,…,135} against bounds 0..100 become {0,…,100} and {15,…,115}.
  const long long left = std::max(bounds.left - clipped.left, 0LL);
  const long long top = std::max(bounds.top - clipped.top, 0LL);
  const long long right = std::max(clipped.right - bounds.right, 0LL);
  const long long bottom = std::max(clipped.bottom - bounds.bottom, 0LL);
  clipped.left += left;
  other.left += left;
  clipped.top += top;
  other.top += top;
  clipped.right -= right;
  other.right -= right;
  clipped.bottom -= bottom;
  other.bottom -= bottom;
}

bool hasArea(const WideRect& r)
{
  // A rectangle that lies wholly off a canvas ends up with its right at or before its left after
  // clipping.
  return r.right > r.left && r.bottom > r.top;
}

// A rectangle clipped to a canvas, which lies within the canvas and so within 32 bits.
RECT clippedRect(const WideRect& r)
{
  // It is only called after clipping to both canvases, so every edge fits in LONG.
  return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
              static_cast<LONG>(r.bottom)};
}

// A screen rectangle in the client coordinates of a window.
RECT toClient(RECT rect, HWND window)
{
  POINT origin{0, 0};
  // A null window leaves the origin at 0, and the rectangle stays in screen coordinates.
  if (window) ClientToScreen(window, &origin);
  OffsetRect(&rect, -origin.x, -origin.y);
  return rect;
}

// What a window canvas can be read from: where its window shows, that is inside the frame's
// client area and on the screen (elsewhere the screen holds other windows' pixels).
void clipToVisiblePart(WideRect& from, WideRect& to, const OMWndCanvas& source)
{
  const HWND window = source.window() ? source.window()->handle() : nullptr;
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The screen comes first, then the frame's client area; both are converted into the source
  // window's client coordinates, the space the source rectangle is in.
  clipTogether(from, to, toClient(screen, window));
  OMApp* app = OMApp::instance();
  if (!app || !app->frameWindow()) return;
  RECT frameClient{};
  GetClientRect(app->frameWindow(), &frameClient);
  POINT corner{0, 0};
  ClientToScreen(app->frameWindow(), &corner);
  OffsetRect(&frameClient, corner.x, corner.y);
  clipTogether(from, to, toClient(frameClient, window));
}

}  // namespace

// When the screen is not 8-bit, the first ten entries fill palette slots 0–9 and the last ten fill
// slots 246–255.
const std::array<PALETTEENTRY, 20>& OMCanvas::staticColors()
{
  static const std::array<PALETTEENTRY, 20> colors = {
      entry(0, 0, 0),       entry(128, 0, 0),     entry(0, 128, 0),     entry(128, 128, 0),
      entry(0, 0, 128),     entry(128, 0, 128),   entry(0, 128, 128),   entry(192, 192, 192),
      entry(192, 220, 192), entry(166, 202, 240), entry(255, 251, 240), entry(160, 160, 164),
      entry(128, 128, 128), entry(255, 0, 0),     entry(0, 255, 0),     entry(255, 255, 0),
      entry(0, 0, 255),     entry(255, 0, 255),   entry(0, 255, 255),   entry(255, 255, 255),
  };
  return colors;
}

OMCanvas::OMCanvas(int depth) : depth_(depth), defaultFont_(std::make_unique<OMSysFont>())
{
  // LOGPALETTE declares only one entry, so the buffer is sized for the header plus paletteSize
  // entries.
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + paletteSize * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = paletteSize;
  PALETTEENTRY* entries = logical->palPalEntry;
  // The middle entries are marked PC_RESERVED, so GDI does not match other windows' colours to
  // them.
  for (int i = 10; i < 246; ++i)
    entries[i] = PALETTEENTRY{0, 0, 0, PC_RESERVED};
  // On an 8-bit screen the actual system colours are copied from the system palette; otherwise the
  // fixed table stands in for them.
  if (getScreenDepth() == 8) {
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 10, entries);
    GetSystemPaletteEntries(screen, 246, 10, entries + 246);
    ReleaseDC(nullptr, screen);
  } else {
    for (int i = 0; i < 10; ++i) {
      entries[i] = staticColors()[static_cast<std::size_t>(i)];
      entries[246 + i] = staticColors()[static_cast<std::size_t>(10 + i)];
    }
  }
  palette_ = CreatePalette(logical);
  OMApp* app = OMApp::instance();
  if (OMApp::canvasesUseDirectDraw() && app) {
    IDirectDraw2* directDraw = app->directDraw2();
    // A DirectDraw palette exists only for 8-bit canvases, while a clipper is created for any
    // depth.
    if (depth_ == 8)
      directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &ddPalette_, nullptr);
    directDraw->CreateClipper(0, &clipper_, nullptr);
  }
}

OMCanvas::~OMCanvas()
{
  defaultFont_.reset();
  if (palette_) DeleteObject(palette_);
  if (ddPalette_) ddPalette_->Release();
  if (clipper_) clipper_->Release();
  if (surface_) surface_->Release();
  if (clip_) DeleteObject(clip_);
}

void OMCanvas::setFont(OMFont* font)
{
  font_ = font;
}

OMFont* OMCanvas::font() const
{
  return font_ ? font_ : defaultFont_.get();
}

void OMCanvas::setClipRegion(const OMRegion* region)
{
  if (clip_) DeleteObject(clip_);
  clip_ = nullptr;
  // The region is copied into the canvas's own HRGN, so the caller's region may change or be freed
  // afterwards; a null or empty region means no clipping.
  if (region && !region->isEmpty()) {
    clip_ = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip_, region->handle(), nullptr, RGN_COPY);
  }
}

bool OMCanvas::restoreSurface()
{
  if (!surface_) return true;
  // The call reports true unless the surface was lost and could not be restored.
  if (surface_->IsLost() != DDERR_SURFACELOST) return true;
  return surface_->Restore() == DD_OK;
}

COLORREF OMCanvas::deviceColor(const OMRGBColor& color) const
{
  // Colours given by channels go through PALETTERGB, which picks the nearest palette colour.
  if (color.index == OMRGBColor::byChannels)
    return PALETTERGB(color.redByte(), color.greenByte(), color.blueByte());
  if (color.isPaletteIndex()) {
    // At 8 bits or less the index is used directly; deeper canvases look up the RGB stored at that
    // palette index. CLR_INVALID makes callers such as fillWith and drawRegion skip drawing.
    if (depth_ <= 8) return PALETTEINDEX(color.index);
    PALETTEENTRY e{};
    GetPaletteEntries(palette_, static_cast<UINT>(color.index), 1, &e);
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return CLR_INVALID;
}

void OMCanvas::getPalette(OMRGBColor* colors) const
{
  PALETTEENTRY entries[paletteSize] = {};
  GetPaletteEntries(palette_, 0, paletteSize, entries);
  for (int i = 0; i < paletteSize; ++i)
    colors[i] = OMRGBColor::fromBytes(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
}

OMRGBColor OMCanvas::getPaletteEntry(int index) const
{
  if (index < 0 || index >= paletteSize) return OMRGBColor();
  PALETTEENTRY e{};
  GetPaletteEntries(palette_, static_cast<UINT>(index), 1, &e);
  return OMRGBColor::fromBytes(e.peRed, e.peGreen, e.peBlue);
}

void OMCanvas::setPalette(const OMRGBColor* colors)
{
  PALETTEENTRY entries[paletteSize];
  PALETTEENTRY old[paletteSize] = {};
  GetPaletteEntries(palette_, 0, paletteSize, old);
  // Each entry keeps its old flags, so the reserved middle entries stay reserved and only their
  // colours change.
  for (int i = 0; i < paletteSize; ++i)
    entries[i] = PALETTEENTRY{colors[i].redByte(), colors[i].greenByte(), colors[i].blueByte(),
                              old[i].peFlags};
  SetPaletteEntries(palette_, 0, paletteSize, entries);
  setColorTable(entries, 0, paletteSize);
}

void OMCanvas::setPixelFormat(DWORD red, DWORD green, DWORD blue)
{
  const DWORD masks[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    masks_[i] = masks[i];
    int shift = 1000;
    int count = 0;
    // Scanning from bit 31 down leaves shift at the lowest set bit and count at the number of set
    // bits, while an empty mask keeps shift 1000 and count 0. Masks 0xF800, 0x07E0 and 0x001F give
    // shifts 11, 5 and 0, counts 5, 6 and 5, and formatCode_ 5*256+6*16+5 = 1381.
    for (int bit = 31; bit >= 0; --bit) {
      if (masks[i] & (1u << bit)) {
        shift = bit;
        ++count;
      }
    }
    shifts_[i] = shift;
    bitCounts_[i] = count;
  }
  formatCode_ = bitCounts_[0] * 256 + bitCounts_[1] * 16 + bitCounts_[2];
}

DDSURFACEDESC OMCanvas::surfaceDescription(DWORD fields)
{
  DDSURFACEDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = fields;
  return description;
}

void OMCanvas::releaseSurface()
{
  if (surface_) surface_->Release();
  surface_ = nullptr;
}

bool OMCanvas::createSurface(DDSURFACEDESC& description)
{
  releaseSurface();
  OMApp* app = OMApp::instance();
  if (!app || !app->directDraw2()) return false;
  if (app->directDraw2()->CreateSurface(&description, &surface_, nullptr) == DD_OK && surface_)
    return true;
  surface_ = nullptr;
  return false;
}

// Finds the raw value a colour takes on the surface by drawing it through GDI at pixel (0,0),
// reading that pixel back through a lock and then putting the old pixel back. It returns 0 when
// there is no surface or the surface cannot be restored or reached.
DWORD OMCanvas::surfaceColorValue(const OMRGBColor& color)
{
  if (!surface_ || !restoreSurface()) return 0;
  HDC dc = nullptr;
  if (surface_->GetDC(&dc) != DD_OK) return 0;
  const COLORREF old = GetPixel(dc, 0, 0);
  SetPixel(dc, 0, 0, deviceColor(color));
  surface_->ReleaseDC(dc);
  DDSURFACEDESC description{};
  description.dwSize = sizeof description;
  DWORD value = 0;
  if (retryWhileDrawing([&] { return surface_->Lock(nullptr, &description, 0, nullptr); }) ==
      DD_OK) {
    std::memcpy(&value, description.lpSurface, 4);
    const DWORD bits = description.ddpfPixelFormat.dwRGBBitCount;
    // The shift is only made below 32 bits; a 16-bit surface keeps the low 16 bits of the four
    // bytes read.
    if (bits < 32) value &= (1u << bits) - 1;
    surface_->Unlock(nullptr);
  }
  if (surface_->GetDC(&dc) == DD_OK) {
    SetPixel(dc, 0, 0, old);
    surface_->ReleaseDC(dc);
  }
  return value;
}

void OMCanvas::setTransparentColor(const OMRGBColor& color)
{
  transparent_ = color;
  if (surface_) {
    // A DirectDraw colour key compares raw pixel values, so the colour is converted on the surface
    // itself.
    transparentValue_ = surfaceColorValue(color);
    DDCOLORKEY key{transparentValue_, transparentValue_};
    surface_->SetColorKey(DDCKEY_SRCBLT, &key);
  } else {
    transparentValue_ = CLR_INVALID;
  }
}

void OMCanvas::fillWith(const OMRGBColor& color, const RECT& area)
{
  const COLORREF value = deviceColor(color);
  if (value == CLR_INVALID || !dc_) return;
  std::unique_ptr<void, Deleter> brush(CreateSolidBrush(value));
  FillRect(dc_, &area, static_cast<HBRUSH>(brush.get()));
}

void OMCanvas::copyBits(OMCanvas* source, int srcX, int srcY, int width, int height, int dstX,
                        int dstY, long mode, const OMRegion* region)
{
  if (!source) return;
  // Nothing is drawn unless the destination is deeper than 8 bits, or both canvases are 8-bit.
  if (!(depth_ > 8 || (depth_ == 8 && source->depth_ == 8))) return;
  // The far edges are summed in long long; srcX 2000000000 plus width 500000000 gives 2500000000,
  // which 32 bits could not hold.
  WideRect wideFrom{srcX, srcY, 0LL + srcX + width, 0LL + srcY + height};
  WideRect wideTo{dstX, dstY, 0LL + dstX + width, 0LL + dstY + height};
  clipTogether(wideFrom, wideTo, RECT{0, 0, source->width(), source->height()});
  if (std::strcmp(source->descriptor(), "OMWndCanvas") == 0)
    clipToVisiblePart(wideFrom, wideTo, *static_cast<OMWndCanvas*>(source));
  // The source is clipped to its canvas and to the visible part of its window first, then the
  // destination to this canvas, and each clip shifts the other rectangle by the same amount.
  clipTogether(wideTo, wideFrom, RECT{0, 0, this->width(), this->height()});
  if (!hasArea(wideFrom) || !hasArea(wideTo)) return;
  RECT from = clippedRect(wideFrom);
  RECT to = clippedRect(wideTo);
  const int w = from.right - from.left;
  const int h = from.bottom - from.top;

  // The source is opened before the destination, and it is closed again if the destination cannot
  // be opened.
  if (!source->beginDrawClipped(nullptr, false)) return;
  HRGN destinationRegion = nullptr;
  // The destination clip is the intersection of the canvas clip and the given region when both
  // exist, otherwise whichever one exists.
  if (clip_ || (region && !region->isEmpty())) {
    destinationRegion = CreateRectRgn(0, 0, 0, 0);
    if (clip_ && region && !region->isEmpty())
      CombineRgn(destinationRegion, clip_, region->handle(), RGN_AND);
    else
      CombineRgn(destinationRegion, clip_ ? clip_ : region->handle(), nullptr, RGN_COPY);
  }
  if (!beginDrawClipped(destinationRegion, true)) {
    source->endDrawClipped();
    if (destinationRegion) DeleteObject(destinationRegion);
    return;
  }
  // A negative mode asks for source transparency, and the low 24 bits carry the raster operation.
  const bool transparent = mode < 0;
  const DWORD rop = static_cast<DWORD>(mode) & 0x00FFFFFFu;
  const bool bothMemory = std::strcmp(descriptor(), "OMMemCanvas") == 0 &&
                          std::strcmp(source->descriptor(), "OMMemCanvas") == 0;
  const bool directDraw = surface_ && source->surface_;
  if (bothMemory && !destinationRegion) {
    // Memory canvases of different depths without a region get nothing drawn.
    if (depth_ == source->depth_) {
      if (directDraw) {
        retryWhileDrawing([&] {
          return surface_->BltFast(static_cast<DWORD>(to.left), static_cast<DWORD>(to.top),
                                   source->surface_, &from,
                                   transparent ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
        });
      } else {
        auto* target = static_cast<OMMemCanvas*>(this);
        auto* origin = static_cast<OMMemCanvas*>(source);
        void* dstBits = nullptr;
        void* srcBits = nullptr;
        int dstPitch = 0;
        int srcPitch = 0;
        if (target->lockBits(&dstBits, &dstPitch)) {
          if (origin->lockBits(&srcBits, &srcPitch)) {
            // Without surfaces, rows are copied directly between the locked bits at depth/8 bytes
            // per pixel.
            const int bytes = depth_ / 8;
            for (int row = 0; row < h; ++row) {
              std::memcpy(
                  static_cast<std::uint8_t*>(dstBits) + (to.top + row) * dstPitch + to.left * bytes,
                  static_cast<const std::uint8_t*>(srcBits) + (from.top + row) * srcPitch +
                      from.left * bytes,
                  static_cast<std::size_t>(w * bytes));
            }
            origin->unlockBits();
          }
          target->unlockBits();
        }
      }
    }
  } else if (directDraw) {
    // With a clip region, Blt takes the raster operation; without one, BltFast copies directly.
    if (destinationRegion) {
      DDBLTFX effects{};
      effects.dwSize = 100;
      effects.dwROP = rop;
      retryWhileDrawing([&] {
        return surface_->Blt(&to, source->surface_, &from,
                             DDBLT_ROP | (transparent ? DDBLT_KEYSRC : 0), &effects);
      });
    } else {
      retryWhileDrawing([&] {
        return surface_->BltFast(static_cast<DWORD>(to.left), static_cast<DWORD>(to.top),
                                 source->surface_, &from,
                                 transparent ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
      });
    }
  } else {
    // This GDI path serves window canvases and any pair without surfaces on both sides.
    BitBlt(dc_, to.left, to.top, w, h, source->dc_, from.left, from.top, rop);
  }
  endDrawClipped();
  source->endDrawClipped();
  if (destinationRegion) DeleteObject(destinationRegion);
}

void OMCanvas::drawDIB(int x, int y, OMBitmap* bitmap)
{
  if (!bitmap || !bitmap->hasBits()) return;
  // An 8-bit canvas only takes 8-bit pictures.
  if (!(depth_ > 8 || bitmap->bitCount() == 8)) return;
  HBITMAP image = bitmap->dib();
  if (!image || !beginDraw()) return;
  HDC memory = CreateCompatibleDC(dc_);
  HGDIOBJ previous = SelectObject(memory, image);
  const int w = bitmap->width();
  // A top-down picture stores its height negated.
  const int h = std::abs(bitmap->height());
  HBITMAP maskImage = mask_ ? bitmap->maskDib() : nullptr;
  // The three blits give a transparent draw: the result is D^I, then &M, then ^I. Where the mask
  // bits are 1 this gives D^I^I = D, so the background stays; where they are 0 it gives 0^I = I,
  // so the picture shows.
  if (maskImage) {
    BitBlt(dc_, x, y, w, h, memory, 0, 0, SRCINVERT);
    SelectObject(memory, maskImage);
    BitBlt(dc_, x, y, w, h, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(dc_, x, y, w, h, memory, 0, 0, SRCINVERT);
  } else {
    BitBlt(dc_, x, y, w, h, memory, 0, 0, SRCCOPY);
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  endDraw();
}

void OMCanvas::drawText(int x, int y, const char* text)
{
  if (!text || !beginDraw()) return;
  OMFont* current = font();
  if (current->is(OMNFNTFont::classDescriptor)) {
    drawBitmapText(static_cast<OMNFNTFont&>(*current), x, y, text);
    endDraw();
    return;
  }
  HGDIOBJ previous = SelectObject(dc_, current->handle());
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, deviceColor(textColor_));
  // y is the baseline, so the text is raised by the font's ascent, and the transparent mode keeps
  // the background behind the glyphs.
  TextOutA(dc_, x, y - current->ascent(), text, static_cast<int>(std::strlen(text)));
  SelectObject(dc_, previous);
  endDraw();
}

void OMCanvas::drawBitmapText(const OMNFNTFont& font, int x, int y, const char* text)
{
  HDC strike = font.strikeContext();
  if (!strike) return;
  // Each glyph goes through its mask: the ink is cut out of the picture, then filled with
  // the text colour. The 1-bit strike takes the text colour for 0 and the background for 1.
  const COLORREF ink = deviceColor(textColor_);
  const COLORREF oldText = SetTextColor(dc_, RGB(255, 255, 255));
  const COLORREF oldBack = SetBkColor(dc_, RGB(0, 0, 0));
  const int top = y - font.ascent();
  const int height = font.strikeHeight();
  // The pen starts shifted by the font's kernMax field; each glyph is placed at pen plus its
  // offset, and the pen then advances by the glyph's width.
  int pen = x + font.field(OMNFNTFont::kernMax);
  for (const char* p = text; *p; ++p) {
    const OMNFNTFont::Glyph g = font.glyph(static_cast<unsigned char>(*p));
    // Glyphs with no strike width only advance the pen.
    if (g.strikeWidth > 0) {
      // The colours are set again for each glyph because the second pass leaves them changed.
      SetTextColor(dc_, RGB(255, 255, 255));
      SetBkColor(dc_, RGB(0, 0, 0));
      // In the first pass 1 bits map to black and AND clears the ink area; in the second 1 bits
      // map to the ink and OR fills the cleared area, while 0 bits leave the picture unchanged in
      // both passes.
      BitBlt(dc_, pen + g.offset, top, g.strikeWidth, height, strike, g.strikeLeft, 0, SRCAND);
      SetTextColor(dc_, RGB(0, 0, 0));
      SetBkColor(dc_, ink);
      BitBlt(dc_, pen + g.offset, top, g.strikeWidth, height, strike, g.strikeLeft, 0, SRCPAINT);
    }
    pen += g.width;
  }
  // The device context gets back the colours it had before.
  SetTextColor(dc_, oldText);
  SetBkColor(dc_, oldBack);
}

void OMCanvas::drawRegion(const OMRegion& region)
{
  if (region.isEmpty() || !beginDraw()) return;
  // The fill and the frame are each skipped when their colour has no device value; the frame is
  // penWidth_ wide in both directions.
  if (fill_ && deviceColor(fillColor_) != CLR_INVALID) {
    std::unique_ptr<void, Deleter> brush(CreateSolidBrush(deviceColor(fillColor_)));
    FillRgn(dc_, region.handle(), static_cast<HBRUSH>(brush.get()));
  }
  if (frame_ && deviceColor(frameColor_) != CLR_INVALID) {
    std::unique_ptr<void, Deleter> brush(CreateSolidBrush(deviceColor(frameColor_)));
    FrameRgn(dc_, region.handle(), static_cast<HBRUSH>(brush.get()), penWidth_, penWidth_);
  }
  endDraw();
}

void OMCanvas::drawRect(const OMRect& rect)
{
  if (!beginDraw()) return;
  std::unique_ptr<void, Deleter> brush(fill_ ? CreateSolidBrush(deviceColor(fillColor_)) : nullptr);
  // Rectangle always outlines with the selected pen, so a filled rectangle with no frame gets a
  // 1-pixel pen in the fill colour, and with neither a null pen is used.
  std::unique_ptr<void, Deleter> pen(frame_
                                         ? CreatePen(PS_SOLID, penWidth_, deviceColor(frameColor_))
                                     : fill_ ? CreatePen(PS_SOLID, 1, deviceColor(fillColor_))
                                             : nullptr);
  HGDIOBJ oldBrush =
      SelectObject(dc_, brush ? static_cast<HGDIOBJ>(brush.get()) : GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen =
      SelectObject(dc_, pen ? static_cast<HGDIOBJ>(pen.get()) : GetStockObject(NULL_PEN));
  Rectangle(dc_, rect.left(), rect.top(), rect.right(), rect.bottom());
  // The old objects go back into the device context before the unique_ptrs delete the brush and
  // pen at scope exit.
  SelectObject(dc_, oldBrush);
  SelectObject(dc_, oldPen);
  endDraw();
}

void OMCanvas::drawLine(int x1, int y1, int x2, int y2)
{
  if (!beginDraw()) return;
  std::unique_ptr<void, Deleter> pen(CreatePen(PS_SOLID, penWidth_, deviceColor(frameColor_)));
  HGDIOBJ oldPen = SelectObject(dc_, pen.get());
  MoveToEx(dc_, x1, y1, nullptr);
  // LineTo stops just short of its end point.
  LineTo(dc_, x2, y2);
  // The end point is drawn too.
  LineTo(dc_, x2 + 1, y2);
  SelectObject(dc_, oldPen);
  endDraw();
}
