/*
 * Prints an in-memory canvas on the default printer as one page. printCanvas finds the default
 * printer through PrintDlgA and the WIN.INI device entry, sets orientation and quality in its
 * DEVMODE, and creates a device context. When the printer takes bitmaps over 64 KB, it hands that
 * context to printOnDevice, which wraps drawCanvas in one document and one page. drawCanvas clips
 * the source rectangle from printParameters() to the canvas, fits it with its aspect into the
 * printable area or the given page rectangle, converts the canvas to a bottom-up DIB through
 * CanvasDib, and stretches it onto the device. The int results are 0 on success and nonzero
 * otherwise.
 */
#include "game/Printing.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/OMCursor.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMPrintParameters.h"
#include "framework/OMWindow.h"

namespace {

// The result of the latest checkPrinterBitmaps call: 1 when that printer lacked large-bitmap
// support.
int lastRasterCapsResult = 0;

constexpr WORD dialogStructSize = sizeof(PRINTDLGA);

// The printer named by WIN.INI: device, driver and port; false when one is missing.
struct PrinterNames {
  char entry[80] = {};
  const char* device = nullptr;
  const char* driver = nullptr;
  const char* port = nullptr;

  // The entry reads as "device,driver,port"; the ",,," default for a missing entry leaves every
  // token null, so read() fails.
  bool read()
  {
    GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
    device = std::strtok(entry, ",");
    driver = std::strtok(nullptr, ", ");
    port = std::strtok(nullptr, ", ");
    return device != nullptr && driver != nullptr && port != nullptr;
  }
};

// What PrintDlgA handed out, given back on every road.
struct DefaultPrinter {
  PRINTDLGA dialog{};

  // PrintDlgA allocates the DEVMODE and DEVNAMES blocks and, with PD_RETURNDC, a device context;
  // each is freed here whichever way printCanvas leaves.
  ~DefaultPrinter()
  {
    if (dialog.hDevMode != nullptr) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames != nullptr) GlobalFree(dialog.hDevNames);
    if (dialog.hDC != nullptr) DeleteDC(dialog.hDC);
  }

  // PD_RETURNDEFAULT fills in the default printer without showing the dialog, and it needs
  // hDevMode and hDevNames to be null, which the zeroed dialog guarantees.
  bool ask()
  {
    dialog.lStructSize = dialogStructSize;
    dialog.hwndOwner = GetActiveWindow();
    dialog.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    dialog.nFromPage = dialog.nToPage = dialog.nMinPage = dialog.nMaxPage = 1;
    dialog.nCopies = 1;
    return PrintDlgA(&dialog) != FALSE;
  }
};

// A 5-bit component widened to eight bits as the page shows it: zero stays zero, anything
// else gets its low bits set; (five + 31) >> 5 is 1 for every component but zero.
constexpr std::uint64_t widen(std::uint64_t five)
{
  // Worked through: 0 gives 0, 1 gives 8|7 = 15, and 31 gives 248|7 = 255, so full intensity
  // reaches 255.
  return five << 3 | 7 * ((five + 31) >> 5);
}

// The 24 bits of a 5-5-5 pixel (the low 16 bits of `pixel`): blue in the low byte, as stored.
constexpr std::uint64_t widenPixel(std::uint64_t pixel)
{
  // For example, 0x7FFF (all components 31) widens to 0xFFFFFF, and 0x001F gives pure blue
  // 0x0000FF.
  return widen(pixel & 0x1F) | widen(pixel >> 5 & 0x1F) << 8 | widen(pixel >> 10 & 0x1F) << 16;
}

// Four 5-5-5 pixels (a word read from the row) as twelve bytes of 24-bit ones: the first
// eight in `low`, the last four in `high`.
void widenFour(std::uint64_t pixels, std::uint64_t& low, std::uint64_t& high)
{
  const std::uint64_t p0 = widenPixel(pixels), p1 = widenPixel(pixels >> 16);
  const std::uint64_t p2 = widenPixel(pixels >> 32), p3 = widenPixel(pixels >> 48);
  // Pixels 0 and 1 fill six bytes; the shift by 48 keeps only the two low bytes of pixel 2 in
  // `low`.
  low = p0 | p1 << 24 | p2 << 48;
  // The third byte of pixel 2 and the three bytes of pixel 3 make the four bytes of `high`.
  high = p2 >> 16 | p3 << 8;
}

