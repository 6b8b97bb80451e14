/*
 * Makes a MoveYAction from the script's arguments through popArguments and hands MoveAxisAction
 * the one axis, with false as its last argument.
 */
#include "assessment/src/MoveYAction.h"

MoveYAction::MoveYAction(RAnimation* animation, OMScriptableObject* target, const MoveAxis& axis,
                         int interruptible)
    : MoveAxisAction(animation, target, axis, interruptible, false)
{
}

std::unique_ptr<Action> MoveYAction::create(int interruptible)
{
  Arguments arguments;
  // Any failed pop means no action, and the caller gets nullptr.
  if (!popArguments(interruptible, arguments)) return nullptr;
  return std::make_unique<MoveYAction>(arguments.objects.animation.get(),
                                       arguments.objects.target.get(), arguments.axis,
                                       arguments.interruptible);
}
