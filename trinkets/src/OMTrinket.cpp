/*
 * Implements the base behaviour of a drawable, scriptable object hosted by an OMTrinketWindow: its
 * position, depth, visibility, input state and the per-buffer dirty bookkeeping that the host's
 * frame loop consumes. A trinket joins its host's depth-sorted list when constructed. It leaves
 * through leaveStage, which also releases the focus, hover and collision state kept in statics.
 * Changes of position and visibility go through setAttribute, which invalidates the old area
 * before the rectangle changes. Once per frame the host calls draw, which picks a whole or a
 * partial repaint and then calls the subclass's paint.
 */
#include "trinkets/src/OMTrinket.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/OMCursor.h"
#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMCollision.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rvar/DecimalNumber.h"

// Shared by every trinket: the one holding keyboard focus, the one under the pointer, and the one
// whose fly hook is running, which makes updateHover return at once until it is cleared.
OMRef<OMTrinket> OMTrinket::focusHolder_;
OMRef<OMTrinket> OMTrinket::hovered_;
OMRef<OMTrinket> OMTrinket::flyGuard_;
OMPoint OMTrinket::lastMousePoint_;
// New trinkets copy defaultVisible_. While confineDrags_ is 0, dragTo confines no trinket,
// whatever its own confined_ says.
int OMTrinket::defaultVisible_ = 1;
int OMTrinket::confineDrags_ = 1;
OMCursor* OMTrinket::defaultTrackingCursor_ = nullptr;
OMCursor* OMTrinket::defaultHoverCursor_ = nullptr;
OMCursor* OMTrinket::defaultCursor_ = nullptr;

namespace {

// hitRegion hands out these in turn, so that two trinkets can be compared.
OMRegion& scratchRegion()
{
  // Only two slots alternate, so a reference returned here stays valid until the call after next;
  // a caller can hold at most two results at once.
  static OMRegion regions[2];
  static int next = 0;
  OMRegion& region = regions[next];
  next = 1 - next;
  return region;
}

}  // namespace

// Takes the host's default flags and, when the host has an offscreen canvas, sets the bounds to
// its full size. It then enters the host's list, which sorts it by z, and marks itself wholly
// dirty so the first frame paints it.
OMTrinket::OMTrinket(OMTrinketWindow* host, int redrawMode)
    : redrawMode_(redrawMode),
      host_(host),
      flags_(host ? host->defaultTrinketFlags() : 0),
      visible_(defaultVisible_),
      hoverCursor_(defaultHoverCursor_),
      trackingCursor_(defaultTrackingCursor_)
{
  if (host_ && host_->offscreen()) {
    bounds_.set(0, 0, host_->offscreen()->width(), host_->offscreen()->height());
  } else {
    bounds_.set(0, 0, 0, 0);
  }
  if (host_) host_->trinkets().add(this);
  markWholeDirty();
}

// Copies geometry, state and cursors, and gives each hook its own link through cloneLink, because
// hooks_ owns its links through unique_ptr; the copy joins the same host's list.
OMTrinket::OMTrinket(const OMTrinket& other)
    : OMScriptableObject(other),
      redrawMode_(other.redrawMode_),
      drawState_{other.drawState_[0], other.drawState_[1]},
      dirty_{other.dirty_[0], other.dirty_[1]},
      host_(other.host_),
      inputMode_(other.inputMode_),
      flags_(other.flags_),
      confined_(other.confined_),
      snapArea_(other.snapArea_),
      rect_(other.rect_),
      z_(other.z_),
      subclassWord_(other.subclassWord_),
      tag_(other.tag_),
      bounds_(other.bounds_),
      clipToBounds_(other.clipToBounds_),
      touchy_(other.touchy_),
      gridStepX_(other.gridStepX_),
      gridStepY_(other.gridStepY_),
      gridOriginX_(other.gridOriginX_),
      gridOriginY_(other.gridOriginY_),
      savedX_(other.savedX_),
      savedY_(other.savedY_),
      clampedX_(other.clampedX_),
      clampedY_(other.clampedY_),
      visible_(other.visible_),
      movable_(other.movable_),
      running_(other.running_),
      hoverCursor_(other.hoverCursor_),
      trackingCursor_(other.trackingCursor_)
{
  for (int i = 0; i < hookCount; ++i)
    hooks_[i] = cloneLink(other.hooks_[i].get());
  if (host_) host_->trinkets().add(this);
}

