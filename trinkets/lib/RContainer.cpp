/*
 * Keeps the list of answer references a container holds, moves held answers with it and exposes
 * its state to scripts. Placing goes through place, which refuses an answer that already carries
 * the container, drops references that no longer resolve, appends the new one and lets the
 * subclass position it through onAnswerPlaced. It then reports through the matching handler link
 * or the named event. Removal follows the same order. The sound player and stopper are shared by
 * every container in one function-local static.
 */
#include "trinkets/lib/RContainer.h"

#include <algorithm>
#include <cstdlib>

#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

using Link = OMLinkToObj<RContainer>;

// Process-wide hooks: both stay null until set, and a setter on any container changes them for
// all.
struct ContainerSounds {
  RAnswer::SoundPlayer player = nullptr;
  RAnswer::SoundStopper stopper = nullptr;
};

ContainerSounds& sounds()
{
  // Built on first use, so the setters work however early they are called.
  static ContainerSounds state;
  return state;
}

// Script text to integer; null text reads as 0, so setting "enabled" with no text disables the
// container.
int numberOf(OMWord text)
{
  const char* t = reinterpret_cast<const char*>(text);
  return t ? readDecimalInteger(t) : 0;
}

// Each copy gets its own handler link, so two containers never share or free one link; a null
// handler stays null.
std::unique_ptr<OMLink> cloneOf(const std::unique_ptr<OMLink>& link)
{
  return link ? link->clone() : nullptr;
}

}  // namespace

// The container stays where it is put: only its z comes from the caller, and it cannot be moved,
// touched or confined.
RContainer::RContainer(int z) : OMMultiTrinket(OMTrinketWindow::mainHost(), 2)
{
  setZ(z);
  setMovable(0);
  setTouchy(0);
  setConfined(0);
}

// The answer list is not copied: the copy starts holding nothing.
RContainer::RContainer(const RContainer& other)
    : OMMultiTrinket(other),
      lockCorrectAnswers_(other.lockCorrectAnswers_),
      rejectIncorrectAnswers_(other.rejectIncorrectAnswers_),
      answerFlyOffHandler_(cloneOf(other.answerFlyOffHandler_)),
      answerFlyOnHandler_(cloneOf(other.answerFlyOnHandler_)),
      answerPlacedHandler_(cloneOf(other.answerPlacedHandler_)),
      answerRemovedHandler_(cloneOf(other.answerRemovedHandler_)),
      enabled_(other.enabled_)
{
}

RContainer::~RContainer() = default;

void RContainer::setSoundPlayer(RAnswer::SoundPlayer player)
{
  sounds().player = player;
}

void RContainer::setSoundStopper(RAnswer::SoundStopper stopper)
{
  sounds().stopper = stopper;
}

RAnswer::SoundPlayer RContainer::soundPlayer()
{
  return sounds().player;
}

void RContainer::registerMembers()
{
  OMMultiTrinket::registerMembers();
  addProperty("answerCount", nullptr, Link(this, &RContainer::getAnswerCount, 0));
  addProperty("enabled", Link(this, &RContainer::setEnabled, 0),
              Link(this, &RContainer::getEnabled, 0));
  addProperty("isFull", nullptr, Link(this, &RContainer::getIsFull, 0));
  addProperty("isSolved", nullptr, Link(this, &RContainer::getIsSolved, 0));
  addProperty("lockCorrectAnswers", Link(this, &RContainer::setLock, 0),
              Link(this, &RContainer::getLock, 0));
  addProperty("rejectIncorrectAnswers", Link(this, &RContainer::setReject, 0),
              Link(this, &RContainer::getReject, 0));
  // The assessment edition gets no script way to take an answer out.
  if (!OMEdition::isAssessment())
    addMethod("removeAnswer", Link(this, &RContainer::removeAnswerMember));
  // These events are raised only when the matching handler link is unset.
  for (const char* event : {"answerFlyOff", "answerFlyOn", "answerPlaced", "answerRemoved"})
    addEvent(event);
}

// Each answer gets its own copy of the offset the base left, so one answer's adjustment cannot
// change what the next answer or the caller sees. For example, a base that trims dx from 5 to 3
// moves every answer by 3.
void RContainer::offset(int& dx, int& dy)
{
  OMMultiTrinket::offset(dx, dy);
  for (RAnswer* answer : answers()) {
    int answerDx = dx, answerDy = dy;
    answer->offset(answerDx, answerDy);
  }
}

// An answer counts whether it is held directly or carried by a held answer, one level or deeper.
bool RContainer::carries(const OMTrinket* trinket) const
{
  if (OMMultiTrinket::carries(trinket)) return true;
  const std::vector<RAnswer*> held = answers();
  return std::any_of(held.begin(), held.end(), [trinket](const RAnswer* answer) {
    return answer == trinket || answer->carries(trinket);
  });
}

// A set handler replaces the event, never both.
void RContainer::report(const std::unique_ptr<OMLink>& handler, const char* event)
{
  if (handler) {
    handler->call();
  } else {
    raise(event);
  }
}

