/*
 * Wraps native child windows of the application's frame, or popups owned by it, one object per
 * native window, found again from a handle through two extra window words that hold the object
 * pointer and a class marker. A shared list of all windows, kept with the most recently activated
 * last, drives restacking: activate deactivates the previous window, moves this one to the end,
 * and restack then sets every caption and the z-order from the list. The window procedure looks up
 * the object, and handle turns messages into the virtual operations, each of which runs the link
 * in its slot by default. Mouse input is redirected to the active window, and command, scroll and
 * colour messages from listed controls go to those controls. The first window created registers
 * the window class, and the last one destroyed unregisters it.
 */
#include "framework/OMWindow.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/OMApp.h"
#include "framework/OMCursor.h"
#include "framework/OMEdition.h"
#include "framework/OMMenubar.h"
#include "framework/OMNControl.h"
#include "framework/OMSystem.h"
#include "framework/OMWndCanvas.h"

namespace {

// Every live window in activation order, the last being the most recently activated; the
// constructor appends, the destructor erases, activate rotates a window to the end.
std::vector<OMWindow*> allWindows;
// The window last activated; the destructor clears it when that window goes.
OMWindow* active = nullptr;
// Set when a left press or double-click on the active window takes the capture; a left button up
// runs its operation only while this is set.
bool captured = false;
// A maximize, restore, move or size command in progress, and one that started minimized.
bool systemCommand = false;
bool fromMinimized = false;
// Drawn for a minimized window that has no icon of its own, and answered as its drag icon.
HICON questionIcon = nullptr;

// Indexed by kind_ after it has been clamped to 0..3.
constexpr DWORD kindStyles[4] = {0x44000000, 0x44800000, 0x44CA0000, 0x44CF0000};
// Byte offsets into the window's extra bytes: the object pointer first, the marker right after it,
// which is why cbWndExtra reserves two LONG_PTRs.
constexpr int objectWord = 0;
constexpr int markerWord = static_cast<int>(sizeof(LONG_PTR));

// The first four bytes of the class name copied into a zeroed LONG_PTR, so it follows the
// edition's class name.
LONG_PTR classMarker()
{
  LONG_PTR marker = 0;
  std::memcpy(&marker, OMWindow::childClassName(), 4);
  return marker;
}

// Called by the constructor only when no window exists yet. CS_DBLCLKS lets double-click messages
// arrive, and CS_OWNDC gives each window its own device context. No class cursor is set, so
// WM_SETCURSOR picks one every time.
void registerChildClass()
{
  questionIcon = LoadIconA(nullptr, IDI_QUESTION);
  WNDCLASSEXA c{};
  c.cbSize = sizeof c;
  c.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC;
  c.lpfnWndProc = &OMWindow::windowProc;
  c.cbWndExtra = 2 * sizeof(LONG_PTR);
  c.hInstance = OMApp::programInstance();
  c.hCursor = nullptr;
  c.lpszClassName = OMWindow::childClassName();
  RegisterClassExA(&c);
}

bool isUsingDirectDraw()
{
  return OMApp::instance() && OMApp::instance()->directDraw2();
}

}  // namespace

// The marker is taken from this name, so both the class and the marker differ between the game
// edition and the others.
const char* OMWindow::childClassName()
{
  return OMEdition::isGame() ? "OM++OMWindowChildClass" : "OMWindowChildClass";
}

OMWindow* OMWindow::activeWindow()
{
  return active;
}

const std::vector<OMWindow*>& OMWindow::windows()
{
  return allWindows;
}

bool OMWindow::isMouseCaptured()
{
  return captured;
}

void OMWindow::releaseMouseCapture()
{
  if (!captured) return;
  captured = false;
  ReleaseCapture();
}

// Null for a null handle or for any window whose marker word does not hold the marker, such as
// windows of other classes or one whose destructor has cleared it.
OMWindow* OMWindow::fromHandle(HWND window)
{
  if (!window || GetWindowLongPtrA(window, markerWord) != classMarker()) return nullptr;
  return reinterpret_cast<OMWindow*>(GetWindowLongPtrA(window, objectWord));
}

