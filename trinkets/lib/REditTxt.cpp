/*
 * Implements a one-line numeric entry field that scripts create and drive. Key presses only record
 * what happened: onKeyDown edits the caption or sets the finish and cancel requests. tick later
 * refits the rectangle, raises "finished" or "cancel" and toggles the caret, and it checks after
 * each step that can run a script whether the field was dropped. paint draws the caption and caret
 * with the font that fontInUse picks, which is the bitmap font once one is set and the TrueType
 * font otherwise. The font and text setters mark the field changed so that the next tick refits
 * it.
 */
#include "trinkets/lib/REditTxt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMSystem.h"
#include "framework/OMTTFont.h"
#include "trinkets/lib/DialogPaint.h"
#include "trinkets/lib/RText.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("REditTxt", &REditTxt::create);

// The limit used by the constructor and by setMaxChars when the given value is zero or negative.
constexpr int fewestChars = 80;
constexpr int ticksPerSecond = 60;

// A null script value reads as empty text, so callers never format or copy from null.
const char* textOf(OMWord word)
{
  const char* text = reinterpret_cast<const char*>(word);
  return text ? text : "";
}

int numberOf(OMWord word)
{
  return readDecimalInteger(textOf(word));
}

bool isDigit(std::uint32_t key)
{
  return key >= '0' && key <= '9';
}

}  // namespace

REditTxt::REditTxt(int x, int y, int colorIndex, int fontSize, int fontStyle, int maxChars,
                   const char* caption, OMTrinketWindow* host)
    : OMTrinket(host, 2), caption_(caption ? caption : "")
{
  setColorIndex(colorIndex);
  // Zero or a negative value falls back to fewestChars; for example, -1 gives 80.
  maxChars_ = maxChars > 0 ? maxChars : fewestChars;
  // The metrics must be taken before fitRect, which sizes the rectangle from ascent and descent.
  font_ = std::make_unique<OMTTFont>("Arial", nullptr, nullptr, nullptr);
  font_->setSize(fontSize);
  font_->setStyle(fontStyle);
  fontStyle_ = fontStyle;
  takeMetrics();
  // The rectangle starts empty at (x, y) and fitRect widens it to the caption.
  setRectLTRB(x, y, x, y);
  fitRect();
  setTouchy(0);
  // At 60 ticks per second, 2 gives a 30-tick interval between caret toggles.
  setBlinkRate(2);
  setFocus();
}

REditTxt::~REditTxt()
{
  // The canvas font is cleared before the bitmap font is handed back and the TrueType font is
  // destroyed.
  OMMemCanvas* canvas = windowCanvas();
  if (canvas) canvas->setFont(nullptr);
  if (bitmapFont_ && RText::releaseFontHook()) RText::releaseFontHook()(bitmapFont_);
  bitmapFont_ = nullptr;
  font_.reset();
  tabCallback_.reset();
}

std::unique_ptr<OMScriptableObject> REditTxt::create()
{
  // Arguments pop in this order: x, y, colour index, font size, font style, most characters, then
  // the caption.
  int numbers[6];
  for (int& n : numbers)
    n = readDecimalInteger(popScriptArg());
  const std::string caption = popScriptArg();
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  if (!host) return nullptr;
  // Only x and y are clamped; the other numbers go to the constructor as parsed.
  return std::make_unique<REditTxt>(clampCoordinate(numbers[0]), clampCoordinate(numbers[1]),
                                    numbers[2], numbers[3], numbers[4], numbers[5], caption.c_str(),
                                    host);
}

