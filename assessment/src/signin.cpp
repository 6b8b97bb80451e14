/*
 * A scriptable list of user names for signing in, drawn as rowCount rows, with an RWSlider beside
 * it when the names outgrow the rows. Names come from a UserStore over the users.dat RDatFile and
 * are kept sorted in names_. Typing either selects the first name that starts with the typed text
 * or inserts that text as a new entry in order, and newplayer puts an empty row at the top. Enter
 * or a double-click signs the selected name in, saves the store, and hides and disables the list.
 * Script events report each step, and after raising one the code checks that the script did not
 * drop the trinket. selected_ counts from 1, top_ from 0.
 */
#include "assessment/src/signin.h"

#include <direct.h>
#include <omcrt.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assessment/src/RDatFile.h"
#include "assessment/src/RWSlider.h"
#include "assessment/src/UserStore.h"
#include "framework/OMFont.h"
#include "framework/OMFontManager.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMRGBColor.h"
#include "framework/OMSystem.h"
#include "trinkets/lib/ScopedCanvasPens.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord record("signin", &signin::create, TrinketRecord::assessmentEditionOnly);

// Row edges truncate the running fraction: with y=100, row 3 starts at 162 (162.4) and row 5 at
// 204.
constexpr double rowHeight = 20.8;
// Equal to the slider's arrow length, so the slider's arrows together with its track span exactly
// the list's height.
constexpr int sliderInset = 17;
constexpr int textInset = 4;
constexpr std::uint32_t controlR = 18;
constexpr std::uint32_t backspaceKey = 0xE800;
constexpr std::uint32_t enterKey = 0xE802;
constexpr std::uint32_t upKey = 0xE80A;
constexpr std::uint32_t downKey = 0xE80C;

const OMRGBColor rowBackground = OMRGBColor::fromIndex(89);
constexpr OMRGBColor nameColor(0xFFFF, 0xFFFF, 0xFFFF);
constexpr OMRGBColor typedColor(0, 0, 0xFFFF);
constexpr OMRGBColor selectedBackground(0x7F00, 0x7F00, 0x7F00);

const char storeName[] = "users\\users.dat";
const char removeQuestion[] = "Do you want to remove the highlighted entry?";
const char fullMessage[] = "The maximum number of users is reached.\rNew user cannot be added.";
const char emptyMessage[] = "Type a user name to start the session.";
const char duplicateMessage[] = "This user name is already on the list. Use a new name.";

int rowEdge(int y, int row)
{
  return static_cast<int>(std::trunc(y + row * rowHeight));
}

}  // namespace

signin::signin(int x, int y, int width, OMTrinketWindow* host) : OMTrinket(host, 2)
{
  // The list ends at the last row's edge, so the rows tile it without a gap.
  list_ = OMRect(x, y, x + width, rowEdge(y, rowCount));
  for (int i = 0; i < rowCount; ++i)
    rows_.emplace_back(x, rowEdge(y, i), x + width, rowEdge(y, i + 1));
  setRect(list_);
  setMovable(0);
  // The users' folder may be missing on a first run.
  _mkdir("users");
  store_ = std::make_unique<RDatFile>(RDatFile::maxSlots, storeName);
  // The UserStore constructor mends the store before any name is read.
  users_ = std::make_unique<UserStore>(*store_);
  font_ = getNFNTFont(fontId);
  reload();
  setFocus();
}

signin::~signin()
{
  // Focus is given up before the slider and font are released.
  if (hasFocus()) loseFocus();
  slider_.reset();
  if (font_) releaseFont(font_);
}

void signin::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  // The slider and the store leave with the list.
  dropInPlace(slider_.get());
  dropInPlace(store_.get());
}

std::unique_ptr<OMScriptableObject> signin::create()
{
  int n[3];
  for (int& number : n)
    number = coordinateOf(popScriptArg());
  // Three script arguments (x, y, width); the width is clamped against x.
  return std::make_unique<signin>(n[0], n[1], clampLength(n[0], n[2]), OMTrinketWindow::mainHost());
}

