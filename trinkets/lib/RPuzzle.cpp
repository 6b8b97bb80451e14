/*
 * Ties draggable answers to the containers that can hold them, and reports the state of play as
 * script events. Each answer added to the puzzle gets pick-up, drag and drop links. A pick-up
 * records where the answer was and takes it out of its container, a drag may move the fly-over to
 * the best-scoring container, and a drop places the answer there or sends it home, then raises
 * "containersFull", "answersUsed", "puzzleSolved" or "puzzleWrong". Answers and containers are
 * held as references that can resolve to null, and walks skip those that no longer resolve.
 */
#include "trinkets/lib/RPuzzle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMLinkWhileAlive.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("RPuzzle", &RPuzzle::create);

using Link = OMLinkToObj<RPuzzle>;

// One hook is shared by every puzzle and built on first use; setDeletionHook replaces it, and each
// puzzle passes it to tellDeletion when deleted or dropped while held.
std::unique_ptr<OMLink>& deletionHook()
{
  static std::unique_ptr<OMLink> hook;
  return hook;
}

// Null text, as from an argument that was not given, reads as 0.
int numberOf(const char* text)
{
  return text ? readDecimalInteger(text) : 0;
}

// Null when the name does not resolve or the object is not a T. When variable is given it receives
// the index even if the cast then fails.
template <typename T>
T* objectNamed(const std::string& name, YVariableRef* variable = nullptr)
{
  const YVariableRef index = scriptVariables.resolve(name.c_str());
  if (variable) *variable = index;
  return index < 0 ? nullptr : dynamic_cast<T*>(scriptVariables.getObject(index));
}

// Turns the word a link passes back into the answer it carries.
RAnswer* answerOf(OMWord word)
{
  return reinterpret_cast<RAnswer*>(word);
}

}  // namespace

RPuzzle::RPuzzle() = default;

RPuzzle::~RPuzzle()
{
  tellDeletion(deletionHook().get());
}

// A puzzle dropped while held reports its deletion now, as the destructor does, before the base
// class handles the drop.
void RPuzzle::dropWhileHeld()
{
  tellDeletion(deletionHook().get());
  OMScriptableObject::dropWhileHeld();
}

std::unique_ptr<OMScriptableObject> RPuzzle::create()
{
  return std::make_unique<RPuzzle>();
}

void RPuzzle::setDeletionHook(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(deletionHook(), link);
}

void RPuzzle::registerMembers()
{
  // The assessment edition's puzzle has no home type, fly-overs or solved-container lists.
  const bool game = !OMEdition::isAssessment();
  if (game) {
    addProperty("answerHomeType", Link(this, &RPuzzle::setInt<&RPuzzle::answerHomeType_>, 0),
                Link(this, &RPuzzle::getInt<&RPuzzle::answerHomeType_>, 0));
  }
  // Read-only properties pass no setter.
  addProperty("areAnswersUsed", nullptr, Link(this, &RPuzzle::getAnswersUsed, 0));
  addProperty("areContainersFull", nullptr, Link(this, &RPuzzle::getContainersFull, 0));
  if (game) {
    addProperty("processFlyovers", Link(this, &RPuzzle::setInt<&RPuzzle::processFlyovers_>, 0),
                Link(this, &RPuzzle::getInt<&RPuzzle::processFlyovers_>, 0));
  }
  addProperty("scrambleAnswers", Link(this, &RPuzzle::setInt<&RPuzzle::scrambleAnswers_>, 0),
              Link(this, &RPuzzle::getInt<&RPuzzle::scrambleAnswers_>, 0));
  addProperty("isSolved", nullptr, Link(this, &RPuzzle::getIsSolved, 0));
  addProperty("lockCorrectAnswers", Link(this, &RPuzzle::setInt<&RPuzzle::lockCorrectAnswers_>, 0),
              Link(this, &RPuzzle::getInt<&RPuzzle::lockCorrectAnswers_>, 0));
  addProperty("rejectIncorrectAnswers",
              Link(this, &RPuzzle::setInt<&RPuzzle::rejectIncorrectAnswers_>, 0),
              Link(this, &RPuzzle::getInt<&RPuzzle::rejectIncorrectAnswers_>, 0));
  addMethod("addAnswer", Link(this, &RPuzzle::addAnswerMember));
  addMethod("addAnswerToContainer", Link(this, &RPuzzle::addAnswerToContainerMember));
  addMethod("addContainer", Link(this, &RPuzzle::addContainerMember));
  addMethod("anchorAnswers", Link(this, &RPuzzle::anchorAnswersMember));
  if (game) {
    addMethod("addSolvedContainerList", Link(this, &RPuzzle::addSolvedContainerListMember));
    addMethod("clearSolvedContainerList", Link(this, &RPuzzle::clearSolvedContainerListMember));
  }
  addMethod("removeAnswer", Link(this, &RPuzzle::removeAnswerMember));
  addMethod("removeAnswerFromContainer", Link(this, &RPuzzle::removeAnswerFromContainerMember));
  addMethod("removeContainer", Link(this, &RPuzzle::removeContainerMember));
  addMethod("reset", Link(this, &RPuzzle::resetMember));
  addMethod("shiftAnswers", Link(this, &RPuzzle::shiftAnswersMember));
  addMethod("shiftContainers", Link(this, &RPuzzle::shiftContainersMember));
  addMethod("unanchorAnswers", Link(this, &RPuzzle::unanchorAnswersMember));
  for (const char* event : {"answersUsed", "containersFull", "puzzleSolved", "puzzleWrong"})
    addEvent(event);
}

