/*
 * Implements an answer piece that shows a puzzle graphic with an RText word drawn over it. The
 * graphic is handled through puzzleGraphic, as in the plain graphic answer. The text is a piece
 * with a fixed id on a higher layer, and textPiece finds it again for each text member. Margins
 * and offsets are stored as fields and applied to the piece as differences from their last values,
 * not from the original extent. Hit testing looks only at the graphic.
 */
#include "trinkets/lib/RGraphicTextAnswer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMRGBColor.h"
#include "trinkets/lib/PuzzleGraphic.h"
#include "trinkets/lib/RText.h"
#include "trinkets/lib/ScriptColorChannel.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("RGraphicTextAnswer", &RGraphicTextAnswer::create);

using Link = OMLinkToObj<RGraphicTextAnswer>;

// The id and layer under which the text piece is added and later found.
constexpr int textPieceId = 2;
constexpr int textLayer = 1;

int numberOf(const char* text)
{
  return text ? readDecimalInteger(text) : 0;
}

int numberOf(OMWord text)
{
  return numberOf(reinterpret_cast<const char*>(text));
}

const char* textOf(OMWord text)
{
  const char* t = reinterpret_cast<const char*>(text);
  return t ? t : "";
}

}  // namespace

RGraphicTextAnswer::RGraphicTextAnswer(const OMPoint& home, int z, std::uint16_t graphicId,
                                       const char* text)
    : RAnswer(home, z)
{
  // The graphic is set before the text piece, whose rectangle is taken from rect().
  setGraphic(graphicId);
  // Laid out in the graphic's extent: an empty rectangle without one. A layer above the
  // graphic's, so that the word is drawn over it, whenever the graphic was made.
  addPiece(std::make_unique<RText>(text ? text : "", rect(), nullptr, OMRGBColor(), 0,
                                   OMTrinketWindow::mainHost()),
           textLayer, textPieceId);
}

RGraphicTextAnswer::~RGraphicTextAnswer() = default;

std::unique_ptr<OMScriptableObject> RGraphicTextAnswer::create()
{
  // Arguments pop as x, y, layer, graphic id, text, attribute and value.
  const int x = coordinateOf(popScriptArg());
  const int y = coordinateOf(popScriptArg());
  const int z = numberOf(popScriptArg());
  const auto id = static_cast<std::uint16_t>(numberOf(popScriptArg()));
  const std::string text = popScriptArg();
  const std::string attribute = popScriptArg();
  const int value = numberOf(popScriptArg());
  auto answer = std::make_unique<RGraphicTextAnswer>(OMPoint(x, y), z, id, text.c_str());
  answer->setAttributeText(attribute.c_str());
  answer->setValue(value);
  return answer;
}

std::unique_ptr<OMScriptableObject> RGraphicTextAnswer::clone() const
{
  auto copy = std::make_unique<RGraphicTextAnswer>(*this);
  copyMembers(copy.get());
  return copy;
}

void RGraphicTextAnswer::registerMembers()
{
  RAnswer::registerMembers();
  using Self = RGraphicTextAnswer;
  // Links are built only for the accessors given, so a null setter or getter makes a property
  // read-only or write-only.
  const auto property = [this](const char* name, Link::MemberFnWithArg setter,
                               Link::MemberFnWithArg getter) {
    const Link set(this, setter, 0), get(this, getter, 0);
    addProperty(name, setter ? &set : nullptr, getter ? &get : nullptr);
  };
  const bool game = !OMEdition::isAssessment();
  if (!game) {
    addAttributeProperty();
    addValueProperty();
  }
  if (game) {
    property("font", &Self::setFontMember, nullptr);
    property("graphicFrameNumber", &Self::setFrameNumber, &Self::getFrameNumber);
  }
  property("graphicID", &Self::setGraphicId, nullptr);
  if (game) property("isSolid", &Self::setIsSolid, &Self::getInt<&Self::isSolid_>);
  property("text", &Self::setText, &Self::getText);
  property("textOffsetX", &Self::setOffsetX, &Self::getOffsetX);
  property("textOffsetY", &Self::setOffsetY, &Self::getOffsetY);
  if (!game) property("textColorIndex", &Self::setTextColorIndex, nullptr);
  if (game) {
    property("textColor", &Self::setTextColor, nullptr);
    property("textIsCentering", &Self::setCentering, &Self::getCentering);
    property("textMarginBottom", &Self::setMarginMember<&Self::textMarginBottom_>,
             &Self::getInt<&Self::textMarginBottom_>);
    property("textMarginLeft", &Self::setMarginMember<&Self::textMarginLeft_>,
             &Self::getInt<&Self::textMarginLeft_>);
    property("textMarginRight", &Self::setMarginMember<&Self::textMarginRight_>,
             &Self::getInt<&Self::textMarginRight_>);
    property("textMarginTop", &Self::setMarginMember<&Self::textMarginTop_>,
             &Self::getInt<&Self::textMarginTop_>);
    property("textWrap", &Self::setWrap, &Self::getWrap);
  }
  addMethod("playAnimation", Link(this, &Self::playAnimationMember));
  addMethod("stopAnimation", Link(this, &Self::stopAnimationMember));
  if (!game) addMethod("setFont", Link(this, &Self::setFontMethod));
}

