/*
 * Implements a container trinket whose pieces are PieceRecords kept in a list ordered by layer.
 * The pieces are taken off the host window's list and driven by the container, which ticks, draws,
 * hit-tests and moves them and copies its flags, cursors and attributes onto them. Input goes to
 * the piece under the pointer, and each piece gets hooks that send its own input back to the
 * container's base handlers. hoverPiece_ and pressedPiece_ point into pieces_ and are cleared when
 * their record is detached. A step that can run a script handler is followed by an isDropped()
 * check, because the handler may drop the container together with its pieces.
 */
#include "trinkets/lib/OMMultiTrinket.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "trinkets/lib/OMTrinketDialog.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// A file-scope record that ties the class name to create.
TrinketRecord record("OMMultiTrinket", &OMMultiTrinket::create);

// The move from the current position to a wanted one, held as every trinket's position is to
// the range whose sizes fit in 32 bits.
int towards(std::int64_t wanted, int current)
{
  // Callers add in 64 bits, so a sum past the int range is clamped rather than wrapped before the
  // difference is taken.
  return static_cast<int>(clampCoordinate(wanted) - std::int64_t(current));
}

std::unique_ptr<OMLink>& deletionHook()
{
  // One hook serves all containers; setDeletionHook replaces it, and the destructor and
  // dropWhileHeld pass it to tellDeletion.
  static std::unique_ptr<OMLink> hook;
  return hook;
}

// Head: lowest layer; a new piece goes in front of those of equal layer.
int byLayer(PieceRecord* existing, PieceRecord* added)
{
  return existing->layer < added->layer;
}

int number(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

bool mouseButtonDown()
{
  int buttons = 0;
  // Any set bit in the button state counts as pressed.
  getMouseState(&buttons);
  return buttons != 0;
}

}  // namespace

OMTrinket* PieceRecord::trinket() const
{
  // An owned trinket comes first; a lent code piece (variable -1) returns whatever lent holds,
  // which is null after giveBack.
  if (owned) return owned.get();
  OMTrinket* const t = lent.get();
  if (variable < 0) return t;
  // A script piece whose variable now holds another object is empty. A shared piece is also empty
  // once its trinket is back in a window list, that is once the source container no longer keeps
  // it off the stage.
  if (!t || scriptVariables.getObject(variable) != t) return nullptr;
  return shared && t->isInWindowList() ? nullptr : t;
}

OMMultiTrinket::OMMultiTrinket(OMTrinketWindow* host, int redrawMode) : OMTrinket(host, redrawMode)
{
  // The ordering is set before any record is added, so every add is placed by layer.
  pieces_.setOrdering(&byLayer);
}

OMMultiTrinket::OMMultiTrinket(const OMMultiTrinket& other)
    : OMTrinket(other),
      mouseOver_(other.mouseOver_),
      tracking_(other.tracking_),
      userData_(other.userData_ ? std::make_unique<std::string>(*other.userData_) : nullptr),
      hotPoint_(other.hotPoint_)
{
  // hoverPiece_ and pressedPiece_ are not copied, because they point at the source's records; each
  // record is rebuilt below.
  pieces_.setOrdering(&byLayer);
  // Hooks copied from the source would call it.
  other.pieces_.forEach([&](PieceRecord* source) {
    auto piece = std::make_unique<PieceRecord>(source->layer, source->id);
    piece->variable = source->variable;
    piece->borrowed = source->borrowed;
    // Only a code piece yields a trinket to clone; a script piece shares the source's trinket
    // instead.
    OMTrinket* code = source->variable < 0 ? source->trinket() : nullptr;
    if (source->variable >= 0) {
      piece->lent = source->lent;
      piece->shared = true;
    } else if (code) {
      // The clone has no other owner, whoever owned the source's trinket.
      std::unique_ptr<OMScriptableObject> copy = code->clone();
      piece->owned.reset(dynamic_cast<OMTrinket*>(copy.release()));
      piece->borrowed = false;
      if (piece->owned) {
        // The clone is taken off the window so only this container ticks and draws it, and it is
        // hooked to this container rather than to the source.
        piece->owned->removeFromWindow();
        setForwardingHooks(piece->owned.get());
      }
    }
    // Records are added without attach, so no flags, bounds or cursors are pushed onto the pieces
    // here.
    addRecord(piece.release());
  });
}