// The memcpy of row bytes into 64-bit words and back only keeps pixel order on a little-endian
// machine.
static_assert(std::endian::native == std::endian::little, "words are read as the row holds them");

// A row of 5-5-5 pixels to 24 bits, eight at a time: two words in, three out, rather than a
// byte at a time for the few hundred thousand pixels of a stage.
void widenRow(const std::uint8_t* in, std::uint8_t* out, int width)
{
  int x = 0;
  // Each pass reads 16 input bytes (eight pixels) and writes 24.
  for (; x + 8 <= width; x += 8, in += 16, out += 24) {
    std::uint64_t first = 0, second = 0;
    std::memcpy(&first, in, 8);
    std::memcpy(&second, in + 8, 8);
    std::uint64_t low = 0, high = 0, nextLow = 0, nextHigh = 0;
    widenFour(first, low, high);
    widenFour(second, nextLow, nextHigh);
    // The 12 bytes from each half are joined into three words: `high`'s four bytes sit under the
    // first four of nextLow, and the rest follow.
    const std::uint64_t packed[3] = {low, high | nextLow << 32, nextLow >> 32 | nextHigh << 32};
    std::memcpy(out, packed, sizeof packed);
  }
  // Widths that are not a multiple of eight finish one pixel at a time, so no read runs past the
  // row.
  for (; x < width; ++x, in += 2, out += 3) {
    const std::uint64_t pixel = widenPixel(in[0] | in[1] << 8);
    out[0] = static_cast<std::uint8_t>(pixel);
    out[1] = static_cast<std::uint8_t>(pixel >> 8);
    out[2] = static_cast<std::uint8_t>(pixel >> 16);
  }
}

// A device-independent bitmap of the whole canvas: 8 bits with the canvas's palette, or 24
// bits; rows bottom-up, each padded to 4 bytes.
struct CanvasDib {
  // Holds the BITMAPINFOHEADER, followed by a 256-entry colour table when the DIB is 8-bit.
  std::vector<std::uint8_t> info;
  // Every byte is written as the canvas is converted: nothing to clear first.
  std::unique_ptr<std::uint8_t[]> bits;

  const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }

  bool build(OMMemCanvas& canvas)
  {
    const int width = canvas.width(), height = canvas.height();
    // Canvases deeper than 8 bits all become 24-bit DIBs; convertRow works from the canvas's own
    // depth.
    const int depth = canvas.depth() == 8 ? 8 : 24;
    info.assign(sizeof(BITMAPINFOHEADER) + (depth == 8 ? 256 * sizeof(RGBQUAD) : 0), 0);
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    // A positive height makes the DIB bottom-up, which is why rows are written in reverse below.
    header->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                         width,
                                         height,
                                         1,
                                         static_cast<WORD>(depth),
                                         BI_RGB,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0};
    if (depth == 8) {
      OMRGBColor colors[OMCanvas::paletteSize];
      canvas.getPalette(colors);
      // The canvas colours carry 16-bit components; the high byte of each becomes the RGBQUAD
      // byte.
      for (int i = 0; i < OMCanvas::paletteSize; ++i)
        header->bmiColors[i] =
            RGBQUAD{static_cast<BYTE>(colors[i].blue >> 8), static_cast<BYTE>(colors[i].green >> 8),
                    static_cast<BYTE>(colors[i].red >> 8), 0};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * depth / 8;
    // Rows are padded to a multiple of 4 bytes; for example, 3 pixels at 24 bits are 9 bytes, with
    // a stride of 12.
    const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
    void* pixels = nullptr;
    int pitch = 0;
    if (!canvas.lockBits(&pixels, &pitch) || pixels == nullptr) return false;
    bits = std::make_unique_for_overwrite<std::uint8_t[]>(stride * height);
    for (int y = 0; y < height; ++y) {
      const auto* in =
          static_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
      // Canvas row 0 (the top) goes last in the buffer, as a bottom-up DIB wants.
      std::uint8_t* out = bits.get() + stride * (height - 1 - y);
      convertRow(in, out, width, canvas.depth());
      std::memset(out + rowBytes, 0, stride - rowBytes);
    }
    canvas.unlockBits();
    return true;
  }

  // Depth 8 copies indices, 16 widens 5-5-5 pixels, and 24 copies bytes. Any other depth is read
  // as 4-byte pixels, of which the first three bytes are kept.
  static void convertRow(const std::uint8_t* in, std::uint8_t* out, int width, int depth)
  {
    switch (depth) {
      case 8:
        std::memcpy(out, in, static_cast<std::size_t>(width));
        break;
      case 16:
        widenRow(in, out, width);
        break;
      case 24:
        std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
        break;
      default:
        for (int x = 0; x < width; ++x)
          std::memcpy(out + 3 * x, in + 4 * x, 3);
        break;
    }
  }
};