OMTrinket::~OMTrinket()
{
  leaveStage();
}

// Runs the base drop handling first, then leaves the stage at once instead of waiting for
// destruction.
void OMTrinket::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  leaveStage();
}

void OMTrinket::leaveStage()
{
  // Focus goes first because loseFocus runs the focus-lost hook, which must still be in place; the
  // hooks are reset only afterwards.
  loseFocus();
  // Qualified so that the base version runs even when a subclass overrides invalidate; the old
  // rectangle reaches the host's dirty area while the trinket is still on stage.
  OMTrinket::invalidate();
  for (auto& hook : hooks_)
    hook.reset();
  // The host drops the trinket from its list and from its press before the hover refresh below, so
  // trinketAt can no longer return it.
  if (host_) host_->forgetTrinket(this);
  if (hovered_.address() == this) {
    hovered_ = nullptr;
    showDefaultCursor();
    refreshHover();
  }
  if (flyGuard_.address() == this) flyGuard_ = nullptr;
  // The collision watch is keyed by the object's address taken as a word.
  purgeCollisionTrinket(reinterpret_cast<OMWord>(this));
}

// Writes left, top, right and bottom, e.g. "10 20 60 45" for a 50 by 25 rectangle placed at (10,
// 20).
void OMTrinket::stateText(char* buffer, std::size_t size) const
{
  std::snprintf(buffer, size, "%d %d %d %d", x(), y(), rect_.right(), rect_.bottom());
}

// Each property's template index selects a field in numberField and setNumberField. Width and
// height get no setter, and in the assessment edition they are not registered at all.
void OMTrinket::registerMembers()
{
  addEvent("mouseDown");
  addEvent("mouseUp");
  addEvent("dblClick");
  addEvent("flyOn");
  addEvent("flyOff");
  addMethod("place", OMLinkToObj<OMTrinket>(this, &OMTrinket::placeMember));
  addMethod("offset", OMLinkToObj<OMTrinket>(this, &OMTrinket::offsetMember));
  addProperty("x", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<0>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<0>, 0));
  addProperty("y", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<1>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<1>, 0));
  addProperty("visible", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<2>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<2>, 0));
  addProperty("movable", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<3>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<3>, 0));
  addProperty("z", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<4>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<4>, 0));
  addProperty("touchy", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<5>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<5>, 0));
  addProperty("tag", OMLinkToObj<OMTrinket>(this, &OMTrinket::setNumber<6>, 0),
              OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<6>, 0));
  if (!OMEdition::isAssessment()) {
    addProperty("width", nullptr, OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<7>, 0));
    addProperty("height", nullptr, OMLinkToObj<OMTrinket>(this, &OMTrinket::getNumber<8>, 0));
  }
}

// Any index past 7 reads the height, so index 8 is the height.
int OMTrinket::numberField(int which) const
{
  switch (which) {
    case 0:
      return x();
    case 1:
      return y();
    case 2:
      return isVisible();
    case 3:
      return isMovable();
    case 4:
      return z();
    case 5:
      return isTouchy();
    case 6:
      return tag();
    case 7:
      return rect().width();
    default:
      return rect().height();
  }
}

// Indices 7 and above are ignored, which keeps width and height read-only.
void OMTrinket::setNumberField(int which, int value)
{
  switch (which) {
    case 0:
      setX(value);
      break;
    case 1:
      setY(value);
      break;
    case 2:
      setVisible(value);
      break;
    case 3:
      setMovable(value);
      break;
    case 4:
      setZ(value);
      break;
    case 5:
      setTouchy(value);
      break;
    case 6:
      setTag(value);
      break;
    default:
      break;
  }
}

// Pops x and then y from the script's arguments and always reports success.
OMWord OMTrinket::placeMember()
{
  const int px = readDecimalInteger(popScriptArg());
  const int py = readDecimalInteger(popScriptArg());
  setPosition(px, py);
  return 1;
}

// Confinement may shorten the move; the adjusted values are discarded here.
OMWord OMTrinket::offsetMember()
{
  int dx = readDecimalInteger(popScriptArg());
  int dy = readDecimalInteger(popScriptArg());
  offset(dx, dy);
  return 1;
}

int OMTrinket::bufferCount() const
{
  return host_ && host_->isDoubleBuffered() ? 2 : 1;
}

bool OMTrinket::onStage() const
{
  return visible_ && host_ && z_ >= host_->zFloor();
}