// The kind is clamped to 0..3, so 7 becomes 3 and -1 becomes 0. Under direct draw every window is
// kind 0 and is sized to the frame's rectangle. Otherwise adjust 1 grows the rectangle so that the
// given one becomes the client area. Messages sent while CreateWindowExA runs find a zero marker,
// because extra bytes start zeroed, so they go to DefWindowProcA.
OMWindow::OMWindow(const OMRect& rect, int kind, int adjust, Placement placement)
    : onScreen_(placement == Placement::onScreen)
{
  OMApp* app = OMApp::instance();
  if (allWindows.empty()) registerChildClass();
  const bool directDraw = isUsingDirectDraw();
  kind_ = directDraw ? 0 : std::clamp(kind, 0, 3);
  // A window of its own on the screen is a popup: a child needs a parent.
  const DWORD style = onScreen_ ? (kindStyles[kind_] & ~WS_CHILD) | WS_POPUP : kindStyles[kind_];
  RECT area{rect.left(), rect.top(), rect.right(), rect.bottom()};
  if (directDraw) {
    area = RECT{0, 0, app->frameRect().width(), app->frameRect().height()};
    AdjustWindowRect(&area, style, FALSE);
  } else if (adjust == 1) {
    AdjustWindowRect(&area, style, FALSE);
  }
  // In the frame, the frame is the parent; on the screen, it is the owner, which keeps the
  // window over the frame whenever the frame is brought to the top (another start of the
  // program raises it).
  HWND parent = app ? app->frameWindow() : nullptr;
  window_ = CreateWindowExA(0, childClassName(), nullptr, style, area.left, area.top,
                            area.right - area.left, area.bottom - area.top, parent, nullptr,
                            OMApp::programInstance(), nullptr);
  if (window_) {
    SetWindowLongPtrA(window_, objectWord, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, markerWord, classMarker());
  }
  // Kinds 2 and 3 get a rebuilt system menu. Restore is always grey, and Move, Size and Maximize
  // are grey for kind 2 only. Kinds 0 and 1 keep the default menu.
  if (window_ && kind_ >= 2) {
    HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu) {
      // Deletes position 0 until the menu is empty.
      while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
      const UINT grey = kind_ == 2 ? MF_GRAYED : MF_ENABLED;
      AppendMenuA(menu, MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
      AppendMenuA(menu, MF_STRING | grey, SC_MOVE, "&Move");
      AppendMenuA(menu, MF_STRING | grey, SC_SIZE, "&Size");
      AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
      AppendMenuA(menu, MF_STRING | grey, SC_MAXIMIZE, "Ma&ximize");
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close           Ctrl-F4");
    }
  }
  canvas_ = std::make_unique<OMWndCanvas>(this);
  // Appended last, so a new window counts as the least recently activated until it is activated.
  allWindows.push_back(this);
}

OMWindow::~OMWindow()
{
  // std::exchange empties the list first, so a control that calls removeControl from
  // ownerDestroyed finds nothing to erase, while the loop runs over the moved-out copy.
  for (OMNControl* control : std::exchange(controls_, {}))
    control->ownerDestroyed();
  // Controls that still exist get back the procedure they had before their first subclassing.
  for (const Subclassed& entry : subclassed_)
    if (IsWindow(entry.control))
      SetWindowLongPtrA(entry.control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.original));
  subclassed_.clear();
  // Removed before any new activation, so restack and the list no longer include it.
  std::erase(allWindows, this);
  canvas_.reset();
  const bool wasActive = active == this;
  if (wasActive) active = nullptr;
  if (window_) {
    // Clearing the marker first sends the messages of the destruction to DefWindowProcA instead of
    // to an object that is being torn down.
    SetWindowLongPtrA(window_, markerWord, 0);
    DestroyWindow(window_);
  }
  window_ = nullptr;
  // When the active window goes, the topmost visible child of the frame is activated if it is an
  // OM window; otherwise restack just redraws the captions and the order of the rest.
  if (wasActive) {
    OMApp* app = OMApp::instance();
    HWND next = app ? GetWindow(app->frameWindow(), GW_CHILD) : nullptr;
    while (next && !IsWindowVisible(next))
      next = GetWindow(next, GW_HWNDNEXT);
    if (OMWindow* window = fromHandle(next))
      window->activate();
    else
      restack();
  }
  for (auto& link : links_)
    link.reset();
  // When the last window goes the class is unregistered; the next constructor registers it again.
  if (allWindows.empty()) UnregisterClassA(childClassName(), OMApp::programInstance());
}

