/*
 * An action that does nothing: start finishes at once. Its factory reads one optional
 * interruptible argument and always makes an action.
 */
#include "trinkets/src/EmptyAction.h"

#include <cstdlib>

#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("EmptyAction", &EmptyAction::create);
}

EmptyAction::EmptyAction(int interruptible) : Action(interruptible) {}

std::unique_ptr<Action> EmptyAction::create(int interruptible)
{
  const char* flag = popScriptArg();
  return std::make_unique<EmptyAction>(*flag ? readDecimalInteger(flag) : interruptible);
}

void EmptyAction::start()
{
  Action::start();
  finish();
}