void RGraphicTextAnswer::setGraphic(std::uint16_t id)
{
  puzzleGraphic::replace(*this, id, home().x, home().y, isSolid_);
}

OMAnimation* RGraphicTextAnswer::graphic() const
{
  return puzzleGraphic::of(*this);
}

RText* RGraphicTextAnswer::textPiece() const
{
  // Null when no piece has this id or the piece is not an RText; the text members then change
  // nothing and read empty or zero.
  return dynamic_cast<RText*>(pieceWithId(textPieceId));
}

bool RGraphicTextAnswer::containsPoint(const OMPoint& point) const
{
  const OMAnimation* g = graphic();
  // Only a visible, touchable graphic takes hits; the text never does, and with no graphic nothing
  // is hit.
  return g && g->isTouchy() && g->isVisible() && g->containsPoint(point);
}

void RGraphicTextAnswer::setMargin(int RGraphicTextAnswer::*margin, int value)
{
  RText* text = textPiece();
  // With left margin 0 and rect left 10, setting 5 moves the edge to 15; setting 3 afterwards
  // moves it to 13.
  const int change = value - this->*margin;
  this->*margin = value;
  // Without a text piece the margin is still stored and no rectangle changes.
  if (!text) return;
  OMRect r = text->rect();
  int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
  if (margin == &RGraphicTextAnswer::textMarginLeft_) left += change;
  if (margin == &RGraphicTextAnswer::textMarginTop_) top += change;
  // Right and bottom margins pull their edges inward, hence the subtraction.
  if (margin == &RGraphicTextAnswer::textMarginRight_) right -= change;
  if (margin == &RGraphicTextAnswer::textMarginBottom_) bottom -= change;
  text->invalidate();
  text->setRect(OMRect(left, top, right, bottom));
  // Lays the text out again in its new width.
  text->setWrap(text->wrap());
}

void RGraphicTextAnswer::setTextOffset(const OMPoint& offset)
{
  if (RText* text = textPiece()) {
    // Offset x going from 0 to 4 shifts the text right by 4; going from 4 to 1 then shifts it left
    // by 3.
    int dx = offset.x - textOffset_.x, dy = offset.y - textOffset_.y;
    text->offset(dx, dy);
    text->markWholeDirty();
  }
  textOffset_ = offset;
}

// Script members.

template <int RGraphicTextAnswer::*Field>
OMWord RGraphicTextAnswer::getInt(OMWord buffer)
{
  return writeNumber(buffer, this->*Field);
}

template <int RGraphicTextAnswer::*Field>
OMWord RGraphicTextAnswer::setMarginMember(OMWord text)
{
  // The margin is clamped like a coordinate before it is applied.
  setMargin(Field, clampCoordinate(numberOf(text)));
  return 1;
}

OMWord RGraphicTextAnswer::setFontMember(OMWord value)
{
  // Assigning font also pops a face and a size. An empty face selects a font by id from the
  // assigned value, cut to 16 bits; otherwise the value goes to setFontByName with the face and
  // size.
  const std::string face = popScriptArg();
  const int size = numberOf(popScriptArg());
  RText* text = textPiece();
  if (!text) return 1;
  if (face.empty()) {
    text->setFontById(static_cast<std::uint16_t>(numberOf(value)));
  } else {
    text->setFontByName(face.c_str(), numberOf(value), size);
  }
  return 1;
}

