/*
 * Declares OMTrinket, the abstract base of drawable script objects placed on an OMTrinketWindow;
 * subclasses supply paint and may override geometry, hit testing and carrying. The setters for
 * position, depth, visibility, movability, running and touchiness are inline wrappers that call
 * setAttribute with a fixed code, so all those changes share one path. Each instance holds a
 * rectangle, a depth, drag confinement, a grid, hooks, and two dirty regions with draw states
 * indexed by display buffer. Static state holds the focus, hover and fly-guard trinkets, the last
 * mouse point and the default cursors.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/OMLink.h"
#include "framework/OMPoint.h"
#include "framework/OMRect.h"
#include "framework/OMRegion.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/rvar/DecimalNumber.h"

class OMCursor;
class OMMemCanvas;
class OMTrinketWindow;

// A drawable script object on a host window: a rectangle with a depth, visibility, input
// hooks, drag confinement and one dirty region per display buffer. Subclasses paint.
class OMTrinket : public OMScriptableObject {
 public:
  // Event-suppression flags.
  enum Flags : std::uint32_t {
    // Bits for flags_. The host skips the matching event for a trinket that has the bit set, and
    // trinketAt also skips trinkets with noMouseDown.
    noMouseDown = 0x1,
    noMouseUp = 0x2,
    noDrag = 0x4,
    noDoubleClick = 0x8,
    noKeyHook = 0x20,
    noFlyOn = 0x80,
    noFlyOff = 0x100,
    noTick = 0x200,
  };
  // Input modes.
  enum InputMode { dragging = 0, normal = 1, holdingInput = 2, holdingWithHover = 3 };
  // Hooks.
  enum Hook {
    // Indexes into hooks_; hookCount sizes the array.
    mouseDownHook,
    mouseUpHook,
    dragHook,
    doubleClickHook,
    keyDownHook,
    focusLostHook,
    flyOnHook,
    flyOffHook,
    hookCount
  };
  // Draw states.
  enum DrawState { clean = 0, partlyDirty = 1, whollyDirty = 2 };

  static constexpr int noPosition = 11111;
  // setAttribute caps script depths at this value; setTopLayer uses the three depths above it.
  static constexpr int highestScriptZ = 32764;

  // redrawMode selects how draw grows a partial repaint: 0 always repaints whole, 1 merges into
  // one bounding box, and any other value takes a region union.
  OMTrinket(OMTrinketWindow* host, int redrawMode);
  OMTrinket(const OMTrinket& other);
  OMTrinket& operator=(const OMTrinket&) = delete;
  ~OMTrinket() override;

  void stateText(char* buffer, std::size_t size) const override;
  void registerMembers() override;

  virtual int frameWeight() const { return 1; }
  virtual int mnemonic() const { return 0; }
  virtual void invalidateRegion(const OMRegion& region);
  virtual void invalidate();
  virtual void showTrackingCursor();
  virtual void showHoverCursor();
  virtual void setAttribute(int code, int a, int b);
  virtual const OMRegion& hitRegion() const;
  virtual bool containsPoint(const OMPoint& point) const;
  virtual bool intersects(const OMTrinket& other) const;
  virtual bool intersectsRegion(const OMRegion& region) const;
  virtual bool overlapsRect(const OMRect& rect) const;
  // Whether the trinket is among those this one carries, at any depth (a container's pieces,
  // a group's members): taking in a trinket that carries oneself would make a loop.
  virtual bool carries(const OMTrinket* /*trinket*/) const { return false; }
  // Virtual: numberField and hitRegion read rect(), while the dirty and move code use rect_
  // directly.
  virtual OMRect rect() const { return rect_; }
  virtual void reorder();
  virtual void setX(int x) { setAttribute(0, x, 0); }
  virtual int x() const { return rect_.left(); }
  virtual void setY(int y) { setAttribute(1, y, 0); }
  virtual int y() const { return rect_.top(); }
  virtual void setPosition(int x, int y) { setAttribute(2, x, y); }
  virtual void getPosition(int* x, int* y) const;
  virtual void setZ(int z) { setAttribute(3, z, 0); }
  virtual int z() const { return z_; }
  virtual void bringToFront();
  virtual void sendToBack();
  virtual void setVisible(int visible) { setAttribute(4, visible, 0); }
  virtual int isVisible() const { return visible_; }
  virtual void setMovable(int movable) { setAttribute(5, movable, 0); }
  virtual int isMovable() const { return movable_; }
  virtual void setRunning(int running) { setAttribute(6, running, 0); }
  virtual int isRunning() const { return running_; }
  virtual void setTouchy(int touchy) { setAttribute(7, touchy, 0); }
  virtual int isTouchy() const { return touchy_; }
  virtual void show() { setVisible(1); }
  virtual void hide() { setVisible(0); }
  virtual void makeMovable() { setMovable(1); }
  virtual void makeFixed() { setMovable(0); }
  virtual void start() { setAttribute(6, 1, 0); }
  virtual void stop() { setAttribute(6, 0, 0); }
  virtual void onFlyOn() { callHook(flyOnHook); }
  virtual void onFlyOff() { callHook(flyOffHook); }
  virtual void onKeyDown() { callHook(keyDownHook); }
  virtual void onMouseDown() { callHook(mouseDownHook); }
  virtual void onMouseUp() { callHook(mouseUpHook); }
  virtual void onDrag() { callHook(dragHook); }
  virtual void onDoubleClick() { callHook(doubleClickHook); }
  virtual void snapToGrid();
  // dx and dy are in-out: on return they hold the move actually made after clamping and
  // confinement.
  virtual void offset(int& dx, int& dy);
  virtual void offsetBy(int dx, int dy);
  virtual void markWholeDirty();
  virtual void setDirtyArea(const OMRegion& region);
  virtual void addDirtyArea(const OMRegion& region);
  virtual void refreshHover();
  virtual void setRectLTRB(int left, int top, int right, int bottom);
  virtual void setRect(const OMRect& rect);
  virtual void setDirtyRegion(const OMRegion& region);
  virtual void addDirtyRegion(const OMRegion& region);
  virtual void setDrawState(int state);
  virtual void tick() {}
  virtual void paint() = 0;
  virtual void draw();
  // Also in-out; restricts the move only when both the static and the per-trinket confinement
  // switches are on.
  virtual void dragTo(int& dx, int& dy);
  virtual void showDefaultCursor();

  void setMouseDownHook(const OMLink* link) { setHook(mouseDownHook, link); }
  void setMouseUpHook(const OMLink* link) { setHook(mouseUpHook, link); }
  void setDragHook(const OMLink* link) { setHook(dragHook, link); }
  void setDoubleClickHook(const OMLink* link) { setHook(doubleClickHook, link); }
  OMLink* keyHook() const { return hooks_[keyDownHook].get(); }

  void setTrackingCursor(OMCursor* cursor) { trackingCursor_ = cursor; }
  void setHoverCursor(OMCursor* cursor);
  OMCursor* trackingCursor() const { return trackingCursor_; }
  OMCursor* hoverCursor() const { return hoverCursor_; }

  void removeFromWindow();
  void addToWindow();
  void setConfined(int flag) { confined_ = flag; }
  int isConfined() const { return confined_; }
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  // The bounds limit drag confinement, and they also limit clipping when clipToBounds is set.
  void setBounds(const OMRect& bounds) { bounds_ = bounds; }
  const OMRect& bounds() const { return bounds_; }
  void setClipToBounds(int flag) { clipToBounds_ = flag; }
  int redrawMode() const { return redrawMode_; }
  void setRedrawMode(int mode) { redrawMode_ = mode; }
  void setSnapArea(const OMRect& area) { snapArea_ = area; }
  void setGrid(int stepX, int stepY, int originX, int originY);
  bool isGrabbingInput(int* withHover) const;
  int inputMode() const { return inputMode_; }
  void setInputMode(int mode) { inputMode_ = mode; }
  std::uint32_t flags() const { return flags_; }
  // ORs bits into the existing flags; clearFlags removes bits.
  void setFlags(std::uint32_t mask) { flags_ |= mask; }
  void clearFlags(std::uint32_t mask) { flags_ &= ~mask; }
  void setTopLayer(int level);
  void grabInput(int on, int withHover);
  void setFocus();
  void loseFocus();
  bool hasFocus() const { return focusHolder_.address() == this; }
  static OMTrinket* focusHolder() { return focusHolder_.get(); }
  int subclassWord() const { return subclassWord_; }
  void setSubclassWord(int word) { subclassWord_ = word; }
  void clearDragHysteresis();

  OMMemCanvas* windowCanvas() const;
  std::uint32_t windowClock() const;
  OMTrinketWindow* window() const { return host_; }
  int drawState() const;
  const OMRegion& dirtyRegion() const;
  bool isInWindowList() const;
  int indexInWindowList() const;

  static void setDefaultVisible(int visible) { defaultVisible_ = visible; }
  static int defaultVisible() { return defaultVisible_; }
  static void setConfineDrags(int on) { confineDrags_ = on; }
  static int confineDrags() { return confineDrags_; }
  static void setDefaultTrackingCursor(OMCursor* cursor) { defaultTrackingCursor_ = cursor; }
  static OMCursor* defaultTrackingCursor() { return defaultTrackingCursor_; }
  static void setDefaultHoverCursor(OMCursor* cursor) { defaultHoverCursor_ = cursor; }
  static OMCursor* defaultHoverCursor() { return defaultHoverCursor_; }
  static void setDefaultCursor(OMCursor* cursor, int applyNow);
  static OMCursor* defaultCursor() { return defaultCursor_; }
  // The trinket under the pointer, the trinket whose fly hook runs, the last mouse point.
  static OMTrinket* hovered() { return hovered_.get(); }
  static void setHovered(OMTrinket* trinket) { hovered_ = trinket; }
  static OMTrinket* flyGuard() { return flyGuard_.get(); }
  static void setFlyGuard(OMTrinket* trinket) { flyGuard_ = trinket; }
  static const OMPoint& lastMousePoint() { return lastMousePoint_; }
  static void setLastMousePoint(const OMPoint& point) { lastMousePoint_ = point; }

 protected:
  // Puts a part that `make` makes in place of the one held there. Making it (its hover cursor)
  // and deleting the one it replaces may run a script's hover handler, which may drop this
  // trinket: false when that happened, and nothing of it is touched.
  template <typename Part, typename Make>
  bool holdNewPart(std::unique_ptr<Part>& held, Make&& make)
  {
    std::unique_ptr<Part> made = std::forward<Make>(make)();
    if (isDropped()) return false;
    held = std::move(made);
    return !isDropped();
  }
  // A dropped trinket leaves the stage at once, whatever its held code still does.
  void dropWhileHeld() override;
  void setHook(int hook, const OMLink* link);
  void callHook(int hook);
  // Moves the rectangle without marking anything.
  void moveRect(int dx, int dy) { rect_.offset(dx, dy); }
  // Lets subclasses change the rectangle with no invalidation and no hover refresh.
  OMRect& rectField() { return rect_; }
  void setZField(int z) { z_ = z; }
  void setVisibleField(int visible) { visible_ = visible; }
  // The buffers a dirty operation reaches: both when the host double-buffers.
  int bufferCount() const;

 private:
  // Which is the index shared with numberField. These are the accessors registered as script
  // properties, and they read or write the value as decimal text.
  template <int Which>
  OMWord getNumber(OMWord buffer)
  {
    return writeNumber(buffer, numberField(Which));
  }
  template <int Which>
  OMWord setNumber(OMWord text)
  {
    setNumberField(Which, readDecimalInteger(reinterpret_cast<const char*>(text)));
    return 1;
  }
  int numberField(int which) const;
  void setNumberField(int which, int value);
  // Visible and not below the host's z floor.
  bool onStage() const;
  void draw(bool whole);
  // Lets go of the stage, the pointer, the focus and the collision watch.
  void leaveStage();
  void addRepaintRegion(const OMRegion& region);
  OMWord placeMember();
  OMWord offsetMember();

  // 0, 1 or another value, as interpreted by draw.
  int redrawMode_;
  // Indexed by buffer; only index 0 is used unless the host double-buffers.
  int drawState_[2] = {clean, clean};
  OMRegion dirty_[2];
  OMTrinketWindow* host_;
  int inputMode_ = normal;
  std::uint32_t flags_ = 0;
  // On by default; the range comes from bounds_.
  int confined_ = 1;
  // An empty snap area means snapping applies anywhere.
  OMRect snapArea_;
  OMRect rect_;
  int z_ = 0;
  int subclassWord_ = 0;
  int tag_ = 0;
  OMRect bounds_;
  int clipToBounds_ = 0;
  int touchy_ = 1;
  // A grid step of 0 disables snapping on that axis.
  int gridStepX_ = 0, gridStepY_ = 0, gridOriginX_ = 0, gridOriginY_ = 0;
  // Per axis: clampedX_ is 1 while a drag waits at a bound, and savedX_ is where the pointer would
  // have put the left edge.
  int savedX_ = 0, savedY_ = 0, clampedX_ = 0, clampedY_ = 0;
  int visible_;
  int movable_ = 1;
  int running_ = 0;
  // One owned link per Hook; a null link means no handler.
  std::unique_ptr<OMLink> hooks_[hookCount];
  // Raw pointers copied from the static defaults; nothing here deletes them.
  OMCursor* hoverCursor_;
  OMCursor* trackingCursor_;

  static OMRef<OMTrinket> focusHolder_;
  static OMRef<OMTrinket> hovered_;
  static OMRef<OMTrinket> flyGuard_;
  static OMPoint lastMousePoint_;
  static int defaultVisible_;
  static int confineDrags_;
  static OMCursor* defaultTrackingCursor_;
  static OMCursor* defaultHoverCursor_;
  static OMCursor* defaultCursor_;
};
