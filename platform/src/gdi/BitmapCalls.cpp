// Bitmaps, DIB bits and blits.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/src/gdi/Blitter.h"
#include "platform/src/gdi/DeviceContext.h"
#include "platform/src/gdi/DibInfo.h"
#include "platform/src/gdi/GdiBitmap.h"
#include "platform/src/gdi/PixelConverter.h"
#include "platform/src/gdi/Screen.h"

using namespace omgdi;

namespace {

// The largest width or height a created bitmap may have; StretchDIBits and SetDIBitsToDevice clamp
// their sizes to it instead of failing.
constexpr int maxSide = 32767;

// Builds a one-bit, top-down surface flagged monochrome, with index 0 black and index 1 white.
// Both context-compatible bitmaps over a monochrome model and every one-bit bitmap request come
// through here.
std::unique_ptr<Surface> monochromeSurface(int width, int height)
{
  auto surface = std::make_unique<Surface>(width, height, 1, true);
  surface->setMonochrome(true);
  const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  surface->setColorTable(0, 2, blackWhite);
  return surface;
}

// Hands ownership of the surface to a new GdiBitmap registered as a GDI object. The flag marks a
// DIB section, which selectedDibTable requires before a colour table may be read or written.
HBITMAP registerBitmap(std::unique_ptr<Surface> surface, bool dibSection)
{
  return registerObject(std::make_unique<GdiBitmap>(std::move(surface), dibSection));
}

// A surface over DIB bits that belong to the caller (read only by us).
std::unique_ptr<Surface> wrapBits(const DibInfo& dib, const void* bits, int rows)
{
  // The surface points straight at the caller's memory with the DIB's stride and orientation, so
  // the bits must outlive it. `rows` may be fewer than dib.height, so that a band of scan lines
  // can be wrapped alone.
  auto surface =
      std::make_unique<Surface>(dib.width, rows, dib.bitsPerPixel, dib.topDown,
                                static_cast<std::uint8_t*>(const_cast<void*>(bits)), dib.stride);
  if (!dib.colors.empty()) {
    surface->setColorTable(0, static_cast<UINT>(dib.colors.size()), dib.colors.data());
  }
  return surface;
}

// A bitmap of the format a device context draws in.
std::unique_ptr<Surface> compatibleSurface(DeviceContext* dc, int width, int height)
{
  // With no context the screen's surface is the model. A context without a surface, or a
  // monochrome model, gets a one-bit bitmap.
  Surface* model = dc == nullptr ? &Screen::instance().surface() : dc->surface();
  if (model == nullptr || model->isMonochrome()) return monochromeSurface(width, height);
  // Otherwise the bitmap is top-down at the model's depth and copies its colour table, so indices
  // name the same colours in both.
  auto surface = std::make_unique<Surface>(width, height, model->bitsPerPixel(), true);
  if (model->hasColorTable()) {
    surface->setColorTable(0, static_cast<UINT>(model->colorTable().size()),
                           model->colorTable().data());
  }
  return surface;
}

// Converts every pixel of `source` into `target` by a srcCopy blit over the whole target. The
// converter is given the target's raw black and white and the source's raw value of `bk`. The
// source is read from its origin, so callers pass surfaces of the same size.
void copyConverted(const Surface& source, Surface& target, COLORREF bk)
{
  PixelConverter converter(source, target, target.rawOf(RGB(0, 0, 0)),
                           target.rawOf(RGB(255, 255, 255)), source.rawOf(bk));
  // The target's full rectangle serves as both the destination and the only clip rectangle, so
  // nothing is clipped away.
  const std::vector<RECT> all{RECT{0, 0, target.width(), target.height()}};
  blitSurface(target, all.front(), all, &source, 0, 0, &converter, RasterOp::srcCopy, 0);
}

// Row y of `target`, from column `first` on, sampled from row sy of `source` (of the same
// depth) at the given columns. Pixels of whole bytes are copied as bytes, a 5-5-5 pixel
// without its unused top bit as every read of one leaves it.
void sampleRow(const Surface& source, int sy, const std::vector<int>& columns, Surface& target,
               int y, std::size_t first)
{
  const std::uint8_t* from = source.row(sy);
  std::uint8_t* to = target.row(y);
  const std::size_t n = columns.size();
  // Depths of whole bytes copy bytes per pixel without unpacking. For example, at 16 bits with
  // first 2, i 1 and column 10, target bytes 6 and 7 come from source bytes 20 and 21.
  switch (source.bitsPerPixel()) {
    case 8:
      for (std::size_t i = 0; i < n; ++i)
        to[first + i] = from[columns[i]];
      break;
    case 16:
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t x = 2 * (first + i), sx = 2 * static_cast<std::size_t>(columns[i]);
        to[x] = from[sx];
        to[x + 1] = from[sx + 1] & 0x7F;
      }
      break;
    case 24:
      for (std::size_t i = 0; i < n; ++i)
        std::memcpy(to + 3 * (first + i), from + 3 * static_cast<std::size_t>(columns[i]), 3);
      break;
    case 32:
      for (std::size_t i = 0; i < n; ++i)
        std::memcpy(to + 4 * (first + i), from + 4 * static_cast<std::size_t>(columns[i]), 4);
      break;
    // Depths not handled above go through readRow and writeRow, one 32-bit value per pixel: the
    // whole source row is read once, then only the sampled values are written as one run starting
    // at `first`.
    default: {
      std::vector<std::uint32_t> sourceRow(static_cast<std::size_t>(source.width()));
      source.readRow(0, sy, source.width(), sourceRow.data());
      std::vector<std::uint32_t> sampled(n);
      for (std::size_t i = 0; i < n; ++i)
        sampled[i] = sourceRow[static_cast<std::size_t>(columns[i])];
      target.writeRow(static_cast<int>(first), y, static_cast<int>(n), sampled.data());
      break;
    }
  }
}