OMMultiTrinket::~OMMultiTrinket()
{
  // The hook is told while the pieces are still attached. Each head record is then detached, which
  // gives lent trinkets back and deletes owned ones with their record.
  tellDeletion(deletionHook().get());
  while (PieceRecord* piece = pieces_.first())
    detach(piece);
  userData_.reset();
}

void OMMultiTrinket::dropWhileHeld()
{
  tellDeletion(deletionHook().get());
  // The records stay for the code that may still walk them; the pieces go at once: the lent
  // ones back to their host, the owned ones with the container.
  pieces_.forEach([](PieceRecord* piece) {
    if (piece->owned) {
      dropInPlace(piece->owned.get());
    } else {
      giveBack(piece);
    }
  });
  OMTrinket::dropWhileHeld();
}

void OMMultiTrinket::giveBack(PieceRecord* piece)
{
  // A shared trinket is the original's to give back.
  if (OMTrinket* t = piece->shared ? nullptr : piece->trinket()) {
    // Only borrowed pieces, meaning lent code pieces and script pieces, lose the forwarding hooks
    // and rejoin the window.
    if (piece->borrowed) {
      t->setDoubleClickHook(nullptr);
      t->setMouseDownHook(nullptr);
      t->setDragHook(nullptr);
      t->setMouseUpHook(nullptr);
      t->addToWindow();
    }
  }
  // Owned trinkets are not touched here; they go when their record is deleted.
  piece->lent = nullptr;
}

std::unique_ptr<OMScriptableObject> OMMultiTrinket::create()
{
  // New script containers start on the main host with redraw mode 2.
  return std::make_unique<OMMultiTrinket>(OMTrinketWindow::mainHost(), 2);
}

std::unique_ptr<OMScriptableObject> OMMultiTrinket::clone() const
{
  auto copy = std::make_unique<OMMultiTrinket>(*this);
  // The copy constructor rebuilds the pieces; copyMembers then runs on the finished copy.
  copyMembers(copy.get());
  return copy;
}

void OMMultiTrinket::setDeletionHook(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(deletionHook(), link);
}

// Pieces.

void OMMultiTrinket::addRecord(PieceRecord* piece)
{
  pieces_.add(piece);
  // borrowed_ mirrors the borrowed subset of pieces_; detach removes a record from both lists.
  if (piece->borrowed) borrowed_.add(piece);
}

void OMMultiTrinket::addPiece(OMTrinket* trinket, int layer, int id, int owned)
{
  // Adding the container to itself, or a trinket that already carries it directly or through
  // nested containers, would make a loop in ticking, drawing and carries.
  if (!trinket || trinket == this || trinket->carries(this)) return;
  auto* piece = new PieceRecord(layer, id);
  // A nonzero owned moves the trinket into the record, which deletes it on detach; otherwise the
  // trinket is lent and goes back to its host on removal.
  if (owned) {
    piece->owned.reset(trinket);
  } else {
    piece->lent = trinket;
    piece->borrowed = true;
  }
  addRecord(piece);
  attach(piece);
}

void OMMultiTrinket::setForwardingHooks(OMTrinket* trinket)
{
  using Link = OMLinkToObj<OMMultiTrinket>;
  // A copy of the piece takes these along and may outlive the container: they then call nothing.
  const Link doubleClick(this, &OMMultiTrinket::forwardDoubleClick);
  const Link press(this, &OMMultiTrinket::forwardMouseDown);
  const Link drag(this, &OMMultiTrinket::forwardDrag);
  const Link release(this, &OMMultiTrinket::forwardMouseUp);
  trinket->setDoubleClickHook(&doubleClick);
  trinket->setMouseDownHook(&press);
  trinket->setDragHook(&drag);
  trinket->setMouseUpHook(&release);
}

