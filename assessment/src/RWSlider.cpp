/*
 * Builds a slider from three images, a thumb on the track and an arrow beyond each end, and hands
 * their rectangles to RSliderBase through setGeometry. The constructor takes the track's thickness
 * from the thumb image and puts each arrow arrowLength pixels past an end of the track. After that
 * the overridden hooks keep the images in step with the base: thumbMoved moves the thumb image,
 * pressedPartImage maps a press mode to its image, and setAttribute code 4 and dropWhileHeld pass
 * visibility and removal on to all three.
 */
#include "assessment/src/RWSlider.h"

#include <cstdio>
#include <cstdlib>

#include "assessment/src/SliderImages.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

// Registers create under the script name "RWSlider", marked assessmentEditionOnly.
TrinketRecord record("RWSlider", &RWSlider::create, TrinketRecord::assessmentEditionOnly);

}  // namespace

RWSlider::RWSlider(int x, int y, int length, bool vertical, int maximum, int page,
                   OMTrinketWindow* host)
    : RSliderBase(host, vertical, maximum, page), x_(x), y_(y), length_(length)
{
  thumbImage_ = makeSliderImage(thumbImageId, 0, x, y, host);
  // The thumb's size sets the track's thickness: a vertical track is as wide as the thumb, and a
  // horizontal one is as tall.
  const int width = sliderImageWidth(thumbImage_.get(), arrowLength);
  const int height = sliderImageHeight(thumbImage_.get(), arrowLength);
  OMRect track, thumb, decrement, increment;
  // Vertical example with x=10, y=20, length=100 and width 15: track 10,20 to 25,120, decrement
  // arrow 10,3 to 25,20, increment arrow 10,120 to 25,137.
  if (vertical) {
    track.set(x, y, x + width, y + length);
    // The thumb starts at the track's start in both orientations.
    thumb.set(x, y, x + width, y + height);
    decrement.set(x, y - arrowLength, x + width, y);
    increment.set(x, y + length, x + width, y + length + arrowLength);
  } else {
    track.set(x, y, x + length, y + height);
    thumb.set(x, y, x + width, y + height);
    decrement.set(x - arrowLength, y, x, y + height);
    increment.set(x + length, y, x + length + arrowLength, y + height);
  }
  // Both arrows use the same image id, sequence 0 for the decrement end and 1 for the increment
  // end, each placed at its rectangle's top-left.
  decrementImage_ = makeSliderImage(arrowImageId, 0, decrement.left(), decrement.top(), host);
  incrementImage_ = makeSliderImage(arrowImageId, 1, increment.left(), increment.top(), host);
  setGeometry(track, thumb, decrement, increment);
}

RWSlider::~RWSlider() = default;

void RWSlider::dropWhileHeld()
{
  RSliderBase::dropWhileHeld();
  for (OMAnimation* image : {thumbImage_.get(), decrementImage_.get(), incrementImage_.get()})
    dropInPlace(image);
}

std::unique_ptr<OMScriptableObject> RWSlider::create()
{
  // Six script arguments are popped in order (x, y, length, vertical flag, maximum, page), each
  // passed through coordinateOf.
  int n[6];
  for (int& number : n)
    number = coordinateOf(popScriptArg());
  const bool vertical = n[3] != 0;
  // The length is clamped against the start coordinate on the slider's own axis: y for a vertical
  // slider, x for a horizontal one.
  const int length = clampLength(vertical ? n[1] : n[0], n[2]);
  return std::make_unique<RWSlider>(n[0], n[1], length, vertical, n[4], n[5],
                                    OMTrinketWindow::mainHost());
}

void RWSlider::stateText(char* buffer, std::size_t size) const
{
  // Writes the same six numbers in the order create pops them, with the orientation as 1 or 0.
  std::snprintf(buffer, size, "%d %d %d %d %d %d", x_, y_, length_, isVertical() ? 1 : 0, maximum(),
                page());
}

void RWSlider::setAttribute(int code, int a, int b)
{
  RSliderBase::setAttribute(code, a, b);
  // Only attribute code 4 reaches the images, and its first argument becomes their visibility.
  if (code != 4) return;
  for (OMAnimation* image : {thumbImage_.get(), decrementImage_.get(), incrementImage_.get()})
    if (image) image->setVisible(a);
}

void RWSlider::thumbMoved()
{
  // The thumb image follows the top-left of the thumb rectangle that the base keeps.
  if (thumbImage_) thumbImage_->setPosition(thumb().left(), thumb().top());
}

OMAnimation* RWSlider::pressedPartImage(int mode) const
{
  // A mode other than these three has no image.
  switch (mode) {
    case dragging:
      return thumbImage_.get();
    case onDecrement:
      return decrementImage_.get();
    case onIncrement:
      return incrementImage_.get();
    default:
      return nullptr;
  }
}
