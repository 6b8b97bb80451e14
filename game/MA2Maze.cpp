/*
 * Runs a driving maze as a scriptable object. The constructor loads the car animation, adds the
 * maze to a shared live list and puts its frameStep in the host's frame-start link, keeping the
 * link it replaced so each pass can call it afterwards. Each pass frameStep reads the arrow keys
 * and calls step, which turns elapsed clock time into pixels and picks a move from the table.
 * findTarget looks for a road pixel, then meetItems and crossEdges react to items and screen
 * edges. goToScreen swaps the visible items and the path image whose pixels decide isOnPath, and
 * release undoes the link chain once.
 */
#include "game/MA2Maze.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "framework/OMXMLDocument.h"
#include "game/GameResources.h"
#include "game/GlobalSoundFunctions.h"
#include "game/MA2Bezel.h"
#include "game/MazeDataLoader.h"
#include "game/MazeGate.h"
#include "game/MazeWarp.h"
#include "game/OMStageWindow.h"
#include "game/WorldField.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// Registers create under the script name "MA2Maze" when statics are initialized.
TrinketRecord mazeRecord("MA2Maze", &MA2Maze::create, TrinketRecord::gameEditionOnly);

// Bounds for isOnPath and snapToPath; crossEdges' thresholds sit 5 pixels inside them.
constexpr int stageWidth = 640, stageHeight = 480;
constexpr int carZ = 10;
// meetItems shrinks the car's rectangle by this much on every side, so an item must overlap more
// than the car's outer 3 pixels to count.
constexpr int carInset = 3;
constexpr int bezelHoldSeconds = 25;
// Where a car crossing an edge enters the next screen.
constexpr int enterFromRight = stageWidth - 85, enterFromLeft = 90;
// A car leaving upward enters the screen above at y 415 (480 - 65); one leaving downward enters
// the screen below at y 65.
constexpr int enterFromBelow = stageHeight - 65, enterFromAbove = 65;
// Key codes handed to isKeyDown for the four arrows.
constexpr std::uint32_t leftArrow = 0xE809, upArrow = 0xE80A, rightArrow = 0xE80B,
                        downArrow = 0xE80C;
// Bit flags that combine, so Up with Left is 5.
enum Keys { upKey = 1, downKey = 2, leftKey = 4, rightKey = 8 };

// A move: the keys held, the direction shown, the unit step and the slide tried beside it.
struct Move {
  int keys, direction, ux, uy, sx, sy;
};
// moveFor needs an exact key match. Directions run clockwise from 0 for up to 7 for up-left.
// Straight moves carry a one-pixel slide across their travel and diagonals none, so findTarget's
// slide checks only retest the target on diagonals. Combinations not listed, such as Up with Down
// or three keys, give null and the car stays put.
constexpr Move moves[] = {
    {upKey, 0, 0, -1, 1, 0},
    {downKey, 4, 0, 1, 1, 0},
    {leftKey, 6, -1, 0, 0, 1},
    {leftKey | upKey, 7, -1, -1, 0, 0},
    {leftKey | downKey, 5, -1, 1, 0, 0},
    {rightKey, 2, 1, 0, 0, 1},
    {rightKey | upKey, 1, 1, -1, 0, 0},
    {rightKey | downKey, 3, 1, 1, 0, 0},
};

const Move* moveFor(int keys)
{
  for (const Move& move : moves)
    if (move.keys == keys) return &move;
  return nullptr;
}

// Pops the next script argument and reads it as a decimal number.
int numberArgument()
{
  return decimalValueOf(popScriptArg());
}

// A function-local static list of live mazes; release searches it for a later maze that saved this
// maze's step as its previous link.
std::vector<OMRef<MA2Maze>>& liveMazes()
{
  static std::vector<OMRef<MA2Maze>> mazes;
  return mazes;
}

std::unique_ptr<OMXMLDocument> readDocument(const char* name)
{
  // A name that reads as a nonzero number, such as "3001", loads resource 3001; anything else is a
  // file name, with null treated as an empty name.
  const int id = decimalValueOf(name);
  if (id != 0) return std::make_unique<OMXMLDocument>(id);
  return std::make_unique<OMXMLDocument>(name ? name : "");
}

}  // namespace