void signin::registerMembers()
{
  OMTrinket::registerMembers();
  using Link = OMLinkToObj<signin>;
  for (const char* event : {"hit", "noName", "cSignin", "cCancel", "killedUser"})
    addEvent(event);
  // Reads result_, which signIn sets.
  addProperty("isNew", nullptr, Link(this, &signin::getIsNew, 0));
  addMethod("start", Link(this, &signin::startMember));
  addMethod("newplayer", Link(this, &signin::newPlayerMember));
  addMethod("cancel", Link(this, &signin::cancelMember));
  addMethod("clear", Link(this, &signin::clearMember));
  addMethod("enable", Link(this, &signin::enableMember));
  addMethod("disable", Link(this, &signin::disableMember));
}

void signin::reload()
{
  selected_ = 1;
  top_ = 0;
  typed_.clear();
  newEntry_ = insertedRow_ = false;
  names_.clear();
  for (const std::string& name : users_->names())
    insertInOrder(name);
  // False means the trinket was dropped, so it must not be invalidated.
  if (!updateSlider()) return;
  invalidate();
}

void signin::insertInOrder(const std::string& name)
{
  // upper_bound puts a name after any equal ones, so duplicates keep their arrival order.
  names_.insert(std::upper_bound(names_.begin(), names_.end(), name), name);
}

void signin::sortNames()
{
  // The selected name is re-found after the sort; among equal names the first one is chosen.
  const std::string chosen = selected_ <= entryCount() ? entry(selected_) : std::string();
  std::stable_sort(names_.begin(), names_.end());
  const auto at = std::find(names_.begin(), names_.end(), chosen);
  if (at != names_.end()) selected_ = static_cast<int>(at - names_.begin()) + 1;
}

void signin::select(int number)
{
  // With no entries the selection stays at 1.
  selected_ = std::clamp(number, 1, std::max(entryCount(), 1));
  // Scrolls just enough to show the selection: from top_ 0, selecting entry rowCount+2 sets top_
  // to 2.
  if (selected_ - 1 < top_) top_ = selected_ - 1;
  if (selected_ - 1 >= top_ + rowCount) top_ = selected_ - rowCount;
  if (slider_) slider_->setValue(top_ + RWSlider::silentOffset);
  invalidate();
}

bool signin::updateSlider()
{
  // With every name fitting, the slider is removed; that step can drop the trinket, hence the
  // check.
  if (entryCount() <= rowCount) {
    slider_.reset();
    if (isDropped()) return false;
    top_ = 0;
    return true;
  }
  // The travel of the list, not the script rule that reads 0 as 99.
  const int maximum = entryCount() - rowCount;
  // Rebuilt only when there is none yet or the list's travel has changed.
  if (!slider_ || slider_->maximum() != maximum) {
    const bool held = holdNewPart(slider_, [this, maximum] {
      return std::make_unique<RWSlider>(list_.right(), list_.top() + sliderInset,
                                        list_.height() - 2 * sliderInset, true, maximum, 0,
                                        window());
    });
    if (!held) return false;
    // Each new slider reports its moves to sliderMoved.
    const OMLinkToObj<signin> moved(this, &signin::sliderMoved, 0);
    slider_->setOwnerLink(&moved);
  }
  // Keeps top_ in range after names were removed.
  top_ = std::min(top_, maximum);
  slider_->setValue(top_ + RWSlider::silentOffset);
  return true;
}

OMWord signin::sliderMoved(OMWord value)
{
  // While a name is being typed the list cannot scroll, so the slider is put back.
  if (!typed_.empty()) {
    slider_->setValue(top_ + RWSlider::silentOffset);
    return 0;
  }
  // The selection moves with the list and stays on the same row: top_ going from 2 to 5 moves
  // selected_ from 4 to 7, clamped to the entries.
  const int delta = static_cast<int>(value) - top_;
  top_ = static_cast<int>(value);
  selected_ = std::clamp(selected_ + delta, 1, std::max(entryCount(), 1));
  invalidate();
  return 0;
}

bool signin::raiseAlive(const char* event)
{
  raise(event);
  // A handler of the event may drop the trinket, and callers stop when this is false.
  return !isDropped();
}

bool signin::fitsRow(const std::string& text) const
{
  // Without a font everything fits; otherwise a 10-pixel margin is kept.
  return !font_ || font_->textWidth(text.c_str()) <= list_.width() - 10;
}