// The part of a rectangle of logical coordinates that the context's clipping lets through, in
// coordinates of the rectangle; empty when none does.
RECT shownPart(DeviceContext& dc, int x, int y, int width, int height)
{
  // No clip rectangles means nothing is shown, and the empty RECT tells the caller so.
  const std::vector<RECT> clip = dc.clipRects();
  if (clip.empty()) return RECT{};
  // The clip's bounding box is in device coordinates, so the rectangle is moved there by adding
  // the context origin. Each edge is then clamped into 0..size. For example, x -50, origin 0,
  // width 200 and a box from 0 to 100 give columns 50 to 150.
  const RECT box = boundsOf(clip);
  const POINT origin = dc.origin();
  const auto from = [](long edge, long start, int size) {
    return static_cast<LONG>(std::clamp<long>(edge - start, 0, size));
  };
  const long left = long{x} + origin.x, top = long{y} + origin.y;
  return RECT{from(box.left, left, width), from(box.top, top, height),
              from(box.right, left, width), from(box.bottom, top, height)};
}

}  // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD)
{
  // Cleared first so that every failure leaves the caller's pointer null.
  if (bits != nullptr) *bits = nullptr;
  DibInfo dib;
  // Sections backed by a caller's file mapping are refused. Only a freshly allocated surface is
  // supported.
  if (section != nullptr || !parseDibInfo(info, usage, lookupDC(hdc), dib)) return nullptr;
  if (!Surface::fitsInMemory(dib.width, dib.height, dib.bitsPerPixel)) return nullptr;
  auto surface = std::make_unique<Surface>(dib.width, dib.height, dib.bitsPerPixel, dib.topDown);
  if (!dib.colors.empty()) {
    surface->setColorTable(0, static_cast<UINT>(dib.colors.size()), dib.colors.data());
  }
  // The returned pointer is the bitmap's own pixel memory; writing through it changes the bitmap
  // directly.
  if (bits != nullptr) *bits = surface->pixels();
  return registerBitmap(std::move(surface), true);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
  // Only a single plane at a depth Surface supports is accepted, and memory is checked before
  // anything is allocated.
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || planes != 1 ||
      !Surface::isSupportedDepth(static_cast<int>(bitsPerPixel)) ||
      !Surface::fitsInMemory(width, height, static_cast<int>(bitsPerPixel))) {
    return nullptr;
  }
  std::unique_ptr<Surface> surface;
  if (bitsPerPixel == 1) {
    surface = monochromeSurface(width, height);
  } else {
    surface = std::make_unique<Surface>(width, height, static_cast<int>(bitsPerPixel), true);
    if (bitsPerPixel == 8) {
      // An 8-bit bitmap takes 256 entries from the screen surface's colour table.
      surface->setColorTable(0, 256, Screen::instance().surface().colorTable().data());
    }
  }
  if (bits != nullptr) {
    // Rows of device-dependent bits are word-aligned.
    const std::size_t sourceStride =
        ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    for (int y = 0; y < height; ++y) {
      std::memcpy(surface->row(y), static_cast<const std::uint8_t*>(bits) + y * sourceStride,
                  rowBytes);
    }
  }
  return registerBitmap(std::move(surface), false);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return nullptr;
  // The memory check assumes the worst case of 32 bits per pixel, whatever depth the model turns
  // out to have.
  if (!Surface::fitsInMemory(width, height, 32)) return nullptr;
  DeviceContext* dc = lookupDC(hdc);
  // A null handle means the screen is the model, but a handle that names no context is an error.
  if (hdc != nullptr && dc == nullptr) return nullptr;
  return registerBitmap(compatibleSurface(dc, width, height), false);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
  // The header supplies only the size and whether the image is one-bit. The sign of biHeight is
  // dropped, since the new bitmap is always top-down.
  if (header == nullptr || header->biWidth <= 0 || header->biWidth > maxSide ||
      header->biHeight == 0 || std::abs(header->biHeight) > maxSide) {
    return nullptr;
  }
  const int width = header->biWidth;
  const int height = std::abs(header->biHeight);
  if (!Surface::fitsInMemory(width, height, 32)) return nullptr;
  DeviceContext* dc = lookupDC(hdc);
  // A one-bit image makes a monochrome bitmap, which takes the text and background colours
  // when drawn in colour.
  std::unique_ptr<Surface> surface = header->biBitCount == 1 ? monochromeSurface(width, height)
                                                             : compatibleSurface(dc, width, height);
  // Without CBM_INIT or bits the bitmap stays as made. With them, `info` must describe an image of
  // exactly the header's width and height, or nothing is created.
  if ((init & CBM_INIT) && bits != nullptr) {
    DibInfo dib;
    if (!parseDibInfo(info, usage, dc, dib) || dib.width != width || dib.height != height) {
      return nullptr;
    }
    std::unique_ptr<Surface> source = wrapBits(dib, bits, dib.height);
    copyConverted(*source, *surface, RGB(255, 255, 255));
  }
  return registerBitmap(std::move(surface), false);
}