MA2Maze::MA2Maze(int level, int set, OMTrinketWindow* host)
    : host_(host), level_(level < 1 || level > 4 ? 1 : level), set_(set)
{
  std::unique_ptr<OMIStream> stream =
      OMAnimation::animationResolver ? OMAnimation::animationResolver(carId) : nullptr;
  // Without a resolver or a stream, car_ stays null, and every later use of the car checks for
  // that.
  if (stream) {
    car_ = std::make_unique<OMAnimation>(std::move(stream), OMTrinket::noPosition,
                                         OMTrinket::noPosition, host);
    car_->setZ(carZ);
    car_->hide();
    car_->setMovable(0);
    const OMLinkToObj<MA2Maze> click(this, &MA2Maze::raiseCarClick);
    car_->setMouseDownHook(&click);
    car_->setHoverCursor(defaultCursor());
    // The hot spot is the car's centre, so placeCar(100, 100) for a 40x30 car puts its corner at
    // (80, 85).
    hotX_ = car_->rect().width() / 2;
    hotY_ = car_->rect().height() / 2;
  }
  liveMazes().emplace_back(this);
  if (host) {
    // Keeps a copy of the link that was there, because frameStep calls it after its own work and
    // release puts it back.
    previousLink_ = cloneLink(host->frameLink(OMTrinketWindow::frameStartLink));
    const OMLinkToObj<MA2Maze> pass(this, &MA2Maze::frameStep);
    host->setFrameLink(OMTrinketWindow::frameStartLink, &pass);
  }
  // The car starts facing down at (0, 0), hidden until goToScreen shows it.
  showDirection(direction_, 1);
  placeCar(carX_, carY_);
}

MA2Maze::~MA2Maze()
{
  // release runs before the lists are cleared because it drops each item from the stage through
  // its pointer.
  release();
  for (ItemList& list : items_)
    list.clear();
  path_.reset();
  car_.reset();
}

void MA2Maze::dropWhileHeld()
{
  // After this, release's flag makes the destructor's own call do nothing.
  OMScriptableObject::dropWhileHeld();
  release();
}

// The link found goes back where this maze's step sits: on the stage, or kept by a maze made
// later.
void MA2Maze::release()
{
  if (released_) return;
  released_ = true;
  auto& mazes = liveMazes();
  // Removed first, so the search below sees only the other mazes.
  std::erase_if(mazes, [this](const OMRef<MA2Maze>& each) { return each.address() == this; });
  OMTrinketWindow* host = host_.get();
  OMLink* current = host ? host->frameLink(OMTrinketWindow::frameStartLink) : nullptr;
  if (current && current->target() == this) {
    host->setFrameLink(OMTrinketWindow::frameStartLink, previousLink_.get());
  } else {
    // Some later maze saved this maze's step as its previous link; handing it this maze's saved
    // link cuts this maze out. With the chain stage → C → B → A, releasing B gives C a previous
    // link to A.
    for (const OMRef<MA2Maze>& each : mazes) {
      MA2Maze* later = each.get();
      if (later && later->previousLink_ && later->previousLink_->target() == this) {
        later->previousLink_ = std::move(previousLink_);
        break;
      }
    }
  }
  // Items, path and car leave the stage here but stay owned until the destructor frees them.
  for (ItemList& list : items_)
    for (const auto& item : list)
      dropInPlace(item.get());
  dropInPlace(path_.get());
  dropInPlace(car_.get());
}

std::unique_ptr<OMScriptableObject> MA2Maze::create()
{
  // Script arguments are read in the order level, then set.
  const int level = numberArgument();
  const int set = numberArgument();
  return std::make_unique<MA2Maze>(level, set, OMTrinketWindow::mainHost());
}

std::unique_ptr<OMScriptableObject> MA2Maze::clone() const
{
  return nullptr;
}

void MA2Maze::registerMembers()
{
  using Own = OMLinkToObj<MA2Maze>;
  for (const char* event : {"over", "solved", "carClick", "doorClick", "warpClick", "clue", "gate"})
    addEvent(event);
  addMethod("setMap", Own(this, &MA2Maze::setMapMember));
  addMethod("setPaths", Own(this, &MA2Maze::setPathsMember));
  addMethod("position", Own(this, &MA2Maze::positionMember));
  addMethod("start", Own(this, &MA2Maze::startMember));
  addMethod("stop", Own(this, &MA2Maze::stopMember));
  addMethod("data", Own(this, &MA2Maze::dataMember));
  addMethod("bezel", Own(this, &MA2Maze::bezelMember));
  addMethod("show", Own(this, &MA2Maze::showMember));
  // A read-only property: getSets is the getter and no setter is given.
  addProperty("sets", nullptr, Own(this, &MA2Maze::getSets, 0));
}