void RContainer::answerFlyOff(RAnswer*)
{
  report(answerFlyOffHandler_, "answerFlyOff");
}

void RContainer::answerFlyOn(RAnswer*)
{
  report(answerFlyOnHandler_, "answerFlyOn");
}

// Held answers are anchored while the container is disabled, and enable frees them again.
void RContainer::disable()
{
  enabled_ = 0;
  for (RAnswer* answer : answers())
    answer->anchor();
}

void RContainer::enable()
{
  enabled_ = 1;
  for (RAnswer* answer : answers())
    answer->unanchor();
}

void RContainer::placeAnswer(RAnswer* answer)
{
  if (answer) place(ScriptObjectRef<RAnswer>::direct(answer), answer);
}

void RContainer::placeAnswerByVariable(YVariableRef variable)
{
  ScriptObjectRef<RAnswer> ref = ScriptObjectRef<RAnswer>::byVariable(variable);
  RAnswer* answer = ref.resolve();
  if (!answer) return;
  // The assessment edition's list holds the answers themselves, whatever their variables
  // come to hold.
  if (OMEdition::isAssessment()) ref = ScriptObjectRef<RAnswer>::direct(answer);
  place(ref, answer);
}

// Stale references go before the append, so the subclass and answerCount see only live answers.
// While the container itself is dropped, the answer is still positioned but nothing is reported.
void RContainer::place(ScriptObjectRef<RAnswer> ref, RAnswer* answer)
{
  // Holding an answer that carries the container would move each with the other for ever.
  if (answer->carries(this)) return;
  forgetDroppedAnswers();
  answers_.push_back(ref);
  onAnswerPlaced(answer);
  if (!isDropped()) report(answerPlacedHandler_, "answerPlaced");
}

void RContainer::removeAnswer(RAnswer* answer)
{
  // Only the first reference to the answer goes. A null answer matches nothing but still reaches
  // onAnswerRemoved and the report.
  auto held = std::find_if(
      answers_.begin(), answers_.end(),
      [&](const ScriptObjectRef<RAnswer>& ref) { return answer && ref.resolve() == answer; });
  if (held != answers_.end()) answers_.erase(held);
  forgetDroppedAnswers();
  onAnswerRemoved(answer);
  if (!isDropped()) report(answerRemovedHandler_, "answerRemoved");
}

void RContainer::forgetDroppedAnswers()
{
  std::erase_if(answers_, [](const ScriptObjectRef<RAnswer>& ref) { return !ref.resolve(); });
}

void RContainer::removeFirstAnswer()
{
  // The earliest placed answer that still resolves; nothing happens when none does.
  const std::vector<RAnswer*> held = answers();
  if (!held.empty()) removeAnswer(held.front());
}

std::vector<RAnswer*> RContainer::answers() const
{
  std::vector<RAnswer*> held;
  for (const ScriptObjectRef<RAnswer>& ref : answers_)
    if (RAnswer* answer = ref.resolve()) held.push_back(answer);
  return held;
}

bool RContainer::holds(const RAnswer* answer) const
{
  const std::vector<RAnswer*> held = answers();
  return answer && std::find(held.begin(), held.end(), answer) != held.end();
}

void RContainer::setAnswerFlyOffHandler(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(answerFlyOffHandler_, link);
}

void RContainer::setAnswerFlyOnHandler(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(answerFlyOnHandler_, link);
}

void RContainer::setAnswerPlacedHandler(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(answerPlacedHandler_, link);
}

void RContainer::setAnswerRemovedHandler(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(answerRemovedHandler_, link);
}

// Script members.

OMWord RContainer::getAnswerCount(OMWord buffer)
{
  return writeNumber(buffer, answerCount());
}

OMWord RContainer::getEnabled(OMWord buffer)
{
  return writeNumber(buffer, enabled_);
}

OMWord RContainer::setEnabled(OMWord text)
{
  // Any nonzero number enables: "2" enables, "0" or empty text disables.
  if (numberOf(text) == 0) {
    disable();
  } else {
    enable();
  }
  return 1;
}

OMWord RContainer::getIsFull(OMWord buffer)
{
  return writeNumber(buffer, isFull() ? 1 : 0);
}

OMWord RContainer::getIsSolved(OMWord buffer)
{
  return writeNumber(buffer, isSolved() ? 1 : 0);
}

OMWord RContainer::getLock(OMWord buffer)
{
  return writeNumber(buffer, lockCorrectAnswers_);
}

OMWord RContainer::setLock(OMWord text)
{
  // Stored as read, not limited to 0 or 1.
  lockCorrectAnswers_ = numberOf(text);
  return 1;
}

OMWord RContainer::getReject(OMWord buffer)
{
  return writeNumber(buffer, rejectIncorrectAnswers_);
}

OMWord RContainer::setReject(OMWord text)
{
  // Like the lock, any number is kept as it stands.
  rejectIncorrectAnswers_ = numberOf(text);
  return 1;
}

OMWord RContainer::removeAnswerMember()
{
  removeFirstAnswer();
  return 1;
}
