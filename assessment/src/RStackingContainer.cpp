/*
 * Stacks answers upward from the container's bottom edge. stackTop_ is the y of the pile's top,
 * and pile_ records each placed answer with its height. onAnswerPlaced centres a new answer in the
 * band just above stackTop_. onAnswerRemoved and the per-frame settleDroppedAnswers close gaps by
 * moving the answers above down. Every move of an answer may run script handlers, so each is
 * followed by checks of isDropped or of held references. The script properties and methods are
 * registered here, and create reads three argument forms.
 */
#include "assessment/src/RStackingContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "framework/OMLinkToObj.h"
#include "trinkets/lib/PuzzleGraphic.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("RStackingContainer", &RStackingContainer::create,
                     TrinketRecord::assessmentEditionOnly);

using Link = OMLinkToObj<RStackingContainer>;

int numberOf(const std::string& text)
{
  return readDecimalInteger(text.c_str());
}

int numberOf(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

int heightOf(const RAnswer* answer)
{
  // A null answer takes no height.
  return answer ? answer->dropRect().height() : 0;
}

}  // namespace

RStackingContainer::RStackingContainer(const OMRect& rect, int z, int value, int solvedAnswerCount)
    : RContainer(z), solvedAnswerCount_(solvedAnswerCount), value_(value)
{
  setRect(rect);
  setDrawState(0);
  // An empty pile's top is the bottom edge.
  stackTop_ = this->rect().bottom();
}

RStackingContainer::RStackingContainer(std::uint16_t graphicId, int x, int y, int z, int value,
                                       int solvedAnswerCount)
    : RContainer(z), solvedAnswerCount_(solvedAnswerCount), value_(value)
{
  if (std::unique_ptr<OMAnimation> picture = puzzleGraphic::make(graphicId, x, y))
    addPiece(std::move(picture), 0, puzzleGraphic::pieceId);
  // The rectangle here comes from the graphic added just above.
  stackTop_ = rect().bottom();
}

RStackingContainer::~RStackingContainer() = default;

std::unique_ptr<OMScriptableObject> RStackingContainer::create()
{
  std::string t[7];
  for (std::string& argument : t)
    argument = popScriptArg();
  const auto id = static_cast<std::uint16_t>(numberOf(t[0]));
  // With t[4] empty there are four numbers: graphic id, z, value and answer count, with no
  // position given.
  if (t[4].empty()) {
    return std::make_unique<RStackingContainer>(id, OMTrinket::noPosition, OMTrinket::noPosition,
                                                numberOf(t[1]), numberOf(t[2]), numberOf(t[3]));
  }
  // Places and sizes are held to the coordinate range, as every factory's are.
  if (t[6].empty()) {
    // With t[6] empty there are six: graphic id, x, y, z, value and answer count.
    return std::make_unique<RStackingContainer>(id, clampCoordinate(numberOf(t[1])),
                                                clampCoordinate(numberOf(t[2])), numberOf(t[3]),
                                                numberOf(t[4]), numberOf(t[5]));
  }
  // With all seven the first is the left edge, not an id: left, top, width, height, z, value and
  // answer count. For example, 10 20 100 200 gives the rect (10,20,110,220); the sums are worked
  // in 64 bits before clamping.
  const int left = clampCoordinate(numberOf(t[0])), top = clampCoordinate(numberOf(t[1]));
  return std::make_unique<RStackingContainer>(
      OMRect(left, top, clampCoordinate(std::int64_t(left) + numberOf(t[2])),
             clampCoordinate(std::int64_t(top) + numberOf(t[3]))),
      numberOf(t[4]), numberOf(t[5]), numberOf(t[6]));
}

void RStackingContainer::registerMembers()
{
  RContainer::registerMembers();
  addProperty("answerValue", Link(this, &RStackingContainer::ignore, 0),
              Link(this, &RStackingContainer::getAnswerValue, 0));
  addProperty("droppedSound", Link(this, &RStackingContainer::setDroppedSound, 0),
              Link(this, &RStackingContainer::getDroppedSound, 0));
  addProperty("highlighted", Link(this, &RStackingContainer::setHighlighted, 0),
              Link(this, &RStackingContainer::getHighlighted, 0));
  addProperty("solvedAnswerCount", Link(this, &RStackingContainer::setSolvedAnswerCount, 0),
              Link(this, &RStackingContainer::getSolvedAnswerCount, 0));
  addProperty("value", Link(this, &RStackingContainer::setValue, 0),
              Link(this, &RStackingContainer::getValue, 0));
  addMethod("playAnimation", Link(this, &RStackingContainer::playAnimation));
  addMethod("stopAnimation", Link(this, &RStackingContainer::stopAnimation));
}

OMAnimation* RStackingContainer::graphic() const
{
  return puzzleGraphic::of(*this);
}

int RStackingContainer::heldHeight() const
{
  int total = 0;
  for (const RAnswer* answer : answers())
    total += heightOf(answer);
  return total;
}

std::int64_t RStackingContainer::answerValue() const
{
  std::int64_t sum = 0;
  for (RAnswer* answer : answers()) {
    const char* value = answer->getProperty("value");
    // An answer with an absent or empty "value" adds nothing.
    if (value && *value) sum += readDecimalInteger(value);
  }
  return sum;
}

bool RStackingContainer::canAccept(RAnswer* answer, int* score)
{
  // The score is the area of the overlap, capped at the int maximum.
  const OMRect overlap = answer->dropRect().intersection(rect());
  const std::int64_t area =
      overlap.hasArea() ? std::int64_t(overlap.width()) * overlap.height() : 0;
  if (score)
    *score = static_cast<int>(std::min<std::int64_t>(area, std::numeric_limits<int>::max()));
  // The answer must also fit. With a container height of 100 and 70 held, an answer of 40 makes
  // 110 and is refused.
  return isEnabled() && heldHeight() + heightOf(answer) <= rect().height() &&
         answer->overlapsRect(rect());
}