// Script members.

OMWord MA2Maze::setMapMember()
{
  // Six arguments, in screen order 0 to 5.
  for (int& id : mapIds_)
    id = numberArgument();
  return 1;
}

OMWord MA2Maze::setPathsMember()
{
  for (int& id : pathIds_)
    id = numberArgument();
  return 1;
}

OMWord MA2Maze::positionMember()
{
  // Arguments are read in the order screen, x, y.
  const int screen = numberArgument();
  const int x = numberArgument();
  const int y = numberArgument();
  goToScreen(screen, x, y);
  return 1;
}

OMWord MA2Maze::startMember()
{
  running_ = 1;
  // A nonzero argument also holds the bezel up and raises it.
  if (numberArgument() != 0) holdTrayUp();
  return 1;
}

OMWord MA2Maze::stopMember()
{
  running_ = 0;
  return 1;
}

OMWord MA2Maze::dataMember()
{
  // The layout document is popped before the definitions document.
  const std::string layout = popScriptArg();
  const std::string definitions = popScriptArg();
  loadData(layout.c_str(), definitions.c_str());
  return 1;
}

OMWord MA2Maze::bezelMember()
{
  const std::string name = popScriptArg();
  // A name that is not a bezel gives null, which detaches the current bezel.
  setBezel(dynamic_cast<MA2Bezel*>(scriptVariables.getObjectByName(name.c_str())));
  return 1;
}

OMWord MA2Maze::showMember()
{
  return 1;
}

OMWord MA2Maze::getSets(OMWord buffer)
{
  return writeNumber(buffer, setCount_);
}

void MA2Maze::setBezel(MA2Bezel* bezel)
{
  // Only a bezel that is being replaced forgets this maze; setting the same bezel again just calls
  // setMaze once more.
  if (bezel_ && bezel_.get() != bezel) bezel_->forgetMaze(this);
  bezel_ = OMRef<MA2Bezel>(bezel);
  if (bezel) bezel->setMaze(this);
}

void MA2Maze::holdTrayUp()
{
  if (!bezel_) return;
  bezel_->holdFor(bezelHoldSeconds);
  bezel_->raise();
}

// Links of the items and the car.

OMWord MA2Maze::raiseSolved()
{
  // These are hook targets for items and the car: each raises its script event and returns 0.
  raise("solved");
  return 0;
}

OMWord MA2Maze::raiseDoorClick()
{
  raise("doorClick");
  return 0;
}

OMWord MA2Maze::raiseWarpClick()
{
  raise("warpClick");
  return 0;
}

OMWord MA2Maze::raiseCarClick()
{
  raise("carClick");
  return 0;
}

// The documents.

void MA2Maze::loadData(const char* layout, const char* definitions)
{
  loadDocuments(readDocument(layout), readDocument(definitions));
}

void MA2Maze::loadDocuments(std::unique_ptr<OMXMLDocument> layout,
                            std::unique_ptr<OMXMLDocument> definitions)
{
  // Cleared before the documents are replaced, because the destination points into the old
  // definitions document, which is freed on the next lines.
  destination_ = nullptr;
  hidingSpot_ = OMRef<MazeItem>();
  layout_ = std::move(layout);
  definitions_ = std::move(definitions);
  for (const auto* document : {layout_.get(), definitions_.get()}) {
    // Both documents must parse and have a root with children. Otherwise a debug message names the
    // failing one and nothing loads, though the old documents are already gone.
    if (!document || document->error() || document->root()->children().isEmpty()) {
      OutputDebugStringA(
          (std::string("MA2Maze: the ") + (document == layout_.get() ? "layout" : "definitions") +
           " document cannot be read (" +
           (document && document->error() ? document->error() : "empty or missing") + ")")
              .c_str());
      return;
    }
  }
  MazeDataLoader loader(*this, *layout_->root(), *definitions_->root());
  // The loader works from both roots, and the set number it returns replaces set_.
  set_ = loader.loadLevel(level_, set_);
}