// Members.

void RPuzzle::addAnswer(RAnswer* answer)
{
  // A directly added answer has no script variable, so placeAnswerInContainer places it by
  // pointer.
  if (answer) addAnswerEntry(ScriptObjectRef<RAnswer>::direct(answer), answer);
}

// ref is what the puzzle tracks and hooked is the object carrying this puzzle's links;
// removeAnswer matches an entry by either.
void RPuzzle::addAnswerEntry(ScriptObjectRef<RAnswer> ref, RAnswer* answer)
{
  answers_.push_back({ref, ScriptObjectRef<RAnswer>::direct(answer)});
  hook(answer);
}

void RPuzzle::addContainer(RContainer* container)
{
  // Null is ignored; adding the same container twice keeps two entries.
  if (container) containers_.push_back(ScriptObjectRef<RContainer>::direct(container));
}

void RPuzzle::addSolvedContainerList(const std::vector<RContainer*>& containers)
{
  ContainerList list;
  for (RContainer* container : containers)
    if (container) list.push_back(ScriptObjectRef<RContainer>::direct(container));
  // An empty list is not stored, because allSolved on it is true and isSolved would then always
  // report solved.
  if (!list.empty()) solvedContainerLists_.push_back(std::move(list));
}

void RPuzzle::hook(RAnswer* answer)
{
  // A copy of the answer takes these links along; they must not outlive the puzzle, nor the
  // answer that the drag link is bound to.
  const Link dropped(this, &RPuzzle::answerDroppedLink, 0);
  const Link pickedUp(this, &RPuzzle::answerPickedUpLink, 0);
  // The drag link carries the answer as its argument and is tied to the answer's life.
  const OMLinkWhileAlive dragged(
      Link(this, &RPuzzle::answerDraggedLink, reinterpret_cast<OMWord>(answer)), answer->life());
  answer->setDropNotify(&dropped);
  answer->setDragHook(&dragged);
  answer->setPickUpNotify(&pickedUp);
}

void RPuzzle::unhook(RAnswer* answer)
{
  // Another puzzle may have hooked the answer since.
  if (!answer || !answer->dropNotify() || answer->dropNotify()->target() != this) return;
  // All three links are cleared together, as hook sets them together.
  answer->setDropNotify(nullptr);
  answer->setDragHook(nullptr);
  answer->setPickUpNotify(nullptr);
}

const RPuzzle::AnswerEntry* RPuzzle::entryFor(const RAnswer* answer) const
{
  // A null answer never matches; the first matching entry wins.
  for (const AnswerEntry& entry : answers_)
    if (answer && entry.ref.resolve() == answer) return &entry;
  return nullptr;
}

std::vector<RAnswer*> RPuzzle::answers() const
{
  std::vector<RAnswer*> all;
  for (const AnswerEntry& entry : answers_)
    if (RAnswer* answer = entry.ref.resolve()) all.push_back(answer);
  return all;
}

