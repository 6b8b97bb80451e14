/*
 * Caches one resource, named by id and type, through the installed resource cache port, and
 * finishes when the port reports through completion_. With no port installed it finishes at once.
 * Halting disarms the report. A keep of zero then uncaches the resource; any other keep repeats
 * the request with no link.
 */
#include "trinkets/src/CacheResourceAction.h"

#include <cstdlib>

#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/ResourceCachePort.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

ActionRegistrar registrar("CacheResourceAction", &CacheResourceAction::create, true);

}  // namespace

CacheResourceAction::CacheResourceAction(std::uint16_t id, std::string type, int keep,
                                         int interruptible)
    : Action(interruptible), keep_(keep), type_(std::move(type)), id_(id)
{
}

CacheResourceAction::CacheResourceAction(const CacheResourceAction& other)
    : CacheResourceAction(other.id_, other.type_, other.keep_, other.interruptibleFlag())
{
}

CacheResourceAction::~CacheResourceAction()
{
  if (isActive()) halt();
}

// Arguments are id, type, keep and interruptible. Only an empty keep gives no action, so id and
// type may be empty. The id is cast to 16 bits: 70000 becomes 4464.
std::unique_ptr<Action> CacheResourceAction::create(int interruptible)
{
  const char* id = popScriptArg();
  const char* type = popScriptArg();
  const char* keep = popScriptArg();
  const char* flag = popScriptArg();
  if (!*keep) return nullptr;
  return std::make_unique<CacheResourceAction>(static_cast<std::uint16_t>(readDecimalInteger(id)),
                                               type, readDecimalInteger(keep),
                                               *flag ? readDecimalInteger(flag) : interruptible);
}

void CacheResourceAction::start()
{
  Action::start();
  ResourceCachePort* port = ResourceCachePort::installed();
  if (!port) {
    finish();
    return;
  }
  // The port may report at once, inside the call.
  const std::unique_ptr<OMLink> done = completion_.arm();
  // The request passes keep_ together with the completion link armed just above.
  port->cacheResource(id_, type_.c_str(), done.get(), keep_, 0);
}

void CacheResourceAction::halt()
{
  Action::halt();
  completion_.disarm();
  ResourceCachePort* port = ResourceCachePort::installed();
  if (!port) return;
  // A kept resource stays cached; the action is no longer told.
  if (keep_ == 0)
    port->uncacheResource(id_, type_.c_str());
  else
    port->cacheResource(id_, type_.c_str(), nullptr, keep_, 0);
}
