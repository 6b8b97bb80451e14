/*
 * Finds the character for the character actions and passes halt, pause and resume on to it. A
 * natively given character takes precedence over the script variable. The link from doneLink
 * finishes the action when the character reports.
 */
#include "trinkets/src/CharacterAction.h"

#include "framework/OMLinkToObj.h"
#include "trinkets/lib/RCharacter.h"
#include "trinkets/src/ActionVariables.h"

CharacterAction::CharacterAction(int variable, int interruptible)
    : Action(interruptible), variable_(variable)
{
}

CharacterAction::CharacterAction(RCharacter* character, int interruptible)
    : Action(interruptible), native_(character)
{
}

RCharacter* CharacterAction::character() const
{
  // Once a native character was given, the variable is never read, even after the native character
  // is gone.
  if (native_.address()) return native_.get();
  // The cast gives null when the variable holds an object that is not an RCharacter.
  return dynamic_cast<RCharacter*>(heldObjectOfVariable(variable_));
}

std::unique_ptr<OMLink> CharacterAction::doneLink()
{
  return std::make_unique<OMLinkToObj<CharacterAction>>(this, &CharacterAction::done);
}

OMWord CharacterAction::done()
{
  // A report that comes after a halt or a finish is ignored, so the action finishes only once.
  if (isActive()) finish();
  return 1;
}

void CharacterAction::halt()
{
  Action::halt();
  // Action::halt runs before the character is stopped.
  if (RCharacter* held = character()) held->stop();
}

void CharacterAction::pause()
{
  if (RCharacter* held = character()) held->pause();
}

void CharacterAction::resume()
{
  if (RCharacter* held = character()) held->resume();
}
