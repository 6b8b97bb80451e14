/*
 * The script-facing animation. create resolves an animation id through animationResolver and
 * builds the animation either at a given point or at noPosition. registerMembers exposes
 * properties, methods and events, and leaves the tracking ones and attachSound out in the
 * assessment edition. Frame notification sends the base's per-frame callback to notifyFrame, which
 * raises "frameNotify" and calls a script link. Tracking installs press and release hooks that
 * grab and release input. File-level defaults for cursors, a cursor lookup and a deletion hook are
 * shared by every instance; the default cursors reach only animations set up after they change.
 */
#include "trinkets/lib/RAnimation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/OMEdition.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMRegion.h"
#include "framework/OMSystem.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Registers create as the factory for the script class "RAnimation".
TrinketRecord record("RAnimation", &RAnimation::create);

OMCursor* defaultTracking = nullptr;
OMCursor* defaultHover = nullptr;
RAnimation::CursorLookup cursorLookup = nullptr;

// A function-local static holding the link that setDeletionHook installs. It is told on
// destruction and on drop.
std::unique_ptr<OMLink>& deletionHook()
{
  static std::unique_ptr<OMLink> hook;
  return hook;
}

// The stage the tracking release is measured against.
constexpr int stageWidth = 640, stageHeight = 480;
// A release closer than 5 pixels to the press on both axes keeps holding.
constexpr int trackingSlop = 5;

// Script values arrive as text carried in an OMWord.
int number(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

}  // namespace

RAnimation::RAnimation(std::unique_ptr<OMIStream> stream, int x, int y, OMTrinketWindow* host)
    : OMAnimation(std::move(stream), x, y, host)
{
  setUp();
}

RAnimation::RAnimation(const RAnimation& other) : OMAnimation(other)
{
  // The copy takes the current default cursors, not the source's.
  setUp();
  // The copied tracking hooks would press and release the source.
  if (other.tracking_) setTracking(false);
}

RAnimation::~RAnimation()
{
  tellDeletion(deletionHook().get());
  // A running animation is unstamped before the base is torn down.
  if (isRunning()) unstamp();
  userData_.reset();
  frameLink_.reset();
}

void RAnimation::setUp()
{
  // The base's own notification would raise the event for control entries too.
  OMAnimation::setFrameNotification(nullptr);
  // Only the current defaults are read; changing them later does not reach existing animations.
  setTrackingCursor(defaultTracking);
  setHoverCursor(defaultHover);
  setConfined(0);
}

std::unique_ptr<OMScriptableObject> RAnimation::create()
{
  const char* a = popScriptArg();
  const char* b = popScriptArg();
  const char* c = popScriptArg();
  if (!animationResolver) return nullptr;
  // A non-empty second argument means x, y, id; otherwise the first argument is the id. For
  // example, ("10","20","12") places animation 12 at (10,20), while ("12") leaves it at
  // noPosition.
  const bool placed = *b != 0;
  const auto id = static_cast<std::uint16_t>(readDecimalInteger(placed ? c : a));
  std::unique_ptr<OMIStream> stream = animationResolver(id);
  if (!stream) {
    reportMissingResource("RAnimation", "ASEQ", id);
    return nullptr;
  }
  auto animation = std::make_unique<RAnimation>(
      std::move(stream), placed ? coordinateOf(a) : noPosition,
      placed ? coordinateOf(b) : noPosition, OMTrinketWindow::mainHost());
  // A damaged resource, reported as it was read, has no sequence to show.
  if (animation->sequenceCount() == 0) return nullptr;
  return animation;
}

std::unique_ptr<OMScriptableObject> RAnimation::clone() const
{
  auto copy = std::make_unique<RAnimation>(*this);
  copyMembers(copy.get());
  return copy;
}

