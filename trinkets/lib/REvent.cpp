/*
 * Implements the program's single event source, made on first use and shared by every script
 * creation. The constructor wraps the main host's key link in an OMLinkTakeover whose entry,
 * keyLinkEntry, forwards each press to the current instance; the instance records the key and
 * raises "keyPressed". A timeout task is added to the app only while a nonzero period is set, and
 * it raises "timeOutEvent" once a period passes with no key and no reset. leave runs once, from
 * the destructor or from a drop, and gives the link back, removes the task and clears the shared
 * instance.
 */
#include "trinkets/lib/REvent.h"

#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "framework/OMApp.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("REvent", &REvent::create);

// Codes from here on read as the names of keyNames, in order; for example, firstNamedKey + 2 reads
// "Enter".
constexpr std::uint32_t firstNamedKey = 0xE800;
constexpr const char* keyNames[] = {
    "Backspace", "Tab", "Enter", "Pause", "Esc",    "PageUp", "PageDown", "End", "Home",
    "Left",      "Up",  "Right", "Down",  "Insert", "Delete", "F1",       "F2",  "F3",
    "F4",        "F5",  "F6",    "F7",    "F8",     "F9",     "F10",      "F11", "F12"};
constexpr std::uint32_t namedKeyCount = sizeof keyNames / sizeof keyNames[0];

std::uint32_t now()
{
  // Milliseconds from the system timer; the checks use signed differences so that they work across
  // the 32-bit wrap.
  return timeGetTime();
}

}  // namespace

OMRef<REvent> REvent::instance_;

REvent* REvent::instance()
{
  // With no host the source is still made, but it takes over no key link.
  if (!instance_) instance_ = new REvent(OMTrinketWindow::mainHost());
  return instance_.get();
}

std::unique_ptr<OMScriptableObject> REvent::create()
{
  // The variable table sees that another variable already owns it and only shares it.
  return std::unique_ptr<OMScriptableObject>(instance());
}

REvent::REvent(OMTrinketWindow* host) : host_(host)
{
  if (host) {
    keyHold_ = std::make_unique<OMLinkTakeover>(host->keyDownLink(),
                                                OMLinkToFct(&REvent::keyLinkEntry));
    host->setKeyDownLink(keyHold_->link().get());
  }
}

REvent::~REvent()
{
  leave();
}

void REvent::dropWhileHeld()
{
  // The next creation, in the procedure that dropped this one, makes a new source.
  leave();
  OMScriptableObject::dropWhileHeld();
}

void REvent::leave()
{
  // Runs once, so the destructor after a drop does nothing twice.
  if (left_) return;
  left_ = true;
  // A host that is gone (or replaced) takes nothing back, nor one whose link another listener
  // took over since: that one holds this one's link, which now leads on to what was found.
  OMTrinketWindow* host = host_.get();
  if (host && OMTrinketWindow::mainHost() == host && keyHold_->holds(host->keyDownLink()))
    host->setKeyDownLink(keyHold_->found());
  keyHold_.reset();
  removeTimeOutTask();
  // The shared pointer is cleared only while it still names this object, so a newer source stays
  // registered.
  if (instance_.address() == this) instance_ = nullptr;
}

void REvent::registerMembers()
{
  addProperty("cursorX", nullptr, OMLinkToObj<REvent>(this, &REvent::cursorXMember, 0));
  addProperty("cursorY", nullptr, OMLinkToObj<REvent>(this, &REvent::cursorYMember, 0));
  addProperty("key", nullptr, OMLinkToObj<REvent>(this, &REvent::keyMember, 0));
  const OMLinkToObj<REvent> timeOut(this, &REvent::timeOutMember, 0);
  addProperty("timeOut", &timeOut, nullptr);
  addMethod("resetTimeOut", OMLinkToObj<REvent>(this, &REvent::resetTimeOutMember));
  addMethod("pause", OMLinkToObj<REvent>(this, &REvent::pauseMember));
  addMethod("start", OMLinkToObj<REvent>(this, &REvent::startMember));
  addEvent("quit");
  addEvent("mouseDown");
  addEvent("mouseMoved");
  addEvent("keyPressed");
  addEvent("timeOutEvent");
}

