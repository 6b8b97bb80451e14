/*
 * Runs its children in list order for repeatCount_ rounds. Each child's finish reaches
 * childFinished, which moves the cursor with moveToNextChild and starts the next child at once
 * through startAtCursor. Two kinds of start go to an application task that runs startAwaitedChild
 * on a later pass: a start that would nest too deep, and one in an endless round whose children
 * all ended inside their own starts. start resets the cursor, the round count and any pending
 * start before the first child runs.
 */
#include "trinkets/src/RQueue.h"

#include <cstdlib>

#include "framework/OMApp.h"
#include "framework/OMLinkToObj.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
TrinketRecord record("RQueue", &RQueue::create);
}

RQueue::RQueue(int repeatCount, int interruptible)
    : ActionContainer(interruptible), repeatCount_(repeatCount ? repeatCount : 1)
{
}

RQueue::RQueue(const RQueue& other) : ActionContainer(other), repeatCount_(other.repeatCount_) {}

RQueue::~RQueue()
{
  if (isActive()) halt();
}

std::unique_ptr<OMScriptableObject> RQueue::create()
{
  // Without a count the queue takes its defaults; the flag is read only after a count.
  const char* count = popScriptArg();
  if (!*count) return std::make_unique<RQueue>(1, 1);
  const char* interruptible = popScriptArg();
  return std::make_unique<RQueue>(readDecimalInteger(count),
                                  *interruptible ? readDecimalInteger(interruptible) : 1);
}

void RQueue::registerMembers()
{
  ActionContainer::registerMembers();
  addProperty("repeatCount", OMLinkToObj<RQueue>(this, &RQueue::setRepeatCountMember, 0),
              OMLinkToObj<RQueue>(this, &RQueue::getRepeatCount, 0));
  addMethod("clear", OMLinkToObj<RQueue>(this, &RQueue::clearMember));
}

void RQueue::setRepeatCount(int repeatCount)
{
  repeatCount_ = repeatCount ? repeatCount : 1;
}

int RQueue::isInterruptible() const
{
  return allChildrenInterruptible();
}

void RQueue::start()
{
  if (isActive()) return;
  Action::start();
  // The round count and any start left pending from an earlier run are reset, so a restarted queue
  // begins at its first round.
  rounds_ = 0;
  dropAwaitedStart();
  current_ = childList().first();
  if (!current_.get()) {
    finish();
    return;
  }
  // Each round begins assuming every child will end at once; startCurrentChild clears this when a
  // child stays running.
  roundAtOnce_ = true;
  startAtCursor();
}

void RQueue::childFinished()
{
  // A halted queue goes no further; a child that ends while the halt walks is the walk's.
  if (!isActive() || isHalting()) return;
  const int round = rounds_;
  if (!moveToNextChild()) {
    finish();
    return;
  }
  if (rounds_ != round) {
    // Round after round of children that all end at once would never end inside this call.
    const bool endless = repeatCount_ == -1 && roundAtOnce_;
    roundAtOnce_ = true;
    if (endless) {
      awaitNextPass();
      return;
    }
  }
  startAtCursor();
}

Action* RQueue::childAfter(Action* child)
{
  OMListLocator<Action> locator(childList());
  locator.seek(child);
  locator.next();
  return locator.current();
}

bool RQueue::moveToNextChild()
{
  Action* const at = current_.get();
  current_ = at ? childAfter(at) : nullptr;
  if (current_.get()) return true;
  // rounds_ counts rounds from zero. With repeatCount_ 2, the first wrap gives rounds_ 1 and the
  // next end of the list returns false. -1 never stops, and any other negative count stops after
  // one round. A cursor emptied by onRemove counts as the end of a round.
  if (repeatCount_ != -1 && rounds_ + 1 >= repeatCount_) return false;
  ++rounds_;
  current_ = childList().first();
  return current_.get() != nullptr;
}

void RQueue::startAtCursor()
{
  // Deferring here bounds how deep chains of child finishes can grow the stack.
  if (Action::finishesInProgress() >= nestingLimit) {
    awaitNextPass();
    return;
  }
  startCurrentChild();
}

void RQueue::startCurrentChild()
{
  startDue_ = false;
  Action* child = current_.get();
  if (!child) {
    // Its child was taken out while its start waited for a pass.
    finish();
    return;
  }
  child->start();
  // A child's "finished" procedure may have dropped the queue.
  if (!isDropped() && child->isActive()) roundAtOnce_ = false;
}

void RQueue::awaitNextPass()
{
  OMApp* app = OMApp::instance();
  if (!app) return;
  if (!nextStart_) {
    const OMLinkToObj<RQueue> link(this, &RQueue::startAwaitedChild);
    nextStart_ = std::make_unique<OMTask>(&link, 0);
  }
  // Registered while starts keep coming, the task runs once a pass.
  if (!app->taskList().contains(nextStart_.get())) app->addTask(nextStart_.get());
  startDue_ = true;
}

OMWord RQueue::startAwaitedChild()
{
  if (startDue_ && isActive()) {
    startCurrentChild();
    if (isDropped()) return 1;
  }
  // If the start just made deferred itself again, the task stays registered and retries next pass;
  // otherwise it is removed.
  if (!startDue_ || !isActive()) dropAwaitedStart();
  return 1;
}

void RQueue::dropAwaitedStart()
{
  startDue_ = false;
  OMApp* app = OMApp::instance();
  if (app && nextStart_) app->removeTask(nextStart_.get());
}

void RQueue::onRemove(Action* child)
{
  if (child == current_.address()) current_ = nullptr;
}

void RQueue::halt()
{
  bool haltedOne = false;
  // Halts children from the cursor onward until one cannot be interrupted, leaving the cursor on
  // that child.
  const bool walked = walkHalt([&] {
    while (Action* child = current_.get()) {
      if (!child->isInterruptible()) break;
      child->halt();
      if (isDropped()) return;
      haltedOne = true;
      current_ = childAfter(child);
    }
  });
  if (!walked) return;
  // Every remaining child was halted, so the queue stops without calling finish.
  if (!current_.get()) {
    dropAwaitedStart();
    setActive(0);
    return;
  }
  // The halted children came before the cursor, so the child now at the cursor was never started
  // and is started here. If the first child at the cursor could not be halted, it just keeps
  // running.
  if (haltedOne) startAtCursor();
}

void RQueue::pause()
{
  walkOnce([this] {
    if (Action* child = current_.get()) child->pause();
  });
}

void RQueue::resume()
{
  walkOnce([this] {
    if (Action* child = current_.get()) child->resume();
  });
}

void RQueue::clear()
{
  halt();
  // Children are removed only when the halt emptied the cursor; a queue held by a
  // non-interruptible child keeps them.
  if (!current_.get()) removeAll();
}

OMWord RQueue::setRepeatCountMember(OMWord text)
{
  setRepeatCount(readDecimalInteger(reinterpret_cast<const char*>(text)));
  return 1;
}

OMWord RQueue::getRepeatCount(OMWord buffer)
{
  return writeScriptNumber(buffer, repeatCount_);
}

OMWord RQueue::clearMember()
{
  clear();
  return 1;
}