void OMMultiTrinket::attach(PieceRecord* piece)
{
  OMTrinket* t = piece->trinket();
  if (!t) return;
  // The piece takes the container's visibility, touchiness, movability, bounds and confinement
  // before it is hooked and refitted.
  t->setVisible(isVisible());
  t->setTouchy(isTouchy());
  t->setMovable(isMovable());
  t->setBounds(bounds());
  t->setConfined(isConfined());
  setForwardingHooks(t);
  // The refitted rectangle and the piece's cursor may change the trinket under the pointer,
  // and a script's hover handler may drop the container, and an owned piece with it.
  recomputeBounds(1);
  if (isDropped()) return;
  recomputeRedrawMode();
  // The qualified calls set only the piece's own cursor and bypass any override.
  t->OMTrinket::setTrackingCursor(trackingCursor());
  t->OMTrinket::setHoverCursor(hoverCursor());
  if (isDropped()) return;
  // The trinket is taken off the window last, after any hover handler has run, so from now on only
  // the container draws and ticks it.
  t->removeFromWindow();
}

void OMMultiTrinket::detach(PieceRecord* piece)
{
  giveBack(piece);
  // The hover and press pointers must not outlive the record they point at.
  if (hoverPiece_ == piece) hoverPiece_ = nullptr;
  if (pressedPiece_ == piece) pressedPiece_ = nullptr;
  pieces_.remove(piece);
  borrowed_.remove(piece);
  // An owned trinket goes with its record.
  delete piece;
}

template <typename Test>
void OMMultiTrinket::removePieces(Test&& test)
{
  // The records are gathered first because detach changes the list being walked.
  std::vector<PieceRecord*> doomed;
  pieces_.forEach([&](PieceRecord* piece) {
    if (test(piece)) doomed.push_back(piece);
  });
  // Deleting the piece under the pointer may run a script's hover handler, which may drop the
  // container: its drop took the rest, and the refit is not done.
  for (PieceRecord* piece : doomed) {
    detach(piece);
    if (isDropped()) return;
  }
  // Bounds are refitted only when something was removed; the redraw mode is recomputed either way.
  afterRemoval(!doomed.empty());
}

void OMMultiTrinket::afterRemoval(bool removed)
{
  recomputeBounds(removed ? 1 : 0);
  if (!isDropped()) recomputeRedrawMode();
}

void OMMultiTrinket::removePiecesWithId(int id)
{
  removePieces([id](PieceRecord* piece) { return piece->id == id; });
}

void OMMultiTrinket::removePieceOf(OMTrinket* trinket)
{
  bool found = false;
  removePieces([&](PieceRecord* piece) {
    // Only the first record showing the trinket is removed; once found is set, every later test
    // fails.
    if (found || piece->trinket() != trinket) return false;
    found = true;
    return true;
  });
}

void OMMultiTrinket::removeAllPieces()
{
  removePieces([](PieceRecord*) { return true; });
}

OMTrinket* OMMultiTrinket::pieceWithId(int id) const
{
  // Returns the first record with the id, in list order (lowest layer first); its trinket is null
  // if the piece is empty.
  PieceRecord* piece = pieces_.firstThat([id](PieceRecord* p) { return p->id == id; });
  return piece ? piece->trinket() : nullptr;
}

int OMMultiTrinket::layerOfId(int id) const
{
  PieceRecord* piece = pieces_.firstThat([id](PieceRecord* p) { return p->id == id; });
  // Also returns 0 when no record has the id, the same as for a piece on layer 0.
  return piece ? piece->layer : 0;
}

int OMMultiTrinket::layerOf(const OMTrinket* trinket) const
{
  PieceRecord* piece =
      pieces_.firstThat([trinket](PieceRecord* p) { return p->trinket() == trinket; });
  return piece ? piece->layer : 0;
}

void OMMultiTrinket::setLayerOfId(int id, int layer)
{
  // Removing and re-adding each record lets the ordering place it at its new layer. The records
  // are gathered first so the walk is not disturbed.
  std::vector<PieceRecord*> moved;
  pieces_.forEach([&](PieceRecord* piece) {
    if (piece->id == id) moved.push_back(piece);
  });
  for (PieceRecord* piece : moved) {
    pieces_.remove(piece);
    piece->layer = layer;
    if (OMTrinket* t = piece->trinket()) t->setZ(depthFrom(z(), layer));
    pieces_.add(piece);
  }
}