// Items.

void MA2Maze::addItem(std::unique_ptr<MazeItem> item)
{
  // Null items and items for a screen outside 0-5 are discarded.
  if (!item || item->screen < 0 || item->screen >= screenCount) return;
  MazeItem* added = item.get();
  items(item->screen).push_back(std::move(item));
  // An item for the current screen shows at once; the others wait for goToScreen.
  if (added->screen == screen_) added->show();
}

MazeItem* MA2Maze::findItem(const char* name, int kind) const
{
  if (!name) return nullptr;
  for (const ItemList& list : items_) {
    for (const auto& item : list)
      if ((kind < 0 || item->kind == kind) && item->name == name) return item.get();
  }
  return nullptr;
}

const char* MA2Maze::currentClue() const
{
  if (clueIndex_ < 0 || clueIndex_ >= static_cast<int>(clues_.size())) return nullptr;
  const auto& clue = clues_[static_cast<std::size_t>(clueIndex_)];
  return clue ? clue->c_str() : nullptr;
}

OMRect MA2Maze::carRect() const
{
  return car_ ? car_->rect() : OMRect(carX_, carY_, carX_, carY_);
}

MazeGate* MA2Maze::gateForKey(const OMRect& keyRect) const
{
  if (screen_ < 0) return nullptr;
  const OMRect car = carRect();
  for (const auto& item : items_[static_cast<std::size_t>(screen_)]) {
    if (item->kind != MazeItem::gate) continue;
    auto* gate = static_cast<MazeGate*>(item.get());
    // The key must overlap the gate and the car must be inside the gate's key zone.
    if (!gate->rect.intersects(keyRect) || !gate->keyZone.intersects(car)) continue;
    // A type 3 gate whose transform is not shown ends the search with null, even when a later gate
    // would match.
    if (gate->type == 3 && !gate->transformShown) return nullptr;
    return gate;
  }
  return nullptr;
}

// Screens.

bool MA2Maze::isOnPath(int x, int y) const
{
  if (x < 0 || x >= stageWidth || y < 0 || y >= stageHeight) return false;
  // With no path image, every point on the stage is road; otherwise a pixel is road unless colorAt
  // gives -1.
  return !path_ || path_->colorAt(x, y) != -1;
}

// Above wins at equal distance, then right, down and left. The search ends at the screen's
// extent; a path without a road leaves the point where it is.
void MA2Maze::snapToPath(int& x, int& y) const
{
  x = std::clamp(x, 0, stageWidth - 1);
  y = std::clamp(y, 0, stageHeight - 1);
  for (int d = 0; d < std::max(stageWidth, stageHeight); ++d) {
    // At d = 0 this tests the point itself. Starting at (100, 200) with road at both (100, 197)
    // and (103, 200), d = 3 picks (100, 197).
    if (isOnPath(x, y - d)) {
      y -= d;
      return;
    }
    if (x + d < stageWidth && isOnPath(x + d, y)) {
      x += d;
      return;
    }
    if (y + d < stageHeight && isOnPath(x, y + d)) {
      y += d;
      return;
    }
    if (isOnPath(x - d, y)) {
      x -= d;
      return;
    }
  }
}

void MA2Maze::hideScreen()
{
  if (screen_ < 0) return;
  for (const auto& item : items_[static_cast<std::size_t>(screen_)])
    item->hide();
  path_.reset();
  // A screen of -1 makes step and gateForKey do nothing until goToScreen runs again.
  screen_ = -1;
}

void MA2Maze::goToScreen(int screen, int x, int y)
{
  hideScreen();
  if (screen < 0 || screen >= screenCount) {
    // The old screen is already hidden, so after "over" screen_ stays -1 and the car no longer
    // moves.
    raise("over");
    return;
  }
  screen_ = screen;
  const int map = mapIds_[static_cast<std::size_t>(screen)];
  // Only a stage host changes its scene, using the screen's map id for both arguments.
  if (auto* stage = dynamic_cast<OMStageWindow*>(host_.get()))
    stage->scene(static_cast<std::uint16_t>(map), static_cast<std::uint16_t>(map));
  for (const auto& item : items_[static_cast<std::size_t>(screen)])
    item->show();
  const int pathId = pathIds_[static_cast<std::size_t>(screen)];
  std::unique_ptr<OMIStream> stream =
      OMAnimation::animationResolver && pathId ? OMAnimation::animationResolver(pathId) : nullptr;
  if (stream) {
    path_ = std::make_unique<OMAnimation>(std::move(stream), 0, 0, host_.get());
    path_->setZ(0);
    // The path stays hidden and cannot be touched; it serves only the colorAt lookups.
    path_->setTouchy(0);
    path_->hide();
  }
  // The car always arrives on the road point nearest the one asked for.
  snapToPath(x, y);
  placeCar(x, y);
  if (car_) car_->show();
}

