/*
 * Gives scripts the resource registry's functions. Properties report the last cached file name,
 * resource id and type; methods activate, cache and uncache files and single resources, reading
 * their arguments off the script stack. Each port joins a shared list when built and leaves it
 * when destroyed or dropped while held. The constructor points the registry's event hook at
 * raiseOnEveryPort, which raises the event on each port still in the list.
 */
#include "game/RResourcePort.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "framework/OMLinkToObj.h"
#include "game/ResourceFileRegistry.h"
#include "game/WorldField.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

// The priority given to each background cache request made in this file.
constexpr int backgroundPriority = 10;

TrinketRecord resourcePortRecord("RResourcePort", &RResourcePort::create,
                                 TrinketRecord::gameEditionOnly);

// A function-local static, so the list exists before any port is built, even one made during
// start-up.
std::vector<OMRef<RResourcePort>>& livePorts()
{
  static std::vector<OMRef<RResourcePort>> ports;
  return ports;
}

// A popped argument as a number; empty counts as 0.
int numberArgument()
{
  return decimalValueOf(popScriptArg());
}

}  // namespace

RResourcePort::RResourcePort()
{
  livePorts().emplace_back(this);
  // Each new port sets the same static function as the hook.
  setResourcePortEventHook(&RResourcePort::raiseOnEveryPort);
}

RResourcePort::~RResourcePort()
{
  leavePorts();
}

void RResourcePort::dropWhileHeld()
{
  // The base runs first, then the port leaves the list so no later event reaches it. The
  // destructor's leavePorts then finds nothing to remove.
  OMScriptableObject::dropWhileHeld();
  leavePorts();
}

void RResourcePort::leavePorts()
{
  // Matches by address, so only this port goes; a second call does nothing.
  std::erase_if(livePorts(),
                [this](const OMRef<RResourcePort>& port) { return port.address() == this; });
}

std::unique_ptr<OMScriptableObject> RResourcePort::create()
{
  return std::make_unique<RResourcePort>();
}

std::unique_ptr<OMScriptableObject> RResourcePort::clone() const
{
  return nullptr;
}

void RResourcePort::registerMembers()
{
  using Own = OMLinkToObj<RResourcePort>;
  addProperty("cachedDLLName", nullptr, Own(this, &RResourcePort::cachedDLLName, 0));
  addProperty("cachedResourceID", nullptr, Own(this, &RResourcePort::cachedResourceID, 0));
  addProperty("cachedResourceType", nullptr, Own(this, &RResourcePort::cachedResourceType, 0));
  addMethod("activateDLL", Own(this, &RResourcePort::activateDLLMember, 0));
  addMethod("cacheDLL", Own(this, &RResourcePort::cacheDLLMember, 0));
  addMethod("cacheResources", Own(this, &RResourcePort::cacheResourcesMember, 0));
  addMethod("deactivateAllDLLs", Own(this, &RResourcePort::deactivateAllDLLsMember, 0));
  addMethod("deactivateDLL", Own(this, &RResourcePort::deactivateDLLMember, 0));
  addMethod("uncacheAllDLLs", Own(this, &RResourcePort::uncacheAllDLLsMember, 0));
  addMethod("uncacheDLL", Own(this, &RResourcePort::uncacheDLLMember, 0));
  addMethod("uncacheResources", Own(this, &RResourcePort::uncacheResourcesMember, 0));
  addEvent("DLLCached");
  addEvent("resourceCached");
}

void RResourcePort::raiseOnEveryPort(const char* event)
{
  // The ports as they are now; one that a handler drops is passed over, one it makes waits
  // for the next event.
  const std::vector<OMRef<RResourcePort>> each = livePorts();
  for (const OMRef<RResourcePort>& port : each)
    if (port) port->raise(event);
}

const std::vector<OMRef<RResourcePort>>& RResourcePort::ports()
{
  return livePorts();
}

OMWord RResourcePort::cachedDLLName(OMWord buffer)
{
  return writeText(buffer, lastCachedFileName());
}

OMWord RResourcePort::cachedResourceID(OMWord buffer)
{
  return writeText(buffer, std::to_string(lastCachedResourceId()).c_str());
}

OMWord RResourcePort::cachedResourceType(OMWord buffer)
{
  return writeText(buffer, lastCachedResourceType());
}

OMWord RResourcePort::activateDLLMember(OMWord)
{
  // Copied into a string before the next pop, since the argument stack is reused.
  const std::string name = popScriptArg();
  activateDLL(name.c_str(), static_cast<std::uint32_t>(numberArgument()));
  return 1;
}

OMWord RResourcePort::cacheDLLMember(OMWord)
{
  const std::string name = popScriptArg();
  const int background = numberArgument();
  // Arguments are name, background flag, keep and copy. A non-zero flag queues the file at
  // backgroundPriority with no callback; 0 calls cacheDLLNow.
  const auto keep = static_cast<std::uint32_t>(numberArgument());
  const int copy = numberArgument();
  if (background != 0)
    cacheDLL(name.c_str(), nullptr, backgroundPriority, keep, copy);
  else
    cacheDLLNow(name.c_str(), keep, copy);
  return 1;
}

OMWord RResourcePort::cacheResourcesMember(OMWord)
{
  // Reads id, type and keep triples until a type is empty. For example, 5, "X", 1 followed by
  // nothing caches one resource, then stops at the second triple's empty type. The id is cut to 16
  // bits, so 70000 becomes 4464.
  for (;;) {
    const int id = numberArgument();
    const std::string type = popScriptArg();
    const auto keep = static_cast<std::uint32_t>(numberArgument());
    if (type.empty()) break;
    cacheResource(static_cast<std::uint16_t>(id), type.c_str(), nullptr, keep, backgroundPriority);
  }
  return 1;
}

OMWord RResourcePort::deactivateAllDLLsMember(OMWord)
{
  deactivateAllDLLs(numberArgument());
  return 1;
}

OMWord RResourcePort::deactivateDLLMember(OMWord)
{
  const std::string name = popScriptArg();
  deactivateDLL(name.c_str());
  return 1;
}

OMWord RResourcePort::uncacheAllDLLsMember(OMWord)
{
  uncacheAllDLLs(numberArgument());
  return 1;
}

OMWord RResourcePort::uncacheDLLMember(OMWord)
{
  const std::string name = popScriptArg();
  uncacheDLL(name.c_str());
  return 1;
}

OMWord RResourcePort::uncacheResourcesMember(OMWord)
{
  // With no arguments, every resource is uncached. Otherwise id and type pairs are read until an
  // id comes back empty.
  std::string id = popScriptArg();
  if (id.empty()) {
    uncacheAllResources();
    return 1;
  }
  while (!id.empty()) {
    const std::string type = popScriptArg();
    uncacheResource(decimalValueOf(id.c_str()), type.c_str());
    id = popScriptArg();
  }
  return 1;
}
