/*
 * Runs the tray's four-state machine and owns its items, moving keys between the tray list and a
 * taken list. The maze feeds update the cursor height; update and raise start every tray item's
 * animation. Each item reports its finished animation through setState, which raises the matching
 * script event. Keys report press and release to keyTaken and keyReleased, and buttons lock the
 * tray and raise their own event. Any script event may drop the bezel, so walks and steps after an
 * event check isDropped.
 */
#include "game/MA2Bezel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/OMLinkToObj.h"
#include "game/BezelItem.h"
#include "game/GameResources.h"
#include "game/MA2Maze.h"
#include "game/MazeGate.h"
#include "game/WorldField.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

// Scripts create the bezel through create, which reads the up threshold as its one argument.
TrinketRecord bezelRecord("MA2Bezel", &MA2Bezel::create, TrinketRecord::gameEditionOnly);

constexpr std::uint16_t buttonCursor = 4063, keyLeaveCursor = 4064, keyEnterCursor = 4065;
// The buttons' events; the hooks carry their names.
constexpr const char* tindlexEvent = "tindlex";
constexpr const char* radioEvent = "radio";

void moveItem(std::vector<std::unique_ptr<BezelItem>>& from,
              std::vector<std::unique_ptr<BezelItem>>& to, BezelItem* item)
{
  auto found = std::find_if(from.begin(), from.end(),
                            [item](const auto& each) { return each.get() == item; });
  if (found == from.end()) return;
  to.push_back(std::move(*found));
  from.erase(found);
}

}  // namespace

MA2Bezel::MA2Bezel(int upThreshold, OMTrinketWindow* host)
    : host_(host), upThreshold_(upThreshold), downThreshold_(upThreshold)
{
}

MA2Bezel::~MA2Bezel()
{
  release();
  items_.clear();
  taken_.clear();
}

void MA2Bezel::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  release();
}

void MA2Bezel::release()
{
  // Both the drop and the destructor call this; the flag makes the items leave the stage only
  // once.
  if (released_) return;
  released_ = true;
  for (const auto* list : {&items_, &taken_})
    for (const auto& item : *list)
      dropInPlace(item.get());
}

std::unique_ptr<OMScriptableObject> MA2Bezel::create()
{
  return std::make_unique<MA2Bezel>(decimalValueOf(popScriptArg()), OMTrinketWindow::mainHost());
}

void MA2Bezel::registerMembers()
{
  for (const char* event : {"tindlex", "radio", "beginUp", "endUp", "beginDown", "endDown"})
    addEvent(event);
  addMethod("addItem", OMLinkToObj<MA2Bezel>(this, &MA2Bezel::addItemMember));
}

std::uint32_t MA2Bezel::clock() const
{
  return host_ ? host_->clock() : 0;
}

bool MA2Bezel::raiseAlive(const char* event)
{
  OMScriptableObject::raise(event);
  return !isDropped();
}

// Each item's step; the walk ends when a handler ended the bezel. The items are walked as they
// were: a step may move an item to the other list.
template <typename Step>
void MA2Bezel::forEachItem(Step step)
{
  // References are taken up front, and an item whose reference no longer yields it is skipped.
  std::vector<OMRef<BezelItem>> walked;
  for (const auto& item : items_)
    walked.emplace_back(item.get());
  for (const OMRef<BezelItem>& item : walked) {
    if (isDropped()) return;
    if (item) step(*item.get());
  }
}

OMWord MA2Bezel::addItemMember()
{
  const int number = decimalValueOf(popScriptArg());
  const std::string kind = popScriptArg();
  const int riseId = decimalValueOf(popScriptArg());
  const int lowerId = decimalValueOf(popScriptArg());
  addItem(number, kind.c_str(), riseId, lowerId);
  return 1;
}