void REditTxt::registerMembers()
{
  using Link = OMLinkToObj<REditTxt>;
  OMTrinket::registerMembers();
  addEvent("finished");
  addEvent("cancel");
  addEvent("tab");
  addMethod("setFont", Link(this, &REditTxt::setFontMethod));
  addMethod("reset", Link(this, &REditTxt::resetMethod));
  addMethod("zTop", Link(this, &REditTxt::zTopMethod));
  addMethod("focus", Link(this, &REditTxt::focusMethod));
  addProperty("caption", Link(this, &REditTxt::setCaption, 0),
              Link(this, &REditTxt::getCaption, 0));
  addProperty("fontColor", Link(this, &REditTxt::setFontColor, 0),
              Link(this, &REditTxt::getFontColor, 0));
  // fontName and fontSize accept assignment but ignoreText discards it, so only setFont changes
  // them.
  addProperty("fontName", Link(this, &REditTxt::ignoreText, 0),
              Link(this, &REditTxt::getFontName, 0));
  addProperty("fontSize", Link(this, &REditTxt::ignoreText, 0),
              Link(this, &REditTxt::getFontSize, 0));
  addProperty("fontStyle", Link(this, &REditTxt::setFontStyle, 0),
              Link(this, &REditTxt::getFontStyle, 0));
  addProperty("maxChars", Link(this, &REditTxt::setMaxChars, 0),
              Link(this, &REditTxt::getMaxChars, 0));
  addProperty("blinkRate", Link(this, &REditTxt::setBlinkRateMember, 0),
              Link(this, &REditTxt::getBlinkRate, 0));
  // NFNTFontName is write-only and numFlag is read-only.
  const Link bitmapFont(this, &REditTxt::setBitmapFontId, 0);
  addProperty("NFNTFontName", &bitmapFont, nullptr);
  addProperty("numFlag", nullptr, Link(this, &REditTxt::getNumFlag, 0));
}

void REditTxt::setTabCallback(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(tabCallback_, link);
}

OMFont* REditTxt::fontInUse() const
{
  // The bitmap font wins whenever one is set, even after setFont installs a new TrueType font.
  if (usesBitmapFont_ && bitmapFont_) return bitmapFont_;
  return font_.get();
}

void REditTxt::takeMetrics()
{
  const OMFont* font = fontInUse();
  // With no font both metrics are zero, which gives fitRect a zero-height rectangle.
  ascent_ = font ? font->ascent() : 0;
  descent_ = font ? font->descent() : 0;
}

void REditTxt::fitRect()
{
  const OMFont* font = fontInUse();
  // The width is the right edge of the caption's bounds; with right edge 40 at x 100, the
  // rectangle runs from 100 to 160.
  const int width = font ? font->textBounds(caption_.c_str()).right() : 0;
  invalidate();
  // The refit may run a script's hover handler, which may drop the field.
  setRectLTRB(x(), y(), clampCoordinate(std::int64_t(x()) + width + 20),
              clampCoordinate(std::int64_t(y()) + ascent_ + descent_));
  // The first invalidate covered the old rectangle and this one covers the new rectangle, unless
  // the hover handler dropped the field.
  if (!isDropped()) invalidate();
}

void REditTxt::setColorIndex(int index)
{
  colorIndex_ = index;
  // Both the script's index, which fontColor reads back, and its mapped colour for drawing are
  // kept.
  textColor_ = OMRGBColor::fromIndex(index);
}

void REditTxt::setBlinkRate(int rate)
{
  // The rate is clamped to 1..30. Rate 0 gives a 60-tick interval, rate 7 gives 60/7 = 8 ticks,
  // and rate 30 gives 2 ticks.
  blinkRate_ = std::clamp(rate, 1, 30);
  blinkInterval_ = static_cast<std::uint32_t>(ticksPerSecond / blinkRate_);
  // The schedule restarts from now with the caret shown, so a new rate takes effect at once.
  lastBlink_ = getTicks();
  nextBlink_ = lastBlink_ + blinkInterval_;
  caretOn_ = 1;
}

// Keys and time.

