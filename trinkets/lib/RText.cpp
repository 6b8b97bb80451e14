/*
 * Draws a text string as a trinket in one of two modes. In box mode the rectangle is given, lines
 * wrap to its width and the block is centred vertically. In point mode the rectangle is worked out
 * from the font's bounds around an anchor. Every change goes through refresh, which invalidates
 * the old area, lays out the lines again when breaks can move, recomputes the point-mode rectangle
 * and invalidates the new area. paint and stamp both draw through drawInto. A font is borrowed,
 * owned or taken through a class-wide hook, and releaseFont gives each back the matching way.
 */
#include "trinkets/lib/RText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/OMCanvas.h"
#include "framework/OMCursor.h"
#include "framework/OMEdition.h"
#include "framework/OMFont.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMNFNTFont.h"
#include "framework/OMSysFont.h"
#include "framework/OMTTFont.h"
#include "trinkets/lib/ScriptColorChannel.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Registers create under the script class name "RText".
TrinketRecord record("RText", &RText::create);

// These hooks stay null until their setters run, and each caller falls back without one. Cursors
// are then made and owned here, a font by name becomes an owned TrueType font, and a font by id
// leaves the current font. Hooked fonts are then not handed back.
RText::CursorHook cursorHook = nullptr;
RText::FontCopyHook fontCopyHook = nullptr;
RText::FontByIdHook fontByIdHook = nullptr;
RText::FontByNameHook fontByNameHook = nullptr;
RText::FontReleaseHook fontReleaseHook = nullptr;

// A function-local static, so the link exists before first use; tellDeletion passes it on both
// destruction and drop.
std::unique_ptr<OMLink>& deletionHook()
{
  static std::unique_ptr<OMLink> hook;
  return hook;
}

using Link = OMLinkToObj<RText>;

// A null word reads as an empty string.
const char* textOf(OMWord word)
{
  const char* text = reinterpret_cast<const char*>(word);
  return text ? text : "";
}

int numberOf(OMWord word)
{
  return readDecimalInteger(textOf(word));
}

// "set t color 5" is palette entry 5; "set t color 65535 32768 0" is red, green and blue.
OMRGBColor scriptColor(OMWord value)
{
  // A single value takes the palette branch because the next argument is empty. With three values,
  // the value word is used as blue and the two popped arguments as red and green.
  const char* red = popScriptArg();
  if (!*red) return OMRGBColor::fromIndex(numberOf(value));
  const char* green = popScriptArg();
  return OMRGBColor(scriptColorChannel(red), scriptColorChannel(green),
                    scriptColorChannel(textOf(value)));
}

// Lines further off than this lie outside every canvas; drawing them could only overflow.
constexpr std::int64_t drawLimit = 1 << 24;

}  // namespace

RText::RText(OMFont* font, const OMRGBColor& color, OMTrinketWindow* host)
    : OMTrinket(host, 2), textColor_(color)
{
  // A null font borrows whatever font the window's canvas has, which may itself be null.
  font_ = font ? font : canvasFont();
}

RText::RText(const char* text, const OMRect& rect, OMFont* font, const OMRGBColor& color, int wrap,
             OMTrinketWindow* host)
    : RText(font, color, host)
{
  // Box text is always centred horizontally and wraps as asked. The rectangle is set before the
  // text, so the first layout wraps to its width.
  center_ = 1;
  wrap_ = wrap;
  setRect(rect);
  setText(text);
}

RText::RText(const char* text, const OMPoint& point, OMFont* font, const OMRGBColor& color,
             int center, OMTrinketWindow* host)
    : RText(font, color, host)
{
  center_ = center;
  // The mode and anchor are set before the text, so the refresh inside setText builds the
  // rectangle from the font bounds around the anchor.
  pointMode_ = true;
  anchor_ = point;
  setText(text);
}