namespace {

// Colour tables are reachable only through a memory context whose selected bitmap is a DIB section
// with a table. Every other case yields null, and both table calls then return 0.
Surface* selectedDibTable(HDC hdc)
{
  DeviceContext* dc = lookupDC(hdc);
  if (dc == nullptr || dc->contextKind() != DeviceContext::Kind::memory) return nullptr;
  GdiBitmap* bitmap = lookup<GdiBitmap>(dc->state().bitmap, OBJ_BITMAP);
  if (bitmap == nullptr || !bitmap->isDibSection() || !bitmap->surface().hasColorTable()) {
    return nullptr;
  }
  return &bitmap->surface();
}

}  // namespace

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors)
{
  Surface* surface = selectedDibTable(hdc);
  if (surface == nullptr || colors == nullptr) return 0;
  const UINT size = static_cast<UINT>(surface->colorTable().size());
  if (start >= size) return 0;
  // Clamped to the table's end: with 16 entries, start 10 and count 20, six entries are written
  // and 6 is returned.
  count = std::min(count, size - start);
  surface->setColorTable(start, count, colors);
  return count;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors)
{
  Surface* surface = selectedDibTable(hdc);
  if (surface == nullptr || colors == nullptr) return 0;
  const UINT size = static_cast<UINT>(surface->colorTable().size());
  if (start >= size) return 0;
  count = std::min(count, size - start);
  // Same clamping as SetDIBColorTable; the entries are copied out in table order from `start`.
  std::copy_n(surface->colorTable().begin() + start, count, colors);
  return count;
}