void OMMultiTrinket::setLayerOf(const OMTrinket* trinket, int layer)
{
  PieceRecord* piece =
      pieces_.firstThat([trinket](PieceRecord* p) { return p->trinket() == trinket; });
  if (!piece) return;
  pieces_.remove(piece);
  piece->layer = layer;
  if (OMTrinket* t = piece->trinket()) t->setZ(depthFrom(z(), layer));
  pieces_.add(piece);
}

void OMMultiTrinket::setUserData(const char* text)
{
  // Null clears the data; any other text is copied.
  userData_ = text ? std::make_unique<std::string>(text) : nullptr;
}

void OMMultiTrinket::setTrackingCursor(OMCursor* cursor)
{
  OMTrinket::setTrackingCursor(cursor);
  forEachPieceTrinket([cursor](OMTrinket* t) { t->OMTrinket::setTrackingCursor(cursor); });
}

void OMMultiTrinket::setHoverCursor(OMCursor* cursor)
{
  OMTrinket::setHoverCursor(cursor);
  forEachPieceTrinket([cursor](OMTrinket* t) { t->OMTrinket::setHoverCursor(cursor); });
}

void OMMultiTrinket::recomputeBounds(int flag)
{
  // Flag 0, or an empty list, leaves the rectangle as it is. Otherwise the rectangle becomes the
  // union of the rectangles of every piece that has a trinket.
  if (!flag || pieces_.isEmpty()) return;
  OMRect all;
  forEachPieceTrinket([&](OMTrinket* t) { all = all.united(t->rect()); });
  setRect(all);
}

void OMMultiTrinket::recomputeRedrawMode()
{
  // Takes the lowest redraw mode among pieces that have a trinket and stops early at 0. With modes
  // 2 and 1 the container gets 1; with no such piece it gets 2.
  int lowest = -1;
  pieces_.firstThat([&](PieceRecord* piece) {
    OMTrinket* t = piece->trinket();
    if (!t) return false;
    if (lowest < 0 || t->redrawMode() < lowest) lowest = t->redrawMode();
    return lowest == 0;
  });
  setRedrawMode(lowest < 0 ? 2 : lowest);
}

// Keeping the pieces in step.

void OMMultiTrinket::setAttribute(int code, int a, int b)
{
  OMTrinket::setAttribute(code, a, b);
  pieces_.forEach([&](PieceRecord* piece) {
    OMTrinket* t = piece->trinket();
    if (!t) return;
    // For code 3, a is shifted by each piece's layer through depthFrom, as setLayerOf does with
    // z(); other codes pass through unchanged.
    if (code == 3) {
      t->setAttribute(code, depthFrom(a, piece->layer), b);
    } else {
      t->setAttribute(code, a, b);
    }
  });
}

void OMMultiTrinket::show()
{
  // The base runs first, then each piece that has a trinket; the following flag setters work the
  // same way.
  OMTrinket::show();
  forEachPieceTrinket([](OMTrinket* t) { t->show(); });
}

void OMMultiTrinket::hide()
{
  OMTrinket::hide();
  forEachPieceTrinket([](OMTrinket* t) { t->hide(); });
}

void OMMultiTrinket::makeMovable()
{
  OMTrinket::makeMovable();
  forEachPieceTrinket([](OMTrinket* t) { t->makeMovable(); });
}

void OMMultiTrinket::makeFixed()
{
  OMTrinket::makeFixed();
  forEachPieceTrinket([](OMTrinket* t) { t->makeFixed(); });
}

void OMMultiTrinket::start()
{
  OMTrinket::start();
  forEachPieceTrinket([](OMTrinket* t) { t->start(); });
}

void OMMultiTrinket::stop()
{
  OMTrinket::stop();
  forEachPieceTrinket([](OMTrinket* t) { t->stop(); });
}

// Hit testing.