std::vector<RContainer*> RPuzzle::containers() const
{
  std::vector<RContainer*> all;
  for (const ScriptObjectRef<RContainer>& ref : containers_)
    if (RContainer* container = ref.resolve()) all.push_back(container);
  return all;
}

// Tests.

RContainer* RPuzzle::chooseContainer(RAnswer* answer) const
{
  // best starts at 0, so a container must score above zero to be chosen, and ties keep the earlier
  // one: scores 3, 5, 5 choose the second container.
  int best = 0;
  RContainer* chosen = nullptr;
  for (RContainer* container : containers()) {
    int score = 0;
    if (answer->carries(container)) continue;  // it could never hold what carries it
    if (container->canAccept(answer, &score) && score > best) {
      best = score;
      chosen = container;
    }
  }
  return chosen;
}

bool RPuzzle::allSolved(const ContainerList& list)
{
  // A container that no longer resolves counts as solved, and an empty list is solved.
  return std::all_of(list.begin(), list.end(), [](const ScriptObjectRef<RContainer>& ref) {
    RContainer* container = ref.resolve();
    return !container || container->isSolved();
  });
}

bool RPuzzle::isSolved() const
{
  // Any extra list that is wholly solved is enough; otherwise the main list decides, so a puzzle
  // with no containers is solved.
  for (const ContainerList& list : solvedContainerLists_)
    if (allSolved(list)) return true;
  return allSolved(containers_);
}

bool RPuzzle::areAnswersUsed() const
{
  // With no answers this is true.
  const std::vector<RAnswer*> all = answers();
  return std::all_of(all.begin(), all.end(), [](RAnswer* answer) { return answer->isUsed(); });
}

bool RPuzzle::areContainersFull() const
{
  const std::vector<RContainer*> all = containers();
  return std::all_of(all.begin(), all.end(), [](RContainer* c) { return c->isFull(); });
}

// The drag.

void RPuzzle::takeOutOfContainer(RAnswer* answer)
{
  RContainer* container = answer->container();
  if (!container) return;
  container->removeAnswer(answer);
  // Removal can run handlers; a dropped answer is not touched again.
  if (!answer->isDropped()) answer->setContainer(nullptr);
}

void RPuzzle::onAnswerPickedUp(RAnswer* answer)
{
  // Saved so that a drop with answerHomeType_ 1 and no accepting container can put the answer back
  // where it was.
  pickUpPoint_ = OMPoint(answer->x(), answer->y());
  RContainer* container = answer->container();
  pickUpContainer_ = ScriptObjectRef<RContainer>::direct(container);
  // The fly-over starts at the pick-up container, so dragging off it calls its answerFlyOff.
  flyOverContainer_ = pickUpContainer_;
  takeOutOfContainer(answer);
}

void RPuzzle::flyOverTo(RContainer* chosen, RAnswer* answer)
{
  RContainer* current = flyOverContainer_.resolve();
  // Only a change of container sends fly-off and fly-on.
  if (chosen == current) return;
  flyOverContainer_ = ScriptObjectRef<RContainer>::direct(chosen);
  if (current) current->answerFlyOff(answer);
  // The fly-off may run handlers that drop the chosen container or the puzzle, so both are checked
  // before the fly-on.
  if (chosen && !chosen->isDropped() && !isDropped()) chosen->answerFlyOn(answer);
}

void RPuzzle::onAnswerDragged(RAnswer* answer)
{
  // With processFlyovers_ 0 no container hears of the drag.
  if (processFlyovers_) flyOverTo(chooseContainer(answer), answer);
}

void RPuzzle::onAnswerDropped(RAnswer* answer)
{
  RContainer* chosen = chooseContainer(answer);
  // Back to the pick-up point and container; if it came from no container, chosen stays null and
  // it goes home below.
  if (!chosen && answerHomeType_ == 1) {
    answer->moveTo(pickUpPoint_.x, pickUpPoint_.y);
    chosen = pickUpContainer_.resolve();
  }
  // The fly-over is settled first, and its handlers may drop the puzzle, the answer or the chosen
  // container, hence the checks after it.
  flyOverTo(chosen, answer);
  if (isDropped() || answer->isDropped()) return;
  if (chosen && chosen->isDropped()) chosen = nullptr;
  // An answer no container takes goes home, and only "puzzleSolved" can be raised for it.
  if (!chosen) {
    answer->goHome();
    if (isSolved()) raise("puzzleSolved");
    return;
  }
  placeAnswerInContainer(answer, chosen);
  reportCompletion();
}