RText::RText(const RText& other)
    : OMTrinket(other),
      center_(other.center_),
      outline_(other.outline_),
      pointMode_(other.pointMode_),
      wrap_(other.wrap_),
      inkLeft_(other.inkLeft_),
      outlineColor_(other.outlineColor_),
      textColor_(other.textColor_),
      anchor_(other.anchor_),
      text_(other.text_)
{
  // A font taken through a hook is taken again for the copy; a borrowed one is shared. An
  // owned font goes with its owner, so the copy falls back to the canvas's.
  if (other.font_ && other.fontHold_ == hooked && fontCopyHook) {
    font_ = fontCopyHook(other.font_);
    // A hook that returns null leaves the copy borrowing the canvas's font.
    fontHold_ = font_ ? hooked : borrowed;
  } else if (other.fontHold_ == borrowed) {
    font_ = other.font_;
  }
  if (!font_) font_ = canvasFont();
  // The copy has no cursor of its own; one its source made goes with the source.
  if (other.ownsCursor_) {
    setTrackingCursor(defaultTrackingCursor());
    setHoverCursor(defaultHoverCursor());
  }
  // The copy is laid out and placed again with whichever font it ended up with.
  refresh(true);
}

RText::~RText()
{
  // Listeners hear of the deletion before any font or cursor goes.
  tellDeletion(deletionHook().get());
  OMMemCanvas* canvas = windowCanvas();
  // The canvas lets go of this font first, so it keeps no pointer to one that releaseFont may
  // free.
  if (canvas && font_ && canvas->font() == font_) canvas->setFont(nullptr);
  releaseFont();
  if (ownsCursor_) {
    // The pointer is kept, both cursor slots are emptied, and only then is the cursor deleted, so
    // no slot points at freed memory.
    OMCursor* cursor = cursor_;
    setTrackingCursor(nullptr);
    setHoverCursor(nullptr);
    delete cursor;
  }
}

void RText::dropWhileHeld()
{
  // A drop is announced on the same deletion link as destruction.
  tellDeletion(deletionHook().get());
  OMTrinket::dropWhileHeld();
}

std::unique_ptr<OMScriptableObject> RText::create()
{
  // A copy: placing the text may run a script, which takes the arguments' place.
  const std::string text = popScriptArg();
  const int x = readDecimalInteger(popScriptArg());
  const int y = readDecimalInteger(popScriptArg());
  // With b empty, the text is anchored at (x, y) and a is its centre flag. Otherwise a and b are
  // width and height and c is the wrap flag. Example: "Hi" 10 20 100 30 1 gives the box
  // (10,20,110,50) with wrapping on.
  const char* a = popScriptArg();
  const char* b = popScriptArg();
  const char* c = popScriptArg();
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  const OMRGBColor black;
  if (!*b)
    return std::make_unique<RText>(text.c_str(), OMPoint(x, y), nullptr, black,
                                   readDecimalInteger(a), host);
  // The sums are formed in 64 bits and clamped, so a huge width cannot wrap the far edge negative.
  const OMRect box(clampCoordinate(x), clampCoordinate(y),
                   clampCoordinate(std::int64_t(x) + readDecimalInteger(a)),
                   clampCoordinate(std::int64_t(y) + readDecimalInteger(b)));
  return std::make_unique<RText>(text.c_str(), box, nullptr, black, readDecimalInteger(c), host);
}

std::unique_ptr<OMScriptableObject> RText::clone() const
{
  auto copy = std::make_unique<RText>(*this);
  copyMembers(copy.get());
  return copy;
}

void RText::registerMembers()
{
  OMTrinket::registerMembers();
  // A null setter or getter registers the property as write-only or read-only.
  const auto property = [this](const char* name, Link::MemberFnWithArg setter,
                               Link::MemberFnWithArg getter) {
    const Link set(this, setter, 0), get(this, getter, 0);
    addProperty(name, setter ? &set : nullptr, getter ? &get : nullptr);
  };
  // The assessment edition gets its own set: it keeps the base x and y, sets colour by palette
  // index and sets fonts through the setFont method.
  if (OMEdition::isAssessment()) {
    property("colorIndex", &RText::setColorIndexMember, nullptr);
    property("fontAscent", nullptr, &RText::getAscentMember);
    property("fontDescent", nullptr, &RText::getDescentMember);
    property("fontLeading", nullptr, &RText::getLeadingMember);
    property("text", &RText::setTextMember, &RText::getTextMember);
    property("textHeight", nullptr, &RText::getTextHeightMember);
    property("textWidth", nullptr, &RText::getTextWidthMember);
    property("userData", &RText::setUserDataMember, &RText::getUserDataMember);
    property("wrap", &RText::setWrapMember, &RText::getWrapMember);
    addMethod("setFont", Link(this, &RText::setFontMethod));
    return;
  }
  // The base x and y give way to RText's own, which move the anchor in point mode.
  removeMember("x");
  removeMember("y");
  property("center", &RText::setCenterMember, &RText::getCenterMember);
  property("color", &RText::setColorMember, nullptr);
  property("cursor", &RText::setCursorMember, nullptr);
  property("font", &RText::setFontMember, nullptr);
  property("fontAscent", nullptr, &RText::getAscentMember);
  property("fontDescent", nullptr, &RText::getDescentMember);
  property("fontLeading", nullptr, &RText::getLeadingMember);
  property("outline", &RText::setOutlineMember, &RText::getOutlineMember);
  property("outlineColor", &RText::setOutlineColorMember, nullptr);
  property("pointX", &RText::setPointXMember, &RText::getPointXMember);
  property("pointY", &RText::setPointYMember, &RText::getPointYMember);
  property("text", &RText::setTextMember, &RText::getTextMember);
  property("textHeight", nullptr, &RText::getTextHeightMember);
  property("textWidth", nullptr, &RText::getTextWidthMember);
  property("userData", &RText::setUserDataMember, &RText::getUserDataMember);
  property("wrap", &RText::setWrapMember, &RText::getWrapMember);
  property("x", &RText::setXMember, &RText::getXMember);
  property("y", &RText::setYMember, &RText::getYMember);
  addMethod("stamp", Link(this, &RText::stampMember));
  addMethod("unstamp", Link(this, &RText::unstampMember));
}

