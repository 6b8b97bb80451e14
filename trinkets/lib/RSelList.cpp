/*
 * A scrollable, sorted list of short text entries that a script fills one character at a time.
 * Typed text either highlights the first entry it begins, or grows a new entry at its sorted
 * place, and a started entry can be edited freely. mode_ moves among browsing, matching, growing
 * and starting: addChar, deleteChar, startNewEntry and deleteEntry switch it, and the scroll and
 * highlight members act only while browsing. highlight_ and topLine_ are indexes into entries_,
 * and recentre brings the highlight back into the visibleLines_ rows shown from topLine_. paint
 * draws those rows in the colours and font the script properties set, and the entrySelected and
 * listFull events report a double-clicked row and a refused new entry.
 */
#include "trinkets/lib/RSelList.h"

#include <algorithm>
#include <cstdlib>

#include "framework/OMFont.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMNFNTFont.h"
#include "framework/OMSysFont.h"
#include "framework/OMSystem.h"
#include "framework/OMTTFont.h"
#include "trinkets/lib/ScopedCanvasPens.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Pairs the script class name "RSelList" with create.
TrinketRecord record("RSelList", &RSelList::create);

// Lower-case letters and their capitals: a-z, then accented letters of the Mac character set.
constexpr unsigned char lowerCase[] =
    "abcdefghijklmnopqrstuvwxyz"
    "\x88\x89\x8D\x8E\x8F\x90\x91\x95\x94\x9D\x99";
