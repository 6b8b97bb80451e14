/*
 * Shows one bitmap resource at a script-given place, cut to the script's rectangle. The
 * constructor loads the picture and keeps, as the trinket's rectangle, only the overlap of the
 * script's rectangle and the picture. It records in clipped_ whether the picture reaches outside
 * that overlap. paint draws the whole picture at the trinket's position and, when clipped_ is set,
 * limits drawing to the rectangle within any clip the canvas already has.
 */
#include "trinkets/lib/RTBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/OMBitmap.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMRegion.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Registers create under the script class name "RTBitmap".
TrinketRecord record("RTBitmap", &RTBitmap::create);

}  // namespace

RTBitmap::RTBitmap(const OMRect& rect, int resourceId, OMTrinketWindow* host)
    : OMTrinket(host, 2), resourceId_(static_cast<std::int16_t>(resourceId))
{
  setTouchy(0);
  bitmap_ = std::make_unique<OMBitmap>(resourceId_, nullptr);
  // A failed load leaves an empty rectangle and no bitmap, which create turns into a null result.
  if (!bitmap_->hasBits()) {
    reportDamagedResource("RTBitmap", "BITMAP", resourceId_, nullptr);
    bitmap_.reset();
    setRect(OMRect());
    return;
  }
  // Top-down pictures store a negative height.
  // Far corners beyond the coordinate range stop at its end.
  auto farEdge = [](std::int32_t from, std::int32_t size) {
    // From 100 with size 50 gives 150; from INT32_MAX - 10 with size 50 gives INT32_MAX instead of
    // wrapping negative.
    return std::int32_t(std::min<std::int64_t>(std::int64_t(from) + size, INT32_MAX));
  };
  // Example: rect (0,0,100,100) and a 200 by 50 picture give picture (0,0,200,50). The kept
  // rectangle is (0,0,100,50), and clipped_ is 1 because the picture's right part lies outside it.
  const OMRect picture(rect.left(), rect.top(), farEdge(rect.left(), bitmap_->width()),
                       farEdge(rect.top(), std::abs(bitmap_->height())));
  setRect(rect.intersection(picture));
  clipped_ = picture.isWithin(this->rect()) ? 0 : 1;
  markWholeDirty();
}

RTBitmap::~RTBitmap() = default;

std::unique_ptr<OMScriptableObject> RTBitmap::create()
{
  // Arguments are popped as left, top, right, bottom, then the resource id.
  const int left = coordinateOf(popScriptArg());
  const int top = coordinateOf(popScriptArg());
  const int right = coordinateOf(popScriptArg());
  const int bottom = coordinateOf(popScriptArg());
  const int id = readDecimalInteger(popScriptArg());
  auto bitmap =
      std::make_unique<RTBitmap>(OMRect(left, top, right, bottom), id, OMTrinketWindow::mainHost());
  if (!bitmap->hasPicture()) return nullptr;
  return bitmap;
}

bool RTBitmap::hasPicture() const
{
  return bitmap_ != nullptr;
}

void RTBitmap::stateText(char* buffer, std::size_t size) const
{
  std::snprintf(buffer, size, "%d %d %d %d %d", x(), y(), rect().right(), rect().bottom(),
                int(resourceId_));
}

void RTBitmap::paint()
{
  OMMemCanvas* canvas = windowCanvas();
  // An empty rectangle draws nothing: an empty clip would mean no clip at all.
  if (!canvas || !bitmap_ || !rect().hasArea()) return;
  OMRegion saved;
  const bool hadClip = canvas->clipRegion() != nullptr;
  // Unclipped, the picture already lies inside the rectangle, so the canvas clip is left alone.
  if (clipped_) {
    OMRegion limit(rect());
    if (hadClip) {
      // The old clip is copied so it can be put back after drawing.
      saved.copyHandle(canvas->clipRegion());
      limit.intersectWith(saved);
    }
    if (limit.isEmpty()) return;
    canvas->setClipRegion(&limit);
  }
  // Drawn whole, as a picture control shows it: index 252 is the system's blue, not a hole.
  const bool masked = canvas->maskDrawing();
  canvas->setMaskDrawing(false);
  canvas->drawDIB(x(), y(), bitmap_.get());
  canvas->setMaskDrawing(masked);
  // Restores the earlier clip, or none when there was none.
  if (clipped_) canvas->setClipRegion(hadClip ? &saved : nullptr);
}