void OMWindow::callLink(Slot slot)
{
  // Each operation below runs its slot's link by default and does nothing when the slot is empty.
  if (!links_[slot]) return;
  // The link may be replaced while it runs (its owner let go of in the event it raised).
  const std::unique_ptr<OMLink> link = links_[slot]->clone();
  link->call();
}

void OMWindow::setLink(Slot slot, const OMLink* link)
{
  links_[slot] = cloneLink(link);
}

void OMWindow::activated()
{
  callLink(activatedSlot);
}
void OMWindow::close()
{
  callLink(closeSlot);
}
void OMWindow::deactivated()
{
  callLink(deactivatedSlot);
}
void OMWindow::paint()
{
  callLink(paintSlot);
}
void OMWindow::keyDown()
{
  callLink(keyDownSlot);
}
void OMWindow::keyUp()
{
  callLink(keyUpSlot);
}
void OMWindow::maximizedCommand()
{
  callLink(maximizedSlot);
}
void OMWindow::minimizedCommand()
{
  callLink(minimizedSlot);
}
void OMWindow::doubleClick()
{
  callLink(doubleClickSlot);
}
void OMWindow::mouseDown()
{
  callLink(mouseDownSlot);
}
void OMWindow::mouseMove()
{
  callLink(mouseMoveSlot);
}
void OMWindow::mouseUp()
{
  callLink(mouseUpSlot);
}
void OMWindow::moved()
{
  callLink(movedSlot);
}
void OMWindow::restored()
{
  callLink(restoredSlot);
}
void OMWindow::resized()
{
  callLink(resizedSlot);
}

void OMWindow::setPaintLink(const OMLink* link)
{
  setLink(paintSlot, link);
}
void OMWindow::setKeyDownLink(const OMLink* link)
{
  setLink(keyDownSlot, link);
}
void OMWindow::setKeyUpLink(const OMLink* link)
{
  setLink(keyUpSlot, link);
}
void OMWindow::setMouseDownLink(const OMLink* link)
{
  setLink(mouseDownSlot, link);
}
void OMWindow::setMouseMoveLink(const OMLink* link)
{
  setLink(mouseMoveSlot, link);
}

// Null and already listed controls are ignored.
void OMWindow::addControl(OMNControl* control)
{
  if (control && std::find(controls_.begin(), controls_.end(), control) == controls_.end())
    controls_.push_back(control);
}

void OMWindow::removeControl(OMNControl* control)
{
  std::erase(controls_, control);
}

// The LPARAM of a control message is compared as an integer with each control's native handle;
// controls without a handle never match.
OMNControl* OMWindow::controlOf(LPARAM window) const
{
  const auto found = std::find_if(controls_.begin(), controls_.end(), [window](OMNControl* c) {
    return c->handle() && reinterpret_cast<LPARAM>(c->handle()) == window;
  });
  return found == controls_.end() ? nullptr : *found;
}

