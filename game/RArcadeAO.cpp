/*
 * Implements a script-made actor that steers a set of keyed animations around a 640×480 stage with
 * the arrow keys or the pointer, keeping them inside a bounding box. On construction it takes over
 * the stage's key and pointer links and the background's press and release links. It remembers the
 * links it found, passes events on to them, and gives the slots back in release(). Animations live
 * in records keyed by role (main, navigation, fidget, played): move() offsets all of them and
 * shows the one its direction picks, while a timer task shows the fidget after a random idle wait.
 * Script members set position, visibility, box and flags, add animations, and play one, raising
 * "animDone" at its end.
 */
#include "game/RArcadeAO.h"

#include <algorithm>
#include <cstdlib>

#include <windows.h>

#include "framework/OMApp.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "framework/OMTask.h"
#include "game/ArcadeMotion.h"
#include "game/EverythingPause.h"
#include "game/WorldField.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

// Registers the class under the name "RArcadeAO", with create() as the factory that scripts use.
TrinketRecord actorRecord("RArcadeAO", &RArcadeAO::create, TrinketRecord::gameEditionOnly);

// The default bounding box is the whole stage; with a main animation, its size is taken off. For
// example, a 100×50 animation gives (0, 0, 540, 430), so the animation stays on stage.
constexpr int stageWidth = 640, stageHeight = 480;
// The key-code of the arrows, and the background flags the actor clears (press, release,
// drag).
constexpr std::uint32_t leftArrow = 0xE809, upArrow = 0xE80A, rightArrow = 0xE80B,
                        downArrow = 0xE80C;
constexpr std::uint32_t layerInputFlags = 7;
// A move larger than this on the axis of the direction shows the second animation of the
// pair, a smaller one the first; this one keeps the animation shown.
constexpr int keepingStep = 10;
// Without "fast", each pointer move covers a fifth of the distance to the pointer; for example,
// 100 pixels away gives a step of 20.
constexpr int easing = 5;

// Each constructed actor is added here and removed in release(); current() returns the most recent
// one still listed.
std::vector<OMRef<RArcadeAO>>& liveActors()
{
  static std::vector<OMRef<RArcadeAO>> actors;
  return actors;
}

// Each call pops the next script argument, so the calling order must match the argument order.
int numberArgument()
{
  return decimalValueOf(popScriptArg());
}

// The word carries a pointer to the value's text.
int numberOf(OMWord text)
{
  return decimalValueOf(reinterpret_cast<const char*>(text));
}

// dynamic_cast leaves trinkets of other classes untouched.
void pauseActor(OMTrinket* trinket)
{
  if (auto* actor = dynamic_cast<RArcadeAO*>(trinket)) actor->setPaused(1);
}

void resumeActor(OMTrinket* trinket)
{
  if (auto* actor = dynamic_cast<RArcadeAO*>(trinket)) actor->setPaused(0);
}

// Installs the pause and resume hooks for this class name once, at static initialisation.
const bool pauseHooksInstalled = (setClassPauseHooks("RArcadeAO", &pauseActor, &resumeActor), true);

}  // namespace

