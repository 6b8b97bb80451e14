#include "assessment/src/MoveAction.h"

#include <cstdlib>

#include "assessment/src/DeletionRegistry.h"
#include "assessment/src/MoveXAction.h"
#include "assessment/src/MoveXYAction.h"
#include "assessment/src/MoveYAction.h"
#include "framework/OMLinkToObj.h"
#include "trinkets/lib/RAnimation.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/ActionVariables.h"
#include "trinkets/src/OMFrameEntry.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinket.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
// In one unit, so that the registry lists them in this order.
ActionRegistrar registrarX("MoveXAction", &MoveXAction::create, ActionRegistrar::assessmentOnly);
ActionRegistrar registrarY("MoveYAction", &MoveYAction::create, ActionRegistrar::assessmentOnly);
ActionRegistrar registrarXY("MoveXYAction", &MoveXYAction::create, ActionRegistrar::assessmentOnly);
}  // namespace

MoveAction::MoveAction(RAnimation* animation, OMScriptableObject* target, int interruptible,
                       std::optional<int> endX, std::optional<int> endY)
    : Action(interruptible), endX_(endX), endY_(endY), animation_(animation), target_(target)
{
  const OMLinkToObj<MoveAction> forget(this, &MoveAction::forget, 0);
  watchObject(animation, this, &forget);
  watchObject(target, this, &forget);
}

MoveAction::MoveAction(const MoveAction& other)
    : MoveAction(other.animation_.get(), other.target_.get(), other.interruptibleFlag(),
                 other.endX_, other.endY_)
{
}

MoveAction::~MoveAction()
{
  if (isActive()) halt();
  unwatchAll();
}

void MoveAction::dropWhileHeld()
{
  Action::dropWhileHeld();
  unwatchAll();
}

void MoveAction::unwatchAll()
{
  if (animation_.address()) unwatchObject(animation_.address(), this);
  if (target_.address()) unwatchObject(target_.address(), this);
}

MoveAction::Objects MoveAction::popObjects()
{
  const char* animationName = popScriptArg();
  const char* targetName = popScriptArg();
  Objects objects;
  objects.animation = OMRef<RAnimation>(
      dynamic_cast<RAnimation*>(heldObjectOfVariable(resolveActionVariable(animationName))));
  objects.target =
      OMRef<OMScriptableObject>(heldObjectOfVariable(resolveActionVariable(targetName)));
  return objects;
}

const char* MoveAction::popAxis(MoveAxis& axis)
{
  axis.start = coordinateOf(popScriptArg());
  axis.velocity = coordinateOf(popScriptArg());
  axis.acceleration = coordinateOf(popScriptArg());
  const char* end = popScriptArg();
  axis.end = coordinateOf(end);
  return end;
}

std::optional<int> MoveAction::popInterruptible(int registryDefault, const char* end)
{
  const char* flag = popScriptArg();
  if (*flag) return readDecimalInteger(flag);
  if (*end) return registryDefault;
  return std::nullopt;
}

OMScriptableObject* MoveAction::liveTarget()
{
  if (target_.address() && !target_) forgetTarget();
  return target_.get();
}

// The watch goes too: no later object at that address may reach this action.
void MoveAction::forgetTarget()
{
  unwatchObject(target_.address(), this);
  target_ = OMRef<OMScriptableObject>();
}

void MoveAction::placeTarget(std::optional<int> x, std::optional<int> y)
{
  // Only trinkets are moved.
  auto* trinket = dynamic_cast<OMTrinket*>(liveTarget());
  if (!trinket) return;
  if (x && y)
    trinket->setPosition(*x, *y);
  else if (x)
    trinket->setX(*x);
  else if (y)
    trinket->setY(*y);
}

void MoveAction::start()
{
  Action::start();
  RAnimation* animation = animation_.get();
  if (!animation || !liveTarget()) {
    finish();
    return;
  }
  savedMode_ = animation->frameNotificationMode();
  const OMLinkToObj<MoveAction> step(this, &MoveAction::stepFrame, 0);
  animation->setFrameNotification(1, &step);
  // One that has played to its end plays again from its start, or the move would never step.
  animation->playOn();
  moveToStart();
}

OMWord MoveAction::stepFrame(OMWord)
{
  // The animation also reports its control entries; only a frame with an image is a step.
  const OMFrameEntry* entry = animation_ ? animation_.get()->frameEntry(-1) : nullptr;
  if (!isActive() || !entry || !entry->isDisplayable()) return 0;
  if (advance()) return 1;
  halt();
  if (!isDropped()) finish();
  return 1;
}

void MoveAction::halt()
{
  Action::halt();
  if (RAnimation* animation = animation_.get()) {
    animation->setFrameNotification(savedMode_, nullptr);
    animation->pause();
  }
  placeTarget(endX_, endY_);
}

void MoveAction::pause()
{
  if (RAnimation* animation = animation_.get()) animation->pause();
}

void MoveAction::resume()
{
  if (RAnimation* animation = animation_.get()) animation->resume();
}

OMWord MoveAction::forget(OMWord object)
{
  const void* gone = reinterpret_cast<const void*>(object);
  if (gone == target_.address()) forgetTarget();
  // Nothing paces the move any more: the target stays where it stands, and the move runs on
  // until it is halted, which still puts the target at the end.
  if (gone == animation_.address()) animation_ = OMRef<RAnimation>();
  return 1;
}
