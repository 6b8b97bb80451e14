/*
 * Keeps the window tree, the window classes and the active, focus and capture windows, and turns
 * each change of place, z-order, visibility or existence into repaint work. A change follows one
 * order: a snapshot of every visible region is taken, the change is applied, exposeChanges marks
 * what became visible as update regions and pending frames, and paintNow draws frames and
 * backgrounds at once while WM_PAINT waits for the queue. Visible regions are worked out once per
 * layout and kept in each window's VisibleRegionCache. A window procedure may destroy windows
 * during any send, so after each send the code looks the handle up again with find. Destroyed
 * windows wait in the graveyard until collectGarbage runs outside every send.
 */
#include "platform/src/user/WindowManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/Host.h"
#include "platform/host/WindowLayerHooks.h"
#include "platform/src/gdi/DeviceContext.h"
#include "platform/src/user/ButtonControl.h"
#include "platform/src/user/Cursor.h"
#include "platform/src/user/InstanceRegistry.h"
#include "platform/src/user/KeyboardLayout.h"
#include "platform/src/user/ListBox.h"
#include "platform/src/user/Menu.h"
#include "platform/src/user/MessageQueue.h"
#include "platform/src/user/StaticControl.h"
#include "platform/src/user/SystemMetrics.h"

namespace omuser {
namespace {

using omgdi::RegionData;

std::string lowerCase(const char* text)
{
  // A null name becomes empty. Class names are keyed by this lowered form, so "ListBox" and
  // "LISTBOX" name the same class.
  std::string out(text != nullptr ? text : "");
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

RegionData regionOf(const RECT& r)
{
  return RegionData::rectangle(r.left, r.top, r.right, r.bottom);
}

bool inside(const RECT& r, POINT p)
{
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

LPARAM packPoint(int x, int y)
{
  // Each coordinate is cut to 16 bits. For example, -1 becomes 0xFFFF, which reads back as -1 when
  // taken as a signed word.
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// Internal WINDOWPOS flags: the client area did not change size or place.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

}  // namespace

WindowManager& WindowManager::instance()
{
  // Built on first use; the constructor's reset makes the desktop and the built-in classes.
  static WindowManager manager;
  return manager;
}

WindowManager::WindowManager()
{
  reset();
}

void WindowManager::reset()
{
  // Windows are dropped without any message being sent. nextHandle_ is not reset, so handles keep
  // rising and a handle from before a reset is never given out again.
  InstanceRegistry::instance().clear();
  windows_.clear();
  graveyard_.clear();
  classes_.clear();
  active_ = lastActive_ = focus_ = capture_ = nullptr;
  appActive_ = false;
  menuKeyPending = 0;
  auto desktop = std::make_unique<Window>();
  // Handles step by 2, from the desktop on.
  desktop->handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  // The desktop takes the screen's size as it is at the reset.
  desktop->rect = screenRect();
  desktop_ = desktop.get();
  windows_.emplace(reinterpret_cast<std::uintptr_t>(desktop->handle), std::move(desktop));
  registerSystemClasses();
}

void WindowManager::registerSystemClasses()
{
  // The built-in classes are never published to other processes.
  auto add = [this](const char* name, WNDPROC procedure, UINT style, int extraBytes,
                    HCURSOR cursor) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.style = style;
    c.lpfnWndProc = procedure;
    c.cbWndExtra = extraBytes;
    c.hCursor = cursor;
    c.lpszClassName = name;
    registerClass(c);
    // Marked system so that create never publishes their windows.
    findClass(name)->system = true;
  };
  add("LISTBOX", &ListBox::procedure, CS_DBLCLKS | CS_PARENTDC, 0, nullptr);
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  add("#32770", &DefDlgProcA, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, arrow);
  add("Button", &ButtonControl::procedure, CS_DBLCLKS | CS_PARENTDC, 0, arrow);
  add("Static", &StaticControl::procedure, CS_DBLCLKS | CS_PARENTDC, 0, arrow);
}

// ---------------------------------------------------------------- classes

ATOM WindowManager::registerClass(const WNDCLASSEXA& d)
{
  // Fails with 0 when the name or procedure is missing, when either extra count is negative, or
  // when the window extra is over 40960 bytes.
  if (d.lpszClassName == nullptr || d.lpfnWndProc == nullptr || d.cbWndExtra < 0 ||
      d.cbClsExtra < 0 || d.cbWndExtra > 40960)
    return 0;
  const std::string key = lowerCase(d.lpszClassName);
  // A name already taken, in any case, fails with 0 rather than replacing the class.
  if (key.empty() || classes_.count(key) != 0) return 0;
  auto c = std::make_unique<WindowClass>();
  c->name = d.lpszClassName;
  c->style = d.style;
  c->procedure = d.lpfnWndProc;
  c->classExtraBytes = d.cbClsExtra;
  c->windowExtraBytes = d.cbWndExtra;
  c->instance = d.hInstance;
  c->icon = d.hIcon;
  c->smallIcon = d.hIconSm;
  c->cursor = d.hCursor;
  c->background = d.hbrBackground;
  // Only a string menu name is kept; an integer resource id is dropped.
  if (d.lpszMenuName != nullptr && !IS_INTRESOURCE(d.lpszMenuName)) c->menuName = d.lpszMenuName;
  // Atoms count up from nextAtom_, which reset leaves alone, so an atom is not given out twice.
  c->atom = nextAtom_++;
  const ATOM atom = c->atom;
  classes_.emplace(key, std::move(c));
  return atom;
}

bool WindowManager::unregisterClass(const char* name)
{
  const auto it = classes_.find(lowerCase(name));
  // A class with live windows is refused. windowCount rises in create and falls in destroy.
  if (it == classes_.end() || it->second->windowCount > 0) return false;
  classes_.erase(it);
  return true;
}

WindowClass* WindowManager::findClass(const char* name) const
{
  if (name == nullptr) return nullptr;
  // An integer atom is matched by a scan of all classes; a string is matched case-insensitively
  // through the lowered key.
  if (IS_INTRESOURCE(name)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (const auto& [key, c] : classes_)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  const auto it = classes_.find(lowerCase(name));
  return it == classes_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- windows

Window* WindowManager::find(HWND handle) const
{
  const auto it = windows_.find(reinterpret_cast<std::uintptr_t>(handle));
  // A window marked destroyed reads as gone even before it leaves the map. Callers rely on this to
  // learn whether a window outlived a send.
  if (it == windows_.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

Window* WindowManager::create(const CREATESTRUCTA& cs, WindowClass* windowClass)
{
  Window* parent = desktop_;
  Window* owner = nullptr;
  DWORD style = static_cast<DWORD>(cs.style);
  if (style & WS_CHILD) {
    // A child needs a real parent other than the desktop. A top-level window given a parent is
    // owned by that window's top-level window, while its parent stays the desktop.
    parent = find(cs.hwndParent);
    if (parent == nullptr || parent == desktop_) return nullptr;
  } else if (cs.hwndParent != nullptr) {
    owner = topLevelOf(find(cs.hwndParent));
  }
  // Top-level windows always clip their siblings; overlapped ones always have a caption.
  if (!(style & WS_CHILD)) {
    style |= WS_CLIPSIBLINGS;
    if (!(style & WS_POPUP)) style |= WS_CAPTION;
  }
  auto w = std::make_unique<Window>();
  w->handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  w->windowClass = windowClass;
  w->parent = parent;
  w->owner = owner;
  // The window starts hidden and normal. The requested visible, minimised and maximised bits are
  // applied later through showWindow, so the usual show messages are sent.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = cs.dwExStyle;
  w->procedure = windowClass->procedure;
  w->extra.assign(static_cast<std::size_t>(windowClass->windowExtraBytes), 0);
  w->instance = cs.hInstance;
  // For a child the hMenu field carries the control id.
  if (style & WS_CHILD)
    w->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(cs.hMenu));
  else
    w->menu = cs.hMenu;
  int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
  const RECT screen = screenRect();
  // A default position puts the window at (0, 0), whatever y was. A default size is three quarters
  // of the screen each way, for example 480x360 on a 640x480 screen. Negative sizes become zero.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) {
    cx = (screen.right - screen.left) * 3 / 4;
    cy = (screen.bottom - screen.top) * 3 / 4;
  }
  w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  w->normalRect = w->rect;
  Window* window = w.get();
  // Counted before any message, so the class can't be unregistered while its window is being made.
  ++windowClass->windowCount;
  windows_.emplace(reinterpret_cast<std::uintptr_t>(window->handle), std::move(w));
  // New child windows go to the bottom of their siblings, new top-level windows to the top.
  if (style & WS_CHILD)
    parent->children.push_back(window);
  else
    parent->children.insert(parent->children.begin(), window);

  // The procedures see the style as stored, with the visible, minimised and maximised bits
  // cleared.
  CREATESTRUCTA copy = cs;
  copy.style = static_cast<LONG>(window->style);
  const HWND handle = window->handle;
  // Creation fails when WM_NCCREATE returns 0, when WM_CREATE returns -1, or when either handler
  // destroys the window. A window that survived a refusal is destroyed here before null is
  // returned.
  if (!send(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&copy)) || find(handle) == nullptr ||
      send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1 ||
      find(handle) == nullptr) {
    if (find(handle) != nullptr) destroy(window);
    return nullptr;
  }
  sendSizeAndMove(window);
  if (find(handle) == nullptr) return nullptr;
  // Only top-level windows of classes that are not system classes are published.
  if (!(style & WS_CHILD) && !windowClass->system)
    InstanceRegistry::instance().publish(handle, windowClass->name);
  if (style & WS_VISIBLE) {
    if (style & WS_MAXIMIZE)
      showWindow(window, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE)
      showWindow(window, SW_SHOWMINIMIZED);
    else
      showWindow(window, SW_SHOW);
  }
  return find(handle);
}

bool WindowManager::destroy(Window* window)
{
  if (window == nullptr || window == desktop_ || window->destroyed) return false;
  // The snapshot and the vacated region are taken before anything changes, so exposeChanges can
  // later find what this window covered. topLevelWindows returns a copy, so destroying owned
  // windows inside the loop below leaves that loop's list intact.
  const Snapshot before = snapshot();
  const RegionData vacated = visibleRegion(window, false);
  // Windows it owns go first.
  for (Window* other : topLevelWindows())
    if (other->owner == window) destroy(other);
  // The window and all its descendants, each parent before its children.
  std::vector<Window*> doomed;
  collect(window, doomed);
  // Hidden first, so its descendants count as not shown and activation can't pick it.
  window->style &= ~WS_VISIBLE;
  for (Window* w : doomed) {
    // Capture and focus are given up, with their messages, before any WM_DESTROY.
    if (w == capture_) releaseCapture();
    if (w == focus_) {
      focus_ = nullptr;
      send(w, WM_KILLFOCUS, 0, 0);
    }
  }
  if (active_ != nullptr && std::find(doomed.begin(), doomed.end(), active_) != doomed.end())
    activateNextAfter(window);
  // WM_DESTROY goes parent first; WM_NCDESTROY goes in reverse, children first.
  for (Window* w : doomed)
    send(w, WM_DESTROY, 0, 0);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    send(*it, WM_NCDESTROY, 0, 0);
  for (Window* w : doomed) {
    // A window a handler already marked is skipped, so its class count and menus are dealt with
    // once.
    if (w->destroyed) continue;
    w->destroyed = true;
    InstanceRegistry::instance().windowGone(w->handle);
    // A window takes its menu bar and its window menu with it.
    if (w->systemMenu != nullptr) MenuTable::instance().destroy(w->systemMenu);
    if (w->menu != nullptr && !w->isChild()) MenuTable::instance().destroy(w->menu);
    MessageQueue::instance().removeMessagesFor(w->handle);
    if (w == lastActive_) lastActive_ = nullptr;
    if (w->windowClass != nullptr) --w->windowClass->windowCount;
  }
  // Only the root leaves its parent's list; the descendants stay linked inside the removed
  // subtree.
  unlink(window);
  // The windows are moved to the graveyard rather than freed, because procedures further up the
  // send stack may still hold pointers to them.
  for (Window* w : doomed) {
    const auto it = windows_.find(reinterpret_cast<std::uintptr_t>(w->handle));
    if (it != windows_.end()) {
      graveyard_.push_back(std::move(it->second));
      windows_.erase(it);
    }
  }
  // What the window uncovered is erased at once; it is painted at the next WM_PAINT.
  for (const HWND exposed : exposeChanges(before, vacated))
    if (Window* w = find(exposed)) paintNow(w, false, true);
  return true;
}

void WindowManager::unlink(Window* window)
{
  if (window->parent == nullptr) return;
  auto& siblings = window->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
}

void WindowManager::collectGarbage()
{
  // Only when no send is running, so no caller higher up the stack can still hold a freed window.
  if (sendDepth_ == 0) graveyard_.clear();
}

LRESULT WindowManager::send(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A destroyed window, or one without a procedure, gets nothing, and 0 comes back.
  if (window == nullptr || window->destroyed || window->procedure == nullptr) return 0;
  // Every message sent is a lot of numbers: only OM_TRACE=messages asks for them.
  static const bool trace = [] {
    const char* setting = std::getenv("OM_TRACE");
    return setting != nullptr && std::strcmp(setting, "messages") == 0;
  }();
  if (trace)
    std::fprintf(stderr, "om: %*s%p %04x %llx %llx\n", 2 * sendDepth_, "",
                 static_cast<void*>(window->handle), message,
                 static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
  // The depth indents the trace by two spaces per level and keeps collectGarbage from freeing
  // windows while a send is running.
  ++sendDepth_;
  const LRESULT result = window->procedure(window->handle, message, wParam, lParam);
  --sendDepth_;
  return result;
}

Window* WindowManager::topLevelOf(Window* window) const
{
  // Climbs to the window right under the desktop. For example, a button in a dialog gives the
  // dialog. The desktop or null gives null.
  while (window != nullptr && window->parent != nullptr && window->parent != desktop_)
    window = window->parent;
  return window == desktop_ ? nullptr : window;
}

std::vector<Window*> WindowManager::topLevelWindows() const
{
  // A copy, so callers may destroy or reorder windows while they loop.
  return desktop_->children;
}

Window* WindowManager::mainWindow() const
{
  // Hidden windows count too, as long as they are unowned, not children and not destroyed.
  Window* first = nullptr;
  // Handles are handed out in increasing order: the lowest is the one made first.
  for (Window* w : desktop_->children)
    if (w->owner == nullptr && !w->isChild() && !w->destroyed &&
        (first == nullptr || reinterpret_cast<std::uintptr_t>(w->handle) <
                                 reinterpret_cast<std::uintptr_t>(first->handle)))
      first = w;
  return first;
}

void WindowManager::collect(Window* root, std::vector<Window*>& out) const
{
  // Pre-order; within each parent, siblings come topmost first.
  out.push_back(root);
  for (Window* child : root->children)
    collect(child, out);
}

bool WindowManager::isDescendant(const Window* ancestor, const Window* window) const
{
  // The window itself counts as its own descendant. A null window has no ancestor.
  for (; window != nullptr; window = window->parent)
    if (window == ancestor) return true;
  return false;
}

bool WindowManager::isShownOnScreen(const Window* window) const
{
  // Every window up to the desktop must be visible. A chain that ends without reaching the desktop
  // counts as not shown.
  for (; window != nullptr && window != desktop_; window = window->parent)
    if (!window->isVisible()) return false;
  return window == desktop_;
}

// ---------------------------------------------------------------- geometry

RECT WindowManager::nonClientInsets(DWORD style, DWORD exStyle, bool hasMenu)
{
  (void)exStyle;
  int frame = 0;
  // A sizing frame wins over a dialog frame, which wins over a plain border. The same thickness
  // goes on all four sides before the caption and menu are added to the top.
  if (style & WS_THICKFRAME)
    frame = metrics::kSizingFrame;
  else if (style & WS_DLGFRAME)
    frame = metrics::kDialogFrame;
  else if (style & WS_BORDER)
    frame = metrics::kBorder;
  RECT insets{frame, frame, frame, frame};
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += metrics::kCaption;
  // A child's menu field is its id, so it never adds a menu bar.
  if (hasMenu && !(style & WS_CHILD)) insets.top += metrics::kMenuBar;
  return insets;
}

RECT WindowManager::clientRectInWindow(const Window* w) const
{
  const LONG width = w->rect.right - w->rect.left;
  const LONG height = w->rect.bottom - w->rect.top;
  // The desktop has no non-client area, and a minimised window has an empty client area at (0, 0).
  if (w == desktop_) return RECT{0, 0, width, height};
  if (w->isMinimized()) return RECT{0, 0, 0, 0};
  const RECT in = nonClientInsets(w->style, w->exStyle, w->menu != nullptr);
  RECT client{in.left, in.top, width - in.right, height - in.bottom};
  // Insets larger than the window would give a negative size. The right and bottom are raised to
  // the left and top, so the client area is at worst zero wide and zero tall.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

RECT WindowManager::windowRectOnScreen(const Window* w) const
{
  // rect is relative to the parent's client area, so the parent's client origin on screen is
  // added. That origin is worked out the same way all the way up to the desktop, which sits at (0,
  // 0).
  if (w == desktop_ || w->parent == nullptr) return w->rect;
  const POINT origin = clientOrigin(w->parent);
  return RECT{w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x,
              w->rect.bottom + origin.y};
}

RECT WindowManager::clientRectOnScreen(const Window* w) const
{
  const RECT outer = windowRectOnScreen(w);
  const RECT client = clientRectInWindow(w);
  return RECT{outer.left + client.left, outer.top + client.top, outer.left + client.right,
              outer.top + client.bottom};
}

POINT WindowManager::clientOrigin(const Window* w) const
{
  if (w == nullptr || w == desktop_) return POINT{0, 0};
  const RECT client = clientRectOnScreen(w);
  return POINT{client.left, client.top};
}

RECT WindowManager::screenRect() const
{
  // Read from the host on each call, so a change of screen size shows at once.
  const omhost::ScreenBuffer& screen = omhost::host().screen();
  return RECT{0, 0, screen.width, screen.height};
}

int WindowManager::hitTest(const Window* w, POINT p) const
{
  // Tested in this order: outside the window; a minimised window, which is all caption; the client
  // area; the frame band; the caption row; and last, anything else, which is the menu bar band.
  const RECT outer = windowRectOnScreen(w);
  if (!inside(outer, p)) return HTNOWHERE;
  if (w->isMinimized()) return HTCAPTION;
  const RECT client = clientRectOnScreen(w);
  if (inside(client, p)) return HTCLIENT;
  const RECT in = nonClientInsets(w->style, w->exStyle, false);
  const int frame = in.left;
  const bool left = p.x < outer.left + frame, right = p.x >= outer.right - frame;
  const bool top = p.y < outer.top + frame, bottom = p.y >= outer.bottom - frame;
  if (left || right || top || bottom) {
    // A frame that can't be sized reports the border anywhere on it. A sizable one reports corners
    // where two edges meet. For example, a point in both the top and left bands gives HTTOPLEFT.
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < outer.top + frame + metrics::kCaption) {
    int buttonRight = outer.right - frame;
    if (w->style & WS_SYSMENU) {
      // The system menu is the first button-wide cell at the left. Close is the last cell at the
      // right, then maximise and minimise to its left, and those two only when either box style is
      // set.
      if (p.x < outer.left + frame + metrics::kCaptionButton) return HTSYSMENU;
      if (p.x >= buttonRight - metrics::kCaptionButton) return HTCLOSE;
      buttonRight -= metrics::kCaptionButton;
      if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        if (p.x >= buttonRight - metrics::kCaptionButton) return HTMAXBUTTON;
        if (p.x >= buttonRight - 2 * metrics::kCaptionButton) return HTMINBUTTON;
      }
    }
    return HTCAPTION;
  }
  return HTMENU;
}

Window* WindowManager::windowFromPoint(POINT p) const
{
  // Descends from the desktop. At each level it takes the first visible child, in z-order, that
  // holds the point. A disabled child stops the descent and its parent is the result. A point in a
  // window's non-client area stops at that window. The result is null when no visible top-level
  // window holds the point, so the desktop is never returned.
  const Window* parent = desktop_;
  Window* found = nullptr;
  for (;;) {
    Window* hit = nullptr;
    for (Window* child : parent->children) {
      if (!child->isVisible()) continue;
      if (!inside(windowRectOnScreen(child), p)) continue;
      hit = child;
      break;
    }
    if (hit == nullptr) break;
    if ((hit->style & WS_DISABLED) && hit->isChild()) break;
    found = hit;
    if (!inside(clientRectOnScreen(hit), p)) break;
    parent = hit;
  }
  return found;
}

RegionData WindowManager::visibleRegion(const Window* w, bool clientOnly) const
{
  // layoutScratch_ is a member reused on every call, so the layout is built without a new
  // allocation each time. Each window keeps one cache entry for the whole window and one for the
  // client area only.
  describeLayout(w, layoutScratch_);
  VisibleRegionCache& cache = w->visibleRegions[clientOnly ? 1 : 0];
  if (const RegionData* known = cache.find(layoutScratch_)) return *known;
  RegionData region = workOutVisibleRegion(w, clientOnly);
  cache.remember(layoutScratch_, region);
  return region;
}

// What workOutVisibleRegion reads: the screen; the window and each ancestor (visibility,
// place, frame, menu); the siblings above each of them; the window's children. A mark opens
// each group of siblings and the children, so that no two layouts read alike.
void WindowManager::describeLayout(const Window* w, VisibleRegionCache::Layout& layout) const
{
  layout.clear();
  VisibleRegionCache::Shape screen;
  screen.rect = screenRect();
  // The screen goes in as a shape with only its rectangle set, so a change of screen size changes
  // every layout.
  layout.push_back(screen);
  for (const Window* a = w; a != nullptr; a = a->parent)
    layout.push_back(VisibleRegionCache::shapeOf(a));
  for (const Window* c = w; c != nullptr && c->parent != nullptr; c = c->parent) {
    layout.push_back(VisibleRegionCache::Shape{});
    // All siblings above each level are recorded, hidden ones and their styles included. Any
    // change to them that workOutVisibleRegion could read changes the layout.
    for (const Window* sibling : c->parent->children) {
      if (sibling == c) break;
      layout.push_back(VisibleRegionCache::shapeOf(sibling));
    }
  }
  layout.push_back(VisibleRegionCache::Shape{});
  for (const Window* child : w->children)
    layout.push_back(VisibleRegionCache::shapeOf(child));
}

RegionData WindowManager::workOutVisibleRegion(const Window* w, bool clientOnly) const
{
  // A window with any hidden ancestor shows nothing.
  if (!isShownOnScreen(w)) return RegionData();
  RegionData region = regionOf(clientOnly ? clientRectOnScreen(w) : windowRectOnScreen(w));
  region = RegionData::combine(region, regionOf(screenRect()), RGN_AND);
  // Each ancestor's client area clips the region, but the desktop's does not; the screen already
  // did that.
  for (const Window* a = w->parent; a != nullptr && a != desktop_; a = a->parent)
    region = RegionData::combine(region, regionOf(clientRectOnScreen(a)), RGN_AND);
  for (const Window* c = w; c != desktop_ && c->parent != nullptr; c = c->parent) {
    // Top-level windows always lose what the windows above them cover. Below that level, a window
    // loses its higher siblings only when it has WS_CLIPSIBLINGS itself; the siblings' own styles
    // don't matter.
    if (c->parent != desktop_ && !(c->style & WS_CLIPSIBLINGS)) continue;
    for (const Window* sibling : c->parent->children) {
      if (sibling == c) break;
      if (sibling->isVisible())
        region = RegionData::combine(region, regionOf(windowRectOnScreen(sibling)), RGN_DIFF);
    }
  }
  // Visible children are cut out, whole window rectangle and all, only under WS_CLIPCHILDREN. So a
  // parent without that style draws under its children.
  if (w->style & WS_CLIPCHILDREN)
    for (const Window* child : w->children)
      if (child->isVisible())
        region = RegionData::combine(region, regionOf(windowRectOnScreen(child)), RGN_DIFF);
  return region;
}

// ---------------------------------------------------------------- changes

WindowManager::Snapshot WindowManager::snapshot() const
{
  // Every window but the desktop, with its whole visible region. The cache makes this cheap for
  // windows whose layout did not change.
  std::vector<Window*> all;
  collect(desktop_, all);
  Snapshot shot;
  shot.reserve(all.size());
  for (Window* w : all)
    if (w != desktop_) shot.emplace_back(w, visibleRegion(w, false));
  return shot;
}

// Every window gets what became visible of it, and what another window left, as update
// region to repaint with erasing; an uncovered frame waits for WM_NCPAINT.
std::vector<HWND> WindowManager::exposeChanges(const Snapshot& before, const RegionData& vacated)
{
  std::vector<HWND> exposedWindows;
  std::vector<Window*> all;
  collect(desktop_, all);
  for (Window* w : all) {
    if (w == desktop_ || w->destroyed) continue;
    const RegionData now = visibleRegion(w, false);
    if (now.isEmpty()) continue;
    // Exposed is what is visible now and lies in the vacated area, plus what is visible now and
    // was not before. A window missing from the snapshot counts all it shows. Example: a window
    // that moves 10 pixels right exposes a 10-pixel strip of the window behind it, because that
    // strip was not in the back window's old region.
    RegionData exposed = RegionData::combine(now, vacated, RGN_AND);
    const auto old = std::find_if(before.begin(), before.end(),
                                  [w](const auto& entry) { return entry.first == w; });
    exposed = RegionData::combine(
        exposed, old == before.end() ? now : RegionData::combine(now, old->second, RGN_DIFF),
        RGN_OR);
    if (exposed.isEmpty()) continue;
    const RegionData client = visibleRegion(w, true);
    // Exposed pixels outside the client area mean the frame needs WM_NCPAINT.
    if (hasNonClientArea(w) && !RegionData::combine(exposed, client, RGN_DIFF).isEmpty())
      w->framePending = true;
    exposed = RegionData::combine(exposed, client, RGN_AND);
    if (!exposed.isEmpty()) {
      const POINT origin = clientOrigin(w);
      // Turned into client coordinates, then added with erasing. Children are left out, since each
      // child is handled in its own turn of this loop.
      exposed.offset(-origin.x, -origin.y);
      invalidate(w, &exposed, true, kNoChildren);
    }
    // A window whose frame alone was exposed is still returned, so that paintNow draws its frame.
    exposedWindows.push_back(w->handle);
  }
  return exposedWindows;
}

void WindowManager::placeInZOrder(Window* w, HWND insertAfter)
{
  auto& siblings = w->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  // All three constants put the window at the top; no separate topmost layer is kept.
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    siblings.insert(siblings.begin(), w);
  } else if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(w);
  } else {
    Window* after = find(insertAfter);
    const auto it = std::find(siblings.begin(), siblings.end(), after);
    // An unknown window, or one that is not a sibling, puts the window at the top. Otherwise it
    // goes right below the given window.
    siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, w);
  }
  if (w->parent == desktop_) keepOwnedAboveOwners();
}

// An owned window always lies above its owner: an owner that moves up takes the windows it
// owns along (in their order), and an owned window put below its owner comes back over it.
void WindowManager::keepOwnedAboveOwners()
{
  // Rescans from the top after each move until a full pass moves nothing.
  auto& order = desktop_->children;
  for (bool moved = true; moved;) {
    moved = false;
    for (auto it = order.begin(); it != order.end() && !moved; ++it) {
      Window* owner = (*it)->owner;
      if (owner == nullptr) continue;
      // The owner is looked for only above this window. An owner below it, or one not in the list
      // at all, leaves the window where it is.
      const auto ownerAt = std::find(order.begin(), it, owner);
      if (ownerAt == it) continue;  // the owner lies below it, as it should
      Window* owned = *it;
      order.erase(it);
      // The owned window goes right above its owner. Example: [owner O, popup P] becomes [P, O].
      order.insert(std::find(order.begin(), order.end(), owner), owned);
      moved = true;
    }
  }
}

// Applies one position change after WM_WINDOWPOSCHANGING; answers whether the window still
// exists. The flags get the internal "client did not move / size" marks.
bool WindowManager::applyPosition(Window* w, WINDOWPOS& wp, RegionData& vacated)
{
  const HWND handle = w->handle;
  if (!(wp.flags & SWP_NOSENDCHANGING)) {
    // The handler may edit wp, and the edited position is the one applied. A handler that destroys
    // the window ends the change.
    send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (find(handle) == nullptr) return false;
  }
  const RECT old = w->rect;
  // During setMenu the menu is already swapped before this runs. frameChange_ supplies the client
  // rectangle from before the swap, so adding or removing a bar counts as a client move or resize.
  const RECT oldClient = frameChange_.window == w ? frameChange_.client : clientRectOnScreen(w);
  // With SWP_NOREDRAW nothing is recorded as vacated, so nothing under the window is repainted.
  const bool wasShown = isShownOnScreen(w) && !(wp.flags & SWP_NOREDRAW);
  const RegionData oldArea = wasShown ? visibleRegion(w, false) : RegionData();
  RECT r = old;
  if (!(wp.flags & SWP_NOMOVE)) {
    // A move keeps the size, and a resize keeps the top-left corner. A negative size becomes zero.
    r.right = wp.x + (r.right - r.left);
    r.bottom = wp.y + (r.bottom - r.top);
    r.left = wp.x;
    r.top = wp.y;
  }
  if (!(wp.flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(wp.cx, 0);
    r.bottom = r.top + std::max(wp.cy, 0);
  }
  w->rect = r;
  if (!(wp.flags & SWP_NOZORDER)) placeInZOrder(w, wp.hwndInsertAfter);
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  // What the window no longer covers shows what lies below it.
  if (wasShown) {
    // A window still shown vacates its old area less its new rectangle; a hidden one vacates all
    // of it.
    const RegionData left =
        isShownOnScreen(w) ? RegionData::combine(oldArea, regionOf(windowRectOnScreen(w)), RGN_DIFF)
                           : oldArea;
    vacated = RegionData::combine(vacated, left, RGN_OR);
  }
  const RECT newClient = clientRectOnScreen(w);
  const bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
  const bool clientSized = newClient.right - newClient.left != oldClient.right - oldClient.left ||
                           newClient.bottom - newClient.top != oldClient.bottom - oldClient.top;
  if (!clientMoved) wp.flags |= kNoClientMove;
  if (!clientSized) wp.flags |= kNoClientSize;
  // A moved or resized window is repainted whole (its old pixels are not carried along).
  if ((clientMoved || clientSized) && !(wp.flags & SWP_NOREDRAW))
    invalidate(w, nullptr, true, kAllChildren);
  if ((clientMoved || clientSized || (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED))) &&
      !(wp.flags & SWP_NOREDRAW) && hasNonClientArea(w))
    w->framePending = true;
  // wp is rewritten with the final rectangle, so WM_WINDOWPOSCHANGED reports where the window
  // really is.
  wp.x = r.left;
  wp.y = r.top;
  wp.cx = r.right - r.left;
  wp.cy = r.bottom - r.top;
  return true;
}

bool WindowManager::setWindowPos(Window* w, HWND insertAfter, int x, int y, int cx, int cy,
                                 UINT flags)
{
  if (w == nullptr || w == desktop_) return false;
  WINDOWPOS wp{w->handle, insertAfter, x, y, cx, cy, flags};
  // One change goes through the batch path, so it gets the same exposure and message order.
  return deferredPositions({wp});
}

bool WindowManager::deferredPositions(const std::vector<WINDOWPOS>& batch)
{
  // One snapshot for the whole batch, so exposure is worked out once over every change. A window
  // that is gone, or that a WM_WINDOWPOSCHANGING handler destroyed, is skipped. This returns true
  // in every case.
  const Snapshot before = snapshot();
  RegionData vacated;
  std::vector<WINDOWPOS> done;
  for (WINDOWPOS wp : batch) {
    Window* w = find(wp.hwnd);
    if (w == nullptr || w == desktop_) continue;
    if (!applyPosition(w, wp, vacated)) continue;
    done.push_back(wp);
  }
  // Frames and backgrounds are drawn before the change is announced, as Windows does; the
  // client areas are painted at the next WM_PAINT.
  const std::vector<HWND> exposed = exposeChanges(before, vacated);
  // Moved windows have their frames and backgrounds erased with their children first, then every
  // exposed window, and only after that is WM_WINDOWPOSCHANGED sent.
  for (const WINDOWPOS& wp : done)
    if (Window* w = find(wp.hwnd); w != nullptr && !(wp.flags & SWP_NOREDRAW))
      paintNow(w, true, true);
  for (const HWND handle : exposed)
    if (Window* w = find(handle)) paintNow(w, false, true);
  for (WINDOWPOS& wp : done) {
    Window* w = find(wp.hwnd);
    if (w == nullptr) continue;
    send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    w = find(wp.hwnd);
    // Each change without SWP_NOACTIVATE activates a visible top-level window, even when only its
    // size changed.
    if (w != nullptr && !(wp.flags & SWP_NOACTIVATE) && !w->isChild() && w->isVisible())
      activate(w, WA_ACTIVE);
    // Hiding the active window, or its owner chain's top, passes activation on.
    if (w != nullptr && (wp.flags & SWP_HIDEWINDOW) && isDescendant(w, active_))
      activateNextAfter(w);
  }
  return true;
}

// After creation WM_SIZE comes before WM_MOVE (the default WM_WINDOWPOSCHANGED sends them the
// other way round).
void WindowManager::sendSizeAndMove(Window* w)
{
  const HWND handle = w->handle;
  const RECT client = clientRectInWindow(w);
  const WPARAM kind = w->isMinimized()   ? SIZE_MINIMIZED
                      : w->isMaximized() ? SIZE_MAXIMIZED
                                         : SIZE_RESTORED;
  // Example of the WM_MOVE value below: a parent client at (100, 50) and a child client at (110,
  // 70) give (10, 20).
  send(w, WM_SIZE, kind, packPoint(client.right - client.left, client.bottom - client.top));
  w = find(handle);
  if (w == nullptr) return;
  const POINT origin = clientOrigin(w);
  const POINT parentOrigin = clientOrigin(w->parent);
  send(w, WM_MOVE, 0, packPoint(origin.x - parentOrigin.x, origin.y - parentOrigin.y));
}

bool WindowManager::showWindow(Window* w, int command)
{
  if (w == nullptr || w == desktop_) return false;
  // Returns the visibility before the call. A command not listed changes nothing.
  const HWND handle = w->handle;
  const bool wasVisible = w->isVisible();
  const UINT keep = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  // ShowWindow, unlike SetWindowPos, announces a change of visibility first.
  bool showing = true;
  switch (command) {
    case SW_HIDE:
      showing = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_MAXIMIZE:
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      break;
    default:
      return wasVisible;
  }
  // WM_SHOWWINDOW is sent only when visibility really changes, and before the change.
  if (showing != wasVisible) {
    send(w, WM_SHOWWINDOW, showing ? TRUE : FALSE, 0);
    if ((w = find(handle)) == nullptr) return wasVisible;
  }
  switch (command) {
    case SW_HIDE:
      if (wasVisible) setWindowPos(w, nullptr, 0, 0, 0, 0, keep | SWP_NOACTIVATE | SWP_HIDEWINDOW);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // Minimising shows the window without activating it. Only SW_MINIMIZE then hands activation
      // to another window.
      minimize(w);
      if ((w = find(handle)) == nullptr) break;
      if (!w->isVisible())
        setWindowPos(w, nullptr, 0, 0, 0, 0, keep | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      if (command == SW_MINIMIZE && (w = find(handle)) != nullptr && isDescendant(w, active_))
        activateNextAfter(w);
      break;
    case SW_MAXIMIZE:
      maximize(w);
      // A hidden window is shown, which activates it. A visible top-level window is activated
      // directly.
      if ((w = find(handle)) != nullptr && !w->isVisible())
        setWindowPos(w, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
      else if (w != nullptr && !w->isChild())
        activate(w, WA_ACTIVE);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (w->isMinimized() || w->isMaximized()) restore(w);
      if ((w = find(handle)) == nullptr) break;
      setWindowPos(w, nullptr, 0, 0, 0, 0, keep | (wasVisible ? 0 : SWP_SHOWWINDOW));
      break;
    case SW_SHOW:
      // Passes no SWP_NOACTIVATE, so a window already visible is still activated and raised.
      setWindowPos(w, nullptr, 0, 0, 0, 0, keep | (wasVisible ? 0 : SWP_SHOWWINDOW));
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      // SW_SHOWNA leaves a minimised or maximised window as it is; SW_SHOWNOACTIVATE restores it
      // first.
      if (command == SW_SHOWNOACTIVATE && (w->isMinimized() || w->isMaximized())) restore(w);
      if ((w = find(handle)) != nullptr && !w->isVisible())
        setWindowPos(w, nullptr, 0, 0, 0, 0, keep | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      break;
    default:
      return wasVisible;
  }
  return wasVisible;
}

void WindowManager::minimize(Window* w)
{
  if (w->isMinimized()) return;
  // The normal rectangle is saved only from a normal window, so going from maximised to minimised
  // keeps the rectangle from before the maximise.
  if (!w->isMaximized()) w->normalRect = w->rect;
  w->restoreToMaximized = w->isMaximized();
  const HWND handle = w->handle;
  if (w == capture_) releaseCapture();
  // The style changes before the move, so the new rectangle is measured with an empty client area.
  w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
  InstanceRegistry::instance().setIconic(handle, true);
  // A top-level window goes far off the screen. A child goes to the bottom-left of its parent's
  // client area, and then all minimised siblings are lined up.
  POINT place{-32000, -32000};
  if (w->isChild()) {
    const RECT parentClient = clientRectInWindow(w->parent);
    place = POINT{0, parentClient.bottom - parentClient.top - metrics::kMinimizedHeight};
  }
  setWindowPos(w, nullptr, place.x, place.y, metrics::kMinimizedWidth, metrics::kMinimizedHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if ((w = find(handle)) != nullptr && w->isChild()) arrangeIconicWindows(w->parent);
}

void WindowManager::maximize(Window* w)
{
  const RECT parentClient = clientRectInWindow(w->isChild() ? w->parent : desktop_);
  const RECT in = nonClientInsets(w->style, w->exStyle, false);
  MINMAXINFO info{};
  // The parent's client area grows by the frame, and the position moves out by the frame, so the
  // frame falls outside. Example: a frame of 4 on a 640x480 client gives (-4, -4) and a size of
  // 648 by 488.
  info.ptMaxSize = POINT{parentClient.right - parentClient.left + in.left + in.right,
                         parentClient.bottom - parentClient.top + in.left + in.right};
  info.ptMaxPosition = POINT{-in.left, -in.left};
  info.ptMinTrackSize = POINT{metrics::kMinimumTrackWidth, metrics::kMinimumTrackHeight};
  info.ptMaxTrackSize = info.ptMaxSize;
  const HWND handle = w->handle;
  // The handler may change the size and position used below.
  send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if ((w = find(handle)) == nullptr) return;
  if (!w->isMinimized() && !w->isMaximized()) w->normalRect = w->rect;
  InstanceRegistry::instance().setIconic(handle, false);
  w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
  setWindowPos(w, nullptr, info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x,
               info.ptMaxSize.y, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void WindowManager::restore(Window* w)
{
  InstanceRegistry::instance().setIconic(w->handle, false);
  if (w->isMinimized() && w->restoreToMaximized) {
    // Marked maximised first so that the minimised place is not taken as the normal one.
    w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    w->restoreToMaximized = false;
    maximize(w);
    return;
  }
  // A plain restore returns to the saved normal rectangle.
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  const RECT r = w->normalRect;
  setWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void WindowManager::setMenu(Window* w, HMENU menu)
{
  // Records the client rectangle before the menu changes, for applyPosition to compare against. It
  // is cleared once the move is done.
  frameChange_ = FrameChange{w, clientRectOnScreen(w)};
  w->menu = menu;
  setWindowPos(w, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  frameChange_ = FrameChange{};
}

void WindowManager::arrangeIconicWindows(Window* parent)
{
  if (parent == nullptr) return;
  // Minimised children are lined along the bottom of the parent's client area, left to right in
  // z-order, each metrics::kMinimizedWidth apart. They move together in one batch.
  const RECT client = clientRectInWindow(parent);
  int x = 0;
  std::vector<WINDOWPOS> batch;
  for (Window* child : parent->children) {
    if (!child->isMinimized()) continue;
    batch.push_back(WINDOWPOS{child->handle, nullptr, x,
                              client.bottom - client.top - metrics::kMinimizedHeight, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE});
    x += metrics::kMinimizedWidth;
  }
  deferredPositions(batch);
}

// ---------------------------------------------------------------- painting

void WindowManager::invalidate(Window* w, const RegionData* area, bool erase, int childMode)
{
  if (w == nullptr || w == desktop_) return;
  const RECT client = clientRectInWindow(w);
  RegionData whole =
      RegionData::rectangle(0, 0, client.right - client.left, client.bottom - client.top);
  // The area, in client coordinates, is clipped to the client rectangle. When nothing is left, the
  // erase flag stays as it was.
  RegionData add = area != nullptr ? RegionData::combine(whole, *area, RGN_AND) : whole;
  if (!add.isEmpty()) {
    w->update = RegionData::combine(w->update, add, RGN_OR);
    // Once asked for, erasing stays pending until an erase or a full validation clears it.
    w->erasePending = w->erasePending || erase;
  }
  const bool children =
      childMode == kAllChildren || (childMode == kChildrenByStyle && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  const POINT origin = clientOrigin(w);
  for (Window* child : w->children) {
    if (!child->isVisible()) continue;
    const POINT childOrigin = clientOrigin(child);
    RegionData childArea = add;
    // Moves the area from the parent's client coordinates to the child's. Example: a parent client
    // at (100, 50) and a child client at (110, 70) shift by (-10, -20), so the parent's (15, 25)
    // becomes the child's (5, 5).
    childArea.offset(origin.x - childOrigin.x, origin.y - childOrigin.y);
    invalidate(child, &childArea, erase, childMode);
  }
}

void WindowManager::validate(Window* w, const RegionData* area, int childMode)
{
  if (w == nullptr || w == desktop_) return;
  if (area == nullptr) {
    w->update = RegionData();
    w->erasePending = false;
  } else {
    w->update = RegionData::combine(w->update, *area, RGN_DIFF);
    // Erasing is dropped only once nothing is left to update.
    if (w->update.isEmpty()) w->erasePending = false;
  }
  const bool children =
      childMode == kAllChildren || (childMode == kChildrenByStyle && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  const POINT origin = clientOrigin(w);
  for (Window* child : w->children) {
    // Unlike invalidate, hidden children are included here.
    if (area == nullptr) {
      validate(child, nullptr, childMode);
      continue;
    }
    const POINT childOrigin = clientOrigin(child);
    RegionData childArea = *area;
    childArea.offset(origin.x - childOrigin.x, origin.y - childOrigin.y);
    validate(child, &childArea, childMode);
  }
}

bool WindowManager::needsPaint(const Window* w) const
{
  return !w->update.isEmpty() || w->internalPaint || w->framePending;
}

bool WindowManager::hasNonClientArea(const Window* w)
{
  const RECT in = nonClientInsets(w->style, w->exStyle, w->menu != nullptr && !w->isChild());
  return in.left != 0 || in.top != 0 || in.right != 0 || in.bottom != 0;
}

Window* WindowManager::windowToPaint(const Window* filter) const
{
  std::vector<Window*> all;
  collect(desktop_, all);
  for (Window* w : all) {
    if (w == desktop_ || !needsPaint(w) || !isShownOnScreen(w)) continue;
    if (filter != nullptr && !isDescendant(filter, w)) continue;
    return w;
  }
  return nullptr;
}

void WindowManager::paintNow(Window* w, bool children, bool eraseOnly)
{
  if (w == nullptr) return;
  const HWND handle = w->handle;
  if (w != desktop_ && isShownOnScreen(w)) {
    if (eraseOnly) {
      if (w->framePending) {
        w->framePending = false;
        // A wParam of 1 asks for the whole frame.
        send(w, WM_NCPAINT, 1, 0);
        if ((w = find(handle)) == nullptr) return;
      }
      if (w->erasePending) {
        RegionData area = w->update;
        const POINT origin = clientOrigin(w);
        area.offset(origin.x, origin.y);
        area = RegionData::combine(area, visibleRegion(w, true), RGN_AND);
        // The erase context is clipped to the update area, in screen coordinates, that is also
        // visible on the client area.
        const HDC dc = omgdi::createWindowDC(handle, origin, std::move(area), false);
        // The erase stays pending unless the handler returns nonzero.
        if (send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0) {
          if ((w = find(handle)) != nullptr) w->erasePending = false;
        }
        omgdi::releaseWindowDC(dc);
      }
    } else if (needsPaint(w)) {
      send(w, WM_PAINT, 0, 0);
    }
  }
  if (!children || (w = find(handle)) == nullptr) return;
  // A copy of the child list, because painting may destroy or reorder children. A child destroyed
  // meanwhile is skipped.
  const std::vector<Window*> kids = w->children;
  for (Window* child : kids)
    if (find(child->handle) != nullptr) paintNow(child, true, eraseOnly);
}

// ---------------------------------------------------------------- activation

void WindowManager::activate(Window* w, int how)
{
  // Works on the top-level window. A hidden or destroyed target, or the one already active,
  // changes nothing.
  w = topLevelOf(w);
  if (w != nullptr && (w->destroyed || !w->isVisible())) return;
  if (w == active_) return;
  Window* old = active_;
  const bool appWasActive = appActive_;
  active_ = w;
  if (old != nullptr) {
    // The old window is deactivated first; its WM_ACTIVATE names the new window in lParam.
    send(old, WM_NCACTIVATE, FALSE, 0);
    send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->isMinimized() ? 1 : 0),
         reinterpret_cast<LPARAM>(w != nullptr ? w->handle : nullptr));
  }
  // With no new window the program goes inactive: every top-level window gets WM_ACTIVATEAPP
  // FALSE, and focus is dropped.
  if (w == nullptr) {
    if (appWasActive) {
      appActive_ = false;
      for (Window* top : topLevelWindows())
        send(top, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (focus_ != nullptr) {
      Window* leaving = focus_;
      focus_ = nullptr;
      send(leaving, WM_KILLFOCUS, 0, 0);
    }
    return;
  }
  lastActive_ = w;
  if (w->owner != nullptr) w->owner->lastActivePopup = w->handle;
  const HWND handle = w->handle;
  {
    // Raising the window marks what it now uncovers for repainting, but paints nothing yet.
    const Snapshot before = snapshot();
    placeInZOrder(w, HWND_TOP);
    exposeChanges(before, RegionData());
  }
  if (!appWasActive) {
    appActive_ = true;
    for (Window* top : topLevelWindows())
      send(top, WM_ACTIVATEAPP, TRUE, 0);
  }
  // Each handler may destroy the window or activate another one. Either ends the sequence here.
  if ((w = find(handle)) == nullptr || active_ != w) return;
  send(w, WM_NCACTIVATE, TRUE, 0);
  if ((w = find(handle)) == nullptr || active_ != w) return;
  send(w, WM_ACTIVATE, MAKEWPARAM(how, w->isMinimized() ? 1 : 0),
       reinterpret_cast<LPARAM>(old != nullptr && !old->destroyed ? old->handle : nullptr));
}

namespace {
// Only one listener is kept, and a later one replaces it.
void (*activationListener)(bool gained) = nullptr;
}

void WindowManager::setHostActivationListener(void (*listener)(bool gained))
{
  activationListener = listener;
}

void WindowManager::hostActivation(bool gained)
{
  if (!gained) {
    // activate(nullptr) leaves lastActive_ alone, so the window active at the loss is the one
    // brought back on regaining.
    if (active_ != nullptr) lastActive_ = active_;
    activate(nullptr, WA_INACTIVE);
    if (activationListener != nullptr) activationListener(false);
    return;
  }
  // The listener hears of a gain before any activation, and of a loss after it.
  if (activationListener != nullptr) activationListener(true);
  Window* target = lastActive_;
  // When that window is gone or hidden, the topmost visible top-level window is used.
  if (target == nullptr || target->destroyed || !target->isVisible()) {
    target = nullptr;
    for (Window* top : topLevelWindows())
      if (top->isVisible()) {
        target = top;
        break;
      }
  }
  if (target != nullptr) activate(target, WA_ACTIVE);
}

void WindowManager::activateNextAfter(Window* leaving)
{
  Window* next = nullptr;
  // A visible owner comes first. Otherwise the first visible top-level window in z-order that is
  // not minimised and is not the one leaving is taken.
  if (leaving->owner != nullptr && leaving->owner->isVisible() && !leaving->owner->destroyed)
    next = leaving->owner;
  for (Window* top : topLevelWindows()) {
    if (next != nullptr) break;
    if (top != leaving && top->isVisible() && !top->destroyed && !top->isMinimized()) next = top;
  }
  if (next == nullptr) {
    // Nothing of ours is left to activate: the program becomes inactive.
    activate(nullptr, WA_INACTIVE);
    return;
  }
  activate(next, WA_ACTIVE);
}

Window* WindowManager::setFocus(Window* w)
{
  Window* previous = focus_;
  // Asking for the current focus sends nothing.
  if (w == focus_) return previous;
  if (w != nullptr) {
    // A destroyed or disabled window is refused with null, and focus stays where it was.
    if (w->destroyed || (w->style & WS_DISABLED)) return nullptr;
    Window* top = topLevelOf(w);
    if (top != active_) activate(top, WA_ACTIVE);
    // The activation handlers may have moved focus here themselves or destroyed the window. Either
    // way no further message is sent.
    if (w->destroyed || focus_ == w) return previous;
    previous = focus_;
  }
  focus_ = w;
  if (previous != nullptr && !previous->destroyed)
    send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w != nullptr ? w->handle : nullptr), 0);
  // WM_SETFOCUS is sent only if the WM_KILLFOCUS handler left focus on w.
  if (w != nullptr && focus_ == w)
    send(w, WM_SETFOCUS,
         reinterpret_cast<WPARAM>(previous != nullptr && !previous->destroyed ? previous->handle
                                                                              : nullptr),
         0);
  return previous;
}

Window* WindowManager::setCapture(Window* w)
{
  Window* previous = capture_;
  capture_ = w;
  // The window losing capture learns the new holder. Setting the same window again sends nothing.
  if (previous != nullptr && previous != w)
    send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(w->handle));
  return previous;
}

void WindowManager::releaseCapture()
{
  Window* previous = capture_;
  if (previous == nullptr) return;
  capture_ = nullptr;
  send(previous, WM_CAPTURECHANGED, 0, 0);
}

}  // namespace omuser

namespace omuser {
namespace {

// The session reset and key names the hosts use, registered when this layer starts.
void resetSession()
{
  // The window manager goes first, then the queue, then the cursor state.
  WindowManager::instance().reset();
  MessageQueue::instance().reset();
  resetCursorState();
  // A test's windows stay private to its process unless the test publishes them itself.
  InstanceRegistry::instance().setEnabled(false);
}

// Runs during static initialisation of this file, so the hooks are in place before a host calls
// them. The bool exists only to run the lambda.
const bool hooksRegistered = [] {
  omhost::WindowLayerHooks hooks;
  hooks.resetSession = &resetSession;
  hooks.virtualKeyFromName = &KeyboardLayout::virtualKeyFromName;
  omhost::setWindowLayerHooks(hooks);
  return true;
}();

}  // namespace

}  // namespace omuser
