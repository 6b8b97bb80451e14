/*
 * A slider, horizontal or vertical, that scripts make from six numbers. It is drawn as flat grey
 * rectangles. The constructor works out the orientation and the two square arrow boxes from the
 * rectangle and passes the layout to RSliderBase, which keeps the value and handles presses; paint
 * only draws the parts the base has placed.
 */
#include "assessment/src/RSlider.h"

#include <cstdio>
#include <cstdlib>

#include "framework/OMMemCanvas.h"
#include "framework/OMRGBColor.h"
#include "trinkets/lib/ScopedCanvasPens.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord record("RSlider", &RSlider::create, TrinketRecord::assessmentEditionOnly);

constexpr OMRGBColor trackGrey(0xC000, 0xC000, 0xC000);
constexpr OMRGBColor partGrey(0x8000, 0x8000, 0x8000);

}  // namespace

RSlider::RSlider(const OMRect& rect, int maximum, int page, OMTrinketWindow* host)
    : RSliderBase(host, rect.width() < rect.height(), maximum, page)
{
  // The short side sets the size of the arrows. For the rectangle (0,0,16,100): vertical, thick
  // 16, first arrow (0,0,16,16), last arrow (0,84,16,100).
  const int thick = isVertical() ? rect.width() : rect.height();
  const OMRect first(rect.left(), rect.top(), rect.left() + thick, rect.top() + thick);
  const OMRect last(rect.right() - thick, rect.bottom() - thick, rect.right(), rect.bottom());
  // The thumb starts on the first arrow's square; setGeometry's placeThumb then moves it to the
  // value's place.
  setGeometry(rect, first, first, last);
}

std::unique_ptr<OMScriptableObject> RSlider::create()
{
  // The six numbers are left, top, right, bottom, maximum and page, in the order they are popped.
  int n[6];
  for (int& number : n)
    number = coordinateOf(popScriptArg());
  return std::make_unique<RSlider>(OMRect(n[0], n[1], n[2], n[3]), n[4], n[5],
                                   OMTrinketWindow::mainHost());
}

void RSlider::stateText(char* buffer, std::size_t size) const
{
  // The range is written as maximum + 1: a maximum of 99 is written as 100.
  std::snprintf(buffer, size, "%d %d %d %d %d %d", track().left(), track().top(), track().right(),
                track().bottom(), maximum() + 1, page());
}

void RSlider::paint()
{
  OMMemCanvas* canvas = windowCanvas();
  if (!canvas) return;
  const ScopedCanvasPens kept(*canvas);
  // Fill only, with no frame: the track goes down first in light grey, and the arrows and thumb
  // are drawn darker over it, the thumb last.
  canvas->setFrame(false);
  canvas->setFill(true);
  canvas->setFillColor(trackGrey);
  canvas->drawRect(track());
  canvas->setFillColor(partGrey);
  for (const OMRect* part : {&decrementArrow(), &incrementArrow(), &thumb()})
    canvas->drawRect(*part);
}
