/*
 * Reports key presses to scripts: each object takes over the key-down link of one listen window
 * shared by all of them through an OMLinkTakeover, keyArrived stores the key code and the Ctrl
 * state and raises "keyPressed", and the read-only "key" property turns them into a name.
 * setListenWindow must run before objects are made, since one made with no window never listens.
 * On drop or destruction the link found is given back only if the window still holds this object's
 * link.
 */
#include "assessment/src/RKbdInp.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "framework/OMWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord record("RKbdInp", &RKbdInp::create, TrinketRecord::assessmentEditionOnly);

// Codes from 0xE800 on name keys in table order: 0xE802 is "Enter", 0xE80F is "F1".
constexpr std::uint32_t firstNamedKey = 0xE800;
constexpr std::array<const char*, 27> namedKeys = {
    "Backspace", "Tab", "Enter", "Pause", "Esc",    "PageUp", "PageDown", "End", "Home",
    "Left",      "Up",  "Right", "Down",  "Insert", "Delete", "F1",       "F2",  "F3",
    "F4",        "F5",  "F6",    "F7",    "F8",     "F9",     "F10",      "F11", "F12"};

OMRef<OMWindow> listenWindow;

}  // namespace

RKbdInp::RKbdInp()
{
  listen();
}

// A copy takes over the link on its own, in front of the original.
RKbdInp::RKbdInp(const RKbdInp& other) : OMScriptableObject(other)
{
  listen();
}

// The link found goes back only while the stage holds this object's link; otherwise one made
// later holds it, and it now leads on to what this one found.
RKbdInp::~RKbdInp()
{
  stopListening();
}

void RKbdInp::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  stopListening();
}

void RKbdInp::stopListening()
{
  // An object that never listened has nothing to give back.
  if (!hold_) return;
  OMWindow* window = listenWindow.get();
  if (window && hold_->holds(window->keyDownLink())) window->setKeyDownLink(hold_->found());
  hold_.reset();
}

void RKbdInp::listen()
{
  if (!listenWindow) return;
  hold_ = std::make_unique<OMLinkTakeover>(listenWindow->keyDownLink(),
                                           OMLinkToObj<RKbdInp>(this, &RKbdInp::keyArrived));
  // The window now calls this object; the link it had is kept in hold_.
  listenWindow->setKeyDownLink(hold_->link().get());
}

std::unique_ptr<OMScriptableObject> RKbdInp::create()
{
  return std::make_unique<RKbdInp>();
}

void RKbdInp::setListenWindow(OMWindow* window)
{
  listenWindow = OMRef<OMWindow>(window);
}

std::unique_ptr<OMScriptableObject> RKbdInp::clone() const
{
  auto copy = std::make_unique<RKbdInp>(*this);
  copyMembers(copy.get());
  return copy;
}

void RKbdInp::registerMembers()
{
  addEvent("keyPressed");
  addProperty("key", nullptr, OMLinkToObj<RKbdInp>(this, &RKbdInp::keyText, 0));
}

OMWord RKbdInp::keyArrived()
{
  // The key code is the current event's wParam.
  code_ = static_cast<std::uint32_t>(currentEventWParam());
  control_ = isControlKeyDown();
  raise("keyPressed");
  return 0;
}

OMWord RKbdInp::keyText(OMWord buffer)
{
  keyName(code_, control_, reinterpret_cast<char*>(buffer), resultBufferSize);
  return 1;
}

void RKbdInp::keyName(std::uint32_t code, bool control, char* buffer, std::size_t size)
{
  const char* prefix = control ? "Ctrl-" : "";
  // Ctrl turns letters into the codes 1 to 26: they read as the letter.
  if (control && code >= 1 && code <= 26) code += 64;
  if (code >= firstNamedKey && code - firstNamedKey < namedKeys.size()) {
    std::snprintf(buffer, size, "%s%s", prefix, namedKeys[code - firstNamedKey]);
    return;
  }
  // Any other code prints as one character, cut to a char.
  std::snprintf(buffer, size, "%s%c", prefix, static_cast<char>(code));
}
