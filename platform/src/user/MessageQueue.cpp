/*
 * Keeps the program's message queue. Posted messages sit in a mutex-guarded list that other
 * threads may append to; raw host input waits in input_ and becomes mouse or key messages only
 * when a look takes it; a pending quit and paints come last. peekOnce does one pass in a fixed
 * order: leading control events (activation, close, end session), then posted messages, then
 * input, then WM_QUIT, then WM_PAINT. peek and get wrap that pass with idle waiting and host
 * pumping. asyncKeys_ changes when input arrives, syncKeys_ only when a key or button message is
 * removed, and keyState reads the latter.
 */
#include "platform/src/user/MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/host/HostActivity.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostSignals.h"
#include "platform/src/kernel/WorkerThreads.h"
#include "platform/src/user/InstanceRegistry.h"
#include "platform/src/user/KeyboardLayout.h"
#include "platform/src/user/SystemMetrics.h"
#include "platform/src/user/WindowManager.h"

namespace omuser {
namespace {

using omhost::InputEvent;
using omhost::InputKind;
using omhost::MouseButton;

bool isMouse(InputKind kind)
{
  return kind == InputKind::MouseMove || kind == InputKind::MouseDown || kind == InputKind::MouseUp;
}

bool isKey(InputKind kind)
{
  return kind == InputKind::KeyDown || kind == InputKind::KeyUp;
}

int buttonKey(MouseButton button)
{
  switch (button) {
    case MouseButton::Right:
      return VK_RBUTTON;
    case MouseButton::Middle:
      return VK_MBUTTON;
    default:
      return VK_LBUTTON;
  }
}

// WM_MOUSEMOVE, or the button's down or up message.
UINT clientMouseMessage(const InputEvent& e)
{
  if (e.kind == InputKind::MouseMove) return WM_MOUSEMOVE;
  const UINT down = e.button == MouseButton::Right    ? WM_RBUTTONDOWN
                    : e.button == MouseButton::Middle ? WM_MBUTTONDOWN
                                                      : WM_LBUTTONDOWN;
  // Each button's up message follows its down message by one, e.g. WM_LBUTTONDOWN + 1 is
  // WM_LBUTTONUP.
  return e.kind == InputKind::MouseDown ? down : down + 1;
}

bool isPress(UINT message)
{
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
         message == WM_MBUTTONDBLCLK || message == WM_NCLBUTTONDOWN ||
         message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN ||
         message == WM_NCLBUTTONDBLCLK || message == WM_NCRBUTTONDBLCLK ||
         message == WM_NCMBUTTONDBLCLK;
}

// Whether a look for messages from first to last can take a mouse or key message.
bool admitsInput(UINT first, UINT last)
{
  // A range of 0 to 0 means no filter, as in GetMessage and PeekMessage.
  if (first == 0 && last == 0) return true;
  // Closed ranges overlap when each starts no later than the other ends, e.g. first = last =
  // WM_KEYDOWN overlaps the key range.
  const auto overlaps = [&](UINT low, UINT high) { return first <= high && low <= last; };
  return overlaps(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK) || overlaps(WM_KEYFIRST, WM_KEYLAST) ||
         overlaps(WM_MOUSEFIRST, WM_MOUSELAST);
}

LPARAM packPoint(int x, int y)
{
  // Each coordinate is cut to 16 bits, so negative positions survive as two's complement words.
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

}  // namespace

MessageQueue& MessageQueue::instance()
{
  static MessageQueue queue;
  return queue;
}

void MessageQueue::reset()
{
  {
    // postedMutex_ guards posted_ only, which other threads post into.
    std::lock_guard lock(postedMutex_);
    posted_.clear();
  }
  input_.clear();
  quitPending_ = false;
  syncKeys_.fill(0);
  asyncKeys_.fill(0);
  cursor_ = POINT{0, 0};
  lastPressWindow_ = nullptr;
  lastPressMessage_ = 0;
  lastPressWasDouble_ = false;
  idle_ = IdleState{};
}

void MessageQueue::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A posted message is stamped with the clock and the last cursor position this queue saw.
  MSG msg{window, message, wParam, lParam, omhost::clockMilliseconds(), cursor_};
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(msg);
    // The counter grows with each post, so waitForPosted can tell a new post from messages that
    // were already queued when it began.
    ++postCount_;
  }
  postedArrived_.notify_all();
  omhost::noteActivity();
}

