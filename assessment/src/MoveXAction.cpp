/*
 * Makes a MoveXAction from the script's arguments through popArguments and hands MoveAxisAction
 * the one axis, with true as its last argument.
 */
#include "assessment/src/MoveXAction.h"

MoveXAction::MoveXAction(RAnimation* animation, OMScriptableObject* target, const MoveAxis& axis,
                         int interruptible)
    : MoveAxisAction(animation, target, axis, interruptible, true)
{
}

std::unique_ptr<Action> MoveXAction::create(int interruptible)
{
  Arguments arguments;
  // Any failed pop means no action, and the caller gets nullptr.
  if (!popArguments(interruptible, arguments)) return nullptr;
  return std::make_unique<MoveXAction>(arguments.objects.animation.get(),
                                       arguments.objects.target.get(), arguments.axis,
                                       arguments.interruptible);
}