// The car.

void MA2Maze::showDirection(int direction, int force)
{
  direction_ = direction;
  if (!car_) return;
  car_->setSequence(0, 1);
  // Frame index is the direction plus one, so facing right (2) shows frame 3; pausing keeps it
  // from animating.
  car_->setFrameIndex(direction + 1, force);
  car_->pause();
}

void MA2Maze::placeCar(int x, int y)
{
  carX_ = x;
  carY_ = y;
  if (car_) car_->setPosition(x - hotX_, y - hotY_);
}

// The per-pass step.

OMWord MA2Maze::frameStep()
{
  // Kept first: a handler may end this maze.
  std::unique_ptr<OMLink> previous = cloneLink(previousLink_.get());
  // Only a running maze with a live host reads keys.
  if (OMTrinketWindow* host = running_ ? host_.get() : nullptr) {
    if (bezel_) bezel_->update(host->getMousePoint(nullptr).y);
    // The bezel update may end this maze, so the step runs only if it was not dropped.
    if (!isDropped()) {
      const int keys = (isKeyDown(upArrow) ? upKey : 0) | (isKeyDown(downArrow) ? downKey : 0) |
                       (isKeyDown(leftArrow) ? leftKey : 0) |
                       (isKeyDown(rightArrow) ? rightKey : 0);
      step(keys, host->clock());
    }
  }
  // The saved link is called whether or not the maze is running, which keeps the chain going.
  if (previous) previous->call();
  return 0;
}

void MA2Maze::step(int keys, std::uint32_t now)
{
  // The first call only seeds the clock, so it moves nothing.
  if (lastStepTime_ < 0) lastStepTime_ = now;
  const std::int64_t elapsed = std::int64_t(now) - lastStepTime_;
  int pixels = 0;
  // With rate 10, pixels come only after 100 ms: 150 ms gives 9 pixels (60 per second), and 400 ms
  // would give 24, capped at 12. Before 100 ms the stored time stays, so elapsed time keeps adding
  // up.
  if (elapsed >= 1000 / rate) {
    pixels = std::min(static_cast<int>(speed / 1000.0 * double(elapsed)), maxStep);
    lastStepTime_ = now;
  }
  const Move* move = moveFor(keys);
  if (!move || screen_ < 0) return;
  // The car turns to face the keys even on a pass that moves no pixels.
  if (move->direction != direction_) showDirection(move->direction, 1);
  int tx = carX_ + move->ux * pixels, ty = carY_ + move->uy * pixels;
  const bool found = findTarget(move->ux, move->uy, move->sx, move->sy, pixels, tx, ty);
  if (found && (tx != carX_ || ty != carY_)) {
    // Moving ends the bezel's hold, which may end the maze.
    if (bezel_) bezel_->dropHold();
    if (isDropped()) return;
    const int oldX = carX_, oldY = carY_;
    placeCar(tx, ty);
    // False means a handler ended the maze, so nothing after this may touch it.
    if (!meetItems(oldX, oldY)) return;
  }
  // crossEdges gets the target even when no road was found there or an item pushed the car back.
  crossEdges(tx, ty);
}

bool MA2Maze::findTarget(int ux, int uy, int sx, int sy, int pixels, int& tx, int& ty) const
{
  // Tries the target first, then a one-pixel slide to either side, then shorter steps. Moving up 6
  // from (100, 100), it tests (100, 94), (99, 94), (101, 94), then (100, 95) down to (100, 99).
  // With 0 pixels the loop is skipped.
  if (isOnPath(tx, ty)) return true;
  if (isOnPath(tx - sx, ty - sy)) {
    tx -= sx;
    ty -= sy;
    return true;
  }
  if (isOnPath(tx + sx, ty + sy)) {
    tx += sx;
    ty += sy;
    return true;
  }
  for (int k = pixels - 1; k >= 1; --k) {
    if (isOnPath(carX_ + ux * k, carY_ + uy * k)) {
      tx = carX_ + ux * k;
      ty = carY_ + uy * k;
      return true;
    }
  }
  return false;
}