OMWord REvent::keyLinkEntry(OMWord)
{
  // Forwards to whichever source is current and returns 0 in either case.
  if (REvent* source = instance_.get()) source->onKey();
  return 0;
}

bool REvent::raiseAlive(const char* name)
{
  raise(name);
  return !isDropped();
}

void REvent::onKey()
{
  keyCode_ = static_cast<std::uint32_t>(currentEventWParam());
  hadKey_ = true;
  // A key press counts as activity and restarts the timeout period.
  lastActivityTime_ = now();
  raiseAlive("keyPressed");
}

void REvent::setTimeOut(const char* text)
{
  // A negative period counts as none at all: the first check fires.
  const int value = readDecimalInteger(text);
  timeOut_ = value < 0 ? 0 : value;
  // Zero removes the task; a negative value keeps or adds the task with a zero period.
  if (value == 0) {
    removeTimeOutTask();
    return;
  }
  // Only one task is kept, so a new period only restarts the count.
  if (!timeOutTask_) {
    const OMLinkToObj<REvent> check(this, &REvent::checkTimeOut);
    timeOutTask_ = std::make_unique<OMTask>(&check, 0);
    if (OMApp* app = OMApp::instance()) app->addTask(timeOutTask_.get());
  }
  lastActivityTime_ = now();
}

void REvent::removeTimeOutTask()
{
  if (!timeOutTask_) return;
  if (OMApp* app = OMApp::instance()) app->removeTask(timeOutTask_.get());
  timeOutTask_.reset();
}

OMWord REvent::checkTimeOut()
{
  const std::uint32_t time = now();
  // While paused, the activity time follows the clock, so paused time never counts toward a
  // timeout.
  if (!isRunning_) {
    lastActivityTime_ = time;
    return 0;
  }
  // With timeOut_ 5000 and last activity at 1000, the event fires on the first check at 6000 or
  // later and the count restarts, so it repeats each idle period.
  if (static_cast<std::int32_t>(time - lastActivityTime_) >= timeOut_) {
    lastActivityTime_ = time;
    raiseAlive("timeOutEvent");
  }
  return 0;
}

void REvent::keyName(std::uint32_t code, bool ctrl, char* out, std::size_t size)
{
  const char* prefix = "";
  if (ctrl) {
    prefix = "Ctrl-";
    // Folds a control code into its letter; for example, code 1 becomes 65 and reads "Ctrl-A".
    code = (code + 64) & 255;
  }
  if (code >= firstNamedKey && code < firstNamedKey + namedKeyCount) {
    std::snprintf(out, size, "%s%s", prefix, keyNames[code - firstNamedKey]);
  } else {
    std::snprintf(out, size, "%s%c", prefix, static_cast<char>(code));
  }
}

OMWord REvent::cursorXMember(OMWord buffer)
{
  return writeNumber(buffer, cursorPoint_.x);
}

OMWord REvent::cursorYMember(OMWord buffer)
{
  return writeNumber(buffer, cursorPoint_.y);
}

OMWord REvent::keyMember(OMWord buffer)
{
  char* out = reinterpret_cast<char*>(buffer);
  // Before any key, the property reads as empty text.
  if (!hadKey_) return writeText(buffer, "");
  keyName(keyCode_, isControlKeyDown(), out, resultBufferSize);
  return 1;
}

OMWord REvent::timeOutMember(OMWord text)
{
  setTimeOut(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord REvent::resetTimeOutMember()
{
  lastActivityTime_ = now();
  return 1;
}

OMWord REvent::pauseMember()
{
  isRunning_ = 0;
  return 1;
}

OMWord REvent::startMember()
{
  isRunning_ = 1;
  lastActivityTime_ = now();
  return 1;
}