int GetDIBits(HDC, HBITMAP handle, UINT startScan, UINT scanLines, LPVOID bits, LPBITMAPINFO info,
              UINT usage)
{
  GdiBitmap* bitmap = lookup<GdiBitmap>(handle, OBJ_BITMAP);
  // The device context is not used, and only RGB colour tables are supported.
  if (bitmap == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  Surface& surface = bitmap->surface();
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A zero bit count asks only for the format. The header is filled from the bitmap itself and its
  // height is returned.
  if (header.biBitCount == 0) {
    // Only the format is asked for.
    header.biWidth = surface.width();
    header.biHeight = surface.topDown() ? -surface.height() : surface.height();
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(surface.bitsPerPixel());
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(surface.byteSize());
    return surface.height();
  }
  if (header.biWidth != surface.width() || std::abs(header.biHeight) != surface.height()) return 0;
  DibInfo dib;
  const int asked = header.biBitCount;
  // Indexed output must have the bitmap's own depth, because no conversion between indexed depths
  // is done here.
  if (asked <= 8 && asked != surface.bitsPerPixel()) return 0;
  if (asked <= 8) {
    // The image's own table goes out with its indices.
    std::copy(surface.colorTable().begin(), surface.colorTable().end(), info->bmiColors);
    header.biClrUsed = 0;
  }
  if (!parseDibInfo(info, DIB_RGB_COLORS, nullptr, dib)) return 0;
  // Without a buffer only the image size is reported, computed from the parsed request.
  if (bits == nullptr) {
    header.biSizeImage = static_cast<DWORD>(dib.imageSize());
    return surface.height();
  }
  if (startScan >= static_cast<UINT>(dib.height)) return 0;
  const int lines = static_cast<int>(std::min<UINT>(scanLines, dib.height - startScan));
  // The whole bitmap is converted into the requested format first, and then only the asked-for
  // lines are copied out in scan-line order, each dib.stride bytes long.
  Surface whole(dib.width, dib.height, dib.bitsPerPixel, dib.topDown);
  if (!dib.colors.empty())
    whole.setColorTable(0, static_cast<UINT>(dib.colors.size()), dib.colors.data());
  copyConverted(surface, whole, RGB(255, 255, 255));
  // Scan lines count from the bottom of a bottom-up image and from the top of a top-down one.
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < lines; ++i) {
    const int line = static_cast<int>(startScan) + i;
    const int y = dib.topDown ? line : dib.height - 1 - line;
    std::memcpy(out + static_cast<std::size_t>(i) * dib.stride, whole.row(y),
                static_cast<std::size_t>(dib.stride));
  }
  return lines;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage)
{
  DeviceContext* dc = lookupDC(hdc);
  DibInfo dib;
  if (dc == nullptr || bits == nullptr || !parseDibInfo(info, usage, dc, dib)) return 0;
  if (startScan >= static_cast<UINT>(dib.height) || scanLines == 0) return 0;
  // The bits hold only `rows` lines beginning at startScan, so the wrapped band is that short. The
  // return value is the number of lines taken, whatever the blit does.
  const int rows = static_cast<int>(std::min<UINT>(scanLines, dib.height - startScan));
  std::unique_ptr<Surface> band = wrapBits(dib, bits, rows);
  // The band holds image lines startScan..startScan+rows; lines count from the bottom of a
  // bottom-up image. Source y is measured the same way.
  const int w = static_cast<int>(std::min<DWORD>(width, maxSide));
  const int h = static_cast<int>(std::min<DWORD>(height, maxSide));
  int bandY;
  if (dib.topDown) {
    bandY = ySrc - static_cast<int>(startScan);
  } else {
    const int topLine = ySrc + h - 1;  // the highest line, shown on top
    bandY = (static_cast<int>(startScan) + rows - 1) - topLine;
  }
  blitFromSurface(*dc, xDest, yDest, w, h, *band, xSrc, bandY, SRCCOPY);
  return rows;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop)
{
  DeviceContext* dc = lookupDC(hdc);
  DibInfo dib;
  if (dc == nullptr || bits == nullptr || !parseDibInfo(info, usage, dc, dib)) return 0;
  std::unique_ptr<Surface> image = wrapBits(dib, bits, dib.height);
  // Source coordinates of a bottom-up image count from its bottom-left corner.
  const int top = dib.topDown ? ySrc : dib.height - ySrc - srcHeight;
  // Equal positive sizes need no scaling and are blitted straight from the wrapped bits.
  if (destWidth == srcWidth && destHeight == srcHeight && srcWidth > 0 && srcHeight > 0) {
    return blitFromSurface(*dc, xDest, yDest, destWidth, destHeight, *image, xSrc, top, rop)
               ? srcHeight
               : 0;
  }
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  // Scaled (and mirrored for negative sizes): sample the nearest source pixel.
  const int outWidth = std::min(std::abs(destWidth), maxSide);
  const int outHeight = std::min(std::abs(destHeight), maxSide);
  if (!Surface::fitsInMemory(outWidth, outHeight, dib.bitsPerPixel)) return 0;
  // A negative size extends left or up from the given point: xDest 100 with destWidth -50 gives x0
  // 50 and outWidth 50.
  const int x0 = destWidth < 0 ? xDest + destWidth : xDest;
  const int y0 = destHeight < 0 ? yDest + destHeight : yDest;
  // Only what the clipping lets through is sampled, each pixel from where the whole picture
  // would take it: a picture stretched far past the surface is not made whole to be cut.
  const RECT shown = shownPart(*dc, x0, y0, outWidth, outHeight);
  const int shownWidth = shown.right - shown.left, shownHeight = shown.bottom - shown.top;
  // With nothing shown, the blit is still made with an empty size so that the result follows its
  // outcome.
  if (shownWidth <= 0 || shownHeight <= 0)
    return blitFromSurface(*dc, x0, y0, 0, 0, *image, 0, 0, rop) ? std::abs(srcHeight) : 0;
  // Holds only the shown part, top-down, with the image's colour table so indexed pixels keep
  // their meaning.
  Surface scaled(shownWidth, shownHeight, dib.bitsPerPixel, true);
  if (!dib.colors.empty())
    scaled.setColorTable(0, static_cast<UINT>(dib.colors.size()), dib.colors.data());
  // The output is mirrored along an axis when exactly one of its two sizes is negative.
  const bool flipX = (destWidth < 0) != (srcWidth < 0);
  const bool flipY = (destHeight < 0) != (srcHeight < 0);
  const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
  const int left = srcWidth < 0 ? xSrc + srcWidth : xSrc;
  const int firstRow = srcHeight < 0 ? top + srcHeight : top;
  // The source column of each output column, the same on every row. Those inside the image
  // are one run of output columns, from `first`; the others stay as made.
  std::vector<int> columns;
  std::size_t first = 0;
  for (int x = shown.left; x < shown.right; ++x) {
    const int ox = flipX ? outWidth - 1 - x : x;
    // The product is taken in 64 bits because it can pass the int range. Example: outWidth 200, sw
    // 100 and ox 51 give sx = left + 25.
    const int sx = left + static_cast<int>(static_cast<std::int64_t>(ox) * sw / outWidth);
    if (sx < 0 || sx >= dib.width) continue;
    if (columns.empty()) first = static_cast<std::size_t>(x - shown.left);
    columns.push_back(sx);
  }
  // lastY and lastSy remember the row last written and its source row, so that a repeated source
  // row is copied rather than sampled again.
  int lastY = -1, lastSy = -1;
  for (int y = shown.top; y < shown.bottom; ++y) {
    const int oy = flipY ? outHeight - 1 - y : y;
    const int sy = firstRow + static_cast<int>(static_cast<std::int64_t>(oy) * sh / outHeight);
    // Output rows whose source row falls outside the image are skipped and stay as made.
    if (sy < 0 || sy >= dib.height) continue;
    const int row = y - shown.top;
    if (sy == lastSy) {
      // An enlarged image repeats its rows: the row just made, padding and all.
      std::memcpy(scaled.row(row), scaled.row(lastY), static_cast<std::size_t>(scaled.stride()));
    } else {
      sampleRow(*image, sy, columns, scaled, row, first);
      lastSy = sy;
    }
    lastY = row;
  }
  // On success the absolute source height is returned, even when only part of the picture was
  // shown.
  return blitFromSurface(*dc, x0 + shown.left, y0 + shown.top, shownWidth, shownHeight, scaled, 0,
                         0, rop)
             ? sh
             : 0;
}

BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC hdcSrc, int xSrc, int ySrc, DWORD rop)
{
  DeviceContext* dc = lookupDC(hdc);
  if (dc == nullptr) return FALSE;
  DeviceContext* source = lookupDC(hdcSrc);
  // A null source handle is passed on as no source, but a handle that names no context fails.
  if (hdcSrc != nullptr && source == nullptr) return FALSE;
  return blitContexts(*dc, x, y, width, height, source, xSrc, ySrc, rop) ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
  RasterOp op;
  DeviceContext* dc = lookupDC(hdc);
  // The operation is refused if its code is unknown or if it reads a source, since a pattern blit
  // has none.
  if (dc == nullptr || !rasterOpOf(rop, op) || usesSource(op)) return FALSE;
  return blitContexts(*dc, x, y, width, height, nullptr, 0, 0, rop) ? TRUE : FALSE;
}