// Each capital stands at the same index as its lower-case letter, so one index maps between the
// two tables.
constexpr unsigned char upperCase[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\xCB\xE5\x82\x83\xE9\xE6\xE8\xEC\xEB\xF4\xEF";
// Each table holds 37 letters plus the terminating zero; equal sizes keep the two tables paired
// index for index.
static_assert(sizeof lowerCase == 38 && sizeof upperCase == 38);

// Returns the capital of a listed lower-case letter; digits, punctuation, capitals and any other
// character come back unchanged.
char capitalOf(char c)
{
  // The i + 1 bound leaves out the terminating zero, so a zero character never matches a table
  // entry.
  for (std::size_t i = 0; i + 1 < sizeof lowerCase; ++i)
    if (static_cast<unsigned char>(c) == lowerCase[i]) return static_cast<char>(upperCase[i]);
  return c;
}

// An empty prefix begins every entry, and an entry shorter than the prefix never matches it.
bool beginsWith(const std::string& entry, const std::string& prefix)
{
  return entry.compare(0, prefix.size(), prefix) == 0;
}

int textNumber(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

}  // namespace

// There is no opener until one is set, and until then textFontID does nothing.
RSelList::FontOpener RSelList::fontOpener_ = nullptr;

RSelList::RSelList(int x, int y, int width, int height, OMTrinketWindow* host)
    : OMTrinket(host, 2), font_(std::make_unique<OMSysFont>())
{
  // Right and bottom are summed in 64 bits and then clamped, so a large width or height cannot
  // overflow an int.
  setRect(OMRect(x, y, clampCoordinate(std::int64_t(x) + width),
                 clampCoordinate(std::int64_t(y) + height)));
  setTouchy(1);
  setMovable(0);
  // The line height comes from the system font and is set before any paint or click needs it.
  setLineHeight();
}

RSelList::~RSelList()
{
  // The font is detached from the window's canvas before it is destroyed.
  replaceFont(nullptr);
}

std::unique_ptr<OMScriptableObject> RSelList::create()
{
  int values[4];
  // Arguments come off in order: x, y, width, height.
  for (int& value : values)
    value = coordinateOf(popScriptArg());
  return std::make_unique<RSelList>(values[0], values[1], values[2], values[3],
                                    OMTrinketWindow::mainHost());
}

void RSelList::registerMembers()
{
  using Link = OMLinkToObj<RSelList>;
  using L = RSelList;
  // A null member pointer passes a null link, so the colours and textFontID have only a setter,
  // and the can… and state queries only a getter.
  const auto property = [this](const char* name, Link::MemberFnWithArg set,
                               Link::MemberFnWithArg get) {
    const Link setter(this, set, 0), getter(this, get, 0);
    addProperty(name, set ? &setter : nullptr, get ? &getter : nullptr);
  };
  property("canAddChar", nullptr, &L::canAddChar);
  property("canDeleteChar", nullptr, &L::canDeleteChar);
  property("canMoveHighlightDown", nullptr, &L::canMoveDown);
  property("canMoveHighlightUp", nullptr, &L::canMoveUp);
  property("canScrollListDown", nullptr, &L::canScrollDown);
  property("canScrollListUp", nullptr, &L::canScrollUp);
  property("currentEntry", &L::setCurrentEntry, &L::getCurrentEntry);
  property("drawBackground", &L::setDrawBackground, &L::getDrawBackground);
  property("deletedEntry", nullptr, &L::getDeletedEntry);
  property("entryIsNew", nullptr, &L::getEntryIsNew);
  property("entryIsValid", nullptr, &L::getEntryIsValid);
  property("highlightedBackgroundColor", &L::setColor<&L::highlightedBackgroundColor_>, nullptr);
  property("listBackgroundColor", &L::setColor<&L::listBackgroundColor_>, nullptr);
  property("listIsFull", nullptr, &L::getListIsFull);
  property("matchedTextColor", &L::setColor<&L::matchedTextColor_>, nullptr);
  property("normalTextColor", &L::setColor<&L::normalTextColor_>, nullptr);
  property("notifyDeleted", nullptr, &L::getNotifyDeleted);
  property("selectedTextColor", &L::setColor<&L::selectedTextColor_>, nullptr);
  property("textFont", &L::setTextFont, &L::getTextFont);
  property("textFontID", &L::setTextFontID, nullptr);
  property("textSize", &L::setTextSize, &L::getTextSize);
  property("textStyle", &L::setTextStyle, &L::getTextStyle);
  property("visibleLines", &L::setVisibleLines, &L::getVisibleLines);
  addMethod("addChar", Link(this, &L::addCharMember));
  addMethod("addListEntry", Link(this, &L::addListEntryMember));
  addMethod("deleteChar", Link(this, &L::deleteCharMember));
  addMethod("deleteEntry", Link(this, &L::deleteEntryMember));
  addMethod("moveHighlightDown", Link(this, &L::moveHighlightDown));
  addMethod("moveHighlightUp", Link(this, &L::moveHighlightUp));
  addMethod("scrollListLineDown", Link(this, &L::scrollListLineDown));
  addMethod("scrollListLineUp", Link(this, &L::scrollListLineUp));
  addMethod("scrollListPageDown", Link(this, &L::scrollListPageDown));
  addMethod("scrollListPageUp", Link(this, &L::scrollListPageUp));
  addMethod("startNewEntry", Link(this, &L::startNewEntryMember));
  addEvent("entrySelected");
  addEvent("listFull");
}

// True when the highlight's row is above topLine_, or at or past the first row below the window.
bool RSelList::isOutsideWindow() const
{
  return highlight_ < topLine_ || highlight_ >= topLine_ + visibleLines_;
}

// Puts the highlight in the middle row, then clamps so the window neither runs past the last entry
// nor starts before 0. Example: 20 entries, 5 lines, highlight 18: 18 − 2 = 16, capped at 20 − 5 =
// 15, so rows 15 to 19 show. With fewer entries than lines, the max sets topLine_ to 0.
void RSelList::recentre()
{
  topLine_ = highlight_ - visibleLines_ / 2;
  topLine_ = std::min(topLine_, entryCount() - visibleLines_);
  topLine_ = std::max(topLine_, 0);
}

void RSelList::recentreIfNeeded()
{
  // Also recentres when a removal has left a window that runs past the last entry.
  if (isOutsideWindow() || topLine_ > entryCount() - visibleLines_) recentre();
}

// Returns the first entry whose first text.size() characters compare at or after text, which in
// the sorted list is where text would go. Example: for ["Boston","Chicago"], "Ca" gives 1, since
// "Ch" follows "Ca". Returns entryCount() when every entry comes before.
int RSelList::lowerBound(const std::string& text) const
{
  for (int i = 0; i < entryCount(); ++i)
    if (entries_[i].compare(0, text.size(), text) >= 0) return i;
  return entryCount();
}

// Returns the first entry other than skip that begins with text, or entryCount() when none does.
int RSelList::firstStartingWith(const std::string& text, int skip) const
{
  for (int i = 0; i < entryCount(); ++i)
    if (i != skip && beginsWith(entries_[i], text)) return i;
  return entryCount();
}

// Used to mark a started entry invalid while it duplicates another entry.
bool RSelList::isUniqueExceptHighlight(const std::string& text) const
{
  for (int i = 0; i < entryCount(); ++i)
    if (i != highlight_ && entries_[i] == text) return false;
  return true;
}

void RSelList::insertEntry(int index, const std::string& text)
{
  // The index is clamped to 0..entryCount() and the text cut to maxLength before it goes in.
  entries_.insert(entries_.begin() + std::clamp(index, 0, entryCount()), text.substr(0, maxLength));
}

void RSelList::removeEntry(int index)
{
  // Out-of-range indexes, such as a highlight on an empty list, do nothing.
  if (index >= 0 && index < entryCount()) entries_.erase(entries_.begin() + index);
}

// Returns 0 when the character was taken, 1 when the text already holds maxLength characters, 2
// for a leading space, 3 for a second space in a row, and 4 when a new entry would be needed but
// the list is full.
int RSelList::addChar(const char* text)
{
  if (editText_.size() >= maxLength) return 1;
  char c = text ? text[0] : '\0';
  if (c == ' ') {
    if (editText_.empty()) return 2;
    if (editText_.back() == ' ') return 3;
  }
  // The first letter and each letter after a space or hyphen are capitalised: typing "new york"
  // gives "New York".
  if (editText_.empty() || editText_.back() == ' ' || editText_.back() == '-') c = capitalOf(c);
  // A null or empty argument adds nothing but still reruns the search below.
  if (c) editText_ += c;
  int result = 0;
  switch (mode_) {
    case browsing:
    case matching: {
      // Example: with entries ["Boston","Chicago"], "C" finds index 1 and begins "Chicago", so the
      // mode becomes matching with 1 highlighted. "Ca" also finds 1 but does not begin it, so "Ca"
      // is inserted at 1 as a growing entry before "Chicago".
      const int i = lowerBound(editText_);
      if (entryCount() > 0 && i < entryCount() && beginsWith(entries_[i], editText_)) {
        mode_ = matching;
        highlight_ = i;
      } else if (entryCount() < maxEntries) {
        mode_ = growing;
        highlight_ = i;
        insertEntry(i, editText_);
      } else {
        // The character is taken back off, so the typed text stays the prefix of the highlighted
        // match.
        if (c) editText_.pop_back();
        result = 4;
      }
      recentreIfNeeded();
      entryValid_ = 1;
      break;
    }
    case growing:
      // A growing or started entry is rewritten in place and never moved, even when its new text
      // sorts elsewhere.
      if (highlight_ < entryCount()) entries_[highlight_] = editText_;
      break;
    case starting:
      if (highlight_ < entryCount()) entries_[highlight_] = editText_;
      // A started entry is valid only while no other entry has the same text.
      entryValid_ = isUniqueExceptHighlight(editText_) ? 1 : 0;
      break;
  }
  redraw();
  return result;
}

// Removes the last typed character and undoes its effect in each mode; browsing has no typed text,
// so nothing more changes there.
void RSelList::deleteChar()
{
  if (!editText_.empty()) editText_.pop_back();
  switch (mode_) {
    case browsing:
      return;
    case matching:
      if (!editText_.empty()) {
        highlight_ = firstStartingWith(editText_);
        recentreIfNeeded();
        entryValid_ = entryCount() > 0 ? 1 : 0;
      } else {
        mode_ = browsing;
      }
      break;
    case growing:
      if (!editText_.empty()) {
        // Once the shorter text begins another entry, the growing entry is dropped and that entry
        // matched instead. Example: ["Boston","Ca","Chicago"] with "Ca" growing at 1; deleting "a"
        // finds "Chicago" at 2, removes index 1, and the shift turns 2 into 1.
        int j = firstStartingWith(editText_, highlight_);
        if (j == entryCount()) {
          if (highlight_ < entryCount()) entries_[highlight_] = editText_;
        } else {
          mode_ = matching;
          removeEntry(highlight_);
          // Removing the growing entry moves every later entry up by one, so a match after it must
          // shift too.
          if (j > highlight_) --j;
          highlight_ = j;
          recentreIfNeeded();
        }
        entryValid_ = 1;
      } else {
        // With all typed text gone, the growing entry is removed and the list returns to its top.
        mode_ = browsing;
        removeEntry(highlight_);
        topLine_ = 0;
        highlight_ = 0;
        entryValid_ = entryCount() >= 1 ? 1 : 0;
      }
      break;
    case starting:
      if (!editText_.empty()) {
        if (highlight_ < entryCount()) entries_[highlight_] = editText_;
        entryValid_ = isUniqueExceptHighlight(editText_) ? 1 : 0;
      } else {
        mode_ = browsing;
        removeEntry(highlight_);
        // Keeps the highlight on the last entry when the removed entry was at the end.
        if (highlight_ >= entryCount() && entryCount() > 0) highlight_ = entryCount() - 1;
        recentreIfNeeded();
        entryValid_ = entryCount() > 0 ? 1 : 0;
      }
      break;
  }
  redraw();
}

// Begins an entry that the script then types freely, without prefix matching. From browsing it is
// an empty entry at the top; from matching it is a copy of the typed text at the highlight. A
// growing entry simply becomes started, and a started one is left alone.
void RSelList::startNewEntry()
{
  switch (mode_) {
    case browsing:
    case matching:
      if (entryCount() >= maxEntries) {
        raise("listFull");
        return;
      }
      if (mode_ == browsing) {
        highlight_ = 0;
        insertEntry(0, "");
        topLine_ = 0;
        entryValid_ = 0;
      } else {
        const bool same = highlight_ < entryCount() && entries_[highlight_] == editText_;
        // A copy of text that already equals the highlighted entry starts invalid, as a duplicate.
        entryValid_ = same ? 0 : 1;
        insertEntry(highlight_, editText_);
      }
      mode_ = starting;
      redraw();
      break;
    case growing:
      mode_ = starting;
      break;
    default:
      break;
  }
}

// Inserts text at its sorted place in byte order, so prefix search keeps working; a full list
// raises listFull instead.
void RSelList::addListEntry(const char* text)
{
  if (entryCount() >= maxEntries) {
    raise("listFull");
    return;
  }
  // Entries hold 16 characters: a longer text is cut.
  const std::string entry = std::string(text ? text : "").substr(0, maxLength);
  int i = 0;
  // Stops at the first entry not less than the new one, so an equal entry already present ends up
  // after it.
  while (i < entryCount() && entries_[i] < entry)
    ++i;
  insertEntry(i, entry);
  // The entry being typed moves with the others, so that the typing never lands on another.
  if ((mode_ == growing || mode_ == starting) && i <= highlight_) ++highlight_;
  if (mode_ == browsing) entryValid_ = 1;
  // Redraws only when the new entry can show: the whole list fits, or it landed within the visible
  // rows.
  if (entryCount() <= visibleLines_ || (topLine_ <= i && i < topLine_ + visibleLines_)) redraw();
}

// Removes the highlighted entry and returns to browsing. An entry that existed before is reported
// through deletedEntry and notifyDeleted; cancelling a growing or started entry clears
// notifyDeleted instead, so the script can tell the two cases apart.
void RSelList::deleteEntry()
{
  if (entryCount() == 0) return;
  const bool inRange = highlight_ >= 0 && highlight_ < entryCount();
  if (mode_ == browsing || mode_ == matching) {
    deletedEntry_ = inRange ? entries_[highlight_] : std::string();
    notifyDeleted_ = 1;
  } else {
    notifyDeleted_ = 0;
  }
  removeEntry(highlight_);
  mode_ = browsing;
  if (highlight_ >= entryCount() && entryCount() >= 1) highlight_ = entryCount() - 1;
  recentreIfNeeded();
  editText_.clear();
  entryValid_ = entryCount() >= 1 ? 1 : 0;
  redraw();
}

// Returns the window row under the mouse, or −1 when the press is outside, below the entries, or
// made while an entry is being typed.
int RSelList::pressedRow() const
{
  if (mode_ != browsing && mode_ != matching) return -1;
  const OMPoint point = currentEventMousePoint();
  if (!containsPoint(point)) return -1;
  // Truncated toward zero: the pixels above the first line's descent are its row too.
  const int row = (point.y - y() - font_->descent()) / lineHeight_;
  // Example: line height 16 and descent 4: a press 20 pixels below the top gives (20 − 4) / 16 =
  // row 1.
  if (row < 0 || row >= visibleLines_ || topLine_ + row >= entryCount()) return -1;
  return row;
}

void RSelList::onMouseDown()
{
  const int row = pressedRow();
  if (row < 0) return;
  // A click ends any matching: the clicked entry is highlighted and the typed text dropped.
  mode_ = browsing;
  highlight_ = topLine_ + row;
  editText_.clear();
  redraw();
}

void RSelList::onDoubleClick()
{
  // entrySelected is raised only on a row that pressedRow accepts.
  if (pressedRow() >= 0) raise("entrySelected");
}

void RSelList::paint()
{
  OMMemCanvas* canvas = windowCanvas();
  if (!canvas) return;
  const ScopedCanvasPens kept(*canvas);
  canvas->setFrame(false);
  canvas->setFill(true);
  if (drawBackground_ == 1) {
    canvas->setFillColor(listBackgroundColor_);
    canvas->drawRect(rect());
  }
  // The list's font is the canvas's for the paint only: a text made later without a font of
  // its own takes the canvas's, and must not be left holding this one when the list goes.
  OMFont* previous = canvas->font();
  canvas->setFont(font_.get());
  const auto text = [&](const OMRGBColor& color, const std::string& s, int tx, int ty) {
    canvas->setTextColor(color);
    canvas->drawText(tx, ty, s.c_str());
  };
  // Lines past the last entry and the highlight show nothing: however many lines a script
  // asks to see, only those are walked.
  const auto end = static_cast<int>(std::min<std::int64_t>(std::int64_t(topLine_) + visibleLines_,
                                                           std::max(entryCount(), highlight_ + 1)));
  // Example: an empty list with highlight 0 gives end = min(topLine_ + lines, 1) = 1, so only the
  // highlight bar is drawn.
  for (int i = topLine_; i < end; ++i) {
    const int row = i - topLine_;
    // Text baselines fall at the bottom of each line (row 0 at y + lineHeight_), 10 pixels in from
    // the left.
    const int tx = x() + 10, ty = y() + (row + 1) * lineHeight_;
    if (i == highlight_) {
      OMRect bar(x(), y(), rect().right(), y() + lineHeight_);
      // The bar is moved down by the descent, so it covers its row's descenders and matches the
      // rows pressedRow uses.
      bar.offset(0, row * lineHeight_ + font_->descent());
      canvas->setFillColor(highlightedBackgroundColor_);
      canvas->drawRect(bar);
      // A highlight past the last entry shows an empty bar.
      if (i >= entryCount()) continue;
      if (mode_ == browsing || mode_ == matching) text(selectedTextColor_, entries_[i], tx, ty);
      // While matching, the typed prefix is drawn again over the start of the entry in the matched
      // colour.
      if (mode_ == matching) text(matchedTextColor_, editText_, tx, ty);
      if (mode_ == growing || mode_ == starting) text(matchedTextColor_, entries_[i], tx, ty);
    } else if (i < entryCount()) {
      text(normalTextColor_, entries_[i], tx, ty);
    }
  }
  canvas->setFont(previous);
}

void RSelList::setLineHeight()
{
  // Kept at 1 or more, so pressedRow never divides by zero.
  lineHeight_ = std::max(1, font_->ascent() + font_->descent() + font_->leading());
}

void RSelList::replaceFont(std::unique_ptr<OMFont> font)
{
  // The canvas must drop the old font before font_ is replaced and the old font destroyed.
  if (OMMemCanvas* canvas = windowCanvas(); canvas && canvas->font() == font_.get())
    canvas->setFont(nullptr);
  font_ = std::move(font);
  // A null font comes from the destructor; there is then nothing to measure or draw.
  if (!font_) return;
  setLineHeight();
  redraw();
}

OMWord RSelList::canAddChar(OMWord buffer)
{
  return writeNumber(buffer, editText_.size() < maxLength ? 1 : 0);
}

OMWord RSelList::canDeleteChar(OMWord buffer)
{
  return writeNumber(buffer, mode_ == starting || !editText_.empty() ? 1 : 0);
}

// The movement and scroll queries answer 1 only while browsing, in step with the members that act
// only in that mode.
OMWord RSelList::canMoveDown(OMWord buffer)
{
  return writeNumber(buffer, mode_ == browsing && highlight_ < entryCount() - 1 ? 1 : 0);
}

OMWord RSelList::canMoveUp(OMWord buffer)
{
  return writeNumber(buffer, mode_ == browsing && highlight_ > 0 ? 1 : 0);
}

OMWord RSelList::canScrollDown(OMWord buffer)
{
  // Example: 12 entries and 5 lines allow topLine_ to go as far as 7.
  return writeNumber(buffer, mode_ == browsing && topLine_ < entryCount() - visibleLines_ ? 1 : 0);
}

OMWord RSelList::canScrollUp(OMWord buffer)
{
  return writeNumber(buffer, mode_ == browsing && topLine_ > 0 ? 1 : 0);
}

OMWord RSelList::getCurrentEntry(OMWord buffer)
{
  // Empty while no valid entry is highlighted, as with a duplicate started entry or an empty list.
  const bool shown = entryValid_ == 1 && highlight_ >= 0 && highlight_ < entryCount();
  return writeText(buffer, shown ? entries_[highlight_].c_str() : "");
}

// Only while browsing: highlights the first entry that begins the given text and centres it. With
// no match, the highlight returns to 0.
OMWord RSelList::setCurrentEntry(OMWord text)
{
  if (mode_ != browsing) return 1;
  const int found = firstStartingWith(reinterpret_cast<const char*>(text));
  if (found == entryCount()) {
    highlight_ = 0;
    return 1;
  }
  highlight_ = found;
  recentre();
  redraw();
  return 1;
}

OMWord RSelList::getDrawBackground(OMWord buffer)
{
  return writeNumber(buffer, drawBackground_);
}

OMWord RSelList::setDrawBackground(OMWord text)
{
  drawBackground_ = textNumber(text);
  redraw();
  return 1;
}

OMWord RSelList::getDeletedEntry(OMWord buffer)
{
  // deletedEntry reads empty unless the last deleteEntry removed an entry that already existed.
  return writeText(buffer, notifyDeleted_ == 1 ? deletedEntry_.c_str() : "");
}

OMWord RSelList::getEntryIsNew(OMWord buffer)
{
  return writeNumber(buffer, mode_ == growing || mode_ == starting ? 1 : 0);
}

OMWord RSelList::getEntryIsValid(OMWord buffer)
{
  return writeNumber(buffer, entryValid_);
}

OMWord RSelList::getListIsFull(OMWord buffer)
{
  return writeNumber(buffer, entryCount() == maxEntries ? 1 : 0);
}

OMWord RSelList::getNotifyDeleted(OMWord buffer)
{
  return writeNumber(buffer, notifyDeleted_);
}

// Channels as 16-bit values when red and green come first; else a palette index.
template <OMRGBColor RSelList::*Field>
OMWord RSelList::setColor(OMWord text)
{
  // The setter's own text is read first and becomes blue; red and green are the two arguments
  // popped after it. An empty red argument selects the palette index instead.
  const int value = textNumber(text);
  const std::string red = popScriptArg();
  const std::string green = popScriptArg();
  if (!red.empty()) {
    // Each channel is cut to 16 bits, so a value above 65535 wraps.
    this->*Field = OMRGBColor(static_cast<std::uint16_t>(readDecimalInteger(red.c_str())),
                              static_cast<std::uint16_t>(readDecimalInteger(green.c_str())),
                              static_cast<std::uint16_t>(value));
  } else {
    this->*Field = OMRGBColor::fromIndex(value);
  }
  return 1;
}

OMWord RSelList::getTextFont(OMWord buffer)
{
  return writeText(buffer, font_->name().c_str());
}

OMWord RSelList::setTextFont(OMWord text)
{
  // The font is named by the text and has size and style 0 until textSize and textStyle set them.
  auto font = std::make_unique<OMTTFont>(reinterpret_cast<const char*>(text), nullptr, "", "");
  font->setSize(0);
  font->setStyle(0);
  replaceFont(std::move(font));
  return 1;
}

OMWord RSelList::setTextFontID(OMWord text)
{
  // The opener turns a 16-bit font number into a stream. Without an opener, or when it returns
  // null, the current font is kept.
  if (!fontOpener_) return 1;
  const std::unique_ptr<OMIStream> stream =
      fontOpener_(static_cast<std::uint16_t>(textNumber(text)));
  if (!stream) return 1;
  // The stream is released when this member returns, after the font has been built from it.
  replaceFont(std::make_unique<OMNFNTFont>(stream.get()));
  return 1;
}

OMWord RSelList::getTextSize(OMWord buffer)
{
  return writeNumber(buffer, font_->size());
}

OMWord RSelList::setTextSize(OMWord text)
{
  const int size = textNumber(text);
  // Only a font of the TTF class takes a size, and a zero or negative size is ignored; the line
  // height follows the new size.
  if (!font_->is(OMTTFont::classDescriptor) || size <= 0) return 1;
  font_->setSize(size);
  setLineHeight();
  redraw();
  return 1;
}

OMWord RSelList::getTextStyle(OMWord buffer)
{
  return writeNumber(buffer, font_->style());
}

OMWord RSelList::setTextStyle(OMWord text)
{
  const int style = textNumber(text);
  if (!font_->is(OMTTFont::classDescriptor) || style <= 0) return 1;
  font_->setStyle(style);
  setLineHeight();
  redraw();
  return 1;
}

OMWord RSelList::getVisibleLines(OMWord buffer)
{
  return writeNumber(buffer, visibleLines_);
}

OMWord RSelList::setVisibleLines(OMWord text)
{
  const int lines = textNumber(text);
  // Zero or negative counts are ignored, so the list always shows at least one line.
  if (lines <= 0) return 1;
  visibleLines_ = lines;
  // More lines may show the end of the list from an earlier first line.
  topLine_ = std::clamp(topLine_, 0, std::max(0, entryCount() - visibleLines_));
  redraw();
  return 1;
}

OMWord RSelList::addCharMember()
{
  // The script's result is addChar's code, 0 to 4.
  setScriptResultInt(addChar(popScriptArg()));
  return 1;
}

OMWord RSelList::addListEntryMember()
{
  addListEntry(popScriptArg());
  return 1;
}

OMWord RSelList::deleteCharMember()
{
  deleteChar();
  return 1;
}

OMWord RSelList::deleteEntryMember()
{
  deleteEntry();
  return 1;
}

OMWord RSelList::moveHighlightDown()
{
  // Acts only while browsing. Moving clears any typed text, so the next character starts a fresh
  // search.
  if (mode_ != browsing) return 1;
  if (highlight_ < entryCount() - 1) {
    ++highlight_;
    // Stepping just past the bottom row recentres: with 5 lines from top 0, moving to 5 gives top
    // 3 when there are at least 8 entries.
    if (highlight_ == topLine_ + visibleLines_) recentre();
  }
  editText_.clear();
  redraw();
  return 1;
}

OMWord RSelList::moveHighlightUp()
{
  if (mode_ != browsing) return 1;
  if (highlight_ >= 1) {
    --highlight_;
    if (highlight_ < topLine_) recentre();
  }
  editText_.clear();
  redraw();
  return 1;
}

OMWord RSelList::scrollListLineDown()
{
  if (mode_ != browsing || topLine_ >= entryCount() - visibleLines_) return 1;
  ++topLine_;
  // The highlight follows the window when it would scroll off the top.
  if (highlight_ < topLine_) highlight_ = topLine_;
  redraw();
  return 1;
}

OMWord RSelList::scrollListLineUp()
{
  if (mode_ != browsing || topLine_ <= 0) return 1;
  --topLine_;
  // A highlight on the row that just left the bottom moves up with the window.
  if (highlight_ == topLine_ + visibleLines_) --highlight_;
  redraw();
  return 1;
}

OMWord RSelList::scrollListPageDown()
{
  if (mode_ != browsing || topLine_ >= entryCount() - visibleLines_) return 1;
  // Example: 12 entries, 5 lines, top 5: min(10, 7) puts rows 7 to 11 in view.
  topLine_ = std::min(topLine_ + visibleLines_, entryCount() - visibleLines_);
  if (highlight_ < topLine_) highlight_ = topLine_;
  redraw();
  return 1;
}

OMWord RSelList::scrollListPageUp()
{
  if (mode_ != browsing || topLine_ <= 0) return 1;
  topLine_ = std::max(topLine_ - visibleLines_, 0);
  // A highlight below the new window moves to its last row.
  if (highlight_ >= topLine_ + visibleLines_) highlight_ = topLine_ + visibleLines_ - 1;
  redraw();
  return 1;
}

OMWord RSelList::startNewEntryMember()
{
  startNewEntry();
  return 1;
}