// Where on the device the picture goes: the printable area, or the page rectangle when one
// is given.
OMRect printableArea(HDC dc, const OMPrintParameters& parameters)
{
  // A page rectangle, when given, is converted from 72-per-inch units to device dots.
  if (!parameters.page.isEmpty()) return pageRectToDevice(dc, parameters.page);
  const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  return OMRect(offsetX, offsetY, offsetX + GetDeviceCaps(dc, HORZRES) - 2 * offsetX,
                offsetY + GetDeviceCaps(dc, VERTRES) - 2 * offsetY);
}

// Returns 0 when the picture was drawn; otherwise 1, a GetLastError code, or that code plus one
// when GdiFlush also fails.
int drawCanvas(HDC dc, OMMemCanvas& canvas, int depth)
{
  const OMPrintParameters& parameters = printParameters();
  const OMRect whole(0, 0, canvas.width(), canvas.height());
  OMRect source = parameters.source.isEmpty() ? whole : parameters.source;
  // The source is clipped to the canvas; for example, (-10, 0, 700, 480) on a 640×480 canvas
  // becomes (0, 0, 640, 480).
  source.set(std::max(source.left(), 0), std::max(source.top(), 0),
             std::min(source.right(), whole.right()), std::min(source.bottom(), whole.bottom()));
  const OMRect area = printableArea(dc, parameters);
  // An empty source or area would divide by zero in fitAspect, so it is reported as an error
  // instead.
  if (!source.hasArea() || !area.hasArea()) return 1;

  int x = 0, y = 0, width = 0, height = 0;
  fitAspect(area.width(), area.height(), source.left(), source.top(), source.right(),
            source.bottom(), x, y, width, height);
  // When the picture is not centred, the space fitAspect leaves over is dropped, and the picture
  // sits at the area's top-left corner.
  const bool centred =
      parameters.firstWord != 0 && (parameters.secondWord == 0 || !parameters.page.isEmpty());
  if (!centred) x = y = 0;
  x = area.left() + x / 2;
  y = area.top() + y / 2;

  int error = 0;
  HPALETTE oldPalette = nullptr;
  // The canvas palette is only selected and realized for an 8-bit canvas on a palette device; it
  // is put back afterwards.
  const bool withPalette = depth == 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  if (withPalette) {
    oldPalette = SelectPalette(dc, canvas.palette(), FALSE);
    if (RealizePalette(dc) == GDI_ERROR) error = 1;
  }
  CanvasDib dib;
  if (error == 0 && !dib.build(canvas)) error = 1;
  if (error == 0) {
    // DIB source coordinates count from the bottom row; for example, a source ending at 400 on a
    // 480-high canvas starts 80 rows up.
    const int lines = StretchDIBits(
        dc, x, y, width, height, source.left(), canvas.height() - source.bottom(), source.width(),
        source.height(), dib.bits.get(), dib.header(), DIB_RGB_COLORS, SRCCOPY);
    if (lines <= 0) error = GetLastError() != 0 ? static_cast<int>(GetLastError()) : 1;
    if (!GdiFlush()) error += 1;
  }
  if (withPalette) SelectPalette(dc, oldPalette, FALSE);
  return error;
}

}  // namespace