bool MA2Maze::meetItems(int oldX, int oldY)
{
  OMRect body = carRect();
  body.inset(carInset, carInset);
  MazeItem* met = nullptr;
  for (const auto& item : items_[static_cast<std::size_t>(screen_)]) {
    // Open gates are skipped; the first item in list order that overlaps wins.
    if (item->kind == MazeItem::gate && !static_cast<MazeGate*>(item.get())->closed) continue;
    if (item->rect.intersects(body)) {
      met = item.get();
      break;
    }
  }
  if (!met) {
    // Clearing lastWarp_ once the car touches no item lets warps fire again.
    lastWarp_ = OMRef<MazeItem>();
    return true;
  }
  switch (met->kind) {
    case MazeItem::block:
    case MazeItem::gate:
      // Blocks and closed gates push the car back to where it stood.
      placeCar(oldX, oldY);
      return true;
    case MazeItem::warp:
      // While lastWarp_ is set, meaning the car has not left items since it arrived, a warp does
      // nothing, so arriving on the partner does not send it back.
      return lastWarp_ || warpThrough(*static_cast<MazeWarp*>(met));
    case MazeItem::room:
      return reachRoom(*met);
    default:
      return true;
  }
}

bool MA2Maze::warpThrough(MazeWarp& warp)
{
  MazeWarp* partner = warp.partner.get();
  if (!partner) return true;
  // Remembers the arrival warp so meetItems ignores it until the car drives clear.
  lastWarp_ = OMRef<MazeItem>(partner);
  if (MazeGate* gate = warp.linkedGate.get()) {
    if (gate->screen == screen_) {
      // A last gate without a transform opens at once: "solved" may end the maze here.
      if (gate->closed)
        gate->open(0);
      else
        gate->close();
      if (isDropped()) return false;
    } else {
      // A gate on another screen just flips its flag, with no open or close call.
      gate->closed = !gate->closed;
    }
  }
  playSoundById(warpSound);
  // The car lands at the partner's point, snapped to the road there.
  goToScreen(partner->screen, partner->wx, partner->wy);
  return true;
}

bool MA2Maze::reachRoom(const MazeItem& room)
{
  const auto screen = static_cast<std::size_t>(screen_);
  // Visits count per screen, not per room, so only the first room reached on each screen is
  // tested, and it is marked before the goal check.
  if (visited_[screen]) return true;
  visited_[screen] = 1;
  if (!destination_) return true;
  char goal[32];
  // goalIndex_ 0 reads the attribute Goal_1, then Goal_2 and so on.
  std::snprintf(goal, sizeof goal, "Goal_%d", goalIndex_ + 1);
  const char* wanted = destination_->attributeValue(goal);
  if (!wanted || room.name != wanted) return true;
  // A matched goal moves on both the goal and the clue.
  ++goalIndex_;
  ++clueIndex_;
  if (!bezel_) return true;
  if (const char* clue = currentClue()) bezel_->showClue(clue);
  holdTrayUp();
  return !isDropped();
}

void MA2Maze::crossEdges(int tx, int ty)
{
  // Screens form a grid of 0-2 above 3-5, so the left edge leads one screen back except from 0 and
  // 3, and the right edge one on except from 2 and 5. At x 3 on screen 4, the car enters screen 3
  // at x 555.
  if (tx < 5 && screen_ > 0 && screen_ != 3) goToScreen(screen_ - 1, enterFromRight, ty);
  if (tx > stageWidth - 5 && screen_ != 2 && screen_ != 5)
    goToScreen(screen_ + 1, enterFromLeft, ty);
  // The top edge moves up a row and the bottom edge down a row, keeping x.
  if (ty < 5 && screen_ >= 3) goToScreen(screen_ - 3, tx, enterFromBelow);
  if (ty > stageHeight - 5 && screen_ >= 0 && screen_ <= 2)
    goToScreen(screen_ + 3, tx, enterFromAbove);
}