PieceRecord* OMMultiTrinket::pieceAt(const OMPoint& point) const
{
  // lastThat walks from the tail, the highest layer, so the topmost touchy, visible piece that
  // contains the point wins.
  return pieces_.lastThat([&](PieceRecord* piece) {
    OMTrinket* t = piece->trinket();
    return t && t->isTouchy() && t->isVisible() && t->containsPoint(point);
  });
}

bool OMMultiTrinket::containsPoint(const OMPoint& point) const
{
  // Only pieces count: a point inside the container's rectangle but off every piece misses.
  return pieceAt(point) != nullptr;
}

bool OMMultiTrinket::carries(const OMTrinket* trinket) const
{
  // Recurses through nested containers; a null argument never matches.
  return trinket && pieces_.firstThat([trinket](PieceRecord* piece) {
    const OMTrinket* t = piece->trinket();
    return t && (t == trinket || t->carries(trinket));
  }) != nullptr;
}

const OMRegion& OMMultiTrinket::hitRegion() const
{
  // One static region serves all containers and is rebuilt on each call, so the returned reference
  // holds only until the next call.
  static OMRegion region;
  region.clear();
  forEachPieceTrinket([](OMTrinket* t) { region.unionWith(t->hitRegion()); });
  return region;
}

// Moving.

void OMMultiTrinket::moveBy(int dx, int dy)
{
  offset(dx, dy);
}

void OMMultiTrinket::offset(int& dx, int& dy)
{
  // After dragTo, each delta is clamped so the container's left and top stay in range, and the
  // clamped values are written back for the caller.
  dragTo(dx, dy);
  dx = towards(std::int64_t(rect().left()) + dx, rect().left());
  dy = towards(std::int64_t(rect().top()) + dy, rect().top());
  forEachPieceTrinket([&](OMTrinket* t) {
    // Each piece gets its own copies, so a piece's adjustment does not change the container's
    // move.
    int pieceDx = dx, pieceDy = dy;
    t->offset(pieceDx, pieceDy);
  });
  OMRect moved = rect();
  moved.offset(dx, dy);
  setRect(moved);
}

void OMMultiTrinket::setX(int x)
{
  // The container moves by the difference, so the pieces keep their places relative to it.
  moveBy(towards(x, rect().left()), 0);
}

void OMMultiTrinket::setY(int y)
{
  moveBy(0, towards(y, rect().top()));
}

void OMMultiTrinket::setPosition(int x, int y)
{
  moveBy(towards(x, rect().left()), towards(y, rect().top()));
}

void OMMultiTrinket::getPosition(int* x, int* y) const
{
  if (x) *x = rect().left();
  if (y) *y = rect().top();
}

// The frame.

void OMMultiTrinket::tick()
{
  // The pointer is read once, before any piece steps.
  const OMPoint point = currentEventMousePoint();
  pieces_.forEach([](PieceRecord* piece) { piece->ticked = 0; });
  // Each piece steps once, whatever the steps add or remove.
  while (PieceRecord* next = pieces_.firstThat([](PieceRecord* p) { return !p->ticked; })) {
    next->ticked = 1;
    if (OMTrinket* t = next->trinket()) t->tick();
    if (isDropped()) return;
  }
  collectDirtyPieces();
  // Hover is followed only while the pointer is over the container and the container is visible.
  if (mouseOver_ && isVisible()) updateHoverPiece(point);
}

void OMMultiTrinket::collectDirtyPieces()
{
  // Starts from the container's own dirty region and state. A wholly dirty visible piece adds its
  // whole rectangle, a partly dirty one adds its dirty region, and either sets the state to 1.
  // Nothing is written when no piece is dirty and the container's state is 0.
  OMRegion region = dirtyRegion();
  int change = drawState();
  forEachPieceTrinket([&](OMTrinket* t) {
    if (!t->isVisible()) return;
    if (t->drawState() == whollyDirty) {
      region.unionWith(OMRegion(t->rect()));
      change = 1;
    } else if (t->drawState() == partlyDirty) {
      region.unionWith(t->dirtyRegion());
      change = 1;
    }
  });
  if (!change) return;
  setDrawState(change);
  setDirtyRegion(region);
}

