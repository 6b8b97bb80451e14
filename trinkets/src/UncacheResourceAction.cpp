/*
 * Asks the installed resource cache port, when there is one, to uncache one resource named by a
 * 16-bit id and a type text. Its work is immediate: start uncaches and finishes, halt uncaches
 * again, and destroying a still-active action halts it. Scripts make it through the registered
 * create, which reads id, type and flag from the script arguments.
 */
#include "trinkets/src/UncacheResourceAction.h"

#include <cstdlib>

#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/ResourceCachePort.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

ActionRegistrar registrar("UncacheResourceAction", &UncacheResourceAction::create, true);

}  // namespace

UncacheResourceAction::UncacheResourceAction(std::uint16_t id, std::string type, int interruptible)
    : Action(interruptible), type_(std::move(type)), id_(id)
{
}

UncacheResourceAction::~UncacheResourceAction()
{
  if (isActive()) halt();
}

std::unique_ptr<Action> UncacheResourceAction::create(int interruptible)
{
  const char* id = popScriptArg();
  const char* type = popScriptArg();
  const char* flag = popScriptArg();
  if (!*type && !*flag) return nullptr;
  // The id is cut to 16 bits, so 65537 becomes 1; an empty flag keeps the caller's interruptible
  // value.
  return std::make_unique<UncacheResourceAction>(static_cast<std::uint16_t>(readDecimalInteger(id)),
                                                 type,
                                                 *flag ? readDecimalInteger(flag) : interruptible);
}

void UncacheResourceAction::uncache() const
{
  if (ResourceCachePort* port = ResourceCachePort::installed())
    port->uncacheResource(id_, type_.c_str());
}

void UncacheResourceAction::start()
{
  Action::start();
  uncache();
  finish();
}

void UncacheResourceAction::halt()
{
  Action::halt();
  uncache();
}