// A handler that drops the puzzle ends the reports: a dropped puzzle raises nothing.
void RPuzzle::reportCompletion()
{
  // Full containers or used answers make the state complete: solved raises "puzzleSolved", and
  // complete but unsolved raises "puzzleWrong", after "containersFull" and "answersUsed".
  bool complete = false;
  if (areContainersFull()) {
    raise("containersFull");
    complete = true;
  }
  if (areAnswersUsed()) {
    raise("answersUsed");
    complete = true;
  }
  if (isSolved()) {
    raise("puzzleSolved");
  } else if (complete) {
    raise("puzzleWrong");
  }
}

void RPuzzle::placeAnswerInContainer(RAnswer* answer, RContainer* container)
{
  // An answer cannot go into a container it carries.
  if (answer->carries(container)) return;
  answer->setContainer(container);
  if (isDropped() || answer->isDropped() || container->isDropped()) return;
  const AnswerEntry* entry = entryFor(answer);
  // An answer added by script variable is placed by that variable, else by pointer.
  if (entry && entry->ref.variable() >= 0) {
    container->placeAnswerByVariable(entry->ref.variable());
  } else {
    container->placeAnswer(answer);
  }
}

void RPuzzle::removeAnswer(RAnswer* answer)
{
  // A null answer matches nothing.
  auto entry = std::find_if(answers_.begin(), answers_.end(), [&](const AnswerEntry& e) {
    return answer && (e.ref.resolve() == answer || e.hooked.resolve() == answer);
  });
  if (entry == answers_.end()) return;
  // Copied before the erase, which invalidates the iterator.
  const AnswerEntry removed = *entry;
  answers_.erase(entry);
  // unhook leaves the links alone if another puzzle now owns them.
  unhook(removed.hooked.resolve());
  if (RAnswer* held = removed.ref.resolve()) takeOutOfContainer(held);
}

// Links on the answers.

OMWord RPuzzle::answerPickedUpLink(OMWord answer)
{
  onAnswerPickedUp(answerOf(answer));
  return 1;
}

OMWord RPuzzle::answerDraggedLink(OMWord answer)
{
  onAnswerDragged(answerOf(answer));
  return 1;
}

OMWord RPuzzle::answerDroppedLink(OMWord answer)
{
  onAnswerDropped(answerOf(answer));
  return 1;
}

// Script members.

template <int RPuzzle::*Field>
OMWord RPuzzle::getInt(OMWord buffer)
{
  return writeNumber(buffer, this->*Field);
}