// The step is bounded; the box, position and z are only set when the main animation loads. Without
// a host, no link is taken.
RArcadeAO::RArcadeAO(int mainId, int x, int y, int z, int step, OMTrinketWindow* host)
    : OMTrinket(host, 2), step_(boundedCoordinate(step)), box_(0, 0, stageWidth, stageHeight)
{
  (void)pauseHooksInstalled;
  // Listed before any animation is made, so current() already finds this actor.
  liveActors().emplace_back(this);
  ArcadeAnim* main = mainId ? setAnim(mainId, mainKey) : nullptr;
  if (main && main->animation) {
    OMAnimation* animation = main->animation.get();
    setRect(animation->rect());
    box_ = OMRect(0, 0, stageWidth - animation->rect().width(),
                  stageHeight - animation->rect().height());
    setPosition(x, y);
    setZ(z);
    animation->setPosition(x, y);
    animation->setZ(z);
  }
  // The key-up link is taken whenever there is a host, but the other four are taken only when the
  // stage has a background layer.
  if (!host) return;
  takeLink(keyUpSlot, OMLinkToObj<RArcadeAO>(this, &RArcadeAO::swallow, 0));
  OMDrawLayer* layer = host->background();
  if (!layer) return;
  takeLink(pressSlot, OMLinkToObj<RArcadeAO>(this, &RArcadeAO::backgroundPressed, 0));
  takeLink(releaseSlot, OMLinkToObj<RArcadeAO>(this, &RArcadeAO::backgroundReleased, 0));
  takeLink(pointerMoveSlot, OMLinkToObj<RArcadeAO>(this, &RArcadeAO::pointerMoved, 0));
  takeLink(keyDownSlot, OMLinkToObj<RArcadeAO>(this, &RArcadeAO::keyPressed, 0));
  // Clears the background's press, release and drag flags, so the layer no longer handles them
  // itself.
  layer->setFlags(layer->flags() & ~layerInputFlags);
  // The cursor saved here is restored in release().
  savedCursor_ = defaultCursor();
  cursorSaved_ = true;
}

// release() runs first, so the links, the cursor and the fidget task are handed back before the
// animations are destroyed.
RArcadeAO::~RArcadeAO()
{
  release();
  animations_.clear();
  invalidate();
}

void RArcadeAO::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  release();
}

void RArcadeAO::release()
{
  // Both the destructor and dropWhileHeld() call release(); the flag makes the second call do
  // nothing.
  if (released_) return;
  released_ = true;
  for (int slot = 0; slot < slotCount; ++slot)
    giveBackLink(slot);
  if (cursorSaved_) setDefaultCursor(savedCursor_, 0);
  for (const ArcadeAnim& anim : animations_)
    dropInPlace(anim.animation.get());
  std::erase_if(liveActors(),
                [this](const OMRef<RArcadeAO>& actor) { return actor.address() == this; });
  if (fidgetTask_)
    if (OMApp* app = OMApp::instance()) app->removeTask(fidgetTask_.get());
}

// Pops five arguments in order: main animation id (truncated to 16 bits), x, y, z and step.
std::unique_ptr<OMScriptableObject> RArcadeAO::create()
{
  const auto mainId = static_cast<std::uint16_t>(numberArgument());
  const int x = numberArgument();
  const int y = numberArgument();
  const int z = numberArgument();
  const int step = numberArgument();
  return std::make_unique<RArcadeAO>(mainId, x, y, z, step, OMTrinketWindow::mainHost());
}

// Returns null when no actor is live.
RArcadeAO* RArcadeAO::current()
{
  const auto& actors = liveActors();
  return actors.empty() ? nullptr : actors.back().get();
}

// Actors are not cloned: the copy is null.
std::unique_ptr<OMScriptableObject> RArcadeAO::clone() const
{
  return nullptr;
}

