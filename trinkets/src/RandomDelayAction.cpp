/*
 * A delay action whose wait is drawn at random between a minimum and a maximum each time
 * timeToWait is asked.
 */
#include "trinkets/src/RandomDelayAction.h"

#include <cstdlib>

#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("RandomDelayAction", &RandomDelayAction::create);
}

RandomDelayAction::RandomDelayAction(int minimum, int maximum, int interruptible)
    : DelayAction(minimum, interruptible), maximum_(maximum), minimum_(minimum)
{
}

std::unique_ptr<Action> RandomDelayAction::create(int interruptible)
{
  const char* minimum = popScriptArg();
  const char* maximum = popScriptArg();
  const char* flag = popScriptArg();
  // With neither a maximum nor a flag, no action is made; a missing flag falls back to the
  // interruptible value the registrar passes in.
  if (!*maximum && !*flag) return nullptr;
  return std::make_unique<RandomDelayAction>(readDecimalInteger(minimum),
                                             readDecimalInteger(maximum),
                                             *flag ? readDecimalInteger(flag) : interruptible);
}

std::int64_t RandomDelayAction::timeToWait() const
{
  if (maximum_ == minimum_) return minimum_;
  // A maximum below the minimum follows the same formula: no range check.
  const std::int64_t span = static_cast<std::int64_t>(maximum_) - minimum_;
  // With minimum 100 and maximum 300 the span is 200 and the wait is 100 to 299; the maximum
  // itself is never returned.
  return std::rand() % span + minimum_;
}