void OMMultiTrinket::updateHoverPiece(const OMPoint& point)
{
  PieceRecord* under = pieceAt(point);
  if (under == hoverPiece_) return;
  if (hoverPiece_) {
    if (OMTrinket* old = hoverPiece_->trinket()) {
      // The old piece hears flyOff, as a call and as a script event, before the new piece hears
      // flyOn.
      old->onFlyOff();
      if (isDropped()) return;
      old->raise("flyOff");
      if (isDropped()) return;
    }
  }
  // A fly-off handler may have removed the piece under the pointer.
  hoverPiece_ = pieces_.contains(under) ? under : nullptr;
  if (hoverPiece_) {
    if (OMTrinket* now = hoverPiece_->trinket()) {
      now->onFlyOn();
      if (isDropped()) return;
      now->raise("flyOn");
      if (isDropped()) return;
    }
  }
  updateCursor();
}

void OMMultiTrinket::updateCursor()
{
  if (!isVisible() || !hoverPiece_) return;
  OMTrinket* t = hoverPiece_->trinket();
  if (!t) return;
  // The tracking cursor shows while any button is down; otherwise the hover cursor shows.
  if (mouseButtonDown()) {
    t->showTrackingCursor();
  } else {
    t->showHoverCursor();
  }
}

void OMMultiTrinket::draw()
{
  forEachPieceTrinket([this](OMTrinket* t) {
    // Each piece draws at the container's z, in list order with the lowest layer first, before the
    // container's own draw.
    t->setZ(z());
    t->draw();
  });
  OMTrinket::draw();
}

// Input.

template <typename Handler>
void OMMultiTrinket::dispatch(Handler&& handler)
{
  handler();
  if (!isDropped()) updateCursor();
}

void OMMultiTrinket::forwardPress(PieceRecord* piece)
{
  // With no piece, or an empty one, the press goes to the container's base handler.
  OMTrinket* t = piece ? piece->trinket() : nullptr;
  if (t) {
    t->onMouseDown();
  } else {
    OMTrinket::onMouseDown();
  }
}

void OMMultiTrinket::forwardRelease(PieceRecord* piece)
{
  OMTrinket* t = piece ? piece->trinket() : nullptr;
  if (t) {
    t->onMouseUp();
  } else {
    OMTrinket::onMouseUp();
  }
}

void OMMultiTrinket::onMouseDown()
{
  dispatch([this] {
    // Without tracking, or in the assessment edition, a press goes straight to the piece under the
    // pointer, which is kept for the release and for drags.
    if (!tracking_ || OMEdition::isAssessment()) {
      pressedPiece_ = pieceAt(currentEventMousePoint());
      forwardPress(pressedPiece_);
    } else {
      pressWhileTracking();
    }
  });
}

void OMMultiTrinket::pressWhileTracking()
{
  // The first click grabs input, raises startTracking and presses the piece under the pointer. The
  // next click, while input is held, releases the grab, raises endTracking and releases the piece
  // pressed earlier.
  if (!holdsMouse()) {
    grabInput(1, 0);
    raise("startTracking");
    if (isDropped()) return;
    pressedPiece_ = pieceAt(currentEventMousePoint());
    forwardPress(pressedPiece_);
    return;
  }
  grabInput(0, 0);
  raise("endTracking");
  if (isDropped()) return;
  PieceRecord* pressed = pressedPiece_;
  // The field is cleared before the release, so any handler the release runs sees no pressed
  // piece.
  pressedPiece_ = nullptr;
  forwardRelease(pressed);
}

void OMMultiTrinket::onMouseUp()
{
  dispatch([this] {
    // In tracking mode with a pressed piece, the release is held back; otherwise the pressed
    // piece, or the container, gets it now.
    if (!tracking_ || !pressedPiece_ || OMEdition::isAssessment()) {
      PieceRecord* pressed = pressedPiece_;
      pressedPiece_ = nullptr;
      forwardRelease(pressed);
    } else {
      releaseWhileTracking();
    }
  });
}