// Unlike invalidate, this replaces the dirty region with just the given region and leaves the
// trinket partly dirty, so the next draw can repaint only that area.
void OMTrinket::invalidateRegion(const OMRegion& region)
{
  if (!onStage()) return;
  setDirtyRegion(region);
  setDrawState(partlyDirty);
  host_->setDirty(1);
  host_->addDirtyRegion(region);
}

// Marks the current rectangle, so a move that follows leaves the old area on the host's dirty
// list. The new area is painted by draw, which sees the whole-dirty state and adds the moved
// rectangle to the repaint region.
void OMTrinket::invalidate()
{
  if (!onStage()) return;
  markWholeDirty();
  host_->addDirtyRect(rect_);
}

void OMTrinket::showTrackingCursor()
{
  if (host_ && host_->cursorHandling()) host_->setCursor(trackingCursor_);
}

void OMTrinket::showHoverCursor()
{
  if (host_ && host_->cursorHandling()) host_->setCursor(hoverCursor_);
}

void OMTrinket::showDefaultCursor()
{
  if (host_ && host_->cursorHandling()) host_->setCursor(defaultCursor_);
}

// The codes are 0 x, 1 y, 2 both, 3 z, 4 visible, 5 movable, 6 running and 7 touchy; b is used
// only by code 2. Each position case invalidates before offsetting, so that the old area is
// repainted.
void OMTrinket::setAttribute(int code, int a, int b)
{
  // A position stays where factories put trinkets at most, so that the rectangle's sizes and
  // the host's regions around it still fit in 32 bits.
  if (code <= 2) {
    a = clampCoordinate(a);
    b = clampCoordinate(b);
  }
  switch (code) {
    case 0:
      if (a != x()) {
        invalidate();
        rect_.offset(a - x(), 0);
      }
      break;
    case 1:
      if (a != y()) {
        invalidate();
        rect_.offset(0, a - y());
      }
      break;
    case 2:
      if (a != x() || b != y()) {
        invalidate();
        rect_.offset(a - x(), b - y());
      }
      break;
    case 3:
      // Script depths are capped at highestScriptZ, below the three depths that setTopLayer uses.
      if (a > highestScriptZ) a = highestScriptZ;
      if (a != z_) {
        z_ = a;
        // Reinserting the trinket keeps the draw and hit-test order sorted; the host records the
        // depth for bringToFront and sendToBack.
        reorder();
        if (host_) host_->widenZRange(a);
      }
      break;
    case 4:
      // invalidate must run while visible_ is still set, because onStage returns early for a
      // hidden trinket; a hidden trinket also stops being the hovered one.
      if (visible_ && !a) {
        invalidate();
        if (hovered_.address() == this) hovered_ = nullptr;
      } else if (!visible_ && a) {
        visible_ = a;
        markWholeDirty();
      }
      visible_ = a;
      break;
    case 5:
      movable_ = a;
      break;
    case 6:
      running_ = a;
      break;
    case 7:
      touchy_ = a;
      // Making a pressed trinket untouchy ends its press and any input grab.
      if (!a && host_ && host_->pressed() == this) {
        inputMode_ = normal;
        host_->setPressed(nullptr);
      }
      break;
    default:
      break;
  }
}

// The default shape is the rectangle. Callers use only the returned region, so an override may
// give another shape.
const OMRegion& OMTrinket::hitRegion() const
{
  OMRegion& region = scratchRegion();
  region.setRect(rect());
  return region;
}

bool OMTrinket::containsPoint(const OMPoint& point) const
{
  // Uses the Win32 point-in-region test on the region's handle.
  return PtInRegion(hitRegion().handle(), point.x, point.y) != 0;
}

// The two calls get different scratch slots, so the second does not overwrite the first.
bool OMTrinket::intersects(const OMTrinket& other) const
{
  const OMRegion& mine = hitRegion();
  const OMRegion& theirs = other.hitRegion();
  return !mine.intersection(theirs).isEmpty();
}

bool OMTrinket::intersectsRegion(const OMRegion& region) const
{
  return !hitRegion().intersection(region).isEmpty();
}

bool OMTrinket::overlapsRect(const OMRect& rect) const
{
  return rect.intersectsRegion(hitRegion());
}

// Removing the trinket and adding it again re-sorts by depth and puts it last among equal z. It
// then draws over its peers and wins their hit tests; the whole rectangle is repainted.
void OMTrinket::reorder()
{
  if (!isInWindowList()) return;
  host_->trinkets().remove(this);
  host_->trinkets().add(this);
  invalidate();
}