// Commands pass the notification code from the high word, and scrolls pass the scroll code from
// the low word. Any other message reaching here is one of the colour requests from handle, whose
// wParam is the control's device context. When the answer is false, handle falls back to
// DefWindowProcA.
bool OMWindow::routeControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
  OMNControl* control = lParam ? controlOf(lParam) : nullptr;
  if (!control) return false;
  switch (message) {
    case WM_COMMAND:
      control->commanded(HIWORD(wParam));
      answer = 0;
      return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
      control->scrolled(LOWORD(wParam));
      answer = 0;
      return true;
    default: {
      // A colour request: the control's own colours, or the default ones without a brush.
      HBRUSH brush = control->color(reinterpret_cast<HDC>(wParam));
      answer = reinterpret_cast<LRESULT>(brush);
      return brush != nullptr;
    }
  }
}

// The previous window is deactivated before `active` changes. The rotate moves this window to the
// end of the list, so activating A in [A,B,C] gives [B,C,A]. activated() runs only on the first
// activation while visible, and a repeated activate only restacks. During a restore or maximize
// that started minimized, the link and the cursor notice are skipped, but active_ is still set.
void OMWindow::activate()
{
  activationPending_ = false;
  if (active && active != this) active->deactivate();
  active = this;
  if (IsIconic(window_)) ShowWindow(window_, SW_SHOWNA);
  canvas_->realizePalette();
  ShowWindow(window_, SW_SHOWNA);
  auto it = std::find(allWindows.begin(), allWindows.end(), this);
  if (it != allWindows.end()) std::rotate(it, it + 1, allWindows.end());
  canvas_->realizePalette();
  if (!active_ && IsWindowVisible(window_)) {
    if (!(systemCommand && fromMinimized)) {
      OMCursor::effective().appActivated();
      activated();
    }
    active_ = true;
    // The window's own cursor comes back with it.
    if (OMCursor* cursor = canvas_->cursor()) cursor->makeCurrent(canvas_.get());
  }
  restack();
  // Sent after restack, which marked every caption inactive, so only this caption ends up drawn
  // active.
  SendMessageA(window_, WM_NCACTIVATE, TRUE, 0);
}

// The palette is always released; deactivated() runs only for a window marked active.
void OMWindow::deactivate()
{
  canvas_->releasePalette();
  if (active_) {
    if (!(systemCommand && fromMinimized)) {
      deactivated();
      OMCursor::effective().appDeactivated();
    }
    active_ = false;
  }
  restack();
}

