/*
 * Holds the value and the press logic shared by the sliders. A subclass lays out the parts with
 * setGeometry. placeThumb turns the value into a thumb position, and valueAt turns a point back
 * into a value. onMouseDown picks a mode from the part that was hit, grabs input and takes one
 * step; tick repeats the step after the delay until onMouseUp ends the press. Every change goes
 * through changeValue, which clamps, moves the thumb, and then calls the owner link and raises
 * "moved" unless the change is silent.
 */
#include "assessment/src/RSliderBase.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// The press repeats once this many ticks of 1/60 s have passed since its first step.
constexpr std::uint32_t repeatDelayTicks = 20;

// Values are worked out in 64 bits: a maximum near the top of the 32-bit range times a
// track's pixels does not fit in 32.
int toInt(std::int64_t value)
{
  // Anything outside the int range is pinned to its nearest end.
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

// A page of 0 becomes 5 and a maximum of 0 becomes 99.
RSliderBase::RSliderBase(OMTrinketWindow* host, bool vertical, int maximum, int page)
    : OMTrinket(host, 2),
      vertical_(vertical),
      page_(page == 0 ? 5 : page),
      // A negative maximum leaves no range: the value stays 0.
      maximum_(maximum == 0 ? 99 : std::max(maximum, 0))
{
  setMovable(0);
}

RSliderBase::~RSliderBase()
{
  // A slider destroyed in the middle of a press releases its grab.
  if (mode_ != notPressed) grabInput(0, 0);
}

void RSliderBase::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  if (mode_ == notPressed) return;
  mode_ = notPressed;
  grabInput(0, 0);
}

void RSliderBase::registerMembers()
{
  OMTrinket::registerMembers();
  addEvent("moved");
  addProperty("position", OMLinkToObj<RSliderBase>(this, &RSliderBase::setPositionMember, 0),
              OMLinkToObj<RSliderBase>(this, &RSliderBase::getPositionMember, 0));
}

void RSliderBase::setOwnerLink(const OMLink* link)
{
  owner_ = link ? link->clone() : nullptr;
}

void RSliderBase::setGeometry(const OMRect& track, const OMRect& thumb, const OMRect& decrement,
                              const OMRect& increment)
{
  track_ = track;
  thumb_ = thumb;
  decrement_ = decrement;
  increment_ = increment;
  // An arrow with no area is replaced by the track, so an empty rectangle's position cannot
  // stretch the bounds.
  OMRect whole = track_.united(decrement_.hasArea() ? decrement_ : track_);
  whole = whole.united(increment_.hasArea() ? increment_ : track_);
  setRect(whole);
  placeThumb();
}

int RSliderBase::travel() const
{
  // Gives the pixels the thumb can move. A track of 100 with a thumb of 16 gives 84.
  return (vertical_ ? track_.height() : track_.width()) - thumbLength();
}

int RSliderBase::valueAt(const OMPoint& point) const
{
  // A slider whose thumb fills the track cannot be moved: no division by zero.
  if (travel() <= 0) return value_;
  // The thumb's centre is measured from the track start and scaled by (maximum+1)/travel. With
  // start 0, thumb 16, travel 84 and maximum 99, a point at 50 gives (50-8)*100/84 = 50. The
  // result may fall outside 0..maximum; callers clamp it.
  return toInt((std::int64_t(along(point)) - trackStart() - thumbLength() / 2) *
               (std::int64_t(maximum_) + 1) / travel());
}

void RSliderBase::placeThumb()
{
  // The offset is travel*value/maximum: travel 84, value 50 and maximum 99 give 42. A maximum of 0
  // keeps the thumb at the start.
  const int at =
      trackStart() +
      (maximum_ > 0 ? toInt(std::int64_t(std::max(travel(), 0)) * value_ / maximum_) : 0);
  const int length = thumbLength();
  if (vertical_)
    thumb_.set(thumb_.left(), at, thumb_.right(), at + length);
  else
    thumb_.set(at, thumb_.top(), at + length, thumb_.bottom());
  thumbMoved();
  invalidate();
}

void RSliderBase::setValue(int request)
{
  // A request of 20050 sets 50 silently. A request of 10000 stands for -10000, which clamps to 0.
  const bool silent = request >= silentMark;
  changeValue(silent ? request - silentOffset : request, silent);
}

