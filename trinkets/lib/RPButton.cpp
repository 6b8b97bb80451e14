/*
 * A scriptable push button built on an animation whose frames 1, 2 and 3 show it up, pressed and
 * disabled. A press shows frame 2, grabs input and plays the click. Dragging switches between
 * frames 2 and 1 according to whether the pointer is inside. The release returns to frame 1, gives
 * up the grab, and calls the hit link or raises "hit" only if the pointer is still over the
 * button. The script method "play" imitates a press without input, and tick restores the frame
 * once the delay has passed. A click goes to a global player when one is installed; otherwise each
 * button loads and caches its own wave from soundResolver.
 */
#include "trinkets/lib/RPButton.h"

#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "framework/OMWaveSound.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("RPButton", &RPButton::create);

constexpr int upFrame = 1, downFrame = 2, disabledFrame = 3;
// The click sound id that means silence; getClickSound prints it as -1.
constexpr std::uint16_t noSound = 65535;
// The smallest allowed play delay, in timeGetTime milliseconds.
constexpr std::int32_t shortestDelay = 50;

// Copied from the trinket base's defaults when the program starts; the shell replaces them.
OMCursor* defaultTracking = OMTrinket::defaultTrackingCursor();
OMCursor* defaultHover = OMTrinket::defaultHoverCursor();
// While null, each button loads its own click sound on its first press.
RPButton::ClickSoundPlayer clickPlayer = nullptr;

std::unique_ptr<OMIStream> resolveAnimation(int id)
{
  if (!OMAnimation::animationResolver) return nullptr;
  // The id is truncated to 16 bits; the result is null when the resolver has no such animation.
  return OMAnimation::animationResolver(static_cast<std::uint16_t>(id));
}

}  // namespace

// A button starts fixed: held down, it stays where it is, so that a release off it is a
// click taken back. A copy keeps what its original was.
RPButton::RPButton(std::unique_ptr<OMIStream> animation, OMTrinketWindow* host)
    : OMAnimation(std::move(animation), noPosition, noPosition, host)
{
  makeFixed();
  setUp();
}

RPButton::RPButton(const OMPoint& point, std::unique_ptr<OMIStream> animation,
                   OMTrinketWindow* host)
    : OMAnimation(std::move(animation), point.x, point.y, host)
{
  makeFixed();
  setUp();
}

RPButton::RPButton(const OMPoint& point, int resourceId, OMTrinketWindow* host)
    : RPButton(point, resolveAnimation(resourceId), host)
{
}

RPButton::RPButton(int resourceId, OMTrinketWindow* host)
    : RPButton(resolveAnimation(resourceId), host)
{
}

// Only the play delay is copied: the copy starts with no click sound, no hit link and no pending
// play.
RPButton::RPButton(const RPButton& other) : OMAnimation(other), playDelay_(other.playDelay_)
{
  setUp();
}

RPButton::~RPButton()
{
  // The sound goes before the stream it was built on, because it holds that stream's raw pointer.
  hitLink_.reset();
  clickSound_.reset();
  clickSoundResource_.reset();
}

void RPButton::dropWhileHeld()
{
  // Its click falls silent with it.
  dropInPlace(clickSound_.get());
  OMAnimation::dropWhileHeld();
}

void RPButton::setUp()
{
  // The defaults are read at construction, so changing them later affects only buttons made
  // afterwards.
  setTrackingCursor(defaultTracking);
  setHoverCursor(defaultHover);
  refreshHover();
}

std::unique_ptr<OMScriptableObject> RPButton::create()
{
  // Each call pops exactly three arguments, even when it then returns null.
  const char* a = popScriptArg();
  const char* b = popScriptArg();
  const char* c = popScriptArg();
  if (!animationResolver) return nullptr;
  int id;
  bool placed = false;
  OMPoint point;
  // Three arguments mean x, y, id, so "10", "20", "5" places animation 5 at (10, 20); with only
  // the first given, "5" is an unplaced animation 5; with both empty no button is made.
  if (*c) {
    id = readDecimalInteger(c);
    point = OMPoint(coordinateOf(a), coordinateOf(b));
    placed = true;
  } else if (*a) {
    id = readDecimalInteger(a);
  } else {
    return nullptr;
  }
  std::unique_ptr<OMIStream> stream = resolveAnimation(id);
  if (!stream) {
    reportMissingResource("RPButton", "ASEQ", static_cast<std::uint16_t>(id));
    return nullptr;
  }
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  auto button = placed ? std::make_unique<RPButton>(point, std::move(stream), host)
                       : std::make_unique<RPButton>(std::move(stream), host);
  // A damaged resource, reported as it was read, has no images to show.
  if (button->sequenceCount() == 0) return nullptr;
  return button;
}

std::unique_ptr<OMScriptableObject> RPButton::clone() const
{
  auto copy = std::make_unique<RPButton>(*this);
  copyMembers(copy.get());
  return copy;
}

void RPButton::stateText(char* buffer, std::size_t size) const
{
  std::snprintf(buffer, size, "%d %d", x(), y());
}

void RPButton::registerMembers()
{
  OMAnimation::registerMembers();
  addEvent("hit");
  const OMLinkToObj<RPButton> play(this, &RPButton::playMember);
  // "play" is the default method.
  addDefaultMethod(&play);
  addProperty("enabled", OMLinkToObj<RPButton>(this, &RPButton::setEnabled, 0),
              OMLinkToObj<RPButton>(this, &RPButton::getEnabled, 0));
  addProperty("clickSoundID", OMLinkToObj<RPButton>(this, &RPButton::setClickSound, 0),
              OMLinkToObj<RPButton>(this, &RPButton::getClickSound, 0));
  addProperty("playDelay", OMLinkToObj<RPButton>(this, &RPButton::setDelay, 0),
              OMLinkToObj<RPButton>(this, &RPButton::getDelay, 0));
}

