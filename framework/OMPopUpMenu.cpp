/*
 * Wraps a Win32 popup menu in an object that keeps one Item per menu position, so items_ and the
 * menu stay in step through insert and deleteItem. Command ids come from a file-wide set of ids in
 * use. A file-wide reference marks the popup being tracked, so that dispatchOpen can route a
 * chosen command id to it. track shows the menu, then hands ownership to a main-loop task that
 * deletes it on its second run; close detaches the popup from both the reference and the loop.
 */
#include "framework/OMPopUpMenu.h"

#include <set>

#include "framework/OMApp.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMTask.h"

namespace {

std::set<int>& idsInUse()
{
  static std::set<int> ids;
  return ids;
}

int takeCommandId()
{
  // Takes the first gap in the sorted set: with {1, 2, 4} in use it returns 3, and with {1, 2, 3}
  // it returns 4.
  int id = 1;
  for (int used : idsInUse()) {
    if (used != id) break;
    ++id;
  }
  idsInUse().insert(id);
  return id;
}

OMRef<OMPopUpMenu>& openPopup()
{
  static OMRef<OMPopUpMenu> popup;
  return popup;
}

// The longest item text copied from an existing menu; longer text is cut to fit the buffer.
constexpr int submenuTextLimit = 64;

}  // namespace

const char* const OMPopUpMenu::separator = reinterpret_cast<const char*>(-1);

OMPopUpMenu::OMPopUpMenu(const char* name) : menu_(CreatePopupMenu()), name_(name ? name : "") {}

OMPopUpMenu::OMPopUpMenu(HMENU existing, const char* name) : OMPopUpMenu(name)
{
  const int count = GetMenuItemCount(existing);
  for (int i = 0; i < count; ++i) {
    char text[submenuTextLimit + 1] = {};
    GetMenuStringA(existing, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(existing, i)) {
      insertSubmenu(itemCount(), std::make_unique<OMPopUpMenu>(sub, text));
    } else if (GetMenuItemID(existing, i) == 0) {
      insertItem(itemCount(), separator, nullptr);
    } else {
      insertItem(itemCount(), text, nullptr);
    }
  }
}

OMPopUpMenu::~OMPopUpMenu()
{
  // Stops being the open popup and leaves the loop before its items go. Items are removed from the
  // back, so every position passed stays valid.
  close();
  task_.reset();
  while (!items_.empty())
    deleteItem(itemCount() - 1);
  DestroyMenu(menu_);
}

void OMPopUpMenu::dropWhileHeld()
{
  // The next menu may open at once, and this one's task runs no more.
  close();
}

void OMPopUpMenu::close()
{
  if (openPopup().address() == this) openPopup() = nullptr;
  if (task_ && OMApp::instance()) OMApp::instance()->removeTask(task_.get());
}

void OMPopUpMenu::insert(int position, Item item, UINT flags, UINT_PTR idOrMenu, const char* text)
{
  InsertMenuA(menu_, static_cast<UINT>(position), flags | MF_BYPOSITION, idOrMenu, text);
  // items_ keeps each item at the same index as its menu position.
  items_.insert(items_.begin() + position, std::move(item));
}

void OMPopUpMenu::insertItem(int position, const char* text, const OMLink* link)
{
  if (position < 0 || position > itemCount()) return;
  Item item;
  if (text == separator) {
    item.kind = -1;
    insert(position, std::move(item), MF_SEPARATOR, 0, nullptr);
    return;
  }
  // Only command items take an id, and deleteItem gives it back.
  item.commandId = takeCommandId();
  item.link = cloneLink(link);
  const auto id = static_cast<UINT_PTR>(item.commandId);
  insert(position, std::move(item), MF_STRING, id, text ? text : "");
}

void OMPopUpMenu::insertSubmenu(int position, std::unique_ptr<OMPopUpMenu> popup)
{
  if (!popup || position < 0 || position > itemCount()) return;
  Item item;
  item.kind = -2;
  // The handle and name are read before the popup is moved into the item.
  const auto handle = reinterpret_cast<UINT_PTR>(popup->handle());
  const std::string text = popup->name();
  item.submenu = std::move(popup);
  insert(position, std::move(item), MF_POPUP, handle, text.c_str());
}

void OMPopUpMenu::deleteItem(int position)
{
  if (position < 0 || position >= itemCount()) return;
  Item& item = items_[static_cast<std::size_t>(position)];
  // Only command items hold an id to return to the shared set.
  if (item.kind == 0) idsInUse().erase(item.commandId);
  // The submenu's own menu goes with its object, not with this one.
  RemoveMenu(menu_, static_cast<UINT>(position), MF_BYPOSITION);
  items_.erase(items_.begin() + position);
}

int OMPopUpMenu::commandIdAt(int position) const
{
  if (position < 0 || position >= itemCount()) return -1;
  const Item& item = items_[static_cast<std::size_t>(position)];
  return item.kind == 0 ? item.commandId : -1;
}

bool OMPopUpMenu::dispatch(int commandId)
{
  for (Item& item : items_) {
    // A hit in a submenu ends the search before later items of this menu are checked.
    if (item.kind == -2 && item.submenu && item.submenu->dispatch(commandId)) return true;
    if (item.kind == 0 && item.commandId == commandId) {
      // A fresh copy of the link is called and freed after the call.
      if (item.link) cloneLink(item.link.get())->call();
      return true;
    }
  }
  return false;
}

void OMPopUpMenu::track(std::unique_ptr<OMPopUpMenu> popup, HWND window, const OMPoint& point,
                        bool rightButton)
{
  if (!popup) return;
  OMPopUpMenu* tracked = popup.get();
  // Marked open before tracking, so dispatchOpen can route the chosen command to it.
  openPopup() = tracked;
  POINT screen{point.x, point.y};
  ClientToScreen(window, &screen);
  TrackPopupMenu(tracked->menu_, rightButton ? TPM_RIGHTBUTTON : 0, screen.x, screen.y, 0, window,
                 nullptr);
  OMApp* app = OMApp::instance();
  if (!app) return;  // nobody to delete it later: it goes now
  // The task calls deleteLater on each run; task_ must be set before addTask.
  const OMLinkToObj<OMPopUpMenu> later(tracked, &OMPopUpMenu::deleteLater);
  tracked->task_ = std::make_unique<OMTask>(&later, 0);
  app->addTask(tracked->task_.get());
  popup.release();  // the task owns it now
}

OMWord OMPopUpMenu::deleteLater()
{
  // The first run lets the posted command arrive; the second deletes.
  if (++taskRuns_ < 2) return 0;
  delete this;
  return 0;
}

OMPopUpMenu* OMPopUpMenu::open()
{
  return openPopup().get();
}

bool OMPopUpMenu::dispatchOpen(int commandId)
{
  OMPopUpMenu* const popup = openPopup().get();
  return popup && popup->dispatch(commandId);
}
