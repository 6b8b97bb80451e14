/*
 * Starts one child drawn at random from pool_ and finishes as soon as that child finishes. onAdd
 * and onRemove keep pool_ in step with the child list. With useAllBeforeRepeat_ set, start takes
 * each drawn child out of pool_ and refills the pool from every child once it empties.
 */
#include "trinkets/src/RRandomAction.h"

#include <cstdlib>

#include "framework/OMLinkToObj.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
// The assessment edition has no random action.
TrinketRecord record("RRandomAction", &RRandomAction::create, TrinketRecord::gameEditionOnly);
}  // namespace

RRandomAction::RRandomAction(int useAllBeforeRepeat, int interruptible)
    : ActionContainer(interruptible), useAllBeforeRepeat_(useAllBeforeRepeat)
{
}

RRandomAction::RRandomAction(const RRandomAction& other)
    : ActionContainer(other), useAllBeforeRepeat_(other.useAllBeforeRepeat_)
{
}

RRandomAction::~RRandomAction()
{
  if (isActive()) halt();
  // The children go with the container: the pool must not outlive them.
  pool_.removeAll();
  current_ = nullptr;
}

std::unique_ptr<OMScriptableObject> RRandomAction::create()
{
  // Without the first argument the action takes its defaults; the flag is read only after it.
  const char* useAll = popScriptArg();
  if (!*useAll) return std::make_unique<RRandomAction>(0, 1);
  const char* interruptible = popScriptArg();
  return std::make_unique<RRandomAction>(readDecimalInteger(useAll),
                                         *interruptible ? readDecimalInteger(interruptible) : 1);
}

void RRandomAction::registerMembers()
{
  ActionContainer::registerMembers();
  addProperty("useAllBeforeRepeat",
              OMLinkToObj<RRandomAction>(this, &RRandomAction::setUseAllBeforeRepeatMember, 0),
              OMLinkToObj<RRandomAction>(this, &RRandomAction::getUseAllBeforeRepeat, 0));
}

int RRandomAction::isInterruptible() const
{
  return allChildrenInterruptible();
}

void RRandomAction::onAdd(Action* child)
{
  pool_.add(child);
}

void RRandomAction::onRemove(Action* child)
{
  pool_.remove(child);
  if (child == current_.address()) current_ = nullptr;
}

Action* RRandomAction::poolItemAt(int index)
{
  OMListLocator<Action> locator(pool_);
  // Walks index steps from the pool's first element.
  locator.advance(index);
  return locator.current();
}

void RRandomAction::start()
{
  if (isActive()) return;
  Action::start();
  if (pool_.isEmpty()) {
    finish();
    return;
  }
  // The index is rand() modulo the pool size, so with three children it is 0, 1 or 2.
  Action* const chosen = poolItemAt(std::rand() % pool_.count());
  current_ = chosen;
  if (useAllBeforeRepeat_) {
    pool_.remove(chosen);
    // The refill includes the child just drawn, so with children A and B a run of A, B can be
    // followed at once by B again.
    if (pool_.isEmpty()) childList().forEach([this](Action* child) { pool_.add(child); });
  }
  chosen->start();
}

void RRandomAction::childFinished()
{
  // A halted random action goes no further.
  if (!isActive() || isHalting()) return;
  // With the cursor cleared, a later halt or pause finds no child to forward to.
  current_ = nullptr;
  finish();
}

void RRandomAction::halt()
{
  Action* const child = current_.get();
  // With no running child, or one that cannot be interrupted, the action stays active as it is.
  if (!child || !child->isInterruptible()) return;
  // When the halt walk does not run, the cursor and the active state stay as they were.
  if (!walkHalt([child] { child->halt(); })) return;
  current_ = nullptr;
  setActive(0);
}

void RRandomAction::pause()
{
  walkOnce([this] {
    if (Action* child = current_.get()) child->pause();
  });
}

void RRandomAction::resume()
{
  walkOnce([this] {
    if (Action* child = current_.get()) child->resume();
  });
}

OMWord RRandomAction::setUseAllBeforeRepeatMember(OMWord text)
{
  useAllBeforeRepeat_ = readDecimalInteger(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RRandomAction::getUseAllBeforeRepeat(OMWord buffer)
{
  return writeScriptNumber(buffer, useAllBeforeRepeat_);
}