bool MessageQueue::waitForPosted(DWORD milliseconds)
{
  std::unique_lock lock(postedMutex_);
  const std::uint64_t before = postCount_;
  const auto asked = [&] {
    return postCount_ != before || omhost::pendingExitRequest() != omhost::ExitRequest::none;
  };
  // A pending exit request also ends the wait, so the loop can pass it on.
  if (asked()) return true;
  // Under a stepping clock nothing sleeps: the clock moves by the requested time and the call
  // reports a timeout at once.
  if (omhost::clockStep() != 0) {
    lock.unlock();
    omhost::advanceClock(milliseconds);
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!asked()) {
    const auto now = std::chrono::steady_clock::now();
    if (milliseconds != INFINITE && now >= end) return false;
    const auto left = milliseconds == INFINITE ? kExitLook : end - now;
    // Sleeps in slices no longer than kExitLook, so an exit request, which does not notify this
    // condition, is seen within one slice; an INFINITE wait is only a series of such slices.
    postedArrived_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(left, kExitLook));
  }
  return true;
}

void MessageQueue::postQuit(int exitCode)
{
  // Quit is not queued: peekOnce hands out WM_QUIT only once no posted message or input matches.
  quitPending_ = true;
  quitCode_ = exitCode;
}

void MessageQueue::removeMessagesFor(HWND window)
{
  std::lock_guard lock(postedMutex_);
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                               [window](const MSG& m) { return m.hwnd == window; }),
                posted_.end());
}

void MessageQueue::setKey(std::array<std::uint8_t, 256>& table, int vk, bool down)
{
  auto apply = [&](int key) {
    // Keys outside 1 to 255 are ignored.
    if (key <= 0 || key > 255) return;
    // Bit 0x01 is the toggle, flipped only on a press of a key not already down, so auto-repeat
    // does not flip it; bit 0x80 is the down state. Caps Lock from 0: press gives 0x81, release
    // 0x01, a second press 0x80.
    if (down && !(table[key] & 0x80)) table[key] ^= 0x01;
    table[key] = static_cast<std::uint8_t>(down ? (table[key] | 0x80) : (table[key] & ~0x80));
  };
  apply(vk);
  // The generic Shift, Ctrl and Alt follow their left-hand keys.
  if (vk == VK_SHIFT) apply(VK_LSHIFT);
  if (vk == VK_CONTROL) apply(VK_LCONTROL);
  if (vk == VK_MENU) apply(VK_LMENU);
}

