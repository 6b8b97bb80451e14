/*
 * Waits a fixed time through a task on the application's main loop. Each tick compares the time
 * since startTime_ with remaining_ and finishes once it is reached. Pause suspends the task and
 * subtracts the time already spent from remaining_. Resume restarts the clock, so the wait
 * continues from what is left.
 */
#include "trinkets/src/DelayAction.h"

#include <cstdlib>

#include "framework/OMApp.h"
#include "framework/OMLinkToObj.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("DelayAction", &DelayAction::create);
}

DelayAction::DelayAction(int delay, int interruptible) : Action(interruptible), delay_(delay) {}

DelayAction::DelayAction(const DelayAction& other) : Action(other), delay_(other.delay_) {}

DelayAction::~DelayAction()
{
  if (isActive()) halt();
  dropTask();
}

// Arguments are delay in ms and interruptible. An empty interruptible argument takes the factory's
// value.
std::unique_ptr<Action> DelayAction::create(int interruptible)
{
  const char* delay = popScriptArg();
  const char* flag = popScriptArg();
  if (!*delay && !*flag) return nullptr;
  return std::make_unique<DelayAction>(readDecimalInteger(delay),
                                       *flag ? readDecimalInteger(flag) : interruptible);
}

void DelayAction::start()
{
  Action::start();
  // A second start begins the wait again instead of leaving a second task behind.
  dropTask();
  OMLinkToObj<DelayAction> link(this, &DelayAction::tick);
  task_ = std::make_unique<OMTask>(&link, 0);
  if (OMApp* app = OMApp::instance()) app->addTask(task_.get());
  // timeToWait is virtual, so a subclass can choose the wait for each start.
  remaining_ = timeToWait();
  startTime_ = timeGetTime();
}

OMWord DelayAction::tick()
{
  // The unsigned subtraction stays correct when timeGetTime wraps around.
  const DWORD elapsed = timeGetTime() - startTime_;
  // Example: remaining 500 and started at 1000. A tick at 1300 sees 300 and keeps waiting; a tick
  // at 1500 finishes.
  if (static_cast<std::int64_t>(elapsed) < remaining_) return 1;
  dropTask();
  finish();
  return 1;
}

void DelayAction::pause()
{
  // A repeated pause, or a pause with no task, does nothing, so elapsed time is never subtracted
  // twice.
  if (!task_ || task_->isSuspended()) return;
  task_->suspend();
  // Example: remaining 500 and paused 200 ms after start leaves 300. resume then resets
  // startTime_.
  remaining_ -= static_cast<std::int64_t>(timeGetTime() - startTime_);
}

void DelayAction::resume()
{
  if (!task_ || !task_->isSuspended()) return;
  task_->resume();
  startTime_ = timeGetTime();
}

void DelayAction::halt()
{
  Action::halt();
  dropTask();
}

void DelayAction::dropTask()
{
  if (!task_) return;
  // The task is removed from the application before it is destroyed, so the application keeps no
  // pointer to a freed task.
  if (OMApp* app = OMApp::instance()) app->removeTask(task_.get());
  task_.reset();
}