template <int RPuzzle::*Field>
OMWord RPuzzle::setInt(OMWord text)
{
  // A missing argument sets the field to 0.
  this->*Field = numberOf(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RPuzzle::getAnswersUsed(OMWord buffer)
{
  return writeNumber(buffer, areAnswersUsed() ? 1 : 0);
}

OMWord RPuzzle::getContainersFull(OMWord buffer)
{
  return writeNumber(buffer, areContainersFull() ? 1 : 0);
}

OMWord RPuzzle::getIsSolved(OMWord buffer)
{
  return writeNumber(buffer, isSolved() ? 1 : 0);
}

OMWord RPuzzle::addAnswerMember()
{
  YVariableRef variable = -1;
  if (RAnswer* answer = objectNamed<RAnswer>(popScriptArg(), &variable))
    addAnswerEntry(ScriptObjectRef<RAnswer>::byVariable(variable), answer);
  return 1;
}

OMWord RPuzzle::addAnswerToContainerMember()
{
  // The answer is named first, then the container.
  const std::string answerName = popScriptArg();
  RAnswer* answer = objectNamed<RAnswer>(answerName);
  RContainer* container = objectNamed<RContainer>(popScriptArg());
  // Nothing happens when either name fails or the container already holds the answer.
  if (!answer || !container || container->holds(answer)) return 1;
  // Its old container is told it left.
  if (RContainer* old = answer->container()) old->removeAnswer(answer);
  if (!answer->isDropped() && !container->isDropped()) placeAnswerInContainer(answer, container);
  return 1;
}

OMWord RPuzzle::addContainerMember()
{
  YVariableRef variable = -1;
  RContainer* container = objectNamed<RContainer>(popScriptArg(), &variable);
  if (!container) return 1;
  containers_.push_back(ScriptObjectRef<RContainer>::byVariable(variable));
  // The container takes the current lock and reject settings; later property changes only update
  // the puzzle's fields.
  container->setLockCorrectAnswers(lockCorrectAnswers_);
  container->setRejectIncorrectAnswers(rejectIncorrectAnswers_);
  return 1;
}

OMWord RPuzzle::anchorAnswersMember()
{
  for (RAnswer* answer : answers())
    answer->anchor();
  return 1;
}

OMWord RPuzzle::unanchorAnswersMember()
{
  for (RAnswer* answer : answers())
    answer->unanchor();
  return 1;
}

OMWord RPuzzle::addSolvedContainerListMember()
{
  ContainerList list;
  // Names are read until an empty one; names that are not containers are skipped.
  for (std::string name = popScriptArg(); !name.empty(); name = popScriptArg()) {
    YVariableRef variable = -1;
    if (objectNamed<RContainer>(name, &variable))
      list.push_back(ScriptObjectRef<RContainer>::byVariable(variable));
  }
  if (!list.empty()) solvedContainerLists_.push_back(std::move(list));
  return 1;
}

OMWord RPuzzle::clearSolvedContainerListMember()
{
  solvedContainerLists_.clear();
  return 1;
}

OMWord RPuzzle::removeAnswerMember()
{
  removeAnswer(objectNamed<RAnswer>(popScriptArg()));
  return 1;
}

OMWord RPuzzle::removeAnswerFromContainerMember()
{
  const std::string answerName = popScriptArg();
  RAnswer* answer = objectNamed<RAnswer>(answerName);
  RContainer* container = objectNamed<RContainer>(popScriptArg());
  // Only an answer that sits in that container is taken out.
  if (!answer || !container || answer->container() != container) return 1;
  takeOutOfContainer(answer);
  if (!answer->isDropped()) answer->goHome();
  return 1;
}

OMWord RPuzzle::removeContainerMember()
{
  RContainer* container = objectNamed<RContainer>(popScriptArg());
  // Only the first matching entry is removed, and the container itself is not changed.
  auto held = std::find_if(containers_.begin(), containers_.end(),
                           [&](const ScriptObjectRef<RContainer>& ref) {
                             return container && ref.resolve() == container;
                           });
  if (held != containers_.end()) containers_.erase(held);
  return 1;
}

OMWord RPuzzle::resetMember()
{
  // Event handlers may delete answers, or the puzzle, during the walk.
  std::vector<ScriptObjectRef<RAnswer>> walk;
  for (RAnswer* answer : answers())
    walk.push_back(ScriptObjectRef<RAnswer>::direct(answer));
  for (const ScriptObjectRef<RAnswer>& ref : walk) {
    RAnswer* answer = ref.resolve();
    // A handler may have dropped the puzzle; the walk stops there.
    if (isDropped()) break;
    // Unused answers are already home.
    if (!answer || !answer->isUsed()) continue;
    takeOutOfContainer(answer);
    // The answer is resolved again, since taking it out can run handlers that delete it.
    if ((answer = ref.resolve())) answer->goHome();
  }
  return 1;
}

OMWord RPuzzle::shiftAnswersMember()
{
  // dx is popped before dy.
  const int dx = numberOf(popScriptArg()), dy = numberOf(popScriptArg());
  // A move may run a hover handler that drops answers still to come.
  for (RAnswer* answer : answers()) {
    // Fresh copies each time, since offset takes its arguments by reference.
    int x = dx, y = dy;
    // Used answers stay where they were placed.
    if (!answer->isDropped() && !answer->isUsed()) answer->offset(x, y);
  }
  return 1;
}

OMWord RPuzzle::shiftContainersMember()
{
  const int dx = numberOf(popScriptArg()), dy = numberOf(popScriptArg());
  for (RContainer* container : containers()) {
    int x = dx, y = dy;
    // Containers already dropped are skipped.
    if (!container->isDropped()) container->offset(x, y);
  }
  return 1;
}