void RArcadeAO::registerMembers()
{
  OMTrinket::registerMembers();
  using Own = OMLinkToObj<RArcadeAO>;
  const Own box(this, &RArcadeAO::setBoundingBox, 0);
  // The bounding box can be set but has no getter.
  addProperty("boundingBox", &box, nullptr);
  addProperty("paused", Own(this, &RArcadeAO::setField<&RArcadeAO::paused_>, 0),
              Own(this, &RArcadeAO::getField<&RArcadeAO::paused_>, 0));
  addProperty("visible", Own(this, &RArcadeAO::setVisibleMember, 0),
              Own(this, &RArcadeAO::getVisibleMember, 0));
  addProperty("direction", Own(this, &RArcadeAO::setField<&RArcadeAO::direction_>, 0),
              Own(this, &RArcadeAO::getField<&RArcadeAO::direction_>, 0));
  addProperty("x", Own(this, &RArcadeAO::setAxis<true>, 0),
              Own(this, &RArcadeAO::getAxis<true>, 0));
  addProperty("y", Own(this, &RArcadeAO::setAxis<false>, 0),
              Own(this, &RArcadeAO::getAxis<false>, 0));
  addProperty("frame", Own(this, &RArcadeAO::setFrame, 0), Own(this, &RArcadeAO::getFrame, 0));
  addProperty("fast", Own(this, &RArcadeAO::setField<&RArcadeAO::fast_>, 0),
              Own(this, &RArcadeAO::getField<&RArcadeAO::fast_>, 0));
  addMethod("playAnim", Own(this, &RArcadeAO::playAnimMember, 0));
  addMethod("addNavigationAnims", Own(this, &RArcadeAO::addNavigationAnimsMember, 0));
  addMethod("addFidget", Own(this, &RArcadeAO::addFidgetMember, 0));
  addEvent("animDone");
}

// The stage's links.

OMLink* RArcadeAO::heldLink(int slot) const
{
  OMTrinketWindow* stage = window();
  OMDrawLayer* layer = stage ? stage->background() : nullptr;
  switch (slot) {
    case keyDownSlot:
      return stage ? stage->keyDownLink() : nullptr;
    case keyUpSlot:
      return stage ? stage->keyUpLink() : nullptr;
    case pointerMoveSlot:
      return stage ? stage->mouseMoveLink() : nullptr;
    case pressSlot:
      return layer ? layer->link(OMDrawLayer::pressLink) : nullptr;
    default:
      return layer ? layer->link(OMDrawLayer::releaseLink) : nullptr;
  }
}

void RArcadeAO::holdLink(int slot, const OMLink* link)
{
  OMTrinketWindow* stage = window();
  OMDrawLayer* layer = stage ? stage->background() : nullptr;
  if (!stage) return;
  switch (slot) {
    case keyDownSlot:
      stage->setKeyDownLink(link);
      break;
    case keyUpSlot:
      stage->setKeyUpLink(link);
      break;
    case pointerMoveSlot:
      stage->setMouseMoveLink(link);
      break;
    case pressSlot:
      if (layer) layer->setLink(OMDrawLayer::pressLink, link);
      break;
    default:
      if (layer) layer->setLink(OMDrawLayer::releaseLink, link);
      break;
  }
}

// Keeps the link found in the slot together with this actor's own link in a takeover, and installs
// the takeover's link in the slot.
void RArcadeAO::takeLink(int slot, const OMLink& mine)
{
  holds_[slot] = std::make_unique<OMLinkTakeover>(heldLink(slot), mine);
  holdLink(slot, holds_[slot]->link().get());
}

// The slot gets back the link found, unless a listener made later (another actor, the event
// source) took it over since: that one keeps this actor's link, which now leads on to it.
void RArcadeAO::giveBackLink(int slot)
{
  // The hold is moved out first, so the slot is empty afterwards and a second give-back does
  // nothing.
  const std::unique_ptr<OMLinkTakeover> hold = std::move(holds_[slot]);
  if (hold && hold->holds(heldLink(slot))) holdLink(slot, hold->found());
}

// Returns a clone, so the caller owns a link that outlives holds_ being emptied by release().
std::unique_ptr<OMLink> RArcadeAO::linkFound(int slot) const
{
  return cloneLink(holds_[slot] ? holds_[slot]->found() : nullptr);
}

// Calls a clone of the link found, which may end this actor: nothing follows it.
void RArcadeAO::passOn(int slot, OMWord argument)
{
  if (const std::unique_ptr<OMLink> link = linkFound(slot)) link->call(argument);
}

// Key-ups return 0 without passing on, so while this actor holds the slot the link found never
// sees them.
OMWord RArcadeAO::swallow(OMWord)
{
  return 0;
}