void OMTrinket::getPosition(int* px, int* py) const
{
  if (px) *px = x();
  if (py) *py = y();
}

// One above the host's highest recorded depth, still subject to the highestScriptZ cap in
// setAttribute.
void OMTrinket::bringToFront()
{
  if (host_) setZ(host_->highestZ() + 1);
}

void OMTrinket::sendToBack()
{
  if (host_) setZ(host_->lowestZ() - 1);
}

// A step of 0 leaves that axis unsnapped.
void OMTrinket::setGrid(int stepX, int stepY, int originX, int originY)
{
  gridStepX_ = stepX;
  gridStepY_ = stepY;
  gridOriginX_ = originX;
  gridOriginY_ = originY;
}

namespace {

// The move that puts the position on the nearer grid line; a tie goes down.
int snapDelta(int position, int step, int origin)
{
  if (!step) return 0;
  // For position 17, step 10 and origin 0, ceil(1.7 - 0.5) = 2 gives a delta of 20 - 17 = 3. For
  // 15, ceil(1.0) = 1 gives -5, the lower line.
  const double n = std::ceil(static_cast<double>(position - origin) / step - 0.5);
  return static_cast<int>(n) * step + origin - position;
}

}  // namespace

// Snaps only when a grid step is set and, if a snap area is set, the rectangle touches it. The
// move goes through offset, so confinement still applies, and the hysteresis is reset afterwards.
void OMTrinket::snapToGrid()
{
  if (!gridStepX_ && !gridStepY_) return;
  if (!snapArea_.isEmpty() && !snapArea_.intersects(rect_)) return;
  int dx = snapDelta(x(), gridStepX_, gridOriginX_);
  int dy = snapDelta(y(), gridStepY_, gridOriginY_);
  offset(dx, dy);
  clearDragHysteresis();
}

// Ends any wait at a confinement bound, so the next drag follows the pointer from the current
// place.
void OMTrinket::clearDragHysteresis()
{
  clampedX_ = 0;
  clampedY_ = 0;
}

// The sums are formed in 64 bits, so a large delta cannot overflow before clamping. dx and dy are
// rewritten to the move actually made, and the caller sees that value.
void OMTrinket::offset(int& dx, int& dy)
{
  dx = static_cast<int>(clampCoordinate(std::int64_t(x()) + dx) - std::int64_t(x()));
  dy = static_cast<int>(clampCoordinate(std::int64_t(y()) + dy) - std::int64_t(y()));
  dragTo(dx, dy);
  // When nothing moved, nothing is invalidated.
  if (!dx && !dy) return;
  invalidate();
  rect_.offset(dx, dy);
}

// Takes copies, so the caller's values stay unchanged.
void OMTrinket::offsetBy(int dx, int dy)
{
  offset(dx, dy);
}

namespace {

// One axis of the confinement: the position follows the pointer until it would leave
// [low, high]; then it waits at the bound until the saved position comes back inside.
void confineAxis(int& position, int delta, int low, int high, int& saved, int& clamped)
{
  // Example with low 0, high 100 and position 90: a delta of 20 gives 110, so saved becomes 110
  // and the position waits at 100. A delta of -5 makes saved 105, still outside. A delta of -10
  // makes saved 95, and the position jumps to 95.
  if (!clamped) {
    // A group moves its own rectangle by the delta it was given, not one held to the range
    // first: the sum is held here, for every kind of trinket.
    position = clampCoordinate(std::int64_t(position) + delta);
    if (position < low || position > high) {
      saved = position;
      clamped = 1;
      position = position < low ? low : high;
    }
    return;
  }
  // The pointer may wander off without end; the place it would have taken the trinket to
  // stays within the coordinate range.
  saved = clampCoordinate(std::int64_t(saved) + delta);
  if (saved >= low && saved <= high) {
    position = saved;
    clamped = 0;
  }
}

}  // namespace

// The left edge may range from the bounds' left to their right minus the width, and the top
// likewise. dx and dy come back as the confined position minus the current one.
void OMTrinket::dragTo(int& dx, int& dy)
{
  if (!confineDrags_ || !confined_) return;
  int px = x();
  int py = y();
  confineAxis(px, dx, bounds_.left(), bounds_.right() - rect_.width(), savedX_, clampedX_);
  confineAxis(py, dy, bounds_.top(), bounds_.bottom() - rect_.height(), savedY_, clampedY_);
  dx = px - x();
  dy = py - y();
}