// Text, colours, cursor and fonts.

void RText::setText(const char* text)
{
  // A null text keeps the current one.
  if (!text) return;
  std::string value(text);
  // One pair of surrounding quotes is stripped: "\"abc\"" becomes abc, while a lone quote of size
  // 1 stays.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  text_ = std::move(value);
  refresh(true);
}

void RText::setColor(const OMRGBColor& color)
{
  textColor_ = color;
  // Colour changes neither the breaks nor the size, so no new layout is needed.
  refresh(false);
}

void RText::setOutlineColor(const OMRGBColor& color)
{
  outlineColor_ = color;
  refresh(false);
}

void RText::setCursorById(int id)
{
  // Id 0 leaves the current cursor.
  if (!id) return;
  OMCursor* old = ownsCursor_ ? cursor_ : nullptr;
  if (cursorHook) {
    cursor_ = cursorHook(static_cast<std::uint16_t>(id));
    ownsCursor_ = false;
  } else {
    cursor_ = new OMCursor(id, nullptr);
    ownsCursor_ = true;
  }
  setHoverCursor(cursor_);
  setTrackingCursor(cursor_);
  // The old owned cursor is deleted only after both slots point at the new one.
  delete old;
}

OMFont* RText::canvasFont() const
{
  OMMemCanvas* canvas = windowCanvas();
  return canvas ? canvas->font() : nullptr;
}

void RText::releaseFont()
{
  OMFont* old = font_;
  const FontHold hold = fontHold_;
  // The fields are reset before freeing, so the object never points at a released font.
  font_ = nullptr;
  fontHold_ = borrowed;
  if (!old) return;
  if (hold == owned) {
    delete old;
  } else if (hold == hooked && fontReleaseHook) {
    // Only fonts taken through a hook go back through one: a borrowed font is its giver's.
    fontReleaseHook(old);
  }
}

void RText::useFont(OMFont* font, FontHold hold)
{
  font_ = font;
  // A null font reverts to borrowing the canvas's font.
  fontHold_ = font ? hold : borrowed;
  if (!font_) font_ = canvasFont();
  refresh(true);
}

void RText::setFont(OMFont* font)
{
  // The current font is ignored, because releasing it first would free an owned font that useFont
  // is then handed.
  if (!font || font == font_) return;
  releaseFont();
  useFont(font, borrowed);
}

void RText::setFontById(std::uint16_t id)
{
  // Without an id hook, the current font stays.
  if (!fontByIdHook) return;
  releaseFont();
  OMFont* font = fontByIdHook(id);
  // The font manager answers a missing or broken font with the system font.
  if (font && font->is(OMSysFont::classDescriptor))
    reportDamagedResource("RText", "NFNT", id, "the system font stands in");
  useFont(font, hooked);
}

void RText::setFontByName(const char* face, int style, int size)
{
  releaseFont();
  if (fontByNameHook) {
    useFont(fontByNameHook(face, style, size), hooked);
    return;
  }
  // Without a name hook, the font is built here and owned, so releaseFont frees it later.
  auto* font = new OMTTFont(face, nullptr, nullptr, nullptr);
  font->setStyle(style);
  font->setSize(size);
  useFont(font, owned);
}