// The key goes on to the link found whatever steering did; nothing of the actor follows it.
OMWord RArcadeAO::keyPressed(OMWord)
{
  // Cloned before steering, because steering can drop the actor and release its holds.
  const std::unique_ptr<OMLink> next = linkFound(keyDownSlot);
  if (isActive()) steer(static_cast<std::uint32_t>(currentEventWParam()));
  if (next) next->call(0);
  return 0;
}

// An arrow steps one way; the opposite arrow held cancels it, an arrow of the other axis held
// adds a step that way.
void RArcadeAO::steer(std::uint32_t key)
{
  const int s = step_;
  int dx = 0, dy = 0;
  if (key == leftArrow || key == rightArrow) {
    if (isKeyDown(key == leftArrow ? rightArrow : leftArrow)) return;
    // For example, right with up held and a step of 8 gives (8, -8); keys other than arrows end
    // steering above.
    dx = key == leftArrow ? -s : s;
    if (isKeyDown(upArrow)) {
      dy = -s;
    } else if (isKeyDown(downArrow)) {
      dy = s;
    }
  } else if (key == upArrow || key == downArrow) {
    if (isKeyDown(key == upArrow ? downArrow : upArrow)) return;
    dy = key == upArrow ? -s : s;
    if (isKeyDown(leftArrow)) {
      dx = -s;
    } else if (isKeyDown(rightArrow)) {
      dx = s;
    }
  } else {
    return;
  }
  move(dx, dy);
}

OMWord RArcadeAO::pointerMoved(OMWord)
{
  const std::unique_ptr<OMLink> next = linkFound(pointerMoveSlot);
  OMAnimation* shown = animationOf(currentKey_);
  if (isActive() && shown) {
    const OMPoint pointer = currentEventMousePoint();
    // Distances are taken in 64 bits and bounded, so an extreme pointer position cannot overflow.
    std::int64_t dx = std::int64_t(pointer.x) - shown->x();
    std::int64_t dy = std::int64_t(pointer.y) - shown->y();
    if (!fast_) {
      dx /= easing;
      dy /= easing;
    }
    move(boundedCoordinate(dx), boundedCoordinate(dy));
  }
  if (next) next->call(0);
  return 0;
}

// Presses and releases on the background go on to the link found, with the point unchanged.
OMWord RArcadeAO::backgroundPressed(OMWord point)
{
  passOn(pressSlot, point);
  return 0;
}

OMWord RArcadeAO::backgroundReleased(OMWord point)
{
  passOn(releaseSlot, point);
  return 0;
}

// Moving.
template <typename Each>
bool RArcadeAO::forEachAnimation(Each each)
{
  // An index loop with a fresh size check each pass still works if a callback adds records and the
  // vector reallocates. It stops with false once the actor is dropped.
  for (std::size_t i = 0; i < animations_.size(); ++i) {
    if (OMAnimation* animation = animations_[i].animation.get()) each(*animation);
    if (isDropped()) return false;
  }
  return true;
}