// Every buffer's dirty region becomes the whole rectangle, so both buffers of a double-buffered
// host repaint it.
void OMTrinket::markWholeDirty()
{
  for (int b = 0; b < bufferCount(); ++b)
    dirty_[b].assignRect(rect_);
  setDrawState(whollyDirty);
  if (host_) host_->setDirty(1);
}

// Replaces the dirty region in every buffer; addDirtyArea below unions into it instead. Both leave
// the trinket partly dirty and flag the host.
void OMTrinket::setDirtyArea(const OMRegion& region)
{
  setDirtyRegion(region);
  setDrawState(partlyDirty);
  if (host_) host_->setDirty(1);
}

void OMTrinket::addDirtyArea(const OMRegion& region)
{
  addDirtyRegion(region);
  setDrawState(partlyDirty);
  if (host_) host_->setDirty(1);
}

// Re-evaluates hover at the last known mouse point without forcing, so fly hooks fire only if the
// trinket under that point changed.
void OMTrinket::refreshHover()
{
  if (host_) host_->updateHover(lastMousePoint_, 0);
}

// Changes the rectangle without invalidating anything; only hover is refreshed.
void OMTrinket::setRectLTRB(int left, int top, int right, int bottom)
{
  rect_.set(left, top, right, bottom);
  refreshHover();
}

void OMTrinket::setRect(const OMRect& rect)
{
  setRectLTRB(rect.left(), rect.top(), rect.right(), rect.bottom());
}

void OMTrinket::setDirtyRegion(const OMRegion& region)
{
  for (int b = 0; b < bufferCount(); ++b)
    dirty_[b] = region;
}

void OMTrinket::addDirtyRegion(const OMRegion& region)
{
  for (int b = 0; b < bufferCount(); ++b)
    dirty_[b].unionWith(region);
}

void OMTrinket::setDrawState(int state)
{
  for (int b = 0; b < bufferCount(); ++b)
    drawState_[b] = state;
}

// Runs once per frame on the host's current buffer. A clean trinket redraws only if something else
// was repainted over it. A partly dirty one turns whole when redrawMode_ is 0 or the repaint
// region covers it. Otherwise its overlap with the repaint region joins its dirty region, as a
// single bounding box in mode 1 and as a union in other modes.
void OMTrinket::draw()
{
  if (!onStage()) return;
  const int b = host_->currentBuffer();
  OMRegion& repaint = host_->repaintRegion(b);
  bool whole = false;
  switch (drawState_[b]) {
    case clean:
      if (!rect_.intersectsRegion(repaint)) return;
      [[fallthrough]];
    case partlyDirty: {
      if (redrawMode_ == 0 || rect_.isInRegion(repaint)) {
        markWholeDirty();
        whole = true;
        break;
      }
      const OMRegion part = OMRegion(rect_).intersection(repaint);
      if (!part.isEmpty()) {
        if (redrawMode_ == 1) {
          setDirtyArea(OMRegion(part.bounds().united(dirty_[b].bounds())));
        } else {
          addDirtyArea(part);
        }
      }
      // If the dirty area still does not cover the rectangle, only that area joins the repaint;
      // once its bounds cover the rectangle, a whole repaint is used.
      if (!rect_.isWithin(dirty_[b].bounds())) {
        addRepaintRegion(dirty_[b]);
      } else {
        markWholeDirty();
        whole = true;
      }
      break;
    }
    default:
      whole = true;
      break;
  }
  // A whole repaint adds the full rectangle so that the host presents it.
  if (whole) host_->addRepaintRect(rect_);
  draw(whole);
}

void OMTrinket::addRepaintRegion(const OMRegion& region)
{
  host_->addRepaintRegion(region);
}

