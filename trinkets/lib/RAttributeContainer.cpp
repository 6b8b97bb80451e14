/*
 * Implements a container that takes one answer and, when incorrect answers are rejected, checks
 * that the answer's attribute text equals its own. It is built from a bare rect or from a puzzle
 * graphic piece, and scripts create it through the record registered below. canAccept decides
 * acceptance and returns a fit score. onAnswerPlaced positions the answer, sets its depth and may
 * lock it. isSolved compares the first held answer. Script members expose the anchor point, pixel
 * comparison, highlighting and the graphic's animation.
 */
#include "trinkets/lib/RAttributeContainer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "framework/OMLinkToObj.h"
#include "trinkets/lib/PuzzleGraphic.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Registers create under the script class name when statics are initialised.
TrinketRecord record("RAttributeContainer", &RAttributeContainer::create);

using Link = OMLinkToObj<RAttributeContainer>;

int numberOf(const char* text)
{
  return text ? readDecimalInteger(text) : 0;
}

int numberOf(OMWord text)
{
  return numberOf(reinterpret_cast<const char*>(text));
}

}  // namespace

// The rect form has no graphic piece and draws nothing of its own.
RAttributeContainer::RAttributeContainer(const OMRect& rect, int z, const char* attribute)
    : RContainer(z)
{
  setRect(rect);
  setDrawState(0);
  setAttributeText(attribute);
}

RAttributeContainer::RAttributeContainer(std::uint16_t graphicId, int x, int y, int z,
                                         const char* attribute)
    : RContainer(z)
{
  // If make returns null there is no graphic, so graphic() is null and pixel comparison is skipped
  // in canAccept.
  if (std::unique_ptr<OMAnimation> graphic = puzzleGraphic::make(graphicId, x, y))
    addPiece(std::move(graphic), 0, puzzleGraphic::pieceId);
  setAttributeText(attribute);
}

RAttributeContainer::RAttributeContainer(const RAttributeContainer& other)
    : RContainer(other),
      anchorAnswerAtPoint_(other.anchorAnswerAtPoint_),
      doPixelCompare_(other.doPixelCompare_),
      highlighted_(other.highlighted_),
      attribute_(other.attribute_),
      answerAnchorPoint_(other.answerAnchorPoint_)
{
}

RAttributeContainer::~RAttributeContainer() = default;

// The six popped arguments select the form. With a[3] empty they are (id, z, attribute) with no
// position. With a[5] empty they are (id, x, y, z, attribute). Otherwise they are (left, top,
// width, height, z, attribute): "10","20","30","40","5","red" gives rect 10,20,40,60 at depth 5.
std::unique_ptr<OMScriptableObject> RAttributeContainer::create()
{
  std::string a[6];
  for (std::string& argument : a)
    argument = popScriptArg();
  // The id is parsed from a[0] even in the rect form, which does not use it.
  const auto id = static_cast<std::uint16_t>(numberOf(a[0].c_str()));
  if (a[3].empty()) {
    return std::make_unique<RAttributeContainer>(id, OMTrinket::noPosition, OMTrinket::noPosition,
                                                 numberOf(a[1].c_str()), a[2].c_str());
  }
  if (a[5].empty()) {
    return std::make_unique<RAttributeContainer>(id, coordinateOf(a[1].c_str()),
                                                 coordinateOf(a[2].c_str()), numberOf(a[3].c_str()),
                                                 a[4].c_str());
  }
  const int left = clampCoordinate(numberOf(a[0].c_str()));
  const int top = clampCoordinate(numberOf(a[1].c_str()));
  // The sums are taken in 64 bits before clamping, so a large width cannot overflow int.
  const OMRect rect(left, top, clampCoordinate(std::int64_t(left) + numberOf(a[2].c_str())),
                    clampCoordinate(std::int64_t(top) + numberOf(a[3].c_str())));
  return std::make_unique<RAttributeContainer>(rect, numberOf(a[4].c_str()), a[5].c_str());
}

std::unique_ptr<OMScriptableObject> RAttributeContainer::clone() const
{
  auto copy = std::make_unique<RAttributeContainer>(*this);
  // copyMembers runs on the finished copy, after the copy constructor.
  copyMembers(copy.get());
  return copy;
}

void RAttributeContainer::registerMembers()
{
  RContainer::registerMembers();
  using Self = RAttributeContainer;
  addProperty("anchorAnswerAtPoint", Link(this, &Self::setInt<&Self::anchorAnswerAtPoint_>, 0),
              Link(this, &Self::getInt<&Self::anchorAnswerAtPoint_>, 0));
  addProperty("answerAnchorPointX", Link(this, &Self::setAnchorX, 0),
              Link(this, &Self::getAnchorX, 0));
  addProperty("answerAnchorPointY", Link(this, &Self::setAnchorY, 0),
              Link(this, &Self::getAnchorY, 0));
  addProperty("answerProperty", nullptr, Link(this, &Self::getAnswerPropertyMember, 0));
  addProperty("attribute", Link(this, &Self::setAttributeMember, 0),
              Link(this, &Self::getAttributeMember, 0));
  addProperty("doPixelCompare", Link(this, &Self::setInt<&Self::doPixelCompare_>, 0),
              Link(this, &Self::getInt<&Self::doPixelCompare_>, 0));
  addProperty("highlighted", Link(this, &Self::setHighlighted, 0),
              Link(this, &Self::getInt<&Self::highlighted_>, 0));
  addMethod("playAnimation", Link(this, &Self::playAnimationMember));
  addMethod("replacePaletteEntry", Link(this, &Self::replacePaletteEntryMember));
  addMethod("stopAnimation", Link(this, &Self::stopAnimationMember));
}