void RAnimation::registerMembers()
{
  OMAnimation::registerMembers();
  using Link = OMLinkToObj<RAnimation>;
  // The assessment edition leaves out tracking, attachSound and the two tracking events.
  const bool game = !OMEdition::isAssessment();
  // Read-only properties take ignoreSet as their setter, so writes are dropped.
  addProperty("frameCount", Link(this, &RAnimation::ignoreSet, 0),
              Link(this, &RAnimation::getFrameCount, 0));
  addProperty("frameNotification", Link(this, &RAnimation::setMode, 0),
              Link(this, &RAnimation::getMode, 0));
  addProperty("framerate", Link(this, &RAnimation::setFrameRateMember, 0),
              Link(this, &RAnimation::getFrameRate, 0));
  addProperty("height", Link(this, &RAnimation::ignoreSet, 0),
              Link(this, &RAnimation::getHeight, 0));
  addProperty("repeatCount", Link(this, &RAnimation::setRepeatMember, 0),
              Link(this, &RAnimation::getRepeat, 0));
  addProperty("soundSync", Link(this, &RAnimation::setSoundSync, 0),
              Link(this, &RAnimation::getSoundSync, 0));
  addProperty("userData", Link(this, &RAnimation::setUserData, 0),
              Link(this, &RAnimation::getUserData, 0));
  addProperty("width", Link(this, &RAnimation::ignoreSet, 0), Link(this, &RAnimation::getWidth, 0));
  if (game) {
    const Link setter(this, &RAnimation::setTrackingMember, 0);
    // tracking can be written but not read.
    addProperty("tracking", &setter, nullptr);
  }
  addMethod("hide", Link(this, &RAnimation::hideMember));
  addMethod("show", Link(this, &RAnimation::showMember));
  addMethod("paint", Link(this, &RAnimation::paintMember));
  addMethod("pause", Link(this, &RAnimation::pauseMember));
  addMethod("play", Link(this, &RAnimation::playMember));
  addMethod("suspend", Link(this, &RAnimation::suspendMember));
  addMethod("resume", Link(this, &RAnimation::resumeMember));
  if (game) addMethod("attachSound", Link(this, &RAnimation::attachSoundMember));
  addMethod("replacePaletteEntry", Link(this, &RAnimation::replacePaletteEntryMember));
  addMethod("setAOCursor", Link(this, &RAnimation::setAOCursorMember));
  addEvent("frameNotify");
  if (game) {
    addEvent("startTracking");
    addEvent("endTracking");
  }
}

void RAnimation::setFrameNotification(int mode, const OMLink* link)
{
  // Only mode 1 sends frames to notifyFrame. Any other value turns notification off, but mode_
  // still stores it, so a value of 2 reads back as 2 and notifies nothing.
  if (mode == 1) {
    const OMLinkToObj<RAnimation> notify(this, &RAnimation::notifyFrame);
    OMAnimation::setFrameNotification(&notify);
  } else {
    OMAnimation::setFrameNotification(nullptr);
  }
  mode_ = mode;
  // setMode passes null as the link here.
  OMScriptableObjectProperty::replaceLink(frameLink_, link);
}

void RAnimation::dropWhileHeld()
{
  tellDeletion(deletionHook().get());
  OMAnimation::dropWhileHeld();
}

OMWord RAnimation::notifyFrame()
{
  const OMFrameEntry* entry = frameEntry(-1);
  // Only displayable entries raise the event.
  if (entry && entry->isDisplayable()) raise("frameNotify");
  // The "frameNotify" procedure may drop the animation, which is checked before the link is
  // called. The call runs on a copy, so frameLink_ is free to change meanwhile.
  if (!isDropped() && frameLink_) {
    std::unique_ptr<OMLink> link = frameLink_->clone();
    link->call(reinterpret_cast<OMWord>(this));
  }
  return 1;
}

void RAnimation::setTracking(bool on)
{
  tracking_ = on ? 1 : 0;
  if (on) {
    const OMLinkToObj<RAnimation> press(this, &RAnimation::trackPress);
    const OMLinkToObj<RAnimation> release(this, &RAnimation::trackRelease);
    setMouseDownHook(&press);
    setMouseUpHook(&release);
  } else {
    setMouseDownHook(nullptr);
    setMouseUpHook(nullptr);
  }
}

bool RAnimation::holdsMouse() const
{
  return inputMode() == holdingInput || inputMode() == holdingWithHover;
}

OMWord RAnimation::trackPress()
{
  // Kept so that trackRelease can measure how far the mouse moved.
  pressPoint_ = currentEventMousePoint();
  // A press toggles holding: the first press grabs input, and a press while holding lets go.
  if (!holdsMouse()) {
    grabInput(1, 0);
    raise("startTracking");
  } else {
    grabInput(0, 0);
    raise("endTracking");
  }
  return 1;
}

OMWord RAnimation::trackRelease()
{
  const OMPoint p = currentEventMousePoint();
  // A release outside the 640x480 stage always ends tracking.
  if (p.x < 0 || p.x > stageWidth || p.y < 0 || p.y > stageHeight) {
    grabInput(0, 0);
    raise("endTracking");
    return 1;
  }
  // For example, a press at (100,100) and a release at (103,104) count as not moved, so holding
  // continues until the next press. A release at (106,100) ends tracking.
  const bool moved = std::abs(p.x - pressPoint_.x) >= trackingSlop ||
                     std::abs(p.y - pressPoint_.y) >= trackingSlop;
  if (moved && holdsMouse()) {
    grabInput(0, 0);
    raise("endTracking");
  }
  return 1;
}

void RAnimation::setDefaultTrackingCursor(OMCursor* cursor)
{
  defaultTracking = cursor;
}