bool RStackingContainer::isFull()
{
  // A container 100 high holding 100 gives false.
  return heldHeight() < rect().height();
}

bool RStackingContainer::isSolved()
{
  // A count of -1 accepts any number of answers.
  return answerValue() == value_ &&
         (solvedAnswerCount_ == -1 || answerCount() == solvedAnswerCount_);
}

void RStackingContainer::tick()
{
  RContainer::tick();
  // The base tick may drop the container, so the pile is settled only if it is still there.
  if (!isDropped()) settleDroppedAnswers();
}

void RStackingContainer::settleDroppedAnswers()
{
  int fallen = 0;
  bool moved = false;
  // The walk goes from the bottom up. A dropped answer's recorded height adds to fallen and lowers
  // the top, and its layer is erased without advancing i. Each live answer above it moves down by
  // all that has fallen below it. Layers of 30 (dropped) and 20 (live) move the live one down 30,
  // and stackTop_ grows by 30.
  for (std::size_t i = 0; i < pile_.size();) {
    if (!pile_[i].answer) {
      fallen += pile_[i].height;
      stackTop_ += pile_[i].height;
      pile_.erase(pile_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (fallen > 0) {
      int dx = 0, dy = fallen;
      pile_[i].answer->offset(dx, dy);
      // The move may run a handler that drops the container.
      if (isDropped()) return;
      moved = true;
    }
    ++i;
  }
  if (moved) playDroppedSound();
}

void RStackingContainer::playDroppedSound() const
{
  // noSound, or no sound player, plays nothing.
  if (droppedSound_ != noSound && soundPlayer()) soundPlayer()(droppedSound_, nullptr, 0);
}

void RStackingContainer::onAnswerPlaced(RAnswer* answer)
{
  // Settling can run handlers that drop this answer, and kept shows whether it survived.
  const OMRef<RAnswer> kept(answer);
  settleDroppedAnswers();
  if (isDropped() || !kept) return;
  const int height = heightOf(answer);
  // With stackTop_ 300 and a height of 40, the answer is centred in the band 260..300 across the
  // container's width, and the top becomes 260.
  answer->centreOn(OMRect(rect().left(), stackTop_ - height, rect().right(), stackTop_));
  if (isDropped()) return;
  stackTop_ -= height;
  pile_.push_back({OMRef<RAnswer>(answer), height});
}

void RStackingContainer::onAnswerRemoved(RAnswer* answer)
{
  // The pile settles first, the answer taken out still in it, so that it falls with the rest.
  const OMRef<RAnswer> kept(answer);
  settleDroppedAnswers();
  // A null answer only settles the pile.
  if (isDropped() || (answer && !kept)) return;
  // The layer is found by address. The top then drops by the answer's current height.
  std::erase_if(pile_, [answer](const Layer& layer) { return layer.answer.address() == answer; });
  const int height = heightOf(answer);
  stackTop_ += height;
  if (!answer) return;
  // Every held answer whose top lies above the removed one's top moves down by its height.
  const int top = answer->dropRect().top();
  bool moved = false;
  // Moving one may run a hover handler that drops answers or this container.
  std::vector<OMRef<RAnswer>> above;
  for (RAnswer* held : answers())
    above.emplace_back(held);
  for (const OMRef<RAnswer>& held : above) {
    if (!held || held->dropRect().top() >= top) continue;
    int dx = 0, dy = height;
    held->offset(dx, dy);
    moved = true;
    if (isDropped()) return;
  }
  if (moved) playDroppedSound();
}

OMWord RStackingContainer::getAnswerValue(OMWord buffer)
{
  // The 64-bit sum is written in decimal into the result buffer.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%lld",
                static_cast<long long>(answerValue()));
  return 1;
}

OMWord RStackingContainer::getDroppedSound(OMWord buffer)
{
  return writeNumber(buffer, droppedSound_);
}

OMWord RStackingContainer::setDroppedSound(OMWord text)
{
  // The number is cut to 16 bits, and 65535 means no sound.
  droppedSound_ = static_cast<std::uint16_t>(numberOf(text));
  return 1;
}

OMWord RStackingContainer::getHighlighted(OMWord buffer)
{
  return writeNumber(buffer, highlighted_);
}

OMWord RStackingContainer::setHighlighted(OMWord text)
{
  highlighted_ = numberOf(text);
  // A highlighted container shows frame 2 and any other shows frame 1.
  puzzleGraphic::showFrame(graphic(), highlighted_ ? 2 : 1);
  return 1;
}

OMWord RStackingContainer::getSolvedAnswerCount(OMWord buffer)
{
  return writeNumber(buffer, solvedAnswerCount_);
}

OMWord RStackingContainer::setSolvedAnswerCount(OMWord text)
{
  solvedAnswerCount_ = numberOf(text);
  return 1;
}

OMWord RStackingContainer::getValue(OMWord buffer)
{
  return writeNumber(buffer, value_);
}

OMWord RStackingContainer::setValue(OMWord text)
{
  value_ = numberOf(text);
  return 1;
}

OMWord RStackingContainer::playAnimation()
{
  puzzleGraphic::play(graphic());
  return 1;
}

OMWord RStackingContainer::stopAnimation()
{
  puzzleGraphic::stop(graphic());
  return 1;
}

OMWord RStackingContainer::ignore(OMWord)
{
  return 1;
}
