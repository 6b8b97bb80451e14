/*
 * The application object: one frame window, registered under its own class, through which each
 * Windows message passes before the active child window sees it, plus a list of tasks run once per
 * pass and script links called on app events. The constructor sets the module-wide app pointer
 * that the static queries and the window procedure read, picks a frame mode 0 to 5 (screen-sized
 * for 2 to 4, DirectDraw full screen only for 5) and falls back to mode 3 with GDI when DirectDraw
 * cannot start. run() repeats runPass until running_ is false; each pass takes one message, wraps
 * its dispatch in the preDispatch and postDispatch links, and outside wait mode calls idle and
 * walks the tasks under the lock. Activation switches between peeking for messages (active) and
 * blocking wait mode (inactive), and suspend and resume bracket menu, non-client and
 * system-command actions.
 */
#include "framework/OMApp.h"

#include <algorithm>
#include <string>

#include "framework/OMCanvas.h"
#include "framework/OMCursor.h"
#include "framework/OMDirectDraw.h"
#include "framework/OMEdition.h"
#include "framework/OMLifetime.h"
#include "framework/OMMenubar.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"
#include "framework/OMSystem.h"
#include "framework/OMWindow.h"
#include "framework/OMWndCanvas.h"

namespace {

// The one live app, set by the constructor and cleared by the destructor; before construction and
// after destruction the static queries answer as if there is no app, and frameWindowProc hands
// every message to DefWindowProcA.
OMApp* theApp = nullptr;
// Used both to register the class and to create the frame, so it has to be set before an app is
// constructed; setFrameClassName(nullptr) stores an empty name.
std::string frameClass = "OMAppFrameClass";
HINSTANCE programModule = nullptr;
// Cleared by the constructor when the mode is not 5 or DirectDraw fails to start, so after
// construction it tells whether DirectDraw is in use.
bool directDrawWanted = false;
bool surfacesForCanvases = false;
// offscreenDepth gives the app's display depth only while this is set and an app exists; otherwise
// it answers 8.
bool deepCanvases = false;

// The About item that buildSystemMenu appends; WM_SYSCOMMAND compares the whole wParam with it
// before masking the command with 0xFFF0.
constexpr UINT aboutCommand = 512;
// Indexed by the frame mode; the constructor clamps the mode into 0..5 before indexing.
constexpr DWORD frameStyles[6] = {0x02CF0000, 0x02CA0000, 0x02CA0000,
                                  0x82080000, 0x820A0000, 0x82080000};

// Handed to the task list as its ordering: an equal word answers true, the same as a larger one.
int runsNoEarlier(OMTask* existing, OMTask* added)
{
  return added->word() >= existing->word();
}

bool isMouse(UINT message)
{
  // Only client-area mouse messages fall in this range; the non-client ones have their own cases
  // in handle.
  return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

}  // namespace

void OMApp::setFrameClassName(const char* name)
{
  frameClass = name ? name : "";
}

const char* OMApp::frameClassName()
{
  return frameClass.c_str();
}

void OMApp::setProgramInstance(HINSTANCE instance)
{
  programModule = instance;
}

HINSTANCE OMApp::programInstance()
{
  return programModule ? programModule : GetModuleHandleA(nullptr);
}

void OMApp::useDirectDrawDrawing()
{
  directDrawWanted = true;
}

void OMApp::useGdiDrawing()
{
  directDrawWanted = false;
}

bool OMApp::isDirectDrawWanted()
{
  return directDrawWanted;
}

bool OMApp::canvasesUseDirectDraw()
{
  return surfacesForCanvases && theApp && theApp->directDraw2_;
}

void OMApp::setDeepCanvases(bool on)
{
  deepCanvases = on;
}

int OMApp::offscreenDepth()
{
  return deepCanvases && theApp ? theApp->depth_ : 8;
}

OMApp* OMApp::instance()
{
  return theApp;
}

OMApp::OMApp(int mode, const OMRect& rect, const OMRGBColor& background, int depth,
             OMWord /*reserved*/)
    : depth_(depth)
{
  forgetResourceReports();
  tasks_.setOrdering(&runsNoEarlier);
  // Only game editions lock the task list; elsewhere lock and unlock do nothing, so the critical
  // section is initialized and later deleted under this same flag.
  lockTaskList_ = OMEdition::isGame();
  if (lockTaskList_) InitializeCriticalSection(&section_);
  // Set before the frame is created because frameWindowProc passes messages to this app while
  // frame_ is still null, which covers those sent during CreateWindowExA.
  theApp = this;

  // Full screen through DirectDraw needs both the mode and the wish for it.
  if (mode < 0 || mode > 5) mode = 3;
  // Mode 5 and the DirectDraw wish must agree: mode 5 without useDirectDrawDrawing becomes 3, and
  // mode 1 with the wish also becomes 3 and drops the wish.
  if ((mode == 5) != directDrawWanted) {
    mode = 3;
    directDrawWanted = false;
  }
  mode_ = mode;
  // A background with index -2 is kept only under DirectDraw; with GDI drawing background_ keeps
  // its default instead.
  if (!(background.index == -2 && !directDrawWanted)) background_ = background;

  defaultMenu_ = std::make_unique<OMMenubar>();
  currentMenu_ = defaultMenu_.get();

  HINSTANCE instance = programInstance();
  frameClass_.cbSize = sizeof frameClass_;
  frameClass_.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  frameClass_.lpfnWndProc = &OMApp::frameWindowProc;
  frameClass_.hInstance = instance;
  frameClass_.hIcon = LoadIconA(instance, "OM_APP_ICON");
  // The stock icon is the fallback; the destructor compares against it so that it does not destroy
  // a shared system icon.
  if (!frameClass_.hIcon) frameClass_.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  frameClass_.hIconSm = static_cast<HICON>(LoadImageA(instance, "OM_APP_ICON_SMALL", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  frameClass_.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  frameClass_.lpszClassName = frameClass.c_str();
  RegisterClassExA(&frameClass_);

  getVersionStrings(instance, productName_, productVersion_);
  title_ = productName_;

  const OMRect screen = getScreenRect(0);
  // Modes 2 to 4 cover the first screen; the others take the given rect, whose size
  // startDirectDraw then uses as the display mode in mode 5.
  frameRect_ = (mode_ >= 2 && mode_ <= 4) ? screen : rect;
  frame_ = CreateWindowExA(0, frameClass.c_str(), title_.c_str(), frameStyles[mode_],
                           frameRect_.left(), frameRect_.top(), frameRect_.width(),
                           frameRect_.height(), nullptr, nullptr, instance, nullptr);

  // DirectDraw starts only once the frame exists, since SetCooperativeLevel binds to frame_; on
  // failure the app carries on as a mode 3 GDI frame.
  if (directDrawWanted && !startDirectDraw(depth)) {
    mode_ = 3;
    directDrawWanted = false;
  }
  surfacesForCanvases = directDrawWanted && directDraw2_;
  displayIndex_ = 0;

  buildSystemMenu(false);
  if (frame_) {
    BringWindowToTop(frame_);
    ShowWindow(frame_, SW_SHOW);
    SetFocus(frame_);
    RECT placed;
    GetWindowRect(frame_, &placed);
    // Windows may place the frame differently from the request, so frameRect_ is reread from the
    // real window rect.
    frameRect_.set(placed.left, placed.top, placed.right, placed.bottom);
  }
}

bool OMApp::startDirectDraw(int depth)
{
  const OMDirectDrawLibrary& library = loadDirectDrawLibrary();
  if (!library.usable()) return false;
  // Each failure path leaves both interface pointers null, so canvasesUseDirectDraw and
  // releaseDirectDraw see no interface.
  if (library.create(nullptr, &directDraw_, nullptr) != DD_OK || !directDraw_) {
    directDraw_ = nullptr;
    return false;
  }
  // Exclusive full screen at the frame rect's size and the requested depth; any failing step
  // releases both interfaces.
  if (directDraw_->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&directDraw2_)) !=
          DD_OK ||
      !directDraw2_ ||
      directDraw2_->SetCooperativeLevel(frame_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK ||
      directDraw2_->SetDisplayMode(static_cast<DWORD>(frameRect_.width()),
                                   static_cast<DWORD>(frameRect_.height()),
                                   static_cast<DWORD>(depth), 0, 0) != DD_OK) {
    releaseDirectDraw();
    return false;
  }
  return true;
}

void OMApp::releaseDirectDraw()
{
  if (directDraw2_) directDraw2_->Release();
  if (directDraw_) directDraw_->Release();
  // Nulling the pointers makes a second call harmless, as when the destructor runs after a failed
  // start.
  directDraw2_ = nullptr;
  directDraw_ = nullptr;
}

OMApp::~OMApp()
{
  currentMenu_ = nullptr;
  defaultMenu_.reset();
  // Cleared before DestroyWindow, so messages sent while the frame is destroyed go to
  // DefWindowProcA instead of a half-destroyed app.
  theApp = nullptr;
  title_.clear();
  productName_.clear();
  productVersion_.clear();
  if (frame_) DestroyWindow(frame_);
  frame_ = nullptr;
  UnregisterClassA(frameClass.c_str(), frameClass_.hInstance);
  if (frameClass_.hIcon && frameClass_.hIcon != LoadIconA(nullptr, IDI_APPLICATION))
    DestroyIcon(frameClass_.hIcon);
  if (lockTaskList_) DeleteCriticalSection(&section_);
  releaseDirectDraw();
  if (frameClass_.hIconSm) DestroyIcon(frameClass_.hIconSm);
  tasks_.removeAll();
}

void OMApp::callLink(const std::unique_ptr<OMLink>& link)
{
  if (link) link->call();
}

// An about link replaces the default alert built from the product name and version.
void OMApp::about()
{
  if (aboutLink_) {
    aboutLink_->call();
    return;
  }
  const std::string text = productName_ + " " + productVersion_;
  alertBox(text.c_str(), 0x3000, "About");
}

void OMApp::activated()
{
  callLink(activatedLink_);
}

// A close link replaces quit, so WM_CLOSE and WM_QUERYENDSESSION leave the app running unless the
// link itself ends it.
void OMApp::closeRequested()
{
  if (closeLink_) {
    closeLink_->call();
    return;
  }
  quit();
}

void OMApp::deactivated()
{
  callLink(deactivatedLink_);
}
void OMApp::idle()
{
  callLink(idleLink_);
}
void OMApp::maximized()
{
  callLink(maximizedLink_);
}
void OMApp::minimized()
{
  callLink(minimizedLink_);
}
void OMApp::preDispatch()
{
  callLink(preDispatchLink_);
}
void OMApp::postDispatch()
{
  callLink(postDispatchLink_);
}
void OMApp::moved()
{
  callLink(movedLink_);
}
void OMApp::resumed()
{
  callLink(resumedLink_);
}
void OMApp::restored()
{
  callLink(restoredLink_);
}
void OMApp::resized()
{
  callLink(resizedLink_);
}
void OMApp::suspended()
{
  callLink(suspendedLink_);
}

void OMApp::setActivateLink(const OMLink* link)
{
  activatedLink_ = cloneLink(link);
}
void OMApp::setDeactivateLink(const OMLink* link)
{
  deactivatedLink_ = cloneLink(link);
}
void OMApp::setCloseLink(const OMLink* link)
{
  closeLink_ = cloneLink(link);
}
void OMApp::setResumeLink(const OMLink* link)
{
  resumedLink_ = cloneLink(link);
}
void OMApp::setSuspendLink(const OMLink* link)
{
  suspendedLink_ = cloneLink(link);
}

void OMApp::lock()
{
  if (lockTaskList_) EnterCriticalSection(&section_);
}

void OMApp::unlock()
{
  if (lockTaskList_) LeaveCriticalSection(&section_);
}

void OMApp::addTask(OMTask* task)
{
  // A task added twice is removed first so it appears once; during a walk it is also recorded so
  // the walk in progress skips it.
  lock();
  if (task) {
    tasks_.remove(task);
    tasks_.add(task);
    if (walkingTasks_) joinedDuringWalk_.push_back(task);
  }
  unlock();
}

OMTask* OMApp::removeTask(OMTask* task)
{
  lock();
  OMTask* removed = tasks_.remove(task);
  unlock();
  return removed;
}

void OMApp::setMenu(OMMenubar* menubar)
{
  if (!menubar) return;
  currentMenu_ = menubar;
  menubar->install();
  // Frames in modes 3 and 5 show no menu bar, though the menubar is still installed and current; a
  // null menubar changes nothing.
  if (frame_ && mode_ != 3 && mode_ != 5) {
    SetMenu(frame_, menubar->handle());
    DrawMenuBar(frame_);
  }
}

void OMApp::resetMenu()
{
  if (frame_) SetMenu(frame_, nullptr);
  // A current default menu is swapped for a fresh empty one; otherwise the existing default
  // becomes current again.
  if (currentMenu_ == defaultMenu_.get()) defaultMenu_ = std::make_unique<OMMenubar>();
  currentMenu_ = defaultMenu_.get();
}

void OMApp::run()
{
  // The whole frame is repainted and pending input flushed before the first pass; running_ starts
  // false when a program end is already requested.
  if (frame_)
    RedrawWindow(frame_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  flushInputMessages();
  setMenu(currentMenu_);
  running_ = !OMProgramEnd::requested();
  while (running_)
    runPass();
}

void OMApp::runPass()
{
  // What the pass's messages and tasks drop goes when the pass has returned.
  const OMDispatchScope pass;
  MSG message{};
  bool taken = false;
  if (waitMode_) {
    const BOOL answer = GetMessageA(&message, nullptr, 0, 0);
    // A quit does not end the loop; in wait mode it is dropped, and so is a failed take.
    taken = answer > 0;
  } else {
    taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0;
  }
  if (taken) {
    // The preDispatch link may rewrite or clear currentEvent, so the message is reread; a message
    // number of 0 means it was dropped.
    currentEvent() = message;
    preDispatch();
    message = currentEvent();
    if (message.message != 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    postDispatch();
  }
  // In wait mode the loop only sleeps on messages: no idle link and no tasks.
  if (waitMode_) return;
  idle();
  lock();
  runTasks();
  unlock();
}

void OMApp::runTasks()
{
  // A task added during the walk, or added again, waits for the next pass: work that keeps
  // adding work would otherwise keep this pass going for ever.
  const bool outermost = !walkingTasks_;
  walkingTasks_ = true;
  tasks_.forEach([this](OMTask* task) {
    if (std::find(joinedDuringWalk_.begin(), joinedDuringWalk_.end(), task) ==
        joinedDuringWalk_.end())
      OMTask::runOnce(task);
  });
  if (!outermost) return;
  walkingTasks_ = false;
  joinedDuringWalk_.clear();
}

void OMApp::activateApp()
{
  if (active_) return;
  // Undoes the ShowCursor(TRUE) that deactivateApp makes when the program hides the cursor.
  if (OMCursor::isHiddenByProgram()) ShowCursor(FALSE);
  // A loop blocked in its wait for the next message wakes at once, as a message wakes it.
  if (waitMode_) PostMessageA(frame_, WM_NULL, 0, 0);
  waitMode_ = false;
  active_ = true;
  OMCursor::effective().appActivated();
  activated();
  if (OMWindow* child = OMWindow::activeWindow()) {
    // In mode 5 with a usable child surface, the frame is stretched over the current display again
    // and the child repainted.
    if (mode_ == 5 && directDraw2_ && child->canvas()->surfaceUsable()) {
      const OMRect screen = getScreenRect(displayIndex_);
      MoveWindow(frame_, screen.left(), screen.top(), screen.width(), screen.height(), TRUE);
      child->paint();
    }
    // A WM_CANCELMODE received before activation keeps the app suspended instead of activating the
    // child; WM_SETFOCUS clears the flag.
    if (modeCancelPending_) {
      suspend();
    } else {
      child->activate();
    }
  }
  if (frame_) SetFocus(frame_);
}

void OMApp::deactivateApp()
{
  // Resuming first means an app never stays suspended while inactive; the active_ test makes a
  // repeated deactivation only release the child and the mouse capture.
  resume();
  if (OMWindow* child = OMWindow::activeWindow()) child->deactivate();
  if (active_) {
    if (OMCursor::isHiddenByProgram()) ShowCursor(TRUE);
    active_ = false;
    waitMode_ = true;
    deactivated();
    OMCursor::effective().appDeactivated();
  }
  OMWindow::releaseMouseCapture();
}

void OMApp::suspend()
{
  // suspend and resume are flag-guarded and do not nest: one resume ends any number of suspends.
  if (suspended_) return;
  suspended_ = true;
  suspended();
  OMCursor::effective().appDeactivated();
}

void OMApp::resume()
{
  if (!suspended_) return;
  suspended_ = false;
  OMCursor::effective().appActivated();
  resumed();
}

void OMApp::buildSystemMenu(bool minimized)
{
  if (!frame_) return;
  // Resetting to the default system menu first keeps repeated calls from appending the About item
  // again.
  GetSystemMenu(frame_, TRUE);
  HMENU menu = GetSystemMenu(frame_, FALSE);
  if (!menu) return;
  if (mode_ <= 2) {
    // A mode 2 frame covers the screen, so Move is dropped unless minimized; modes 3 to 5 have
    // every item removed.
    if (mode_ == 2 && !minimized) DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    const std::string text = "&About " + productName_ + "...";
    AppendMenuA(menu, MF_STRING, aboutCommand, text.c_str());
    flushInputMessages();
  } else {
    while (GetMenuItemCount(menu) > 0)
      DeleteMenu(menu, 0, MF_BYPOSITION);
  }
}

LRESULT CALLBACK OMApp::frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (!theApp || (theApp->frame_ && window != theApp->frame_))
    return DefWindowProcA(window, message, wParam, lParam);
  return theApp->handle(window, message, wParam, lParam);
}

void OMApp::keyDispatch(std::uint32_t character, LPARAM lParam)
{
  const std::uint32_t code = omkey::codeOfCharacter(character);
  currentEvent().wParam = code;
  OMWindow* child = OMWindow::activeWindow();
  if (!child || !child->isMarkedActive()) return;
  // The scan code is bits 16 to 23 of lParam, e.g. 0x001E0001 gives 0x1E. Each scan code is
  // recorded once with the code of its first press, so auto-repeat adds no entry and the release
  // reports that same code.
  const int scan = static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFF);
  bool known = false;
  for (const HeldKey& key : heldKeys_)
    known = known || key.scanCode == scan;
  if (!known) heldKeys_.push_back(HeldKey{code, scan});
  child->keyDown();
}

void OMApp::keyReleased(LPARAM lParam)
{
  const int scan = static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFF);
  // A release whose scan code was never recorded, such as a key pressed before focus arrived,
  // raises no keyUp.
  for (auto it = heldKeys_.begin(); it != heldKeys_.end(); ++it) {
    if (it->scanCode != scan) continue;
    currentEvent().wParam = it->code;
    heldKeys_.erase(it);
    if (OMWindow* child = OMWindow::activeWindow()) child->keyUp();
    return;
  }
}

LRESULT OMApp::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  OMWindow* child = OMWindow::activeWindow();
  switch (message) {
    case WM_CLOSE:
      closeRequested();
      return 0;
    case WM_QUERYENDSESSION:
      closeRequested();
      return running_ ? FALSE : TRUE;
    case WM_ENDSESSION:
      // The session ends now, whatever the scripts would answer.
      if (wParam) OMProgramEnd::request(OMProgramEnd::signalStatus());
      return 0;
    case WM_ACTIVATEAPP:
      if (LOWORD(wParam))
        activateApp();
      else
        deactivateApp();
      return 0;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
      if (wParam) SetFocus(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETFOCUS:
      if (child) {
        child->activate();
        resume();
        modeCancelPending_ = false;
      }
      return 0;
    case WM_KILLFOCUS:
      if (child) child->deactivate();
      return 0;
    case WM_MOVE: {
      if (mode_ == 5) break;
      RECT placed;
      GetWindowRect(window, &placed);
      // Only the origin changes; the size is kept from frameRect_. Mode 5 frames skip this and
      // fall through to DefWindowProcA.
      frameRect_.set(placed.left, placed.top, placed.left + frameRect_.width(),
                     placed.top + frameRect_.height());
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      moved();
      return answer;
    }
    case WM_SIZE: {
      if (mode_ == 5) break;
      RECT placed;
      GetWindowRect(window, &placed);
      frameRect_.set(placed.left, placed.top, placed.right, placed.bottom);
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      resized();
      // A zoomed child is refitted to the frame's new client area.
      if (child && IsZoomed(child->handle())) {
        RECT client;
        GetClientRect(window, &client);
        MoveWindow(child->handle(), 0, 0, client.right, client.bottom, TRUE);
      }
      return answer;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // Screen-sized frames in modes 2 to 4 cannot be moved or sized, except while minimized,
      // while SC_RESTORE runs or while WM_DISPLAYCHANGE refits the frame.
      if (position && mode_ >= 2 && mode_ <= 4 && !IsIconic(window) && !restoring_ && !refitting_)
        position->flags |= SWP_NOMOVE | SWP_NOSIZE;
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_DISPLAYCHANGE: {
      if (mode_ == 5) break;
      const int previous = depth_;
      // wParam carries the new bit depth and lParam the new screen width and height. Windowed
      // modes report a resize only on a depth change; screen modes report one when the size
      // already matches, otherwise they move the frame to the new size with refitting_ set.
      depth_ = static_cast<int>(wParam);
      const int width = LOWORD(lParam);
      const int height = HIWORD(lParam);
      if (mode_ <= 1) {
        if (depth_ != previous) resized();
      } else if (frameRect_.width() == width && frameRect_.height() == height) {
        resized();
      } else {
        refitting_ = true;
        MoveWindow(window, 0, 0, width, height, FALSE);
        refitting_ = false;
      }
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // Index -1 paints the RGB bytes, 0 to 255 a palette entry; any other index leaves the color
      // invalid and nothing is filled. The child's palette is selected meanwhile so both forms map
      // through it.
      if (dc && background_.index != -2) {
        COLORREF color = CLR_INVALID;
        if (background_.index == -1)
          color =
              PALETTERGB(background_.redByte(), background_.greenByte(), background_.blueByte());
        else if (background_.index >= 0 && background_.index <= 255)
          color = PALETTEINDEX(background_.index);
        HPALETTE previous = nullptr;
        OMWndCanvas* canvas = child ? child->canvas() : nullptr;
        if (canvas && canvas->palette()) previous = SelectPalette(dc, canvas->palette(), TRUE);
        if (color != CLR_INVALID) {
          HBRUSH brush = CreateSolidBrush(color);
          FillRect(dc, &paint.rcPaint, brush);
          DeleteObject(brush);
        }
        if (previous) SelectPalette(dc, previous, TRUE);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Erasing is turned into a repaint without erase; returning 1 tells Windows the background
      // is done.
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
      UpdateWindow(window);
      return 1;
    case WM_SETCURSOR: {
      static HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
      if (!IsIconic(window) && LOWORD(lParam) == HTCLIENT) {
        OMCursor* shown = child && child->canvas() ? child->canvas()->cursor() : nullptr;
        SetCursor(shown ? shown->handle() : arrow);
        return TRUE;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_CANCELMODE:
      modeCancelPending_ = true;
      suspend();
      return 0;
    case WM_COMMAND:
      if (dispatchMenuCommand(LOWORD(wParam))) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_INITMENU:
      if (currentMenu_) currentMenu_->update();
      return 0;
    case WM_NCMOUSEMOVE:
      // Non-client moves are forwarded to the child with their coordinates unchanged, and only
      // while active.
      if (active_ && child) PostMessageA(child->handle(), message, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN: {
      suspend();
      const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
      resume();
      return answer;
    }
    case WM_NCLBUTTONDBLCLK:
      // After a non-client double click, the next non-client release goes to default handling
      // instead of to the child.
      nextNcReleaseToDefault_ = true;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCLBUTTONUP:
      if (nextNcReleaseToDefault_) {
        nextNcReleaseToDefault_ = false;
        return DefWindowProcA(window, message, wParam, lParam);
      }
      if (active_ && child) PostMessageA(child->handle(), message, wParam, lParam);
      return 0;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK:
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+Tab suspends the app; the Alt release in WM_SYSKEYUP resumes it.
      if (wParam == VK_TAB) suspend();
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCHAR:
      if (wParam == '-' && child) return DefWindowProcA(child->handle(), message, wParam, lParam);
      if (child && child->kind() <= 1 && (mode_ == 3 || mode_ == 5))
        keyDispatch(static_cast<std::uint32_t>(wParam), lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN: {
      // Ctrl+F4 closes the child only when the frame has a system menu, and always resumes.
      if (wParam == VK_F4 && isControlKeyDown()) {
        if ((GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU) && child) child->close();
        resume();
        return 0;
      }
      // Only virtual keys with a code are dispatched, as WM_CHAR; the others are dropped here and
      // still arrive later as WM_CHAR when translated.
      const std::uint32_t code = omkey::codeOfVirtualKey(static_cast<int>(wParam));
      if (code && child && child->isMarkedActive()) {
        currentEvent().message = WM_CHAR;
        currentEvent().wParam = code;
        keyDispatch(code, lParam);
      }
      return 0;
    }
    case WM_CHAR:
      keyDispatch(static_cast<std::uint32_t>(wParam), lParam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) resume();
      keyReleased(lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCOMMAND: {
      const UINT command = static_cast<UINT>(wParam & 0xFFF0);
      if (wParam == aboutCommand) {
        suspend();
        about();
        resume();
        return 0;
      }
      if (command == SC_KEYMENU && (mode_ == 3 || mode_ == 5)) return 0;
      // Task-switching commands leave the app running; any other command is handled suspended and
      // resumed afterwards.
      if (command != SC_TASKLIST && command != SC_NEXTWINDOW && command != SC_PREVWINDOW) suspend();
      LRESULT answer = 0;
      if (command == SC_MINIMIZE) {
        buildSystemMenu(true);
        minimized();
        answer = DefWindowProcA(window, message, wParam, lParam);
      } else if (command == SC_MAXIMIZE) {
        buildSystemMenu(false);
        maximized();
        answer = DefWindowProcA(window, message, wParam, lParam);
      } else if (command == SC_RESTORE) {
        buildSystemMenu(false);
        restored();
        // restoring_ lets WM_WINDOWPOSCHANGING accept the move and size that the restore makes.
        restoring_ = true;
        answer = DefWindowProcA(window, message, wParam, lParam);
        restoring_ = false;
      } else {
        answer = DefWindowProcA(window, message, wParam, lParam);
      }
      resume();
      return answer;
    }
    default:
      if (isMouse(message)) {
        if (active_ && child) {
          // Coordinates are mapped from the frame's client area to the child's. Example: with the
          // child at (10,20) in the frame, a click at (100,50) is posted as (90,30).
          POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          MapWindowPoints(window, child->handle(), &point, 1);
          PostMessageA(child->handle(), message, wParam, MAKELPARAM(point.x, point.y));
        }
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