void RText::setBitmapFont(std::uint16_t id, const OMRGBColor& color)
{
  setFontById(id);
  // keepColor in the index leaves the text colour as it is.
  if (color.index != keepColor) setColor(color);
}

void RText::setTrueTypeFont(const char* face, int size, int style, const OMRGBColor& color)
{
  setFontByName(face, style, size);
  if (color.index != keepColor) setColor(color);
}

// Flags and the anchor.

void RText::setCenter(int center)
{
  center_ = center;
  // Centring moves text within its lines but does not change the breaks.
  refresh(false);
}

void RText::setOutline(int outline)
{
  outline_ = outline;
  // The outline changes the wrap width, so the lines are laid out again.
  refresh(true);
}

void RText::setAnchor(const OMPoint& point)
{
  anchor_ = point;
  refresh(false);
}

void RText::setWrap(int wrap)
{
  // Point text never wraps, so the flag is ignored.
  if (pointMode_) return;
  wrap_ = wrap;
  refresh(true);
}

// Layout, placing and drawing.

void RText::layOut()
{
  // Layout makes one line when there is no box to wrap in, wrapping is off, or there is no font to
  // measure with.
  if (pointMode_ || !wrap_ || !font_) {
    lines_ = RTextLayout::single(text_);
  } else {
    lines_ = RTextLayout::wrapped(text_, *font_, rect().width(), outline_ != 0);
  }
}

void RText::place()
{
  // Only point mode derives the rectangle; a box keeps the one it was given.
  if (!pointMode_) return;
  OMRect bounds = font_ ? font_->textBounds(text_.c_str()) : OMRect(0, 0, 0, 0);
  // Widened by one pixel each way to hold the outline's offset copies.
  if (outline_) bounds.inset(-1, -1);
  // The left of the widened bounds, so that the outline stays inside the rectangle.
  inkLeft_ = bounds.left();
  const int width = bounds.width(), height = bounds.height();
  std::int64_t left = anchor_.x, top = anchor_.y;
  // Example: anchor (100,50) and bounds 40 wide and 12 high, centred, give left 80, top 44 and the
  // rectangle (80,44,120,56).
  if (center_) {
    left -= width / 2;
    top -= height / 2;
  }
  const std::int32_t l = clampCoordinate(left), t = clampCoordinate(top);
  setRect(OMRect(l, t, clampCoordinate(std::int64_t(l) + width),
                 clampCoordinate(std::int64_t(t) + height)));
}

void RText::refresh(bool layOutAgain)
{
  // The first invalidate covers the old area and the second covers the area after layout and
  // placing.
  invalidate();
  if (layOutAgain) layOut();
  place();
  markWholeDirty();
  invalidate();
}

void RText::paint()
{
  drawInto(windowCanvas());
}