void RArcadeAO::move(int dx, int dy)
{
  // Drags stay confined for the length of the move.
  const ScopedConfineDrags confined(1);
  OMAnimation* shown = animationOf(currentKey_);
  if (!shown) return;
  const std::int64_t x = shown->x(), y = shown->y();
  // The move is shortened to stay in the box; for example, box right 540, x 530 and dx 20 give dx
  // 10.
  if (x + dx > box_.right()) dx = boundedCoordinate(box_.right() - x);
  if (y + dy > box_.bottom()) dy = boundedCoordinate(box_.bottom() - y);
  if (x + dx < box_.left()) dx = boundedCoordinate(box_.left() - x);
  if (y + dy < box_.top()) dy = boundedCoordinate(box_.top() - y);
  // Any running fidget ends and a new wait is drawn; this may drop the actor, which is checked
  // next.
  if (fidgetsEnabled_) fidgetDone();
  if (isDropped()) return;
  int key = currentKey_;
  // Direction 0 shows the main animation. Direction 1 moves only across and picks 2 above the
  // keeping step and 1 below. Any other value moves only up and down and picks 3 or 4.
  if (direction_ == 0) {
    key = mainKey;
  } else if (direction_ == 1) {
    dy = 0;
    if (dx != keepingStep) key = dx > keepingStep ? 2 : 1;
  } else {
    dx = 0;
    if (dy != keepingStep) key = dy > keepingStep ? 3 : 4;
  }
  // A move with no animation for its key shows the main one, rather than nothing.
  if (!animationOf(key)) key = mainKey;
  offsetBy(dx, dy);
  if (isDropped()) return;
  // Every animation is hidden, paused and offset; if one of them drops the actor, nothing more is
  // done.
  const bool moved = forEachAnimation([dx, dy](OMAnimation& animation) {
    animation.setVisible(0);
    animation.pause();
    animation.offsetBy(dx, dy);
  });
  if (!moved) return;
  currentKey_ = key;
  if (OMAnimation* next = animationOf(key)) next->setVisible(1);
  // The main animation is only shown; another key's animation is also played on.
  if (isDropped() || key == mainKey) return;
  if (OMAnimation* next = animationOf(key)) next->playOn();
}

// Returns the first record with the key. The pointer is only good until the vector grows.
ArcadeAnim* RArcadeAO::record(int key)
{
  for (ArcadeAnim& anim : animations_)
    if (anim.key == key) return &anim;
  return nullptr;
}

OMAnimation* RArcadeAO::animationOf(int key)
{
  ArcadeAnim* found = record(key);
  return found ? found->animation.get() : nullptr;
}

ArcadeAnim* RArcadeAO::setAnim(int id, int key)
{
  if (isDropped()) return nullptr;
  // With no id, no resolver or no stream, the existing record (or null) comes back unchanged, so
  // callers compare its id with the one asked for.
  if (!id || !OMAnimation::animationResolver) return record(key);
  std::unique_ptr<OMIStream> stream = OMAnimation::animationResolver(id);
  if (!stream) return record(key);
  auto animation =
      std::make_unique<OMAnimation>(std::move(stream), noPosition, noPosition, window());
  animation->setPosition(x(), y());
  animation->setZ(z());
  animation->setTouchy(0);
  // Only the main animation runs from the start; the others wait until they are shown.
  if (key != mainKey) animation->pause();
  // Placing it may run a hover handler that drops the actor or adds records: the record is
  // found afterwards.
  if (isDropped()) return nullptr;
  // A record with this key gets the new animation in place of its old one; otherwise a record is
  // appended.
  ArcadeAnim* found = record(key);
  if (!found) {
    animations_.emplace_back();
    found = &animations_.back();
  }
  found->animation = std::move(animation);
  found->id = id;
  found->key = key;
  return found;
}

// If hiding drops the actor, the main animation and current key are left alone.
void RArcadeAO::showMainOnly()
{
  const bool hidden = forEachAnimation([](OMAnimation& animation) {
    animation.setVisible(0);
    animation.pause();
  });
  if (!hidden) return;
  if (OMAnimation* main = animationOf(mainKey)) main->setVisible(isVisible());
  currentKey_ = mainKey;
}

void RArcadeAO::scheduleFidget()
{
  const std::int64_t spread = std::int64_t(fidgetMaximum_) - fidgetMinimum_;
  // For example, a minimum of 2000 and a maximum of 5000 wait 2000 to 4999 ms; when the maximum is
  // not above the minimum, the wait is the minimum.
  const std::int64_t wait = fidgetMinimum_ + (spread > 0 ? std::rand() % spread : 0);
  nextFidget_ = timeGetTime() + static_cast<std::uint32_t>(wait);
}

void RArcadeAO::fidgetDone()
{
  showMainOnly();
  scheduleFidget();
}

OMWord RArcadeAO::fidgetDoneMember(OMWord)
{
  fidgetDone();
  return 0;
}

