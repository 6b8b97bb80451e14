/*
 * Draws a gauge slider as two images, an optional face at its place and a needle, and hands the
 * track and needle rectangles to RSliderBase, which keeps the value. The thumbMoved override puts
 * the needle image at the thumb's top-left corner, and the images are shown, hidden and dropped
 * along with the gauge.
 */
#include "assessment/src/RGauge.h"

#include <cstdio>
#include <cstdlib>

#include "assessment/src/SliderImages.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord record("RGauge", &RGauge::create, TrinketRecord::assessmentEditionOnly);

constexpr int fallbackSize = 17;

}  // namespace

RGauge::RGauge(int x, int y, int faceId, int maximum, int page, OMTrinketWindow* host)
    : RSliderBase(host, false, maximum, page), x_(x), y_(y), faceId_(faceId)
{
  // Face id 0 makes no face image.
  if (faceId != 0) face_ = makeSliderImage(faceId, 0, x, y, host);
  needle_ = makeSliderImage(needleImageId, 0, x + trackOffset, y, host);
  // 17 pixels stand in when the needle's size cannot be had.
  const int width = sliderImageWidth(needle_.get(), fallbackSize);
  const int height = sliderImageHeight(needle_.get(), fallbackSize);
  const int left = x + trackOffset;
  // The track runs 100 pixels from x + 100 and the thumb starts at its left edge; x = 50, y = 20
  // with a 17-pixel needle gives the track (150, 20, 250, 37).
  setGeometry(OMRect(left, y, left + trackLength, y + height),
              OMRect(left, y, left + width, y + height), OMRect::empty(), OMRect::empty());
}

RGauge::~RGauge() = default;

void RGauge::dropWhileHeld()
{
  RSliderBase::dropWhileHeld();
  dropInPlace(face_.get());
  dropInPlace(needle_.get());
}

std::unique_ptr<OMScriptableObject> RGauge::create()
{
  // Five arguments in order: x, y, face id, maximum, page.
  int n[5];
  for (int& number : n)
    number = coordinateOf(popScriptArg());
  return std::make_unique<RGauge>(n[0], n[1], n[2], n[3], n[4], OMTrinketWindow::mainHost());
}

void RGauge::stateText(char* buffer, std::size_t size) const
{
  // The same five numbers in the order create reads them.
  std::snprintf(buffer, size, "%d %d %d %d %d", x_, y_, faceId_, maximum(), page());
}

void RGauge::setAttribute(int code, int a, int b)
{
  RSliderBase::setAttribute(code, a, b);
  // Only attribute code 4 reaches the images, whose visibility it sets from a.
  if (code != 4) return;
  for (OMAnimation* image : {face_.get(), needle_.get()})
    if (image) image->setVisible(a);
}

void RGauge::thumbMoved()
{
  if (needle_) needle_->setPosition(thumb().left(), thumb().top());
}

OMAnimation* RGauge::pressedPartImage(int mode) const
{
  // The needle shows as pressed only while it is dragged.
  return mode == dragging ? needle_.get() : nullptr;
}
