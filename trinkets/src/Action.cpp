/*
 * Implements the base action: start sets the active flag, halt and finish clear it, and pause and
 * resume do nothing here. Cloning goes through copy, which makes nothing in this class, so clone
 * yields null unless a subclass supplies a copy. A file-wide counter tracks finishes nested inside
 * callbacks. One class-wide deletion hook is told from both the destructor and dropWhileHeld.
 */
#include "trinkets/src/Action.h"

#include <cstdio>

#include "framework/OMLinkToObj.h"

namespace {

// How many finishes are under way, one inside another.
int finishNesting = 0;

std::unique_ptr<OMLink>& deletionHook()
{
  static std::unique_ptr<OMLink> hook;
  return hook;
}

}  // namespace

void Action::setDeletionHook(const OMLink* link)
{
  std::unique_ptr<OMLink> replacement = cloneLink(link);
  deletionHook() = std::move(replacement);
}

Action::Action(int interruptible) : interruptible_(interruptible) {}

Action::Action(const Action& other)
    : OMScriptableObject(other), interruptible_(other.interruptible_)
{
}

Action::~Action()
{
  tellDeletion(deletionHook().get());
}

std::unique_ptr<OMScriptableObject> Action::clone() const
{
  return cloneAction();
}

std::unique_ptr<Action> Action::cloneAction() const
{
  // Members are copied only onto a made copy; a class without a copy of its own returns null here.
  std::unique_ptr<Action> made = copy();
  if (made) copyMembers(made.get());
  return made;
}

std::unique_ptr<Action> Action::copy() const
{
  return nullptr;
}

void Action::registerMembers()
{
  addProperty("isInterruptible", nullptr,
              OMLinkToObj<Action>(this, &Action::getIsInterruptible, 0));
  addMethod("halt", OMLinkToObj<Action>(this, &Action::haltMember));
  addMethod("pause", OMLinkToObj<Action>(this, &Action::pauseMember));
  addMethod("resume", OMLinkToObj<Action>(this, &Action::resumeMember));
  addMethod("start", OMLinkToObj<Action>(this, &Action::startMember));
  addEvent("finished");
}

void Action::halt()
{
  active_ = 0;
}

int Action::isActive() const
{
  return active_;
}

int Action::isInterruptible() const
{
  return interruptible_;
}

void Action::pause() {}

void Action::resume() {}

void Action::start()
{
  active_ = 1;
}

void Action::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  // halt is virtual, so a subclass stops its own work before the deletion hook hears of it.
  if (isActive()) halt();
  tellDeletion(deletionHook().get());
}

void Action::setFinishedCallback(const OMLink* link)
{
  std::unique_ptr<OMLink> replacement = cloneLink(link);
  finishedCallback_ = std::move(replacement);
}

void Action::finish()
{
  active_ = 0;
  // Raised before the callback runs and lowered after the event, so a finish started from either
  // of them sees a count of 2.
  ++finishNesting;
  // The callback may drop this action: it is held, and a dropped one raises nothing. A copy
  // runs, so that the callback may replace or drop this action's callback.
  const OMKeepAlive alive(this);
  // With no callback set the clone is null, and only the event is raised.
  if (std::unique_ptr<OMLink> callback = cloneLink(finishedCallback_.get())) callback->call();
  raise("finished");
  --finishNesting;
}

int Action::finishesInProgress()
{
  return finishNesting;
}

OMWord Action::writeScriptNumber(OMWord buffer, int value)
{
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%d", value);
  return 1;
}

OMWord Action::getIsInterruptible(OMWord buffer)
{
  return writeScriptNumber(buffer, isInterruptible());
}

OMWord Action::haltMember()
{
  halt();
  return 1;
}

OMWord Action::pauseMember()
{
  pause();
  return 1;
}

OMWord Action::resumeMember()
{
  resume();
  return 1;
}

OMWord Action::startMember()
{
  start();
  return 1;
}