void MA2Bezel::addItem(int number, const char* kind, int riseId, int lowerId)
{
  auto item = std::make_unique<BezelItem>(*this, number, riseId, lowerId, host_.get());
  // The down threshold becomes the smallest item top: with an up threshold of 440 and tops of 400
  // and 420 it is 400, so the tray rises when the cursor reaches y 440 and stays up until the
  // cursor goes above 400.
  if (item->lowerAnimation()) downThreshold_ = std::min(downThreshold_, item->top());
  OMAnimation* lower = item->lowerAnimation();
  if (std::strcmp(kind, "key") == 0 && lower) {
    const OMLinkToObj<BezelItem> taken(item.get(), &BezelItem::keyPressed);
    const OMLinkToObj<BezelItem> letGo(item.get(), &BezelItem::keyLetGo);
    lower->setMouseDownHook(&taken);
    lower->setMouseUpHook(&letGo);
    lower->setHoverCursor(cursorById(keyLeaveCursor));
    lower->setTrackingCursor(cursorById(keyEnterCursor));
    item->setMovableWhenUp();
    lower->setMovable(1);
  } else if ((std::strcmp(kind, tindlexEvent) == 0 || std::strcmp(kind, radioEvent) == 0) &&
             lower) {
    // The event name's pointer rides in the link's word and comes back to buttonPressed as its
    // argument.
    const char* event = std::strcmp(kind, tindlexEvent) == 0 ? tindlexEvent : radioEvent;
    const OMLinkToObj<MA2Bezel> pressed(this, &MA2Bezel::buttonPressed,
                                        reinterpret_cast<OMWord>(event));
    lower->setMouseDownHook(&pressed);
    lower->setHoverCursor(cursorById(buttonCursor));
    item->setTouchyWhenUp();
  } else if (std::strcmp(kind, "clue") == 0 && maze_) {
    item->makeClueDisplay(maze_->currentClue());
    clueItem_ = OMRef<BezelItem>(item.get());
  }
  items_.push_back(std::move(item));
}

OMWord MA2Bezel::buttonPressed(OMWord eventName)
{
  // Locking makes the next update lower a raised tray and keeps a lowered one from rising until
  // the tray is down again.
  locked_ = 1;
  heldUp_ = 0;
  raiseAlive(reinterpret_cast<const char*>(eventName));
  return 0;
}

void MA2Bezel::update(int cursorY)
{
  // A hold that has run out lets the tray go down again; 0 means no hold.
  if (holdUntil_ != 0 && clock() >= holdUntil_) {
    heldUp_ = 0;
    holdUntil_ = 0;
  }
  if (state_ == down) {
    holdUntil_ = 0;
    if (cursorY >= upThreshold_ && !locked_) {
      state_ = rising;
      // An item without a rise is up at once, and "endUp" may end the bezel.
      forEachItem([](BezelItem& item) { item.startRising(); });
      if (!isDropped()) raiseAlive("beginUp");
    }
  } else if (state_ == up && (locked_ || (cursorY < downThreshold_ && !heldUp_))) {
    state_ = lowering;
    forEachItem([](BezelItem& item) { item.startLowering(); });
  }
}

void MA2Bezel::setState(int state)
{
  if (state == state_) return;
  state_ = state;
  // Indexed by the new state: down gives endDown, rising gives beginUp, lowering gives beginDown,
  // and up gives endUp.
  static constexpr const char* events[] = {"endDown", "beginUp", "beginDown", "endUp"};
  if (state == down) locked_ = 0;
  if (state >= down && state <= up) raiseAlive(events[state]);
}

void MA2Bezel::raise()
{
  if (state_ == up) return;
  // A tray caught mid-move first finishes lowering every item, which brings setState to down and
  // raises endDown.
  if (state_ != down) forEachItem([](BezelItem& item) { item.lowerFinished(); });
  if (isDropped()) return;
  heldUp_ = 1;
  state_ = rising;
  forEachItem([](BezelItem& item) { item.startRising(); });
  if (!isDropped()) raiseAlive("beginUp");
}

void MA2Bezel::setMaze(MA2Maze* maze)
{
  maze_ = OMRef<MA2Maze>(maze);
}

void MA2Bezel::holdFor(int seconds)
{
  // Seconds become clock milliseconds: a hold of 5 at clock 12000 lasts until 17000.
  holdUntil_ = clock() + static_cast<std::uint32_t>(seconds) * 1000;
}

void MA2Bezel::dropHold()
{
  heldUp_ = 0;
  holdUntil_ = 0;
  raiseAlive("beginDown");
}

void MA2Bezel::showClue(const char* clue)
{
  if (clueItem_) clueItem_->showClue(clue);
}

void MA2Bezel::keyTaken(BezelItem* key)
{
  moveItem(items_, taken_, key);
  locked_ = 1;
  heldUp_ = 0;
}

void MA2Bezel::keyReleased(BezelItem* key)
{
  locked_ = 0;
  OMAnimation* lower = key->lowerAnimation();
  // The key opens a gate only when the maze has one for the rectangle where the key was let go;
  // the key then stays hidden in the taken list.
  MazeGate* gate = maze_ && lower ? maze_->gateForKey(lower->rect()) : nullptr;
  if (gate) {
    if (key->riseAnimation()) key->riseAnimation()->hide();
    lower->hide();
    gate->open(1);
    return;
  }
  // Otherwise the key rejoins the tray and goes back, hidden, to its home place.
  moveItem(taken_, items_, key);
  key->putBack();
}