OMWord RArcadeAO::navigationDone(OMWord)
{
  if (OMAnimation* shown = animationOf(currentKey_)) shown->setVisible(0);
  if (OMAnimation* main = animationOf(mainKey)) {
    main->setPosition(x(), y());
    main->setVisible(isVisible());
  }
  currentKey_ = mainKey;
  if (fidgetsEnabled_) scheduleFidget();
  return 0;
}

OMWord RArcadeAO::fidgetCheck(OMWord)
{
  OMAnimation* fidget = animationOf(fidgetKey);
  // The signed difference stays right across the wrap of timeGetTime(): a positive value means the
  // wait is over.
  const auto waited = static_cast<std::int32_t>(timeGetTime() - nextFidget_);
  // A fidget only starts while the visible, unpaused actor shows its main animation. It is
  // rescheduled when it ends, not here.
  if (!fidget || waited <= 0 || !isVisible() || currentKey_ != mainKey || paused_) return 0;
  if (OMAnimation* main = animationOf(mainKey)) main->setVisible(0);
  fidget->setPosition(x(), y());
  fidget->setVisible(1);
  currentKey_ = fidgetKey;
  const OMLinkToObj<RArcadeAO> done(this, &RArcadeAO::fidgetDoneMember, 0);
  fidget->setDoneCallback(&done, 0);
  fidget->playOn();
  return 0;
}

// Runs when the played animation ends: the main animation returns, the fidget wait restarts, and
// scripts get "animDone".
OMWord RArcadeAO::playedDone(OMWord)
{
  showMainOnly();
  if (fidgetsEnabled_) fidgetDone();
  raise("animDone");
  return 0;
}

// Members.

OMWord RArcadeAO::setBoundingBox(OMWord text)
{
  // The value handed to the setter becomes the bottom; left, top and right are then popped in that
  // order.
  const int bottom = numberOf(text);
  const int left = numberArgument();
  const int top = numberArgument();
  const int right = numberArgument();
  box_ = OMRect(left, top, right, bottom);
  return 1;
}

// One getter and setter pair serves each int field named by the member pointer: paused, direction
// and fast.
template <int RArcadeAO::*Field>
OMWord RArcadeAO::getField(OMWord buffer)
{
  return writeNumber(buffer, this->*Field);
}

template <int RArcadeAO::*Field>
OMWord RArcadeAO::setField(OMWord text)
{
  this->*Field = numberOf(text);
  return 1;
}

OMWord RArcadeAO::getVisibleMember(OMWord buffer)
{
  return writeNumber(buffer, isVisible());
}

// Only the actor and the animation now shown change visibility; hidden ones are left alone.
OMWord RArcadeAO::setVisibleMember(OMWord text)
{
  const int visible = numberOf(text);
  setVisible(visible);
  if (OMAnimation* shown = animationOf(currentKey_)) shown->setVisible(visible);
  return 1;
}

template <bool Across>
OMWord RArcadeAO::getAxis(OMWord buffer)
{
  return writeNumber(buffer, Across ? x() : y());
}

// The actor and all its animations go to the same x (or y).
template <bool Across>
OMWord RArcadeAO::setAxis(OMWord text)
{
  // The value is bounded before use. If moving the actor drops it, the animations are not touched.
  const int value = boundedCoordinate(numberOf(text));
  Across ? setX(value) : setY(value);
  if (isDropped()) return 1;
  forEachAnimation(
      [value](OMAnimation& animation) { Across ? animation.setX(value) : animation.setY(value); });
  return 1;
}

OMWord RArcadeAO::getFrame(OMWord buffer)
{
  OMAnimation* main = animationOf(mainKey);
  // Reports -1 when there is no main animation.
  return writeNumber(buffer, main ? main->frameNumber() : -1);
}

OMWord RArcadeAO::setFrame(OMWord text)
{
  if (OMAnimation* main = animationOf(mainKey)) main->goToFrame(numberOf(text), 0);
  return 1;
}