void OMMultiTrinket::releaseWhileTracking()
{
  OMTrinketWindow* host = window();
  if (!host) return;
  OMRect frame = host->getFrameRect();
  // The pointer is compared with the host's frame, shifted by the host's offset.
  frame.offset(host->offsetX(), host->offsetY());
  // Inside the frame the container stays pressed and follows the pointer.
  if (frame.containsPoint(currentEventMousePoint())) return;
  grabInput(0, 0);
  raise("endTracking");
  if (isDropped()) return;
  PieceRecord* pressed = pressedPiece_;
  pressedPiece_ = nullptr;
  forwardRelease(pressed);
}

void OMMultiTrinket::onDrag()
{
  OMTrinket* t = pressedPiece_ ? pressedPiece_->trinket() : nullptr;
  if (t) {
    t->onDrag();
  } else {
    OMTrinket::onDrag();
  }
}

void OMMultiTrinket::onDoubleClick()
{
  // A double click chooses its piece afresh and leaves it as pressedPiece_ for later drags and
  // releases; unlike the dispatched handlers, it does not update the cursor.
  pressedPiece_ = pieceAt(currentEventMousePoint());
  OMTrinket* t = pressedPiece_ ? pressedPiece_->trinket() : nullptr;
  if (t) {
    t->onDoubleClick();
  } else {
    OMTrinket::onDoubleClick();
  }
}

void OMMultiTrinket::onKeyDown()
{
  dispatch([this] {
    PieceRecord* piece = pieceAt(currentEventMousePoint());
    OMTrinket* t = piece ? piece->trinket() : nullptr;
    // A piece gets the key only if it has a key hook; otherwise the container's base handler runs.
    if (t && t->keyHook()) {
      t->onKeyDown();
    } else {
      OMTrinket::onKeyDown();
    }
  });
}

void OMMultiTrinket::onFlyOn()
{
  // mouseOver_ gates hover tracking in tick.
  mouseOver_ = 1;
  OMTrinket::onFlyOn();
}

void OMMultiTrinket::onFlyOff()
{
  mouseOver_ = 0;
  OMTrinket::onFlyOff();
}

OMWord OMMultiTrinket::forwardMouseDown()
{
  // These four back the hooks set on each piece, so a piece's input also reaches the container's
  // base handler; each returns 1.
  OMTrinket::onMouseDown();
  return 1;
}

OMWord OMMultiTrinket::forwardMouseUp()
{
  OMTrinket::onMouseUp();
  return 1;
}

OMWord OMMultiTrinket::forwardDrag()
{
  OMTrinket::onDrag();
  return 1;
}

OMWord OMMultiTrinket::forwardDoubleClick()
{
  OMTrinket::onDoubleClick();
  return 1;
}

// Script members.

void OMMultiTrinket::registerMembers()
{
  OMTrinket::registerMembers();
  using Link = OMLinkToObj<OMMultiTrinket>;
  // Outside the assessment edition, the inherited x, y, place and offset are removed and replaced
  // by the container's versions, which move every piece. The tracking property and its two events
  // also exist only outside that edition.
  const bool game = !OMEdition::isAssessment();
  if (game) {
    for (const char* name : {"x", "y", "place", "offset"})
      removeMember(name);
  }
  addProperty("height", nullptr, Link(this, &OMMultiTrinket::getHeight, 0));
  addProperty("isCorralled", Link(this, &OMMultiTrinket::setCorralled, 0),
              Link(this, &OMMultiTrinket::getCorralled, 0));
  if (game) {
    addProperty("tracking", Link(this, &OMMultiTrinket::setTrackingMember, 0),
                Link(this, &OMMultiTrinket::getTracking, 0));
  }
  addProperty("userData", Link(this, &OMMultiTrinket::setUserDataMember, 0),
              Link(this, &OMMultiTrinket::getUserData, 0));
  addProperty("width", nullptr, Link(this, &OMMultiTrinket::getWidth, 0));
  if (game) {
    addProperty("x", Link(this, &OMMultiTrinket::setXMember, 0),
                Link(this, &OMMultiTrinket::getX, 0));
    addProperty("y", Link(this, &OMMultiTrinket::setYMember, 0),
                Link(this, &OMMultiTrinket::getY, 0));
  }
  addMethod("addTrinket", Link(this, &OMMultiTrinket::addTrinketMember));
  if (game) {
    addMethod("place", Link(this, &OMMultiTrinket::placeMember));
    addMethod("offset", Link(this, &OMMultiTrinket::offsetMember));
  }
  addMethod("removeTrinkets", Link(this, &OMMultiTrinket::removeTrinketsMember));
  if (game) {
    addEvent("startTracking");
    addEvent("endTracking");
  }
}

