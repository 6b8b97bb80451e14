/*
 * Plays the animation held by a script variable as an action. `start` hooks this action in as the
 * animation's done callback and resumes it; the callback unhooks it and finishes the action.
 * `halt` unhooks it and rewinds the animation. Pause and resume are passed on to the animation
 * together with its sounds.
 */
#include "trinkets/src/PlayAnimAction.h"

#include <cstdlib>

#include "framework/OMLinkToObj.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/ActionVariables.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("PlayAnimAction", &PlayAnimAction::create);
}

PlayAnimAction::PlayAnimAction(int variable, int interruptible)
    : Action(interruptible), variable_(variable)
{
}

PlayAnimAction::~PlayAnimAction()
{
  // Halting clears the done callback that the animation still holds for this action.
  if (isActive()) halt();
}

std::unique_ptr<Action> PlayAnimAction::create(int interruptible)
{
  const char* name = popScriptArg();
  const char* flag = popScriptArg();
  // An empty variable name gives no action.
  if (!*name) return nullptr;
  const int variable = resolveActionVariable(name);
  if (!heldObjectOfVariable(variable)) return nullptr;
  // A non-empty flag argument, read as a decimal integer, replaces the caller's interruptible
  // value.
  return std::make_unique<PlayAnimAction>(variable,
                                          *flag ? readDecimalInteger(flag) : interruptible);
}

OMAnimation* PlayAnimAction::animation() const
{
  return dynamic_cast<OMAnimation*>(heldObjectOfVariable(variable_));
}

void PlayAnimAction::start()
{
  Action::start();
  OMAnimation* held = animation();
  // `create` only checks that the variable holds some object; if it holds no animation, the action
  // ends at once.
  if (!held) {
    finish();
    return;
  }
  const OMLinkToObj<PlayAnimAction> handler(this, &PlayAnimAction::done);
  held->setDoneCallback(&handler, 0);
  held->resume();
}

OMWord PlayAnimAction::done()
{
  // The callback is cleared before finishing.
  if (OMAnimation* held = animation()) held->setDoneCallback(nullptr, 0);
  finish();
  return 1;
}

void PlayAnimAction::halt()
{
  Action::halt();
  if (OMAnimation* held = animation()) {
    held->setDoneCallback(nullptr, 0);
    // A halted animation goes back to its start.
    held->rewind();
  }
}

void PlayAnimAction::pause()
{
  if (OMAnimation* held = animation()) held->pauseWithSounds();
}

void PlayAnimAction::resume()
{
  if (OMAnimation* held = animation()) held->resumeWithSounds();
}