OMWord RGraphicTextAnswer::getFrameNumber(OMWord buffer)
{
  return writeNumber(buffer, puzzleGraphic::frameNumber(graphic()));
}

OMWord RGraphicTextAnswer::setFrameNumber(OMWord text)
{
  puzzleGraphic::showFrame(graphic(), numberOf(text));
  return 1;
}

OMWord RGraphicTextAnswer::setGraphicId(OMWord text)
{
  setGraphic(static_cast<std::uint16_t>(numberOf(text)));
  return 1;
}

OMWord RGraphicTextAnswer::setIsSolid(OMWord text)
{
  isSolid_ = numberOf(text);
  puzzleGraphic::setSolid(graphic(), isSolid_);
  return 1;
}

OMWord RGraphicTextAnswer::getText(OMWord buffer)
{
  RText* text = textPiece();
  // At most resultBufferSize bytes are written, terminator included, so longer text is cut.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s",
                text ? text->text().c_str() : "");
  return 1;
}

OMWord RGraphicTextAnswer::setText(OMWord value)
{
  if (RText* text = textPiece()) text->setText(textOf(value));
  return 1;
}

OMWord RGraphicTextAnswer::setTextColor(OMWord value)
{
  // Assigning textColor also pops red and green. The assigned value is the blue channel, or a
  // colour index cut to 16 bits when red is empty.
  const std::string red = popScriptArg();
  const std::string green = popScriptArg();
  RText* text = textPiece();
  if (!text) return 1;
  if (red.empty()) {
    text->setColor(OMRGBColor::fromIndex(static_cast<std::int16_t>(numberOf(value))));
  } else {
    text->setColor(OMRGBColor(scriptColorChannel(red.c_str()), scriptColorChannel(green.c_str()),
                              scriptColorChannel(textOf(value))));
  }
  return 1;
}

OMWord RGraphicTextAnswer::setTextColorIndex(OMWord value)
{
  if (RText* text = textPiece()) text->setColor(OMRGBColor::fromIndex(numberOf(value)));
  return 1;
}

OMWord RGraphicTextAnswer::setFontMethod()
{
  if (RText* text = textPiece()) text->setFontFromScriptArgs();
  return 1;
}

OMWord RGraphicTextAnswer::getCentering(OMWord buffer)
{
  RText* text = textPiece();
  return writeNumber(buffer, text ? text->center() : 0);
}

OMWord RGraphicTextAnswer::setCentering(OMWord value)
{
  if (RText* text = textPiece()) text->setCenter(numberOf(value));
  return 1;
}

OMWord RGraphicTextAnswer::getOffsetX(OMWord buffer)
{
  return writeNumber(buffer, textOffset_.x);
}

OMWord RGraphicTextAnswer::setOffsetX(OMWord text)
{
  // Only the changed axis is clamped; the other keeps its stored value.
  setTextOffset(OMPoint(clampCoordinate(numberOf(text)), textOffset_.y));
  return 1;
}

OMWord RGraphicTextAnswer::getOffsetY(OMWord buffer)
{
  return writeNumber(buffer, textOffset_.y);
}

OMWord RGraphicTextAnswer::setOffsetY(OMWord text)
{
  setTextOffset(OMPoint(textOffset_.x, clampCoordinate(numberOf(text))));
  return 1;
}

OMWord RGraphicTextAnswer::getWrap(OMWord buffer)
{
  RText* text = textPiece();
  return writeNumber(buffer, text ? text->wrap() : 0);
}

OMWord RGraphicTextAnswer::setWrap(OMWord value)
{
  if (RText* text = textPiece()) text->setWrap(numberOf(value));
  return 1;
}

OMWord RGraphicTextAnswer::playAnimationMember()
{
  puzzleGraphic::play(graphic());
  return 1;
}

OMWord RGraphicTextAnswer::stopAnimationMember()
{
  puzzleGraphic::stop(graphic());
  return 1;
}
