/*
 * Translates raster-operation codes and copies or fills pixel rectangles between device contexts
 * and surfaces. blitContexts and blitFromSurface settle the source position and background colour.
 * blitAny then checks the call, resolves a brush pattern when needed, snapshots the source when it
 * is the target surface itself, and builds a PixelConverter. blitSurface then handles each clip
 * rectangle. A source-less operation becomes a block fill. Otherwise it tries one memcpy over rows
 * that lie next to each other in memory, then one bulk index conversion, and only then works row
 * by row.
 */
#include "platform/src/gdi/Blitter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/src/gdi/DeviceContext.h"
#include "platform/src/gdi/GdiBrush.h"
#include "platform/src/gdi/PixelConverter.h"

namespace omgdi {

// Only the low 24 bits of the code are compared, so the high byte is ignored. An unknown code
// answers false and leaves op untouched, and blitAny then fails the call.
bool rasterOpOf(DWORD rop, RasterOp& op)
{
  switch (rop & 0xFFFFFF) {
    case SRCCOPY:
      op = RasterOp::srcCopy;
      return true;
    case SRCINVERT:
      op = RasterOp::srcInvert;
      return true;
    case SRCAND:
      op = RasterOp::srcAnd;
      return true;
    case SRCPAINT:
      op = RasterOp::srcPaint;
      return true;
    case PATCOPY:
      op = RasterOp::patCopy;
      return true;
    case BLACKNESS:
      op = RasterOp::blackness;
      return true;
    case WHITENESS:
      op = RasterOp::whiteness;
      return true;
    default:
      return false;
  }
}

// The four src operations read a source; patCopy, blackness and whiteness never do.
bool usesSource(RasterOp op)
{
  return op == RasterOp::srcCopy || op == RasterOp::srcInvert || op == RasterOp::srcAnd ||
         op == RasterOp::srcPaint;
}

namespace {

// For every operation but srcCopy, target must already hold the current target pixels, because
// they are combined in place. The mask trims bits beyond the pixel depth. For example, with mask
// 0xFF, srcInvert of source 0x0F onto target 0xFF gives 0xF0.
void combineRow(RasterOp op, const std::uint32_t* source, std::uint32_t* target, int n,
                std::uint32_t mask)
{
  switch (op) {
    case RasterOp::srcCopy:
      for (int i = 0; i < n; ++i)
        target[i] = source[i] & mask;
      break;
    case RasterOp::srcInvert:
      for (int i = 0; i < n; ++i)
        target[i] = (source[i] ^ target[i]) & mask;
      break;
    case RasterOp::srcAnd:
      for (int i = 0; i < n; ++i)
        target[i] = source[i] & target[i] & mask;
      break;
    case RasterOp::srcPaint:
      for (int i = 0; i < n; ++i)
        target[i] = (source[i] | target[i]) & mask;
      break;
    case RasterOp::patCopy:
    case RasterOp::blackness:
    case RasterOp::whiteness:
      // Without a source a blit is a fill, made elsewhere.
      break;
  }
}

// The one value an operation without a source sets every pixel to.
std::uint32_t fillValue(RasterOp op, std::uint32_t pattern, std::uint32_t mask)
{
  if (op == RasterOp::blackness) return 0;
  // Whiteness sets every bit the depth allows. For example, with mask 0xFFFF it fills 0xFFFF, and
  // patCopy fills with the brush value trimmed to that mask.
  return op == RasterOp::whiteness ? mask : pattern & mask;
}

// Whole rows of bytes move unchanged: same depth, a plain copy, byte-aligned pixels.
bool copiesBytes(const Surface& target, const Surface* source, PixelConverter* converter,
                 RasterOp op)
{
  // At 8 bits or more each pixel starts on a byte boundary, so a byte offset of column times bytes
  // per pixel is exact. An identity converter means no value changes on the way.
  return op == RasterOp::srcCopy && source != nullptr && converter != nullptr &&
         converter->isIdentity() && target.bitsPerPixel() >= 8;
}

// The rows of the part as one run, when every row follows the one before in both memories
// with no gap (or all in reverse order alike): the first row of the run in each.
bool asOneRun(Surface& target, const RECT& part, const Surface& source, int sx, int sy,
              int sourceBytes, int targetBytes, std::uint8_t*& to, const std::uint8_t*& from)
{
  // The distance between two rows is measured, so a single row never counts as a run and goes the
  // per-row way.
  const int rows = part.bottom - part.top;
  if (rows < 2) return false;
  const int n = part.right - part.left;
  const auto targetStep = target.row(part.top + 1) - target.row(part.top);
  const auto sourceStep = source.row(sy + 1) - source.row(sy);
  const int last = rows - 1;
  // Rows join only when the pitch equals the part's width in bytes. For example, with n = 100 and
  // 2 bytes per pixel, both steps must be exactly 200.
  if (targetStep == n * targetBytes && sourceStep == n * sourceBytes) {
    to = target.row(part.top);
    from = source.row(sy);
  } else if (targetStep == -n * targetBytes && sourceStep == -n * sourceBytes) {
    // With negative steps, the last row has the lowest address in both memories, so the run starts
    // there.
    to = target.row(part.top + last);
    from = source.row(sy + last);
  } else {
    return false;
  }
  to += part.left * targetBytes;
  from += sx * sourceBytes;
  return true;
}

}  // namespace

// Works in surface coordinates. targetRect is where the source's (sourceX, sourceY) lands, clip
// lists the allowed rectangles, and pattern is used only by the fill operations.
void blitSurface(Surface& target, const RECT& targetRect, const std::vector<RECT>& clip,
                 const Surface* source, int sourceX, int sourceY, PixelConverter* converter,
                 RasterOp op, std::uint32_t pattern)
{
  RECT bounds = targetRect;
  if (source != nullptr) {
    // Cut off what lies outside the source, on both sides alike.
    const RECT sourceOnTarget{targetRect.left - sourceX, targetRect.top - sourceY,
                              targetRect.left - sourceX + source->width(),
                              targetRect.top - sourceY + source->height()};
    // No overlap with the source means nothing is drawn.
    if (!intersectRect(bounds, sourceOnTarget, bounds)) return;
  }
  const std::uint32_t mask = target.pixelMask();
  if (!usesSource(op)) {
    for (const RECT& clipRect : clip) {
      RECT part;
      if (intersectRect(bounds, clipRect, part))
        target.fillBlock(part.left, part.top, part.right - part.left, part.bottom - part.top,
                         fillValue(op, pattern, mask));
    }
    return;
  }
  // Decided once for the whole blit, since it depends only on the surfaces, the converter and the
  // operation.
  const bool rawBytes = copiesBytes(target, source, converter, op);
  const int bytesPerPixel = target.bitsPerPixel() / 8;
  // These buffers are shared by all parts and rows and only ever grow.
  std::vector<std::uint32_t> sourceRow;
  std::vector<std::uint32_t> targetRow;
  for (const RECT& clipRect : clip) {
    RECT part;
    if (!intersectRect(bounds, clipRect, part)) continue;
    const int n = part.right - part.left;
    const int rows = part.bottom - part.top;
    // The source point of the part's top-left corner. For example, part.left 30, targetRect.left
    // 10 and sourceX 5 give firstSx 25.
    const int firstSx = part.left - targetRect.left + sourceX;
    const int firstSy = part.top - targetRect.top + sourceY;
    std::uint8_t* to = nullptr;
    const std::uint8_t* from = nullptr;
    if (rawBytes &&
        asOneRun(target, part, *source, firstSx, firstSy, bytesPerPixel, bytesPerPixel, to, from)) {
      std::memcpy(to, from, static_cast<std::size_t>(n) * rows * bytesPerPixel);
      continue;
    }
    // The whole part is tried as one conversion of n times rows indices. When convertIndicesTo555
    // answers false, the part falls through to the row loop.
    if (op == RasterOp::srcCopy && source != nullptr && source->bitsPerPixel() == 8 &&
        asOneRun(target, part, *source, firstSx, firstSy, 1, bytesPerPixel, to, from) &&
        converter->convertIndicesTo555(from, to, n * rows)) {
      continue;
    }
    for (int y = part.top; y < part.bottom; ++y) {
      const int sx = part.left - targetRect.left + sourceX;
      const int sy = y - targetRect.top + sourceY;
      // This call writes its target at 2 bytes per pixel, hence the offset of 2 * part.left. A
      // false answer leaves the row to the paths below.
      if (op == RasterOp::srcCopy && converter != nullptr &&
          converter->convertIndicesTo555(source->row(sy) + sx, target.row(y) + 2 * part.left, n)) {
        continue;
      }
      if (rawBytes) {
        std::memcpy(target.row(y) + part.left * bytesPerPixel, source->row(sy) + sx * bytesPerPixel,
                    static_cast<std::size_t>(n) * bytesPerPixel);
        continue;
      }
      // Rows of raw values only where pixels are converted or combined one by one.
      if (sourceRow.size() < static_cast<std::size_t>(n)) {
        sourceRow.resize(static_cast<std::size_t>(n));
        targetRow.resize(static_cast<std::size_t>(n));
      }
      source->readRow(sx, sy, n, sourceRow.data());
      // The conversion is done in place, so the source buffer then holds target values.
      converter->convertRow(sourceRow.data(), sourceRow.data(), n);
      // srcCopy overwrites every entry, so the old target row is read only for combining
      // operations.
      if (op != RasterOp::srcCopy) {
        target.readRow(part.left, y, n, targetRow.data());
      }
      combineRow(op, sourceRow.data(), targetRow.data(), n, mask);
      target.writeRow(part.left, y, n, targetRow.data());
    }
  }
}

namespace {

// A copy of a rectangle of the surface, so that a blit onto its own surface reads the old
// pixels wherever it writes.
std::unique_ptr<Surface> snapshot(const Surface& surface, int x, int y, int width, int height,
                                  int& snapX, int& snapY)
{
  // The source area the blit may read, clipped to the surface. If none of it is inside, null is
  // returned and blitAny draws nothing.
  RECT wanted{x, y, x + width, y + height};
  RECT inside;
  snapX = 0;
  snapY = 0;
  if (!intersectRect(wanted, RECT{0, 0, surface.width(), surface.height()}, inside)) {
    return nullptr;
  }
  auto copy = std::make_unique<Surface>(inside.right - inside.left, inside.bottom - inside.top,
                                        surface.bitsPerPixel(), true);
  // The copy keeps the monochrome flag and colour table, so the converter reads the same colours
  // from it as from the surface.
  copy->setMonochrome(surface.isMonochrome());
  if (surface.hasColorTable()) {
    copy->setColorTable(0, static_cast<UINT>(surface.colorTable().size()),
                        surface.colorTable().data());
  }
  std::vector<std::uint32_t> row(static_cast<std::size_t>(copy->width()));
  // Rows are copied as raw values, so no colour conversion takes place here.
  for (int r = 0; r < copy->height(); ++r) {
    surface.readRow(inside.left, inside.top + r, copy->width(), row.data());
    copy->writeRow(0, r, copy->width(), row.data());
  }
  // The snapshot's (0, 0) is the surface's inside.left/top.
  snapX = x - inside.left;
  // These can be negative. For example, x = -3 with inside.left 0 gives snapX -3. blitSurface's
  // own source clipping then trims the columns the snapshot lacks.
  snapY = y - inside.top;
  return copy;
}

// Only patCopy needs a pattern; every other operation gets 0 and true. False means there is
// nothing to paint with: no brush, a hollow brush, or a colour that does not resolve.
bool patternOf(DeviceContext& target, RasterOp op, std::uint32_t& pattern)
{
  pattern = 0;
  if (op != RasterOp::patCopy) return true;
  GdiBrush* brush = lookup<GdiBrush>(target.state().brush, OBJ_BRUSH);
  if (brush == nullptr || brush->isHollow()) return false;
  return target.resolveColor(brush->color(), pattern);
}

bool blitAny(DeviceContext& target, int x, int y, int width, int height, const Surface* source,
             int sourceX, int sourceY, COLORREF sourceBk, DWORD rop)
{
  RasterOp op;
  if (!rasterOpOf(rop, op)) return false;
  Surface* surface = target.surface();
  if (surface == nullptr) return false;
  if (usesSource(op) && source == nullptr) return false;
  // An empty size is a success that draws nothing.
  if (width <= 0 || height <= 0) return true;
  std::uint32_t pattern = 0;
  // A missing pattern is also a success with nothing drawn.
  if (!patternOf(target, op, pattern)) return true;
  const POINT origin = target.origin();
  // The rectangle moves from context coordinates to surface coordinates by the context origin.
  const RECT targetRect{x + origin.x, y + origin.y, x + origin.x + width, y + origin.y + height};
  const std::vector<RECT> clip = target.clipRects();
  if (!usesSource(op)) {
    blitSurface(*surface, targetRect, clip, nullptr, 0, 0, nullptr, op, pattern);
    return true;
  }
  std::unique_ptr<Surface> copy;
  // Reading and writing the same surface could let written rows be read again as source. The
  // snapshot keeps every read on the old pixels.
  if (source == surface) {
    int snapX = 0, snapY = 0;
    copy = snapshot(*source, sourceX, sourceY, width, height, snapX, snapY);
    if (!copy) return true;
    source = copy.get();
    sourceX = snapX;
    sourceY = snapY;
  }
  std::uint32_t textRaw = 0, bkRaw = 0;
  // The results are ignored, so a colour that fails to resolve leaves its value at 0.
  target.resolveColor(target.state().textColor, textRaw);
  target.resolveColor(target.state().bkColor, bkRaw);
  PixelConverter converter(*source, *surface, textRaw, bkRaw, source->rawOf(sourceBk));
  blitSurface(*surface, targetRect, clip, source, sourceX, sourceY, &converter, op, pattern);
  return true;
}

}  // namespace

// A null source is allowed for the fill operations, and blitAny rejects it for the others. Without
// a source, the background stays white.
bool blitContexts(DeviceContext& target, int x, int y, int width, int height, DeviceContext* source,
                  int sourceX, int sourceY, DWORD rop)
{
  const Surface* sourceSurface = nullptr;
  COLORREF sourceBk = RGB(255, 255, 255);
  if (source != nullptr) {
    sourceSurface = source->surface();
    if (sourceSurface == nullptr) return false;
    // The source position is shifted by the source context's origin, as the target's is inside
    // blitAny.
    sourceX += source->origin().x;
    sourceY += source->origin().y;
    sourceBk = source->plainColor(source->state().bkColor);
  }
  return blitAny(target, x, y, width, height, sourceSurface, sourceX, sourceY, sourceBk, rop);
}

// A bare surface has no state of its own, so the target's background colour stands in as the
// source background.
bool blitFromSurface(DeviceContext& target, int x, int y, int width, int height,
                     const Surface& source, int sourceX, int sourceY, DWORD rop)
{
  return blitAny(target, x, y, width, height, &source, sourceX, sourceY,
                 target.plainColor(target.state().bkColor), rop);
}

}  // namespace omgdi