void REditTxt::onKeyDown()
{
  // A locked field, locked after Enter or a caption read, ignores every key until reset.
  if (locked_) return;
  // Each press clears the pending requests, so an Enter or Esc that tick has not yet handled is
  // dropped by the next key.
  finishRequested_ = cancelRequested_ = changed_ = 0;
  const auto key = static_cast<std::uint32_t>(currentEventWParam());
  switch (key) {
    case omkey::backspace:
      if (caption_.empty()) return;
      // Invalidated before the pop so that the area of the old, longer text is redrawn.
      invalidate();
      caption_.pop_back();
      changed_ = 1;
      return;
    case omkey::tab:
      // Tab is handled at once rather than from tick, and the callback replaces the script event.
      if (tabCallback_) {
        tabCallback_->call();
      } else {
        raise("tab");
      }
      return;
    case omkey::enter:
      finishRequested_ = 1;
      return;
    case omkey::escape:
      cancelRequested_ = 1;
      return;
    default:
      // Any key other than a digit falls through here and is ignored.
      if (isDigit(key)) typeDigit(static_cast<char>(key));
      return;
  }
}

void REditTxt::typeDigit(char digit)
{
  // With maxChars 3, a caption of "123" would grow to 4 characters, so the digit is dropped.
  if (caption_.size() + 1 > static_cast<std::size_t>(maxChars_)) return;
  invalidate();
  caption_ += digit;
  changed_ = 1;
}

void REditTxt::tick()
{
  const std::uint32_t now = getTicks();
  // A signed difference: the tick count may wrap.
  if (static_cast<std::int32_t>(now - nextBlink_) >= 0) {
    invalidate();
    // The schedule advances from the scheduled time, not from now, so after missed intervals each
    // tick toggles once until it catches up.
    lastBlink_ = nextBlink_;
    nextBlink_ += blinkInterval_;
    caretOn_ = !caretOn_;
  }
  // Refitting the rectangle may run a script's hover handler, and a procedure of either event
  // may delete the field.
  if (changed_) {
    fitRect();
    if (isDropped()) return;
    // Cleared only after a refit that left the field alive.
    changed_ = 0;
  }
  if (finishRequested_) {
    finishRequested_ = 0;
    // Locked before the event, so the caption cannot change under the "finished" handler.
    locked_ = 1;
    raise("finished");
  }
  // A "finished" handler may have dropped the field, so the cancel request is not touched after
  // that.
  if (isDropped()) return;
  if (cancelRequested_) {
    cancelRequested_ = 0;
    raise("cancel");
  }
}

void REditTxt::paint()
{
  OMMemCanvas* canvas = windowCanvas();
  OMFont* font = fontInUse();
  if (!canvas || !font) return;
  // The canvas font and colour are saved and restored around the drawing.
  OMFont* previousFont = canvas->font();
  const OMRGBColor previousColor = canvas->textColor();
  canvas->setFont(font);
  canvas->setTextColor(textColor_);
  canvas->drawText(x(), y() + ascent_, caption_.c_str());
  if (caretOn_ && !locked_) {
    const int width = font->textWidth("r");
    // The caret is a line as wide as "r", placed 3 pixels past the end of the text and 2 pixels
    // above the baseline.
    const int caretX = x() + font->textWidth(caption_.c_str()) + 3, caretY = y() + ascent_ - 2;
    dialogpaint::Painter painter(*canvas);
    // The pen is 1 pixel wide for narrow fonts and 2 pixels once "r" is 12 pixels or wider.
    canvas->setPenWidth(width < 12 ? 1 : 2);
    painter.line(caretX, caretY, caretX + width, caretY, textColor_);
  }
  canvas->setTextColor(previousColor);
  canvas->setFont(previousFont);
}

// Script members.

OMWord REditTxt::setFontMethod()
{
  const std::string face = popScriptArg();
  const int size = readDecimalInteger(popScriptArg());
  const int style = readDecimalInteger(popScriptArg());
  const int color = readDecimalInteger(popScriptArg());
  invalidate();
  setColorIndex(color);
  // Only the TrueType font is replaced; a bitmap font set earlier still takes precedence.
  font_ = std::make_unique<OMTTFont>(face.c_str(), nullptr, nullptr, nullptr);
  font_->setSize(size);
  fontStyle_ = style;
  font_->setStyle(style);
  takeMetrics();
  fitRect();
  changed_ = 1;
  return 1;
}