void OMWindow::restack()
{
  if (allWindows.empty()) return;
  // Child windows draw no caption of their own accord: we say which one is active.
  for (OMWindow* window : allWindows)
    if (window->window_) SendMessageA(window->window_, WM_NCACTIVATE, FALSE, 0);
  // One deferred batch so that the whole order changes at once. The list is walked backwards, each
  // window going under the previous one: [B,C,A] puts A on top, C under A, and B under C.
  HDWP batch = BeginDeferWindowPos(static_cast<int>(allWindows.size()));
  HWND after = HWND_TOP;
  // The last in the list is the most recently activated: it goes on top.
  for (auto it = allWindows.rbegin(); it != allWindows.rend(); ++it) {
    if (!(*it)->window_) continue;
    batch = DeferWindowPos(batch, (*it)->window_, after, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = (*it)->window_;
  }
  EndDeferWindowPos(batch);
}

// getMouseState's point is taken as screen coordinates and turned into this window's client
// coordinates before filtering.
OMPoint OMWindow::getMousePoint(int* buttons) const
{
  const OMPoint screen = getMouseState(buttons);
  POINT point{screen.x, screen.y};
  ScreenToClient(window_, &point);
  OMPoint result(point.x, point.y);
  filterMousePoint(result);
  return result;
}

// The window rectangle in the frame's client coordinates; with no application the target is null,
// so screen coordinates stay.
OMRect OMWindow::getFrameRect() const
{
  RECT r;
  GetWindowRect(window_, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  OMApp* app = OMApp::instance();
  MapWindowPoints(nullptr, app ? app->frameWindow() : nullptr, corners, 2);
  return OMRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

void OMWindow::setCursor(OMCursor* cursor)
{
  canvas_->setCursor(cursor);
}

// Starts below `above`, or at the frame's topmost child, and skips hidden windows and windows of
// other classes. An `above` without a native window gives null.
OMWindow* OMWindow::nextVisibleInZOrder(const OMWindow* above)
{
  OMApp* app = OMApp::instance();
  HWND next = nullptr;
  if (above)
    next = above->window_ ? GetWindow(above->window_, GW_HWNDNEXT) : nullptr;
  else if (app && app->frameWindow())
    next = GetWindow(app->frameWindow(), GW_CHILD);
  for (; next; next = GetWindow(next, GW_HWNDNEXT))
    if (OMWindow* window = fromHandle(next); window && IsWindowVisible(next)) return window;
  return nullptr;
}

void OMWindow::setTitle(const char* text)
{
  SetWindowTextA(window_, text ? text : "");
}

std::string OMWindow::title() const
{
  // Titles longer than 255 characters come back cut to that length.
  char text[256] = "";
  GetWindowTextA(window_, text, sizeof text);
  return text;
}

// zoomed_ is set before the move, so the moved and resized links that MoveWindow triggers already
// see isZoomed() true.
void OMWindow::zoom()
{
  OMApp* app = OMApp::instance();
  if (zoomed_ || !app || !app->frameWindow()) return;
  restoreRect_ = getFrameRect();
  RECT client{};
  GetClientRect(app->frameWindow(), &client);
  zoomed_ = true;
  moveInFrame(OMRect(0, 0, client.right, client.bottom));
}

void OMWindow::restore()
{
  if (!zoomed_) return;
  // Cleared before the move, for the same reason as in zoom.
  zoomed_ = false;
  moveInFrame(restoreRect_);
}

// A popup is placed in screen coordinates, so for a window on the screen the corner is converted.
// With the frame's client origin at screen (100,50), a rectangle at (10,10) goes to (110,60). A
// child is placed in its parent's client coordinates already.
void OMWindow::moveInFrame(const OMRect& rect)
{
  POINT corner{rect.left(), rect.top()};
  OMApp* app = OMApp::instance();
  if (onScreen_ && app) ClientToScreen(app->frameWindow(), &corner);
  MoveWindow(window_, corner.x, corner.y, rect.width(), rect.height(), TRUE);
}

// A null control or procedure returns null and changes nothing. The value returned is whatever
// procedure was installed just before, which for a second call is the first replacement.
WNDPROC OMWindow::subclassControl(HWND control, WNDPROC procedure)
{
  if (!control || !procedure) return nullptr;
  const auto original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  // A control subclassed twice gets its first procedure back.
  const bool known = std::any_of(subclassed_.begin(), subclassed_.end(),
                                 [control](const Subclassed& e) { return e.control == control; });
  if (!known) subclassed_.push_back(Subclassed{control, original});
  return original;
}

// Nothing happens while the application or the active window is inactive. A message that reached
// another window has its point mapped into the active window's client coordinates and is posted
// there, so it comes back later through that window's handle.
void OMWindow::routeMouseMessage(OMWindow* window, OMWindow* activeWindow,
                                 void (OMWindow::*operation)(), UINT message, WPARAM wParam,
                                 LPARAM lParam)
{
  OMApp* app = OMApp::instance();
  if (!app || !app->isActive() || !activeWindow || !activeWindow->active_) return;
  if (window != activeWindow) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(window->window_, activeWindow->window_, &point, 1);
    PostMessageA(activeWindow->window_, message, wParam, MAKELPARAM(point.x, point.y));
    return;
  }
  switch (message) {
    case WM_MOUSEMOVE:
      (activeWindow->*operation)();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      captured = true;
      SetCapture(activeWindow->window_);
      (activeWindow->*operation)();
      break;
    case WM_LBUTTONUP:
      // A left release whose press was not taken here, for example one that began elsewhere, runs
      // nothing.
      if (!captured) break;
      // The operation may destroy the window: nothing of it is touched afterwards.
      (activeWindow->*operation)();
      releaseMouseCapture();
      break;
    default:
      break;
  }
}

// A minimized window uses iconColor_, any other its canvas background; the none colour fills
// nothing. The active window's palette is selected while filling so the colours match it, and the
// previous palette is put back.
void OMWindow::fillBackground(HDC dc)
{
  RECT client;
  GetClientRect(window_, &client);
  OMRGBColor color = IsIconic(window_) ? iconColor_ : canvas_->background();
  if (color.isNone()) return;
  OMWndCanvas* paletteSource = active ? active->canvas_.get() : canvas_.get();
  HPALETTE previous = nullptr;
  if (paletteSource->palette()) previous = SelectPalette(dc, paletteSource->palette(), TRUE);
  HBRUSH brush = CreateSolidBrush(canvas_->deviceColor(color));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  if (previous) SelectPalette(dc, previous, TRUE);
}

// With no application, or for a handle that is not an OM window, the default procedure answers.
LRESULT CALLBACK OMWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  OMWindow* self = OMApp::instance() ? fromHandle(window) : nullptr;
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  return self->handle(message, wParam, lParam);
}

LRESULT OMWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
  OMApp* app = OMApp::instance();
  HWND window = window_;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      routeMouseMessage(this, active, &OMWindow::mouseDown, message, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      routeMouseMessage(this, active, &OMWindow::mouseUp, message, wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      routeMouseMessage(this, active, &OMWindow::doubleClick, message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      routeMouseMessage(this, active, &OMWindow::mouseMove, message, wParam, lParam);
      return 0;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    // The point arrives in screen coordinates and is converted to client coordinates before the
    // message is posted back under the shifted number.
    case WM_NCMBUTTONUP: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window, &point);
      PostMessageA(window, message + 352, wParam, MAKELPARAM(point.x, point.y));
      return 0;
    }
    // The window is activated first, so a drag of its caption moves the active window. The
    // application stays suspended around DefWindowProcA, which may not return until the drag or
    // size ends.
    case WM_NCLBUTTONDOWN: {
      app->suspend();
      if (active != this) activate();
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      app->resume();
      return answer;
    }
    case WM_MOUSEACTIVATE: {
      if (!app->isActive()) break;
      int buttons = 0;
      // Whether a click activates depends on getMouseState's button bits.
      getMouseState(&buttons);
      if (buttons & 4) activate();
      // The frame is the active window and keeps the keyboard (and its menu bar with it); a
      // window on the screen taking the activation would only hand it back, the frame
      // coming up over it on the way.
      return onScreen_ ? MA_NOACTIVATE : MA_ACTIVATE;
    }
    case WM_MOVE: {
      // The default handling runs first; the moved and resized links see the new position and
      // size.
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      moved();
      return answer;
    }
    case WM_SIZE: {
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      resized();
      return answer;
    }
    case WM_SETFOCUS:
      activate();
      // The window becomes active, but the keyboard focus goes straight back to the frame.
      if (app->frameWindow()) SetFocus(app->frameWindow());
      return 0;
    case WM_CLOSE:
      // Kinds 0 and 1 ignore close requests; returning without DefWindowProcA keeps every window
      // open.
      if (kind_ >= 2) close();
      return 0;
    case WM_SYSCOMMAND: {
      // The low four bits are masked off before comparing. Keyboard menu requests with '-' are
      // swallowed for kinds 0 and 1. Restoring a minimized window sets both flags, so activate
      // skips its link while the command runs, and WM_WINDOWPOSCHANGING keeps the z-order. The
      // maximize and restore links run before the default handling, the minimize link after it,
      // then the icons are rearranged. Both flags are cleared afterwards.
      const UINT command = static_cast<UINT>(wParam & 0xFFF0);
      if (command == SC_KEYMENU && lParam == '-' && kind_ <= 1) return 0;
      app->suspend();
      const bool tracked = command == SC_MAXIMIZE || command == SC_RESTORE || command == SC_MOVE ||
                           command == SC_SIZE;
      if (tracked) {
        systemCommand = true;
        fromMinimized = IsIconic(window) && (command == SC_RESTORE || command == SC_MAXIMIZE);
      }
      if (command == SC_MAXIMIZE) maximizedCommand();
      if (command == SC_RESTORE) restored();
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      if (command == SC_MINIMIZE) {
        minimizedCommand();
        if (app->frameWindow()) ArrangeIconicWindows(app->frameWindow());
      }
      systemCommand = false;
      fromMinimized = false;
      app->resume();
      return answer;
    }
    case WM_PAINT: {
      // Under direct draw the region is validated so no further paint follows, and drawing happens
      // only on a usable surface.
      if (app->directDraw2()) {
        ValidateRect(window, nullptr);
        if (canvas_->surfaceUsable()) paint();
        return 0;
      }
      // Drawing inside the paint reaches only what is being painted (the window's own context
      // stays narrowed to it until EndPaint).
      PAINTSTRUCT paintRecord;
      HDC dc = BeginPaint(window, &paintRecord);
      if (IsIconic(window))
        DrawIcon(dc, 0, 0, icon_ ? icon_ : questionIcon);
      else
        paint();
      EndPaint(window, &paintRecord);
      return 0;
    }
    case WM_ERASEBKGND:
      fillBackground(reinterpret_cast<HDC>(wParam));
      // Returning 1 tells the system that the background is done, even when nothing was filled.
      return 1;
    case WM_SETCURSOR: {
      // Over the client area of a window that is not minimized, the cursor is none while hidden,
      // and otherwise the active window's cursor, not this window's, or the arrow.
      if (LOWORD(lParam) == HTCLIENT && !IsIconic(window)) {
        if (canvas_->cursorHidden()) {
          SetCursor(nullptr);
          return TRUE;
        }
        OMCursor* cursor = active ? active->canvas_->cursor() : nullptr;
        SetCursor(cursor ? cursor->handle() : LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      RECT client{};
      if (app->frameWindow()) GetClientRect(app->frameWindow(), &client);
      DefWindowProcA(window, message, wParam, lParam);
      // The default fills ptMaxPosition first. The maximum size is the frame's client size less
      // twice that position on each axis: 800x600 with a position of (-4,-4) gives 808x608.
      // Without a frame the client size stays zero.
      info->ptMaxSize.x = client.right - 2 * info->ptMaxPosition.x;
      info->ptMaxSize.y = client.bottom - 2 * info->ptMaxPosition.y;
      return 0;
    }
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(icon_ ? icon_ : questionIcon);
    case WM_WINDOWPOSCHANGING: {
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // During a tracked system command the z-order is left alone; restack decides it.
      if (position && systemCommand) position->flags |= SWP_NOZORDER;
      break;
    }
    case WM_PARENTNOTIFY: {
      const UINT event = LOWORD(wParam);
      // A press on a child window goes to the first listed control whose non-empty bounds hold the
      // point, taken as client coordinates, and only if that control is enabled.
      if (event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN || event == WM_MBUTTONDOWN) {
        const OMPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const auto hit = std::find_if(controls_.begin(), controls_.end(), [&](OMNControl* c) {
          return !c->bounds().isEmpty() && c->bounds().containsPoint(point);
        });
        if (hit != controls_.end() && (*hit)->isEnabled()) (*hit)->clicked();
      }
      return 0;
    }
    case WM_COMMAND:
      // A command without a control handle comes from a menu or an accelerator. Others fall
      // through to control routing, and unmatched ones reach DefWindowProcA.
      if (lParam == 0) {
        dispatchMenuCommand(LOWORD(wParam));
        return 0;
      }
      [[fallthrough]];
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      LRESULT answer = 0;
      if (routeControlMessage(message, wParam, lParam, answer)) return answer;
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