void RText::drawInto(OMCanvas* canvas)
{
  if (!canvas || !font_) return;
  // The canvas's own font is put back at the end.
  OMFont* previous = canvas->font();
  canvas->setFont(font_);
  const std::int64_t n = static_cast<std::int64_t>(lines_.size());
  const std::int64_t ascent = font_->ascent(), descent = font_->descent(),
                     leading = font_->leading();
  const OMRect box = rect();
  // Puts the middle of the block of lines at the box's middle. Example: box top 0, height 40,
  // ascent 10, descent 4, leading 2. One line gives 20, plus 5 - 2, so baseline 23. Two lines give
  // 20 - 1 - 0 - 4 = 15, then 31, so the ink runs 5 to 35 around 20.
  std::int64_t y = box.top() + std::int64_t(box.height()) / 2 - ((n - 1) * leading) / 2 -
                   ascent * ((n - 1) / 2) - descent * (n / 2);
  if (n % 2) y += ascent / 2 - descent / 2;
  // The eight neighbour offsets at which the outline colour is drawn.
  static constexpr int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                       {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
  // A line whose baseline lies far above or below the canvas shows nothing, so a text of many
  // thousand lines draws the few the canvas holds. Far is four cells (a bitmap font's strike
  // counted in), more than a glyph reaches past its own cell.
  const std::int64_t strike = font_->is(OMNFNTFont::classDescriptor)
                                  ? static_cast<OMNFNTFont*>(font_)->strikeHeight()
                                  : 0;
  const std::int64_t reach = 4 * (std::abs(ascent) + std::abs(descent) + strike) + 2;
  const std::int64_t canvasHeight = canvas->height();
  for (const RTextLine& line : lines_) {
    // Skipped lines still advance y, so later lines keep their places.
    if (y + reach < 0 || y - reach > canvasHeight) {
      y += ascent + descent + leading;
      continue;
    }
    // A line whose last comes before its first is empty: it draws nothing but still takes its
    // height.
    const std::string characters =
        line.last >= line.first ? text_.substr(static_cast<std::size_t>(line.first),
                                               static_cast<std::size_t>(line.last - line.first + 1))
                                : std::string();
    std::int64_t x = box.left();
    if (center_) {
      // Centred lines shift by half the ink offset and others by all of it, so an outline's left
      // pixel stays in the box.
      x += (std::int64_t(box.width()) - font_->textWidth(characters.c_str())) / 2 - inkLeft_ / 2;
    } else {
      x -= inkLeft_;
    }
    // Positions beyond drawLimit are not drawn, so narrowing them to int cannot overflow.
    if (!characters.empty() && std::abs(x) < drawLimit && std::abs(y) < drawLimit) {
      const int px = static_cast<int>(x), py = static_cast<int>(y);
      // A colour that isNone is not drawn, so the outline and the text can each be turned off.
      if (outline_ && !outlineColor_.isNone()) {
        canvas->setTextColor(outlineColor_);
        for (const auto& d : around)
          canvas->drawText(px + d[0], py + d[1], characters.c_str());
      }
      if (!textColor_.isNone()) {
        canvas->setTextColor(textColor_);
        canvas->drawText(px, py, characters.c_str());
      }
    }
    y += ascent + descent + leading;
  }
  canvas->setFont(previous);
}

void RText::stamp()
{
  // isRunning marks a text that is already stamped, so a second stamp does nothing.
  if (isRunning()) return;
  OMDrawLayer* layer = window() ? window()->background() : nullptr;
  if (OMCanvas* canvas = layer ? layer->canvas() : nullptr) {
    setRunning(1);
    // The background under the rectangle is saved before drawing, so unstamp can put it back.
    layer->saveUnder(rect());
    invalidate();
    drawInto(canvas);
  }
  // The trinket hides, leaving only its image drawn into the background.
  setVisible(0);
  setDrawState(clean);
}

void RText::unstamp()
{
  if (isRunning()) {
    // Only a stamp that drew has something to restore.
    if (OMDrawLayer* layer = window() ? window()->background() : nullptr) layer->restoreUnder();
    setRunning(0);
  }
  // Shown in any case: a stamp without a layer to draw into only hid the text.
  setVisible(1);
  invalidate();
}

// Class-wide hooks.

void RText::setCursorHook(CursorHook hook)
{
  cursorHook = hook;
}

void RText::setFontCopyHook(FontCopyHook hook)
{
  fontCopyHook = hook;
}

void RText::setFontByIdHook(FontByIdHook hook)
{
  fontByIdHook = hook;
}

void RText::setFontByNameHook(FontByNameHook hook)
{
  fontByNameHook = hook;
}

void RText::setFontReleaseHook(FontReleaseHook hook)
{
  fontReleaseHook = hook;
}

RText::FontByIdHook RText::idFontHook()
{
  return fontByIdHook;
}

RText::FontReleaseHook RText::releaseFontHook()
{
  return fontReleaseHook;
}

void RText::setDeletionHook(const OMLink* link)
{
  // Replaces the one link that every RText tells on destruction and drop.
  OMScriptableObjectProperty::replaceLink(deletionHook(), link);
}

// Script members.

OMWord RText::setCenterMember(OMWord text)
{
  setCenter(numberOf(text));
  return 1;
}

OMWord RText::getCenterMember(OMWord buffer)
{
  return writeNumber(buffer, center_);
}

OMWord RText::setColorMember(OMWord text)
{
  setColor(scriptColor(text));
  return 1;
}

OMWord RText::setColorIndexMember(OMWord text)
{
  setColor(OMRGBColor::fromIndex(numberOf(text)));
  return 1;
}

OMWord RText::setCursorMember(OMWord text)
{
  setCursorById(numberOf(text));
  return 1;
}

OMWord RText::setFontMember(OMWord text)
{
  // With the style empty, the value is a font id. Otherwise the popped face and style are used,
  // and the value is the size.
  const char* face = popScriptArg();
  const char* style = popScriptArg();
  if (!*style) {
    setFontById(static_cast<std::uint16_t>(numberOf(text)));
  } else {
    setFontByName(face, readDecimalInteger(style), numberOf(text));
  }
  return 1;
}

OMWord RText::getAscentMember(OMWord buffer)
{
  return writeNumber(buffer, font_ ? font_->ascent() : 0);
}

OMWord RText::getDescentMember(OMWord buffer)
{
  return writeNumber(buffer, font_ ? font_->descent() : 0);
}

OMWord RText::getLeadingMember(OMWord buffer)
{
  return writeNumber(buffer, font_ ? font_->leading() : 0);
}

OMWord RText::setOutlineMember(OMWord text)
{
  setOutline(numberOf(text));
  return 1;
}

OMWord RText::getOutlineMember(OMWord buffer)
{
  return writeNumber(buffer, outline_);
}

OMWord RText::setOutlineColorMember(OMWord text)
{
  setOutlineColor(scriptColor(text));
  return 1;
}

OMWord RText::setPointXMember(OMWord text)
{
  setAnchor(OMPoint(numberOf(text), anchor_.y));
  return 1;
}

OMWord RText::getPointXMember(OMWord buffer)
{
  return writeNumber(buffer, anchor_.x);
}

OMWord RText::setPointYMember(OMWord text)
{
  setAnchor(OMPoint(anchor_.x, numberOf(text)));
  return 1;
}

OMWord RText::getPointYMember(OMWord buffer)
{
  return writeNumber(buffer, anchor_.y);
}

OMWord RText::setTextMember(OMWord text)
{
  setText(textOf(text));
  return 1;
}

OMWord RText::getTextMember(OMWord buffer)
{
  // Text longer than the result buffer is cut to resultBufferSize.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s", text_.c_str());
  return 1;
}

OMWord RText::getTextHeightMember(OMWord buffer)
{
  // Height is ascent plus descent, without leading.
  return writeNumber(buffer, font_ ? font_->ascent() + font_->descent() : 0);
}

OMWord RText::getTextWidthMember(OMWord buffer)
{
  // Measures the whole text as one line, whatever the wrapping.
  return writeNumber(buffer, font_ ? font_->textWidth(text_.c_str()) : 0);
}

OMWord RText::setUserDataMember(OMWord text)
{
  // Each set replaces the previous user data.
  userData_ = std::make_unique<std::string>(textOf(text));
  return 1;
}

OMWord RText::getUserDataMember(OMWord buffer)
{
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s",
                userData_ ? userData_->c_str() : "");
  return 1;
}