// With the host's flash delay on, the area about to be painted is outlined in green, dimmer on
// buffer 1. When clipping to bounds and the rectangle sticks out, a whole paint clips to the
// bounds and a partial one trims its dirty region to them. A partial paint then clips to that
// region.
void OMTrinket::draw(bool whole)
{
  const int b = host_->currentBuffer();
  OMMemCanvas* canvas = host_->offscreen();
  if (host_->flashDelay()) {
    host_->outline(whole ? OMRegion(rect_) : dirty_[b],
                   OMRGBColor(0, static_cast<std::uint16_t>(0xFFFF >> b), 0));
  }
  bool clipped = false;
  if (clipToBounds_ && !rect_.isWithin(bounds_)) {
    if (whole) {
      const OMRegion limit(bounds_);
      canvas->setClipRegion(&limit);
      clipped = true;
    } else {
      dirty_[b].intersectWith(OMRegion(bounds_));
    }
  }
  if (!whole) {
    canvas->setClipRegion(&dirty_[b]);
    clipped = true;
  }
  // A paint that moves a part (a new frame refits it) may run a script's hover handler, which
  // may drop this trinket: it is then off the stage, and what is left here is its own.
  paint();
  if (clipped) canvas->setClipRegion(nullptr);
  // Only the current buffer is cleaned; the other buffer keeps its dirty state for its own frame.
  dirty_[b].clear();
  drawState_[b] = clean;
}

// The hook must be a Hook value below hookCount.
void OMTrinket::setHook(int hook, const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(hooks_[hook], link);
}

// An empty hook does nothing.
void OMTrinket::callHook(int hook)
{
  if (hooks_[hook]) hooks_[hook]->call();
}

// Forces a cursor refresh, so the new cursor shows even when the hovered trinket is unchanged.
void OMTrinket::setHoverCursor(OMCursor* cursor)
{
  hoverCursor_ = cursor;
  if (host_) host_->refreshCursor(1);
}

void OMTrinket::removeFromWindow()
{
  if (isInWindowList()) host_->trinkets().remove(this);
}

void OMTrinket::addToWindow()
{
  // Skips dropped trinkets and trinkets already listed, so this call never lists a trinket twice.
  if (host_ && !isDropped() && !isInWindowList()) host_->trinkets().add(this);
}

bool OMTrinket::isGrabbingInput(int* withHover) const
{
  if (withHover) *withHover = inputMode_ == holdingWithHover ? 1 : 0;
  return inputMode_ == holdingInput || inputMode_ == holdingWithHover;
}

// Levels 0 to 2 map to depths 32765 to 32767, above any script depth, and other levels are
// ignored. Unlike setZ, this does not widen the host's z range.
void OMTrinket::setTopLayer(int level)
{
  if (level < 0 || level > 2) return;
  const int wanted = 32765 + level;
  if (wanted == z_) return;
  z_ = wanted;
  reorder();
}

// While grabbing, this trinket is the host's pressed trinket, so mouse events reach it wherever
// the pointer is. Releasing clears the press only if it still names this trinket.
void OMTrinket::grabInput(int on, int withHover)
{
  if (!host_) return;
  if (on) {
    host_->setPressed(this);
    inputMode_ = withHover ? holdingWithHover : holdingInput;
    return;
  }
  if (host_->pressed() == this) host_->setPressed(nullptr);
  inputMode_ = normal;
}

// The previous holder loses focus first and runs its focus-lost hook, even when it is this
// trinket.
void OMTrinket::setFocus()
{
  if (OMTrinket* holder = focusHolder_.get()) holder->loseFocus();
  focusHolder_ = this;
}

void OMTrinket::loseFocus()
{
  if (focusHolder_.address() != this) return;
  focusHolder_ = nullptr;
  callHook(focusLostHook);
}

OMMemCanvas* OMTrinket::windowCanvas() const
{
  return host_ ? host_->offscreen() : nullptr;
}

std::uint32_t OMTrinket::windowClock() const
{
  return host_ ? host_->clock() : 0;
}

// Without a host, buffer 0 is used.
int OMTrinket::drawState() const
{
  return drawState_[host_ ? host_->currentBuffer() : 0];
}

const OMRegion& OMTrinket::dirtyRegion() const
{
  return dirty_[host_ ? host_->currentBuffer() : 0];
}

bool OMTrinket::isInWindowList() const
{
  return host_ && host_->trinkets().contains(this);
}

// Counts from the head of the list, the lowest depth; returns -1 when the trinket is absent or has
// no host.
int OMTrinket::indexInWindowList() const
{
  if (!host_) return -1;
  int index = 0;
  int found = -1;
  host_->trinkets().firstThat([&](OMTrinket* t) {
    if (t == this) {
      found = index;
      return true;
    }
    ++index;
    return false;
  });
  return found;
}

// Static: stores the default cursor and, if asked, applies it to the main host at once.
void OMTrinket::setDefaultCursor(OMCursor* cursor, int applyNow)
{
  defaultCursor_ = cursor;
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  if (applyNow && host && host->cursorHandling()) host->setCursor(cursor);
}
