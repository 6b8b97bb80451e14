/*
 * Forwards start, halt, pause and resume to the Action held in a script variable, looking it up
 * afresh on every call. Start finishes at once when no action is held; otherwise finishMember, set
 * as the held action's finished callback, finishes this one.
 */
#include "trinkets/src/VariableAction.h"

#include "framework/OMLinkToObj.h"
#include "trinkets/src/ActionVariables.h"

namespace {

Action* actionOf(int variable)
{
  return dynamic_cast<Action*>(heldObjectOfVariable(variable));
}

}  // namespace

// Takes the held action's interruptible flag, or 1 when none is held.
VariableAction::VariableAction(int variable)
    : Action(actionOf(variable) ? actionOf(variable)->isInterruptible() : 1), variable_(variable)
{
}

Action* VariableAction::heldAction() const
{
  return actionOf(variable_);
}

void VariableAction::halt()
{
  Action::halt();
  if (Action* held = heldAction()) held->halt();
}

void VariableAction::pause()
{
  if (Action* held = heldAction()) held->pause();
}

void VariableAction::resume()
{
  if (Action* held = heldAction()) held->resume();
}

void VariableAction::start()
{
  Action::start();
  Action* held = heldAction();
  if (!held) {
    finish();
    return;
  }
  OMLinkToObj<VariableAction> link(this, &VariableAction::finishMember);
  held->setFinishedCallback(&link);
  held->start();
}

OMWord VariableAction::finishMember()
{
  finish();
  return 1;
}