OMWord REditTxt::resetMethod()
{
  // The caption is kept; the digits flag reads 0 until numFlag recomputes it.
  locked_ = 0;
  caretOn_ = 1;
  finishRequested_ = cancelRequested_ = 0;
  digitsOnly_ = 0;
  invalidate();
  return 1;
}

OMWord REditTxt::zTopMethod()
{
  bringToFront();
  return 1;
}

OMWord REditTxt::focusMethod()
{
  setFocus();
  return 1;
}

OMWord REditTxt::setCaption(OMWord text)
{
  invalidate();
  // Any text is accepted, not only digits, and maxChars is not applied.
  caption_ = textOf(text);
  changed_ = 1;
  return 1;
}

OMWord REditTxt::getCaption(OMWord buffer)
{
  // A script that reads the caption has taken the answer: typing stops until "reset".
  locked_ = 1;
  invalidate();
  return writeText(buffer, caption_.c_str());
}

OMWord REditTxt::setFontColor(OMWord text)
{
  setColorIndex(numberOf(text));
  changed_ = 1;
  invalidate();
  return 1;
}

OMWord REditTxt::getFontColor(OMWord buffer)
{
  return writeNumber(buffer, colorIndex_);
}

OMWord REditTxt::ignoreText(OMWord)
{
  return 1;
}

OMWord REditTxt::getFontName(OMWord buffer)
{
  return writeText(buffer, font_ ? font_->name().c_str() : "");
}

OMWord REditTxt::getFontSize(OMWord buffer)
{
  return writeNumber(buffer, font_ ? font_->size() : 0);
}

OMWord REditTxt::setFontStyle(OMWord text)
{
  fontStyle_ = numberOf(text);
  font_->setStyle(fontStyle_);
  takeMetrics();
  fitRect();
  changed_ = 1;
  return 1;
}

OMWord REditTxt::getFontStyle(OMWord buffer)
{
  return writeNumber(buffer, fontStyle_);
}

OMWord REditTxt::setMaxChars(OMWord text)
{
  const int value = numberOf(text);
  // The new limit does not trim a caption that is already longer.
  maxChars_ = value > 0 ? value : fewestChars;
  return 1;
}

OMWord REditTxt::getMaxChars(OMWord buffer)
{
  return writeNumber(buffer, maxChars_);
}

OMWord REditTxt::setBlinkRateMember(OMWord text)
{
  setBlinkRate(numberOf(text));
  invalidate();
  return 1;
}

OMWord REditTxt::getBlinkRate(OMWord buffer)
{
  return writeNumber(buffer, blinkRate_);
}

OMWord REditTxt::setBitmapFontId(OMWord text)
{
  const RText::FontByIdHook hook = RText::idFontHook();
  if (!hook) return 1;
  // The id is cut to 16 bits, so 65537 looks up id 1; without a hook the assignment is ignored.
  useBitmapFont(hook(static_cast<std::uint16_t>(numberOf(text))));
  return 1;
}

void REditTxt::useBitmapFont(OMFont* font)
{
  // A hook that gives no font leaves the old one.
  if (!font) return;
  invalidate();
  // Setting the same font again does not release it.
  if (bitmapFont_ && bitmapFont_ != font && RText::releaseFontHook())
    RText::releaseFontHook()(bitmapFont_);
  bitmapFont_ = font;
  usesBitmapFont_ = 1;
  takeMetrics();
  fitRect();
  changed_ = 1;
}

OMWord REditTxt::getNumFlag(OMWord buffer)
{
  // An empty caption counts as all digits and reads 1.
  digitsOnly_ = std::all_of(caption_.begin(), caption_.end(),
                            [](char c) { return isDigit(static_cast<unsigned char>(c)); })
                    ? 1
                    : 0;
  return writeNumber(buffer, digitsOnly_);
}