void RAnimation::setDefaultHoverCursor(OMCursor* cursor)
{
  defaultHover = cursor;
}

void RAnimation::setCursorLookup(CursorLookup lookup)
{
  cursorLookup = lookup;
}

void RAnimation::setDeletionHook(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(deletionHook(), link);
}

OMWord RAnimation::getFrameCount(OMWord buffer)
{
  return writeNumber(buffer, frameCount());
}

OMWord RAnimation::getMode(OMWord buffer)
{
  return writeNumber(buffer, mode_);
}

OMWord RAnimation::setMode(OMWord text)
{
  setFrameNotification(number(text), nullptr);
  return 1;
}

OMWord RAnimation::getFrameRate(OMWord buffer)
{
  return writeNumber(buffer, frameRate());
}

OMWord RAnimation::setFrameRateMember(OMWord text)
{
  setFrameRate(number(text));
  return 1;
}

OMWord RAnimation::getHeight(OMWord buffer)
{
  return writeNumber(buffer, rect().height());
}

OMWord RAnimation::getWidth(OMWord buffer)
{
  return writeNumber(buffer, rect().width());
}

OMWord RAnimation::getRepeat(OMWord buffer)
{
  return writeNumber(buffer, repeat());
}

OMWord RAnimation::setRepeatMember(OMWord text)
{
  setRepeat(number(text));
  return 1;
}

OMWord RAnimation::getSoundSync(OMWord buffer)
{
  return writeNumber(buffer, waitForSound());
}

OMWord RAnimation::setSoundSync(OMWord text)
{
  setWaitForSound(number(text));
  return 1;
}

OMWord RAnimation::getUserData(OMWord buffer)
{
  // Never set reads as empty, not as whatever the shared buffer last held.
  const std::string& text = userData_ ? *userData_ : std::string();
  // Output is cut to resultBufferSize.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s", text.c_str());
  return 1;
}

OMWord RAnimation::setUserData(OMWord text)
{
  userData_ = std::make_unique<std::string>(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RAnimation::setTrackingMember(OMWord text)
{
  // Any non-empty text turns tracking on, "0" included.
  setTracking(*reinterpret_cast<const char*>(text) != 0);
  return 1;
}

OMWord RAnimation::ignoreSet(OMWord)
{
  return 1;
}

OMWord RAnimation::hideMember()
{
  setVisible(0);
  return 1;
}

OMWord RAnimation::showMember()
{
  setVisible(1);
  return 1;
}

OMWord RAnimation::paintMember()
{
  const char* x = popScriptArg();
  const char* y = popScriptArg();
  OMDrawLayer* layer = window() ? window()->background() : nullptr;
  OMCanvas* canvas = layer ? layer->canvas() : nullptr;
  if (!canvas) return 1;
  // With an empty x, the current position is used for both coordinates and y is ignored; for
  // example, ("", "50") draws at the current position.
  const int px = *x ? coordinateOf(x) : this->x();
  const int py = *x ? coordinateOf(y) : this->y();
  drawCurrentAt(px, py, canvas);
  // Marks the stamped rectangle as dirty on the host.
  window()->addDirtyRegion(OMRegion(OMRect(px, py, px + rect().width(), py + rect().height())));
  // The stamp shows at the next frame even when nothing else changes.
  window()->setDirty(1);
  return 1;
}

OMWord RAnimation::pauseMember()
{
  pause();
  return 1;
}

OMWord RAnimation::playMember()
{
  resume();
  return 1;
}

OMWord RAnimation::suspendMember()
{
  pauseWithSounds();
  return 1;
}

OMWord RAnimation::resumeMember()
{
  resumeWithSounds();
  return 1;
}

OMWord RAnimation::attachSoundMember()
{
  const int frame = readDecimalInteger(popScriptArg());
  const int sound = readDecimalInteger(popScriptArg());
  // The frame argument comes first, then the sound id.
  addFrameSound(static_cast<std::uint16_t>(sound), frame);
  return 1;
}

OMWord RAnimation::replacePaletteEntryMember()
{
  const auto from = static_cast<std::uint8_t>(readDecimalInteger(popScriptArg()));
  const auto to = static_cast<std::uint8_t>(readDecimalInteger(popScriptArg()));
  replaceColor(from, to, -2);
  return 1;
}

OMWord RAnimation::setAOCursorMember()
{
  // The first argument picks the hover cursor and the second the tracking cursor. Both are popped
  // even when no lookup is set.
  const auto a = static_cast<std::uint16_t>(readDecimalInteger(popScriptArg()));
  const auto b = static_cast<std::uint16_t>(readDecimalInteger(popScriptArg()));
  if (!cursorLookup) return 1;
  setTrackingCursor(cursorLookup(b));
  setHoverCursor(cursorLookup(a));
  return 1;
}
