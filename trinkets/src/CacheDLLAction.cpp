/*
 * Caches or activates a named DLL through the installed resource cache port. With background set
 * and a port installed, the action waits for the port's report through completion_. Otherwise it
 * activates the DLL, if there is a port, and finishes inside start. Halting disarms the report,
 * then either uncaches the DLL or repeats the request with a link that ignores the result.
 */
#include "trinkets/src/CacheDLLAction.h"

#include <cstdlib>

#include "framework/OMLinkToFct.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/ResourceCachePort.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

ActionRegistrar registrar("CacheDLLAction", &CacheDLLAction::create, true);

// This completion does nothing, so halt can hand the port a link that reports nowhere.
OMWord ignoreCompletion(OMWord)
{
  return 0;
}

}  // namespace

CacheDLLAction::CacheDLLAction(std::string fileName, int background, int owner, int cacheCopy,
                               int uncacheOnHalt, int interruptible)
    : Action(interruptible),
      fileName_(std::move(fileName)),
      background_(background),
      owner_(owner),
      cacheCopy_(cacheCopy),
      uncacheOnHalt_(uncacheOnHalt)
{
}

CacheDLLAction::CacheDLLAction(const CacheDLLAction& other)
    : CacheDLLAction(other.fileName_, other.background_, other.owner_, other.cacheCopy_,
                     other.uncacheOnHalt_, other.interruptibleFlag())
{
}

CacheDLLAction::~CacheDLLAction()
{
  if (isActive()) halt();
}

// Arguments are name, background, owner, cache copy, uncache on halt and interruptible. No action
// is made only when all six are empty. An empty interruptible argument takes the factory's value.
std::unique_ptr<Action> CacheDLLAction::create(int interruptible)
{
  const char* name = popScriptArg();
  const char* background = popScriptArg();
  const char* owner = popScriptArg();
  const char* copy = popScriptArg();
  const char* uncache = popScriptArg();
  const char* flag = popScriptArg();
  if (!*name && !*background && !*owner && !*copy && !*uncache && !*flag) return nullptr;
  return std::make_unique<CacheDLLAction>(
      name, readDecimalInteger(background), readDecimalInteger(owner), readDecimalInteger(copy),
      readDecimalInteger(uncache), *flag ? readDecimalInteger(flag) : interruptible);
}

void CacheDLLAction::start()
{
  Action::start();
  ResourceCachePort* port = ResourceCachePort::installed();
  if (port && background_) {
    // The port may report at once, inside the call.
    const std::unique_ptr<OMLink> done = completion_.arm();
    port->cacheDLL(fileName_.c_str(), done.get(), 0, owner_, cacheCopy_);
    return;
  }
  // Without a port nothing is activated, but the action still finishes.
  if (port) port->activateDLL(fileName_.c_str(), owner_, cacheCopy_);
  finish();
}

void CacheDLLAction::halt()
{
  Action::halt();
  completion_.disarm();
  ResourceCachePort* port = ResourceCachePort::installed();
  if (!port) return;
  // With uncacheOnHalt_ set, the DLL is removed from the cache instead of being left to load.
  if (uncacheOnHalt_) {
    port->uncacheDLL(fileName_.c_str());
    return;
  }
  // The read goes on, but no longer reports here.
  const OMLinkToFct ignore(&ignoreCompletion);
  // The request keeps the same owner and copy settings, and its completion goes to
  // ignoreCompletion.
  port->cacheDLL(fileName_.c_str(), &ignore, 10, owner_, cacheCopy_);
}