void signin::onKeyDown()
{
  // keyWait_ is set after each typed character and cleared by the script's clear, so keys wait for
  // the script.
  if (keyWait_ || disabled_) return;
  const auto nameAt = [this](int number) {
    return number >= 1 && number <= entryCount() ? entry(number) : std::string();
  };
  // Keys are ignored when the selected row and the one after it hold empty names, unless newplayer
  // inserted the row.
  if (entryCount() > 0 && nameAt(selected_).empty() && nameAt(selected_ + 1).empty() &&
      !insertedRow_)
    return;
  const auto key = static_cast<std::uint32_t>(currentEventWParam());
  if (key == backspaceKey) {
    backspace();
  } else if (key == enterKey) {
    if (signIn()) raiseAlive("hit");
  } else if (key == upKey || key == downKey) {
    if (typed_.empty()) select(selected_ + (key == upKey ? -1 : 1));
  } else if (key == controlR) {
    removeSelected();
  } else if ((key > 32 && key <= 127) || (key == 32 && !typed_.empty())) {
    typeCharacter(static_cast<char>(key));
  }
}

void signin::typeCharacter(char c)
{
  // The first typed letter is capitalised.
  if (typed_.empty() && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string candidate = typed_ + c;
  const auto matches = [&](const std::string& name) {
    return name.compare(0, candidate.size(), candidate) == 0;
  };
  // A 100th name is not added by typing either.
  const bool wouldAdd = !newEntry_ && std::none_of(names_.begin(), names_.end(), matches);
  // Too long, too wide for a row, or a new name in a full list: a beep, and the key is dropped.
  if (typed_.size() >= maxTyped || !fitsRow(candidate) ||
      (wouldAdd && entryCount() >= maxEntries)) {
    MessageBeep(0);
    return;
  }
  typed_ = candidate;
  // Set before cSignin is raised, so keys wait until the script clears it.
  keyWait_ = true;
  invalidate();
  if (!raiseAlive("cSignin")) return;
  lookUpTyped();
}

void signin::lookUpTyped()
{
  // While a new entry is being edited, its row's text is replaced in place; names_ is not
  // re-sorted until sign-in.
  if (newEntry_) {
    names_[static_cast<std::size_t>(selected_ - 1)] = typed_;
    invalidate();
    return;
  }
  // Selects the first name that starts with the typed text.
  for (int i = 0; i < entryCount(); ++i) {
    if (names_[static_cast<std::size_t>(i)].compare(0, typed_.size(), typed_) == 0) {
      select(i + 1);
      return;
    }
  }
  // No name matches, so the text becomes a new entry at its sorted place.
  insertInOrder(typed_);
  newEntry_ = true;
  if (!updateSlider()) return;
  select(static_cast<int>(std::find(names_.begin(), names_.end(), typed_) - names_.begin()) + 1);
  // cCancel is raised only when keyWait_ was cleared, as clear does.
  if (!keyWait_) raiseAlive("cCancel");
}

void signin::backspace()
{
  if (typed_.empty()) return;
  typed_.pop_back();
  if (!typed_.empty()) {
    lookUpTyped();
    return;
  }
  // Removing the last character also removes the new entry's row.
  if (newEntry_) names_.erase(names_.begin() + (selected_ - 1));
  newEntry_ = insertedRow_ = false;
  if (!updateSlider()) return;
  select(1);
  raiseAlive("noName");
}

void signin::removeSelected()
{
  // A new entry, or a selection past the list, is never removed.
  if (newEntry_ || selected_ > entryCount()) return;
  // Only a yes answer removes the entry.
  if (alertBox(removeQuestion, 0x3004, "Alert") != IDYES) return;
  if (users_->removeUser(entry(selected_).c_str())) {
    // Saved at once, so the removal stands even if the session ends here.
    store_->save();
    names_.erase(names_.begin() + (selected_ - 1));
    if (!updateSlider()) return;
    // Re-selecting the same number clamps it to the shorter list.
    select(selected_);
  }
  // Raised whether or not the store found the name.
  raiseAlive("killedUser");
}

bool signin::signIn()
{
  if (disabled_) return false;
  std::string name = selected_ <= entryCount() ? entry(selected_) : std::string();
  // Trailing spaces are trimmed; for an all-space name find_last_not_of gives npos, npos+1 is 0,
  // and the name becomes empty.
  name.erase(name.find_last_not_of(' ') + 1);
  // The trimmed name replaces the row's text.
  if (selected_ <= entryCount()) names_[static_cast<std::size_t>(selected_ - 1)] = name;
  if (name.empty()) {
    alertBox(emptyMessage, 0x3000, "Alert");
    result_ = noNameTyped;
    return false;
  }
  // The name is compared with every row but the selected one.
  for (int i = 1; i <= entryCount(); ++i) {
    if (i != selected_ && entry(i) == name) {
      // No sign-in: the script still reads the result of the last one.
      alertBox(duplicateMessage, 0x3000, "Alert");
      return false;
    }
  }
  // Sorted before signing in, with the selection re-found by name.
  sortNames();
  // signInUser returns 0 when it added the name, which makes this a new user.
  result_ = users_->signInUser(name.c_str()) == 0 ? newUser : existingUser;
  store_->save();
  typed_.clear();
  newEntry_ = insertedRow_ = false;
  hide();
  loseFocus();
  // Stays disabled until the script calls enable.
  disabled_ = true;
  return true;
}

void signin::newPlayer()
{
  // The full list is checked before an empty row is inserted.
  if (entryCount() >= maxEntries) {
    alertBox(fullMessage, 0x3000, "Alert");
    return;
  }
  if (insertedRow_) return;
  // The empty row goes at the top and is edited as the new entry.
  names_.insert(names_.begin(), std::string());
  insertedRow_ = newEntry_ = true;
  typed_.clear();
  top_ = 0;
  if (!updateSlider()) return;
  select(1);
}

int signin::rowAt(const OMPoint& point) const
{
  for (int i = 0; i < rowCount; ++i)
    if (rows_[static_cast<std::size_t>(i)].containsPoint(point)) return i;
  // -1 for a point outside every row.
  return -1;
}

void signin::onMouseDown()
{
  const int row = rowAt(currentEventMousePoint());
  const int number = top_ + row + 1;
  // Clicks on empty rows, and clicks while typing, do nothing.
  if (row < 0 || number > entryCount() || entry(number).empty() || !typed_.empty()) return;
  select(number);
}

void signin::onDoubleClick()
{
  const int row = rowAt(currentEventMousePoint());
  const int number = top_ + row + 1;
  if (row < 0 || number > entryCount() || entry(number).empty()) return;
  // While typing, a double-click signs in the current selection, not the clicked row.
  if (typed_.empty()) select(number);
  if (signIn()) raiseAlive("hit");
}

void signin::paint()
{
  OMMemCanvas* canvas = windowCanvas();
  if (!canvas) return;
  // The canvas's pens are restored when kept goes out of scope.
  const ScopedCanvasPens kept(*canvas);
  canvas->setFrame(false);
  canvas->setFill(true);
  canvas->setFont(font_);
  const OMFont* font = canvas->font();
  for (int i = 0; i < rowCount; ++i) {
    const OMRect& area = rows_[static_cast<std::size_t>(i)];
    const int number = top_ + i + 1;
    // Every row is filled, including rows below the last entry.
    canvas->setFillColor(number == selected_ ? selectedBackground : rowBackground);
    canvas->drawRect(area);
    if (number > entryCount()) continue;
    // Centres the text: a 20-pixel row with ascent 10 and descent 2 puts the baseline 14 below the
    // row's top.
    const int baseline =
        area.top() + (area.height() + (font ? font->ascent() - font->descent() : 0)) / 2;
    canvas->setTextColor(nameColor);
    canvas->drawText(area.left() + textInset, baseline, entry(number).c_str());
    if (number == selected_ && !typed_.empty()) {
      canvas->setTextColor(typedColor);
      // The typed text is drawn over the selected name in its own colour.
      canvas->drawText(area.left() + textInset, baseline, typed_.c_str());
    }
  }
  // The font is cleared from the canvas before the pens are restored.
  canvas->setFont(nullptr);
}

OMWord signin::getIsNew(OMWord buffer)
{
  return writeNumber(buffer, result_);
}

OMWord signin::startMember()
{
  // The sign-in's result is ignored, and no hit event is raised here.
  signIn();
  return 1;
}

OMWord signin::newPlayerMember()
{
  newPlayer();
  return 1;
}

OMWord signin::cancelMember()
{
  // Rebuilds the list from the store, dropping any typed text or inserted row.
  reload();
  return 1;
}

OMWord signin::clearMember()
{
  // Lets keys through again and takes back focus.
  keyWait_ = false;
  setFocus();
  return 1;
}

OMWord signin::enableMember()
{
  disabled_ = false;
  setFocus();
  return 1;
}

OMWord signin::disableMember()
{
  // Only the flag changes: keys and signIn check it.
  disabled_ = true;
  return 1;
}