// Fits the source's aspect into the target and reports the space left over in x or y. For example,
// a 640×480 source in a 1000×1000 target gets width 1000 and height 750, with y = 250 to spare.
// The products are 64-bit so large sizes do not overflow.
void fitAspect(int targetWidth, int targetHeight, int left, int top, int right, int bottom, int& x,
               int& y, int& width, int& height)
{
  const long long sw = right - left, sh = bottom - top;
  if (sh * targetWidth > sw * targetHeight) {
    height = targetHeight;
    width = static_cast<int>(sw * targetHeight / sh);
    x = targetWidth - width;
    y = 0;
  } else {
    width = targetWidth;
    height = static_cast<int>(sh * targetWidth / sw);
    x = 0;
    y = targetHeight - height;
  }
}

// Units are scaled by dots per inch over 72; at 600 dpi a left edge of 72 becomes 600 dots past
// the physical offset.
OMRect pageRectToDevice(HDC dc, const OMRect& rect)
{
  const double dotsX = GetDeviceCaps(dc, LOGPIXELSX) / 72.0;
  const double dotsY = GetDeviceCaps(dc, LOGPIXELSY) / 72.0;
  return OMRect(GetDeviceCaps(dc, PHYSICALOFFSETX) + static_cast<int>(rect.left() * dotsX),
                GetDeviceCaps(dc, PHYSICALOFFSETY) + static_cast<int>(rect.top() * dotsY),
                static_cast<int>(rect.right() * dotsX), static_cast<int>(rect.bottom() * dotsY));
}

// Returns 0 when the device reports RC_BITMAP64 (bitmaps over 64 KB) and 1 otherwise; printCanvas
// prints only on 0.
int checkPrinterBitmaps(HDC dc)
{
  lastRasterCapsResult = (GetDeviceCaps(dc, RASTERCAPS) & RC_BITMAP64) == 0 ? 1 : 0;
  return lastRasterCapsResult;
}

int printOnDevice(HDC dc, OMCanvas* canvas, const char* documentName, int depth)
{
  char name[32] = {};
  // Document names are cut to 31 characters, and the buffer stays terminated.
  if (documentName != nullptr) std::strncpy(name, documentName, sizeof name - 1);
  DOCINFOA document{sizeof(DOCINFOA), name, nullptr, nullptr, 0};
  // Once StartDocA succeeds, EndDoc runs on every path. A failing EndPage or EndDoc only turns a
  // success into 1 and keeps an earlier error code.
  if (StartDocA(dc, &document) <= 0) return 1;
  int error = 1;
  if (StartPage(dc) > 0) {
    error = drawCanvas(dc, static_cast<OMMemCanvas&>(*canvas), depth);
    if (EndPage(dc) <= 0 && error == 0) error = 1;
  }
  if (EndDoc(dc) <= 0 && error == 0) error = 1;
  return error;
}

int printCanvas(OMCanvas* canvas, const char* documentName)
{
  // The check on the descriptor is what lets printOnDevice cast the canvas to OMMemCanvas.
  if (canvas == nullptr || std::strcmp(canvas->descriptor(), "OMMemCanvas") != 0) return 1;
  hideCursor();
  if (OMWindow* active = OMWindow::activeWindow()) UpdateWindow(active->handle());
  int result = 1;
  DefaultPrinter printer;
  PrinterNames names;
  // Without a default printer or a complete WIN.INI entry, the result stays 1; the cursor is still
  // shown again below.
  if (printer.ask() && names.read()) {
    auto* mode = printer.dialog.hDevMode != nullptr
                     ? static_cast<DEVMODEA*>(GlobalLock(printer.dialog.hDevMode))
                     : nullptr;
    if (mode != nullptr) {
      // A nonzero print mode selects landscape. The edited DEVMODE is passed to CreateDCA, so the
      // new device context uses these settings.
      mode->dmOrientation = printParameters().mode != 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      mode->dmPrintQuality = DMRES_HIGH;
    }
    if (HDC dc = CreateDCA(names.driver, names.device, names.port, mode)) {
      // Whatever the display: the canvas is read through its lock, on a DirectDraw surface too.
      if (checkPrinterBitmaps(dc) == 0)
        result = printOnDevice(dc, canvas, documentName, canvas->depth());
      DeleteDC(dc);
    }
    // The DEVMODE stays locked until the device context made from it is gone.
    if (mode != nullptr) GlobalUnlock(printer.dialog.hDevMode);
  }
  showCursor();
  return result;
}