OMWord OMMultiTrinket::getHeight(OMWord buffer)
{
  return writeNumber(buffer, rect().height());
}

OMWord OMMultiTrinket::getWidth(OMWord buffer)
{
  return writeNumber(buffer, rect().width());
}

OMWord OMMultiTrinket::getCorralled(OMWord buffer)
{
  return writeNumber(buffer, isConfined());
}

OMWord OMMultiTrinket::setCorralled(OMWord text)
{
  setConfined(number(text));
  return 1;
}

OMWord OMMultiTrinket::getTracking(OMWord buffer)
{
  return writeNumber(buffer, tracking_);
}

OMWord OMMultiTrinket::setTrackingMember(OMWord text)
{
  // A nonzero value turns on the pick-up and put-down clicks handled in pressWhileTracking and
  // releaseWhileTracking.
  tracking_ = number(text);
  return 1;
}

OMWord OMMultiTrinket::getUserData(OMWord buffer)
{
  // None reads as empty, not as whatever the shared buffer last held.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s",
                userData_ ? userData_->c_str() : "");
  return 1;
}

OMWord OMMultiTrinket::setUserDataMember(OMWord text)
{
  setUserData(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord OMMultiTrinket::getX(OMWord buffer)
{
  return writeNumber(buffer, rect().left());
}

OMWord OMMultiTrinket::setXMember(OMWord text)
{
  setX(number(text));
  return 1;
}

OMWord OMMultiTrinket::getY(OMWord buffer)
{
  return writeNumber(buffer, rect().top());
}

OMWord OMMultiTrinket::setYMember(OMWord text)
{
  setY(number(text));
  return 1;
}

OMWord OMMultiTrinket::addTrinketMember()
{
  // The arguments come off in order: variable name, then layer, then id.
  const std::string name = popScriptArg();
  const std::string layerText = popScriptArg();
  const std::string idText = popScriptArg();
  const YVariableRef variable = scriptVariables.resolve(name.c_str());
  auto* t = dynamic_cast<OMTrinket*>(scriptVariables.getObject(variable));
  // A trinket already in the container would be drawn and ticked twice; one that carries the
  // container would make a loop; a dialog's member is the dialog's to carry and to delete.
  const OMTrinketDialog* dialog = OMTrinketDialog::currentDialog();
  if (!t || t == this || t->carries(this) || (dialog && dialog->hasMember(t)) ||
      pieces_.firstThat([t](PieceRecord* p) { return p->trinket() == t; }))
    return 1;
  // Empty layer or id text reads as 0.
  const int layer = layerText.empty() ? 0 : readDecimalInteger(layerText.c_str());
  const int id = idText.empty() ? 0 : readDecimalInteger(idText.c_str());
  auto* piece = new PieceRecord(layer, id);
  // The record keeps the variable so trinket() can tell when the variable is reassigned.
  piece->variable = variable;
  piece->lent = t;
  piece->borrowed = true;
  addRecord(piece);
  attach(piece);
  return 1;
}

OMWord OMMultiTrinket::placeMember()
{
  // x is popped before y.
  const int px = readDecimalInteger(popScriptArg());
  const int py = readDecimalInteger(popScriptArg());
  setPosition(px, py);
  return 1;
}

OMWord OMMultiTrinket::offsetMember()
{
  // The clamped deltas that offset writes back are not used here.
  int dx = readDecimalInteger(popScriptArg());
  int dy = readDecimalInteger(popScriptArg());
  offset(dx, dy);
  return 1;
}

OMWord OMMultiTrinket::removeTrinketsMember()
{
  const char* idText = popScriptArg();
  // An empty argument removes every piece; otherwise only pieces with that id are removed.
  if (!*idText) {
    removeAllPieces();
  } else {
    removePiecesWithId(readDecimalInteger(idText));
  }
  return 1;
}
