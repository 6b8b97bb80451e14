/*
 * Tracks the program's current cursor in file-level state, with the arrow as a shared default that
 * is created once. A resource cursor is loaded from a module and falls back to the arrow when it
 * cannot be loaded. makeCurrent deselects the old cursor and sets the new one only in the active
 * window. Program hiding is a single flag, and the system display counter is driven to exactly 0
 * or -1 to match it.
 */
#include "framework/OMCursor.h"

#include "framework/OMResHandle.h"
#include "framework/OMResModule.h"
#include "framework/OMWindow.h"
#include "framework/OMWndCanvas.h"

namespace {

OMCursor* currentCursor = nullptr;
bool hiddenByProgram = false;

}  // namespace

OMCursor& OMCursor::defaultCursor()
{
  static OMCursor& arrow = *new OMCursor;
  return arrow;
}

OMCursor* OMCursor::current()
{
  // The arrow is reported as null, meaning no custom cursor is set.
  return currentCursor == &defaultCursor() ? nullptr : currentCursor;
}

OMCursor& OMCursor::effective()
{
  return currentCursor ? *currentCursor : defaultCursor();
}

bool OMCursor::isHiddenByProgram()
{
  return hiddenByProgram;
}

void OMCursor::loadSystem(int id)
{
  // -4 gives the cross, -3 the I-beam and -2 the wait cursor; any other id gives the arrow.
  // loaded_ is false because shared system cursors are not destroyed.
  LPCSTR name = IDC_ARROW;
  if (id == -4) name = IDC_CROSS;
  if (id == -3) name = IDC_IBEAM;
  if (id == -2) name = IDC_WAIT;
  cursor_ = LoadCursorA(nullptr, name);
  loaded_ = false;
}

OMCursor::OMCursor()
{
  loadSystem(-1);
}

OMCursor::OMCursor(int id, OMResModule* source) : id_(static_cast<std::int16_t>(id))
{
  if (id_ < 0) {
    loadSystem(id_);
    return;
  }
  // Without a source or its module handle, the default module is used.
  OMResModule* module = source && source->moduleHandle() ? source : &OMResModule::defaultModule();
  resource_ = std::make_unique<OMResHandle>(id_, "CURSOR", module);
  cursor_ = resource_->status() == OMResHandle::ok
                ? LoadCursorA(module->instance(), MAKEINTRESOURCEA(id_))
                : nullptr;
  // A cursor that fails to load becomes the arrow with id -1.
  if (!cursor_) {
    resource_.reset();
    id_ = -1;
    loadSystem(-1);
    return;
  }
  loaded_ = true;
}

OMCursor::~OMCursor()
{
  // Canvases and the current pointer are cleared first, so none of them keeps pointing at this
  // cursor.
  leaveWindows();
  resource_.reset();
  if (loaded_ && cursor_) DestroyCursor(cursor_);
}

void OMCursor::leaveWindows()
{
  // A window showing it goes back to the arrow at once, not at the next WM_SETCURSOR.
  OMWndCanvas::all().firstThat([this](OMWndCanvas* canvas) {
    if (canvas->cursor() == this) canvas->setCursor(nullptr);
    return false;
  });
  if (currentCursor == this) currentCursor = nullptr;
}

void OMCursor::makeCurrent(OMWndCanvas* canvas)
{
  if (currentCursor == this) return;
  effective().deselect();
  currentCursor = this;
  select(canvas);
}

void OMCursor::select(OMWndCanvas* canvas)
{
  if (!canvas || canvas->cursorHidden()) return;
  OMWindow* active = OMWindow::activeWindow();
  // The cursor is only set in the active window's canvas, or in any canvas when no window is
  // active.
  if (active && active != canvas->window()) return;
  SetCursor(cursor_);
  // The program's hidden state is applied again after the cursor changes.
  setSystemCursorVisible(!hiddenByProgram);
}

void OMCursor::hide()
{
  setSystemCursorVisible(false);
}

void OMCursor::show()
{
  setSystemCursorVisible(true);
}

void OMCursor::selectNone()
{
  effective().deselect();
  currentCursor = nullptr;
  if (OMWindow* active = OMWindow::activeWindow()) defaultCursor().select(active->canvas());
}

void hideCursor()
{
  // The flag makes repeated calls do nothing; hide calls are not counted.
  if (hiddenByProgram) return;
  hiddenByProgram = true;
  OMCursor::effective().hide();
}

void showCursor()
{
  if (!hiddenByProgram) return;
  hiddenByProgram = false;
  OMCursor::effective().show();
}

void setSystemCursorVisible(bool show)
{
  // The display counter moves one step a call; a bound keeps a broken counter from looping.
  const int target = show ? 0 : -1;
  // ShowCursor returns the new count. Starting from 2, hiding gives 1, and the loop then calls it
  // with FALSE until the count reaches -1.
  int counter = ShowCursor(show ? TRUE : FALSE);
  for (int steps = 0; steps < 100000 && counter != target; ++steps)
    counter = ShowCursor(counter < target ? TRUE : FALSE);
}