WPARAM MessageQueue::mouseKeyFlags(const std::array<std::uint8_t, 256>& t) const
{
  WPARAM flags = 0;
  if (t[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (t[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (t[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (t[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (t[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

void MessageQueue::accept(const InputEvent& event)
{
  idle_.lastChange = std::chrono::steady_clock::now();
  RawInput raw;
  raw.event = event;
  // An event without its own time takes the clock's.
  raw.time = event.time != 0 ? event.time : omhost::clockMilliseconds();
  if (isMouse(event.kind)) {
    const RECT screen = WindowManager::instance().screenRect();
    // Positions are clamped onto the screen, e.g. x = -5 becomes screen.left and x = screen.right
    // becomes screen.right - 1.
    cursor_.x = std::clamp<LONG>(event.x, screen.left, screen.right - 1);
    cursor_.y = std::clamp<LONG>(event.y, screen.top, screen.bottom - 1);
    raw.event.x = cursor_.x;
    raw.event.y = cursor_.y;
    if (event.kind != InputKind::MouseMove)
      setKey(asyncKeys_, buttonKey(event.button), event.kind == InputKind::MouseDown);
    // The button and Shift/Ctrl state just after this event, later used as a client mouse
    // message's wParam.
    raw.buttonsAfter = mouseKeyFlags(asyncKeys_);
    // Moves in a row collapse into the last one, as the system's queue does.
    if (event.kind == InputKind::MouseMove && !input_.empty() &&
        input_.back().event.kind == InputKind::MouseMove) {
      input_.back() = raw;
      return;
    }
  } else if (isKey(event.kind)) {
    const int vk = event.virtualKey & 0xFF;
    // Events without a virtual key are dropped.
    if (vk == 0) return;
    const bool down = event.kind == InputKind::KeyDown;
    const bool wasDown = (asyncKeys_[vk] & 0x80) != 0;
    setKey(asyncKeys_, vk, down);
    const bool alt = (asyncKeys_[VK_MENU] & 0x80) != 0;
    const bool ctrl = (asyncKeys_[VK_CONTROL] & 0x80) != 0;
    // A system key is F10, Alt without Ctrl, or any key while Alt is down without Ctrl, so
    // Ctrl+Alt combinations stay plain key messages.
    const bool system = vk == VK_F10 || (vk == VK_MENU && !ctrl) || (alt && !ctrl);
    raw.keyMessage =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    const int scan = event.scanCode != 0 ? event.scanCode : KeyboardLayout::scanCode(vk);
    // lParam gets a repeat count of 1, the scan code in bits 16 to 23, the extended flag in bit
    // 24, Alt in bit 29, the previous state in bit 30 and the transition in bit 31; a key up
    // always has bits 30 and 31, a key down gets bit 30 only when it repeats.
    DWORD data = 1u | (static_cast<DWORD>(scan & 0xFF) << 16);
    if (KeyboardLayout::isExtended(vk)) data |= 1u << 24;
    if (alt && system) data |= 1u << 29;
    if (down ? wasDown : true) data |= 1u << 30;
    if (!down) data |= 1u << 31;
    raw.keyData = static_cast<LPARAM>(data);
  }
  input_.push_back(raw);
}

void MessageQueue::pumpHost(bool wait)
{
  omhost::Host& host = omhost::host();
  // Exit requests become messages before new input is read, each time the host is pumped.
  passExitRequest();
  InputEvent event;
  while (host.nextInput(event, false))
    accept(event);
  // Blocks on the host only when asked to and nothing waits in input or posted; after one blocking
  // event it drains whatever else arrived without blocking.
  if (!wait || !input_.empty()) return;
  {
    std::lock_guard lock(postedMutex_);
    if (!posted_.empty()) return;
  }
  if (host.nextInput(event, true)) {
    accept(event);
    while (host.nextInput(event, false))
      accept(event);
  }
}

bool MessageQueue::runControlEvent(const InputEvent& event)
{
  WindowManager& wm = WindowManager::instance();
  switch (event.kind) {
    case InputKind::Activate:
      wm.hostActivation(true);
      return true;
    case InputKind::Deactivate:
      wm.hostActivation(false);
      return true;
    case InputKind::Close: {
      Window* target = wm.active();
      // The target is the active window, else the first visible top-level window in the order
      // topLevelWindows gives.
      for (Window* top : wm.topLevelWindows())
        if (target == nullptr && top->isVisible()) target = top;
      if (target != nullptr) post(target->handle, WM_CLOSE, 0, 0);
      // The request is the program's, not only the box's or dialog's that is up: once that
      // one has taken it (as its close box), the program's main window hears it too.
      Window* main = wm.mainWindow();
      if (main != nullptr && main != target) post(main->handle, WM_CLOSE, 0, 0);
      return true;
    }
    case InputKind::EndSession:
      for (Window* top : wm.topLevelWindows())
        wm.send(top, WM_QUERYENDSESSION, 0, 0);
      return true;
    default:
      return false;
  }
}

void MessageQueue::passExitRequest()
{
  const omhost::ExitRequest request = omhost::pendingExitRequest();
  // A request waits for the program's first window.
  const std::vector<Window*> tops = WindowManager::instance().topLevelWindows();
  // Without a top-level window the request is left pending, not marked passed, so it reaches the
  // program once its first window exists.
  if (request == omhost::ExitRequest::none || tops.empty()) return;
  if (request == omhost::ExitRequest::close) {
    InputEvent close;
    close.kind = InputKind::Close;
    runControlEvent(close);
  } else {
    // Any request other than close is passed as WM_ENDSESSION with TRUE posted to every top-level
    // window.
    for (Window* top : tops)
      post(top->handle, WM_ENDSESSION, TRUE, 0);
  }
  omhost::exitRequestPassed(request);
}

bool MessageQueue::candidateFor(const RawInput& raw, Candidate& out)
{
  WindowManager& wm = WindowManager::instance();
  const InputEvent& e = raw.event;
  out.msg.time = raw.time;
  if (isKey(e.kind)) {
    // Keys go to the focus window, else the active one; with neither, the key is dropped by
    // takeInput.
    Window* target = wm.focus() != nullptr ? wm.focus() : wm.active();
    if (target == nullptr) return false;
    out.target = target;
    out.msg.hwnd = target->handle;
    out.msg.message = raw.keyMessage;
    out.msg.wParam = static_cast<WPARAM>(e.virtualKey & 0xFF);
    out.msg.lParam = raw.keyData;
    out.msg.pt = cursor_;
    return true;
  }
  const POINT p{e.x, e.y};
  out.msg.pt = p;
  UINT message = clientMouseMessage(e);
  // A window with capture gets the mouse without a hit test, and hit stays HTCLIENT.
  Window* target = wm.capture();
  int hit = HTCLIENT;
  if (target == nullptr) {
    target = wm.windowFromPoint(p);
    // No mouse input reaches a disabled window or a child of one.
    for (const Window* w = target; w != nullptr && w != wm.desktop(); w = w->parent) {
      if (w->style & WS_DISABLED) return false;
    }
    if (target == nullptr) return false;
    const HWND handle = target->handle;
    // WM_NCHITTEST may destroy the window, so it is looked up again by handle before use.
    hit = static_cast<int>(wm.send(target, WM_NCHITTEST, 0, packPoint(p.x, p.y)));
    if ((target = wm.find(handle)) == nullptr) return false;
    // HTTRANSPARENT counts as client here; no window beneath is tried.
    if (hit == HTTRANSPARENT) hit = HTCLIENT;
    if (hit == HTERROR || hit == HTNOWHERE) return false;
  }
  if (e.kind == InputKind::MouseDown) {
    // Non-client presses may always double-click; client presses only when the class has
    // CS_DBLCLKS.
    const bool eligible = hit != HTCLIENT || (target->windowClass != nullptr &&
                                              (target->windowClass->style & CS_DBLCLKS) != 0);
    const bool near = std::abs(p.x - lastPressPoint_.x) <= metrics::kDoubleClickArea / 2 &&
                      std::abs(p.y - lastPressPoint_.y) <= metrics::kDoubleClickArea / 2;
    // A press becomes its double-click message (down + 2, e.g. WM_LBUTTONDOWN to WM_LBUTTONDBLCLK)
    // for the same button on the same window, within kDoubleClickTime and half kDoubleClickArea on
    // each axis of the last press, unless that press was itself a double click, so a third quick
    // click is a plain press again.
    if (eligible && !lastPressWasDouble_ && lastPressWindow_ == target->handle &&
        lastPressMessage_ == message && raw.time - lastPressTime_ <= metrics::kDoubleClickTime &&
        near)
      message += 2;
  }
  out.target = target;
  out.hitCode = hit;
  out.msg.hwnd = target->handle;
  if (hit != HTCLIENT) {
    // Moves the message to its non-client counterpart, e.g. WM_LBUTTONDOWN - WM_MOUSEMOVE +
    // WM_NCMOUSEMOVE is WM_NCLBUTTONDOWN, with the hit code as wParam and screen coordinates.
    out.msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    out.msg.wParam = static_cast<WPARAM>(hit);
    out.msg.lParam = packPoint(p.x, p.y);
  } else {
    const POINT origin = wm.clientOrigin(target);
    out.msg.message = message;
    out.msg.wParam = raw.buttonsAfter;
    // Client messages carry coordinates relative to the client area's origin.
    out.msg.lParam = packPoint(p.x - origin.x, p.y - origin.y);
  }
  return true;
}

bool MessageQueue::matches(const MSG& msg, HWND window, UINT first, UINT last) const
{
  // A filter of -1 takes only thread messages, those with no window.
  if (window == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd != nullptr) return false;
  } else if (window != nullptr) {
    WindowManager& wm = WindowManager::instance();
    const Window* filter = wm.find(window);
    const Window* target = wm.find(msg.hwnd);
    // A window filter passes a message only when both handles are live windows and isDescendant
    // holds for them.
    if (filter == nullptr || target == nullptr || !wm.isDescendant(filter, target)) return false;
  }
  if (first == 0 && last == 0) return true;
  return msg.message >= first && msg.message <= last;
}

bool MessageQueue::takePosted(MSG& out, HWND window, UINT first, UINT last, bool remove)
{
  std::lock_guard lock(postedMutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    // The first match in post order is taken; without remove a copy is returned and the message
    // stays.
    if (!matches(*it, window, first, last)) continue;
    out = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  return false;
}

bool MessageQueue::takeInput(MSG& out, HWND window, UINT first, UINT last, bool remove)
{
  // A look for other kinds leaves the input alone: turning it into messages would hit-test
  // the windows under it.
  if (!admitsInput(first, last)) return false;
  WindowManager& wm = WindowManager::instance();
  std::size_t i = 0;
  while (i < input_.size()) {
    // A copy, since the entry is erased below while raw is still read.
    const RawInput raw = input_[i];
    // Later input waits behind an activation or a close request, which peek runs first.
    if (!isMouse(raw.event.kind) && !isKey(raw.event.kind)) break;
    Candidate c;
    // Input with no target is dropped; i stays, as the next entry moves into its place.
    if (!candidateFor(raw, c)) {
      input_.erase(input_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!matches(c.msg, window, first, last)) {
      ++i;
      continue;
    }
    // A look that keeps the message still builds it, hit-test included, but leaves the input
    // queued and the key tables untouched.
    if (!remove) {
      out = c.msg;
      return true;
    }
    input_.erase(input_.begin() + static_cast<std::ptrdiff_t>(i));
    const HWND target = c.msg.hwnd;
    if (isKey(raw.event.kind)) {
      // The synchronous table changes only when the message is removed, so keyState follows the
      // messages the program has taken.
      setKey(syncKeys_, static_cast<int>(c.msg.wParam), raw.event.kind == InputKind::KeyDown);
      if (raw.event.kind == InputKind::KeyDown) {
        const bool repeat = (c.msg.lParam & (1 << 30)) != 0;
        // Any fresh key down clears the pending menu key; a fresh Alt or F10 sets it, and repeats
        // change nothing.
        if (!repeat) wm.menuKeyPending = 0;
        if ((c.msg.wParam == VK_MENU || c.msg.wParam == VK_F10) && !repeat)
          wm.menuKeyPending = static_cast<int>(c.msg.wParam);
      }
      out = c.msg;
      return true;
    }
    if (raw.event.kind != InputKind::MouseMove)
      setKey(syncKeys_, buttonKey(raw.event.button), raw.event.kind == InputKind::MouseDown);
    // WM_SETCURSOR carries the hit code and the client form of the mouse message; a window with
    // capture is told HTCLIENT and the message as it stands.
    if (wm.capture() == nullptr || wm.capture()->handle != target)
      wm.send(c.target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
              MAKELPARAM(c.hitCode, c.msg.message >= WM_MOUSEFIRST
                                        ? c.msg.message
                                        : c.msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE));
    else
      wm.send(c.target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
              MAKELPARAM(HTCLIENT, c.msg.message));
    // The window may be gone after WM_SETCURSOR; its input is already erased, so the loop goes on
    // with the next entry.
    if ((c.target = wm.find(target)) == nullptr) continue;
    if (isPress(c.msg.message)) {
      wm.menuKeyPending = 0;
      lastPressWasDouble_ =
          c.msg.message == WM_LBUTTONDBLCLK || c.msg.message == WM_RBUTTONDBLCLK ||
          c.msg.message == WM_MBUTTONDBLCLK || c.msg.message == WM_NCLBUTTONDBLCLK ||
          c.msg.message == WM_NCRBUTTONDBLCLK || c.msg.message == WM_NCMBUTTONDBLCLK;
      lastPressWindow_ = target;
      // The client form is stored, so the double-click test in candidateFor matches a client press
      // with a non-client one of the same button.
      lastPressMessage_ = clientMouseMessage(raw.event);
      lastPressTime_ = raw.time;
      lastPressPoint_ = c.msg.pt;
      // Mouse activation is asked only when no window holds capture.
      if (wm.capture() == nullptr) {
        Window* top = wm.topLevelOf(c.target);
        const UINT mouseMessage = c.msg.message >= WM_MOUSEFIRST
                                      ? c.msg.message
                                      : c.msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
        const LRESULT answer = wm.send(c.target, WM_MOUSEACTIVATE,
                                       reinterpret_cast<WPARAM>(top ? top->handle : nullptr),
                                       MAKELPARAM(c.hitCode, mouseMessage));
        if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && top != nullptr &&
            wm.find(top->handle) != nullptr && wm.active() != top)
          wm.activate(top, WA_CLICKACTIVE);
        // An answer that eats the click swallows this press: it is already removed and is not
        // returned.
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) continue;
        if (wm.find(target) == nullptr) continue;
      }
    }
    out = c.msg;
    return true;
  }
  return false;
}

bool MessageQueue::takePaint(MSG& out, HWND window, UINT first, UINT last)
{
  // Paint is handed out only to a look with no range or a range holding WM_PAINT.
  if (!(first == 0 && last == 0) && !(first <= WM_PAINT && WM_PAINT <= last)) return false;
  WindowManager& wm = WindowManager::instance();
  const Window* filter = nullptr;
  // A thread-message filter never gets a paint, and an unknown window filter gets none either.
  if (window == reinterpret_cast<HWND>(-1)) return false;
  if (window != nullptr && (filter = wm.find(window)) == nullptr) return false;
  Window* w = wm.windowToPaint(filter);
  if (w == nullptr) return false;
  out = MSG{w->handle, WM_PAINT, 0, 0, omhost::clockMilliseconds(), cursor_};
  return true;
}

void MessageQueue::noteTaken(const MSG& msg)
{
  messageTime_ = msg.time;
  messagePosition_ = msg.pt;
}

// A look for any message is a pass of the program's loop; a look for some kinds (a flush of
// the input) is not. Under a stepping clock each pass first lets the workers finish what they
// were given, and an empty pass moves the clock once.
bool MessageQueue::isPassLook(UINT first, UINT last)
{
  const bool pass = first == 0 && last == 0;
  // Waits up to kWorkerLimit for the workers' outstanding tasks before the pass looks at the
  // queue.
  if (pass && omhost::clockStep() != 0) omwin::WorkerThreads::instance().waitForRest(kWorkerLimit);
  return pass;
}

bool MessageQueue::peek(MSG& out, HWND window, UINT first, UINT last, bool remove)
{
  const bool pass = isPassLook(first, last);
  if (peekOnce(out, window, first, last, remove)) {
    idle_.lastWasEmpty = false;
    return true;
  }
  if (!pass) return false;
  // Reached only by an empty pass of the loop.
  omhost::noInputWaiting();
  // Only the loop's own looks wait when nothing comes; a look for some kinds returns at once.
  if (!isStill()) return false;
  // Sleeps on the host for a time chosen by idleWait, then tries the pass once more.
  omhost::host().idle(idleWait(idle_.lastEmpty));
  idle_.lastEmpty = std::chrono::steady_clock::now();
  return peekOnce(out, window, first, last, remove);
}

// The program's loop polls with nothing to do when two passes in a row found no message, did
// no platform work and were over at once; the passes of a real clock only (on the manual clock
// tests drive time and nothing may wait).
bool MessageQueue::isStill()
{
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t activity = omhost::activityCount();
  // A short pass found nothing last time too, saw no new platform activity and came less than
  // kStillPass after the last empty pass, on a clock that is not manual.
  const bool shortPass = idle_.lastWasEmpty && activity == idle_.activity &&
                         now - idle_.lastEmpty < kStillPass && !omhost::isManualClock();
  // Two short passes in a row are needed before the loop is treated as still.
  const bool still = shortPass && idle_.lastWasShort;
  idle_.lastWasShort = shortPass;
  idle_.lastWasEmpty = true;
  idle_.lastEmpty = now;
  idle_.activity = activity;
  return still;
}

std::uint32_t MessageQueue::idleWait(std::chrono::steady_clock::time_point now)
{
  const std::uint64_t drawn = omhost::host().screen().drawCount;
  if (drawn != idle_.drawCount) {
    idle_.drawCount = drawn;
    idle_.lastChange = now;
  }
  // Recent input (set in accept) or drawing keeps the wait at kIdleWait; after kSettling without
  // change it grows to kSettledWait.
  return now - idle_.lastChange < kSettling ? kIdleWait : kSettledWait;
}

bool MessageQueue::peekOnce(MSG& out, HWND window, UINT first, UINT last, bool remove)
{
  // Windows marked for removal are collected before each pass.
  WindowManager::instance().collectGarbage();
  pumpHost(false);
  bool found = false;
  for (;;) {
    // Activation changes and close requests happen in their turn among the input, whatever
    // range is asked for; what they send and post comes before later input.
    while (!input_.empty() && !isMouse(input_.front().event.kind) &&
           !isKey(input_.front().event.kind)) {
      const InputEvent control = input_.front().event;
      input_.pop_front();
      runControlEvent(control);
    }
    found =
        takePosted(out, window, first, last, remove) || takeInput(out, window, first, last, remove);
    // Repeats only when a control event has reached the front, which happens once takeInput
    // dropped every entry ahead of it; unmatched input ahead of it keeps it waiting.
    if (found || input_.empty() || isMouse(input_.front().event.kind) ||
        isKey(input_.front().event.kind))
      break;
  }
  // WM_QUIT comes with no range or a range holding it; the window filter is not applied to it.
  if (!found && quitPending_ &&
      (first == 0 && last == 0 ? true : first <= WM_QUIT && WM_QUIT <= last)) {
    out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, omhost::clockMilliseconds(),
              cursor_};
    // A look without remove leaves the quit pending.
    if (remove) quitPending_ = false;
    found = true;
  }
  if (!found) found = takePaint(out, window, first, last);
  // Time and position are recorded for peeked messages too, not only removed ones.
  if (found) noteTaken(out);
  return found;
}

bool MessageQueue::get(MSG& out, HWND window, UINT first, UINT last)
{
  // Called for its wait on the workers; whether this is a pass does not matter here.
  isPassLook(first, last);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The result is false only for WM_QUIT; each failed try blocks once on the host before the
    // next.
    if (peekOnce(out, window, first, last, true)) return out.message != WM_QUIT;
    pumpHost(true);
  }
  // Other processes may post to a published window from the listening thread: wait a little
  // for them before giving up.
  if (InstanceRegistry::instance().anyPublished()) {
    std::unique_lock lock(postedMutex_);
    // Waits up to 100 ms for a post from another thread before the last try.
    postedArrived_.wait_for(lock, std::chrono::milliseconds(100),
                            [this] { return !posted_.empty(); });
    lock.unlock();
    if (peekOnce(out, window, first, last, true)) return out.message != WM_QUIT;
  }
  // Nothing came and nothing will: an empty message rather than waiting for ever.
  omhost::noInputWaiting();
  // WM_NULL with a true result keeps the program's GetMessage loop running instead of blocking.
  out = MSG{nullptr, WM_NULL, 0, 0, omhost::clockMilliseconds(), cursor_};
  return TRUE;
}

SHORT MessageQueue::keyState(int vk) const
{
  if (vk < 0 || vk > 255) return 0;
  const std::uint8_t s = syncKeys_[vk];
  // Bit 15 is the down state and bit 0 the toggle, e.g. 0x81 becomes 0x8001, a negative SHORT.
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SHORT MessageQueue::asyncKeyState(int vk) const
{
  if (vk < 0 || vk > 255) return 0;
  // Only the down state is reported; the toggle bit never appears here.
  return static_cast<SHORT>((asyncKeys_[vk] & 0x80) ? 0x8000 : 0);
}

}  // namespace omuser