// Pops id, dx and dy, where dx and dy offset the animation from the actor. An id of 0 does
// nothing.
OMWord RArcadeAO::playAnimMember(OMWord)
{
  const int id = numberArgument();
  const int dx = numberArgument();
  const int dy = numberArgument();
  if (!id) return 1;
  ArcadeAnim* played = record(playedKey);
  // The played record is reused when it already holds this id; otherwise the animation is loaded
  // again.
  if (!played || played->id != id) played = setAnim(id, playedKey);
  OMAnimation* animation = played && played->id == id ? played->animation.get() : nullptr;
  if (!animation) return 1;
  // Hiding, moving and showing may run a hover handler that drops the actor, or plays another
  // animation in this one's place, which then takes over.
  const OMRef<OMAnimation> kept(animation);
  // kept becomes empty when another animation takes this one's place, so each step below checks
  // both conditions.
  const auto goneOrReplaced = [this, &kept] { return isDropped() || !kept; };
  if (OMAnimation* main = animationOf(mainKey)) main->setVisible(0);
  if (goneOrReplaced()) return 1;
  animation->setPosition(boundedCoordinate(std::int64_t(x()) + dx),
                         boundedCoordinate(std::int64_t(y()) + dy));
  if (goneOrReplaced()) return 1;
  animation->setZ(z());
  setRect(animation->rect());
  if (goneOrReplaced()) return 1;
  animation->setTouchy(0);
  const OMLinkToObj<RArcadeAO> done(this, &RArcadeAO::playedDone, 0);
  animation->setDoneCallback(&done, 0);
  // Once done (its end step may still be running), it plays again from its start.
  const bool playing = currentKey_ == playedKey;
  currentKey_ = playedKey;
  animation->setVisible(isVisible());
  if (goneOrReplaced()) return 1;
  if (playing)
    animation->playOn();
  else
    animation->playFromStart();
  return 1;
}

// Pops four ids for keys 1 to 4, the keys move() picks by direction; an id of 0 leaves that key as
// it is. Each one waits hidden at the actor's position, and ends through navigationDone.
OMWord RArcadeAO::addNavigationAnimsMember(OMWord)
{
  for (int key = 1; key <= 4; ++key) {
    const int id = numberArgument();
    if (!id) continue;
    ArcadeAnim* made = setAnim(id, key);
    if (!made || made->id != id || !made->animation) continue;
    OMAnimation* animation = made->animation.get();
    animation->setPosition(x(), y());
    animation->setVisible(0);
    const OMLinkToObj<RArcadeAO> done(this, &RArcadeAO::navigationDone, 0);
    animation->setDoneCallback(&done, 0);
  }
  return 1;
}

// Minimum and maximum are popped even when the id is 0, so the argument order holds.
OMWord RArcadeAO::addFidgetMember(OMWord)
{
  const int id = numberArgument();
  const int minimum = numberArgument();
  const int maximum = numberArgument();
  ArcadeAnim* made = id ? setAnim(id, fidgetKey) : nullptr;
  if (!made || made->id != id || !made->animation) return 1;
  made->animation->setZ(z());
  made->animation->setVisible(0);
  OMApp* app = OMApp::instance();
  // A new task replaces any earlier fidget task, so only one check runs for each actor.
  if (fidgetTask_ && app) app->removeTask(fidgetTask_.get());
  const OMLinkToObj<RArcadeAO> check(this, &RArcadeAO::fidgetCheck, 0);
  fidgetTask_ = std::make_unique<OMTask>(&check, 0);
  if (app) app->addTask(fidgetTask_.get());
  // A minimum or maximum of 0 falls back to its default.
  fidgetMinimum_ = minimum ? minimum : defaultFidgetMinimum;
  fidgetMaximum_ = maximum ? maximum : defaultFidgetMaximum;
  fidgetsEnabled_ = 1;
  scheduleFidget();
  return 1;
}
