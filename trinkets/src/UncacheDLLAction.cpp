/*
 * A one-shot action that asks the installed resource cache port to uncache a named library file.
 * It does so when it starts, finishing at once, and again when it is halted.
 */
#include "trinkets/src/UncacheDLLAction.h"

#include <cstdlib>

#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/ResourceCachePort.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

ActionRegistrar registrar("UncacheDLLAction", &UncacheDLLAction::create, true);

}  // namespace

UncacheDLLAction::UncacheDLLAction(std::string fileName, int interruptible)
    : Action(interruptible), fileName_(std::move(fileName))
{
}

UncacheDLLAction::~UncacheDLLAction()
{
  if (isActive()) halt();
}

std::unique_ptr<Action> UncacheDLLAction::create(int interruptible)
{
  const char* name = popScriptArg();
  const char* flag = popScriptArg();
  // Made only when a name or a flag is given; a missing flag takes the registrar's interruptible
  // value.
  if (!*name && !*flag) return nullptr;
  return std::make_unique<UncacheDLLAction>(name, *flag ? readDecimalInteger(flag) : interruptible);
}

void UncacheDLLAction::uncache() const
{
  // Without an installed port nothing is uncached.
  if (ResourceCachePort* port = ResourceCachePort::installed()) port->uncacheDLL(fileName_.c_str());
}

void UncacheDLLAction::start()
{
  Action::start();
  uncache();
  finish();
}

void UncacheDLLAction::halt()
{
  Action::halt();
  uncache();
}