void RSliderBase::changeValue(std::int64_t request, bool silent)
{
  const int wanted = toInt(std::clamp<std::int64_t>(request, 0, maximum_));
  // An unchanged value raises nothing.
  if (wanted == value_) return;
  value_ = wanted;
  placeThumb();
  if (silent) return;
  if (owner_) owner_->call(static_cast<OMWord>(value_));
  // A handler may drop the slider: nothing of it is touched after the event.
  raise("moved");
}

void RSliderBase::onMouseDown()
{
  pointer_ = currentEventMousePoint();
  pressPoint_ = pointer_;
  pressValue_ = value_;
  // The thumb is tested first, then the arrows that have area. Anything else is the track, on the
  // side of the thumb where the pointer's value lies.
  if (thumb_.containsPoint(pointer_))
    mode_ = dragging;
  else if (decrement_.hasArea() && decrement_.containsPoint(pointer_))
    mode_ = onDecrement;
  else if (increment_.hasArea() && increment_.containsPoint(pointer_))
    mode_ = onIncrement;
  else
    mode_ = valueAt(pointer_) > value_ ? afterThumb : beforeThumb;
  grabInput(1, 0);
  showPressed(true);
  // showPressed may run a handler that drops the slider. In that case no step is taken.
  if (isDropped()) return;
  firstStepTime_ = windowClock();
  step();
}

void RSliderBase::onMouseUp()
{
  if (endPress()) OMTrinket::onMouseUp();
}

bool RSliderBase::endPress()
{
  showPressed(false);
  if (isDropped()) return false;
  mode_ = notPressed;
  grabInput(0, 0);
  return true;
}

void RSliderBase::showPressed(bool pressed) const
{
  if (OMAnimation* image = pressedPartImage(mode_)) image->goToFrame(pressed ? 2 : 1, 1);
}

void RSliderBase::tick()
{
  if (mode_ == notPressed) return;
  // The clock difference is turned into 1/60 s ticks by *60/1000. A difference of 334 gives 20 and
  // starts the repeat; 333 gives 19.
  if ((windowClock() - firstStepTime_) * 60 / 1000 < repeatDelayTicks) return;
  pointer_ = lastMousePoint();
  step();
}

void RSliderBase::step()
{
  switch (mode_) {
    case onDecrement:
    case onIncrement: {
      // An arrow steps only while the pointer is over it. Off the arrow it shows its normal frame,
      // but the press stays.
      const OMRect& arrow = mode_ == onDecrement ? decrement_ : increment_;
      const bool on = arrow.containsPoint(pointer_);
      showPressed(on);
      if (on && !isDropped())
        changeValue(std::int64_t(value_) + (mode_ == onDecrement ? -arrowStep_ : arrowStep_));
      return;
    }
    case beforeThumb:
    case afterThumb: {
      if (!track_.containsPoint(pointer_)) return;
      // The page steps move toward the pointer's value. For example, value 10, page 5 and target
      // 13 after the thumb give next 15 ≥ 13, so the value becomes 13. The mode then becomes
      // notPressed, so tick stops stepping, while the grab lasts until mouse up.
      const int target = std::clamp(valueAt(pointer_), 0, maximum_);
      std::int64_t next =
          std::int64_t(value_) + (mode_ == afterThumb ? page_ : -std::int64_t(page_));
      // The steps stop under the pointer.
      const bool reached = mode_ == afterThumb ? next >= target : next <= target;
      if (reached) {
        next = target;
        mode_ = notPressed;
      }
      changeValue(next);
      return;
    }
    case dragging:
      // The value is measured from the value at the press, not from the last step. With travel 84
      // and maximum 99, dragging 21 px adds 2079/84 = 24.
      if (travel() > 0)
        changeValue(pressValue_ +
                    (std::int64_t(along(pointer_)) - along(pressPoint_)) * maximum_ / travel());
      return;
    default:
      return;
  }
}

OMWord RSliderBase::getPositionMember(OMWord buffer)
{
  return writeNumber(buffer, value_);
}

OMWord RSliderBase::setPositionMember(OMWord text)
{
  // Always silent, whatever the number: the request's silent mark would stand for another value
  // in a range that reaches it.
  changeValue(readDecimalInteger(reinterpret_cast<const char*>(text)), true);
  return 1;
}