void RAttributeContainer::setAttributeText(const char* text)
{
  // Null leaves the attribute unchanged, whereas RAnswer's version empties it.
  if (text) attribute_ = text;
}

OMAnimation* RAttributeContainer::graphic() const
{
  return puzzleGraphic::of(*this);
}

bool RAttributeContainer::graphicHit(const OMPoint& point) const
{
  const OMAnimation* g = graphic();
  // Not its touchiness: the graphic follows the container, which is never touchy, so that
  // test would refuse every answer.
  return g && g->isVisible() && g->containsPoint(point);
}

bool RAttributeContainer::matches(const RAnswer* answer) const
{
  // This is an exact string comparison; a null answer never matches.
  return answer && answer->attribute() == attribute_;
}

bool RAttributeContainer::canAccept(RAnswer* answer, int* score)
{
  int fit = 0;
  // Only an enabled, empty container accepts, so it holds at most one answer.
  bool accept = isEnabled() && answerCount() == 0;
  if (doPixelCompare_ && graphic()) {
    // The point tests score 1 or 0.
    fit = graphicHit(answer->hotPointOnStage()) ? 1 : 0;
    accept = accept && fit;
  } else if (answer->isUsingHotPoint()) {
    fit = rect().containsPoint(answer->hotPointOnStage()) ? 1 : 0;
    accept = accept && fit;
  } else {
    // Rect mode scores the overlap area: a 30x20 overlap scores 600, capped at INT_MAX.
    // Acceptance, though, tests the answer's full rect, not its drop rect.
    const OMRect overlap = answer->dropRect().intersection(rect());
    const std::int64_t area =
        overlap.hasArea() ? std::int64_t(overlap.width()) * overlap.height() : 0;
    fit = static_cast<int>(std::min<std::int64_t>(area, std::numeric_limits<int>::max()));
    accept = accept && answer->overlapsRect(rect());
  }
  if (rejectIncorrectAnswers()) accept = accept && matches(answer);
  // The score is written even when the answer is rejected.
  if (score) *score = fit;
  return accept;
}

bool RAttributeContainer::isSolved()
{
  const std::vector<RAnswer*> held = answers();
  // Only the first held answer is checked.
  return !held.empty() && matches(held.front());
}

void RAttributeContainer::onAnswerPlaced(RAnswer* answer)
{
  OMRect target = rect();
  if (anchorAnswerAtPoint_) {
    // With anchorAnswerAtPoint, the target keeps the answer's size and is shifted by the
    // container's top-left plus the anchor point.
    target = answer->rect();
    target.offset(rect().left() + answerAnchorPoint_.x, rect().top() + answerAnchorPoint_.y);
  }
  if (answer->isUsingHotPoint()) {
    // The stored hot point, relative to the answer.
    target.offset(-answer->relativeHotPoint().x, -answer->relativeHotPoint().y);
  }
  answer->centreOn(target);
  answer->setZ(depthFrom(z(), 1));
  // An answer is locked only when locking is on and the container's first answer matches.
  if (lockCorrectAnswers() && isSolved()) answer->anchor();
}

// Script members.

template <int RAttributeContainer::*Field>
OMWord RAttributeContainer::getInt(OMWord buffer)
{
  return writeNumber(buffer, this->*Field);
}

template <int RAttributeContainer::*Field>
OMWord RAttributeContainer::setInt(OMWord text)
{
  this->*Field = numberOf(text);
  return 1;
}

OMWord RAttributeContainer::getAnchorX(OMWord buffer)
{
  return writeNumber(buffer, answerAnchorPoint_.x);
}

OMWord RAttributeContainer::setAnchorX(OMWord text)
{
  answerAnchorPoint_.x = clampCoordinate(numberOf(text));
  return 1;
}

OMWord RAttributeContainer::getAnchorY(OMWord buffer)
{
  return writeNumber(buffer, answerAnchorPoint_.y);
}

OMWord RAttributeContainer::setAnchorY(OMWord text)
{
  answerAnchorPoint_.y = clampCoordinate(numberOf(text));
  return 1;
}

OMWord RAttributeContainer::getAnswerPropertyMember(OMWord buffer)
{
  // The property name arrives as an extra script argument; an empty container gives "".
  const char* name = popScriptArg();
  const std::vector<RAnswer*> held = answers();
  const std::string value = held.empty() ? std::string() : held.front()->getAnswerProperty(name);
  return writeText(buffer, value.c_str());
}

OMWord RAttributeContainer::getAttributeMember(OMWord buffer)
{
  return writeText(buffer, attribute_.c_str());
}

OMWord RAttributeContainer::setAttributeMember(OMWord text)
{
  setAttributeText(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RAttributeContainer::setHighlighted(OMWord text)
{
  highlighted_ = numberOf(text);
  // Frame 2 shows the highlight, frame 1 the plain state.
  puzzleGraphic::showFrame(graphic(), highlighted_ ? 2 : 1);
  return 1;
}

OMWord RAttributeContainer::playAnimationMember()
{
  // graphic() may be null here when the container was built from a bare rect.
  puzzleGraphic::play(graphic());
  return 1;
}

OMWord RAttributeContainer::stopAnimationMember()
{
  puzzleGraphic::stop(graphic());
  return 1;
}

OMWord RAttributeContainer::replacePaletteEntryMember()
{
  puzzleGraphic::replacePaletteEntry(graphic());
  return 1;
}
