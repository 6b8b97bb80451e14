/*
 * Moves the target along both axes at once, each axis with its own MoveAxis, and places it after
 * every frame step until both axes have passed their ends.
 */
#include "assessment/src/MoveXYAction.h"

MoveXYAction::MoveXYAction(RAnimation* animation, OMScriptableObject* target, const MoveAxis& x,
                           const MoveAxis& y, int interruptible)
    : MoveAction(animation, target, interruptible, x.end, y.end), x_(x), y_(y)
{
}

std::unique_ptr<Action> MoveXYAction::create(int interruptible)
{
  const Objects objects = popObjects();
  MoveAxis x, y;
  popAxis(x);
  // Only the y axis's end text chooses the interruptible default; the x axis's end text is not
  // kept.
  const char* endY = popAxis(y);
  const std::optional<int> flag = popInterruptible(interruptible, endY);
  if (!objects.animation || !objects.target || !flag) return nullptr;
  return std::make_unique<MoveXYAction>(objects.animation.get(), objects.target.get(), x, y, *flag);
}

void MoveXYAction::moveToStart()
{
  x_.position = x_.start;
  y_.position = y_.start;
  placeTarget(x_.position, y_.position);
}

bool MoveXYAction::advance()
{
  x_.advance();
  y_.advance();
  // The move ends only once both axes have passed. An axis already past its end keeps stepping
  // meanwhile.
  if (x_.passed() && y_.passed()) return false;
  placeTarget(x_.position, y_.position);
  return true;
}