OMWord RText::setWrapMember(OMWord text)
{
  setWrap(numberOf(text));
  return 1;
}

OMWord RText::getWrapMember(OMWord buffer)
{
  return writeNumber(buffer, wrap_);
}

OMWord RText::setXMember(OMWord text)
{
  // In point mode x moves the anchor instead, because place rebuilds the rectangle from the anchor
  // at every refresh.
  if (pointMode_) return setPointXMember(text);
  setX(numberOf(text));
  return 1;
}

OMWord RText::getXMember(OMWord buffer)
{
  return writeNumber(buffer, x());
}

OMWord RText::setYMember(OMWord text)
{
  // As with x, point mode moves the anchor's y rather than the rectangle.
  if (pointMode_) return setPointYMember(text);
  setY(numberOf(text));
  return 1;
}

OMWord RText::getYMember(OMWord buffer)
{
  return writeNumber(buffer, y());
}

OMWord RText::stampMember()
{
  stamp();
  return 1;
}

OMWord RText::unstampMember()
{
  unstamp();
  return 1;
}

void RText::setFontFromScriptArgs()
{
  // Arguments come as face, size, style and colour index. setTrueTypeFont takes size before style,
  // while setFontByName takes style before size.
  const char* face = popScriptArg();
  const int size = readDecimalInteger(popScriptArg());
  const int style = readDecimalInteger(popScriptArg());
  const int colorIndex = readDecimalInteger(popScriptArg());
  setTrueTypeFont(face, size, style, OMRGBColor::fromIndex(colorIndex));
}

OMWord RText::setFontMethod()
{
  setFontFromScriptArgs();
  return 1;
}