void RPButton::onMouseDown()
{
  // The new frame may run a script's hover handler, which may drop the button.
  goToFrame(downFrame, 0);
  if (isDropped()) return;
  grabInput(1, 0);
  playClickSound();
}

void RPButton::onDoubleClick()
{
  // A double click is handled as another press.
  onMouseDown();
}

void RPButton::onDrag()
{
  const bool inside = containsPoint(currentEventMousePoint());
  if (!inside) {
    showDefaultCursor();
  } else {
    showHoverCursor();
    // The click replays only when the pointer re-enters from the up frame, so dragging out and
    // back in clicks once more.
    if (frameNumber() == upFrame) playClickSound();
  }
  // Inside shows the pressed frame, outside the up frame.
  goToFrame(inside ? downFrame : upFrame, 0);
}

void RPButton::onMouseUp()
{
  // The frame resets before the drop check, so even a release outside returns to the up image.
  goToFrame(upFrame, 0);
  if (isDropped()) return;
  grabInput(0, 0);
  // A release off the button takes the click back: the grab ends, but nothing is raised.
  if (!containsPoint(currentEventMousePoint())) return;
  if (hitLink_) {
    // Without argument: a link with a bound word receives that word.
    hitLink_->call();
  } else {
    raise("hit");
  }
}

void RPButton::tick()
{
  OMAnimation::tick();
  if (isDropped() || !playPending_) return;
  // Unsigned difference: the clock may start anywhere, even at 0.
  if (timeGetTime() - playStart_ > static_cast<std::uint32_t>(playDelay_)) {
    // A button disabled meanwhile stays on its disabled image. The new frame may run a script's
    // hover handler, which may drop the button.
    goToFrame(isTouchy() ? upFrame : disabledFrame, 0);
    playPending_ = false;
  }
}

void RPButton::setHitLink(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(hitLink_, link);
}

void RPButton::setDefaultTrackingCursor(OMCursor* cursor)
{
  // Only buttons constructed later take the new cursor.
  defaultTracking = cursor;
}

void RPButton::setDefaultHoverCursor(OMCursor* cursor)
{
  defaultHover = cursor;
}

void RPButton::setClickSoundPlayer(ClickSoundPlayer player)
{
  // When set, the player receives every click, and no button loads a wave.
  clickPlayer = player;
}

void RPButton::playClickSound()
{
  if (clickSoundId_ == noSound) return;
  if (clickPlayer) {
    clickPlayer(clickSoundId_);
    return;
  }
  // A missing or damaged wave leaves clickSound_ null, so each later press tries again and reports
  // again.
  if (!clickSound_ && soundResolver) {
    clickSoundResource_ = soundResolver(clickSoundId_);
    if (!clickSoundResource_) {
      reportMissingResource("RPButton", "WAVE", clickSoundId_);
    } else {
      clickSound_ = std::make_unique<OMWaveSound>(clickSoundResource_.get(), 0);
      if (clickSound_->load()) {
        clickSound_->setLoopCount(1);
      } else {
        reportDamagedResource("RPButton", "WAVE", clickSoundId_, nullptr);
        dropClickSound();
      }
    }
  }
  if (!clickSound_) return;
  clickSound_->detach();
  clickSound_->play(1);
}

void RPButton::dropClickSound()
{
  clickSound_.reset();
  clickSoundResource_.reset();
}

OMWord RPButton::playMember()
{
  // Unlike a real press, this neither grabs input nor raises "hit"; tick returns the frame after
  // playDelay_.
  goToFrame(downFrame, 0);
  playStart_ = timeGetTime();
  playPending_ = true;
  playClickSound();
  return 1;
}

OMWord RPButton::setEnabled(OMWord text)
{
  const int on = readDecimalInteger(reinterpret_cast<const char*>(text));
  // A pending play that ends after this shows the disabled frame, because tick checks isTouchy.
  setTouchy(on);
  goToFrame(on ? upFrame : disabledFrame, 0);
  return 1;
}

OMWord RPButton::getEnabled(OMWord buffer)
{
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%d", isTouchy());
  return 1;
}

OMWord RPButton::setClickSound(OMWord text)
{
  // Truncated to 16 bits, so "-1" becomes 65535, the silent id.
  const auto id =
      static_cast<std::uint16_t>(readDecimalInteger(reinterpret_cast<const char*>(text)));
  // The same id keeps the loaded sound; a new id drops it so the next press loads the new one.
  if (id == clickSoundId_) return 1;
  dropClickSound();
  clickSoundId_ = id;
  return 1;
}

OMWord RPButton::getClickSound(OMWord buffer)
{
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%d",
                static_cast<std::int16_t>(clickSoundId_));
  return 1;
}

OMWord RPButton::setDelay(OMWord text)
{
  const int value = readDecimalInteger(reinterpret_cast<const char*>(text));
  // Values up to the minimum are raised to it: 30 and 50 both give 50, and 300 stays 300.
  playDelay_ = value <= shortestDelay ? shortestDelay : value;
  return 1;
}

OMWord RPButton::getDelay(OMWord buffer)
{
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%ld",
                static_cast<long>(playDelay_));
  return 1;
}
