/*
 * Builds the script's single dialog panel on the host, either at a rectangle a script gives or by
 * letting the platform lay out a hidden "DIALOG" template window and turning its button and static
 * children into trinket members. File-level state records the one live dialog, the id of the last
 * dismissal and the template font height. Members join through addMember, which attaches them to
 * openDialog. show takes the cursor and, for a modal dialog, freezes other trinkets, tasks and
 * sound output. dismiss records the id, raises "dismissed" and deletes the dialog, and close then
 * gives back what show and freeze took and deletes the members.
 */
#include "trinkets/lib/OMTrinketDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "framework/OMApp.h"
#include "framework/OMCursor.h"
#include "framework/OMIStreamRes.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMSystem.h"
#include "framework/OMTTFont.h"
#include "framework/OMTask.h"
#include "framework/OMWaveSound.h"
#include "trinkets/lib/DialogPaint.h"
#include "trinkets/lib/OMDialogButton.h"
#include "trinkets/lib/OMDialogLabel.h"
#include "trinkets/lib/RPButton.h"
#include "trinkets/lib/RTBitmap.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMAnimatedCursor.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rthread/eventRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// Registers fromScript as the factory for the script class "OMTrinketDialog".
TrinketRecord record("OMTrinketDialog", &OMTrinketDialog::fromScript);

// The one live dialog. create and createFromTemplate refuse while it is set, and close clears it
// only when it still names the closing dialog.
OMRef<OMTrinketDialog> openDialog;
// Set by dismiss and reset to -1 by the constructor and by close. Because dismiss deletes the
// dialog, it reads a real id only while that dialog lives, for example inside its "dismissed"
// procedure.
int lastDismissedId = -1;
// Written by templateProcedure when a template window receives its font. A template without a font
// leaves the previous value, which is 10 at start.
int fontHeight = 10;

// The platform reads a template in memory as far as it says, up to this far: the copy is at
// least this long, so that a damaged one is read inside it.
constexpr std::size_t templateReadLimit = 0x10000;
// Bit masks that markHidden applies to the template's 32-bit style.
constexpr std::uint32_t visibleStyle = 0x10000000, disabledStyle = 0x08000000;
// The cursor a dialog shows: its animation has this id.
constexpr int dialogCursorId = 0xFFFF;

// The "DIALOG" resource's bytes, empty when there is none.
std::vector<std::uint8_t> readTemplate(int id)
{
  // load(0) gives the resource's byte count. Zero, a negative count or no data all count as a
  // missing template.
  OMIStreamRes stream(id, "DIALOG", nullptr, -1, nullptr);
  const std::int32_t length = stream.load(0);
  if (length <= 0 || !stream.data()) return {};
  return std::vector<std::uint8_t>(stream.data(), stream.data() + length);
}

// Hides and disables the template's window: the dialog only borrows its layout. False when
// the template is too short to hold its style.
bool markHidden(std::vector<std::uint8_t>& bytes)
{
  // Reads a little-endian 16-bit word at a byte offset.
  const auto word = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
  // An extended template begins with version 1 and signature 0xFFFF, followed by a help id and an
  // extended style, so its style sits at byte 12. A plain template begins with its style at byte
  // 0.
  const bool extended = bytes.size() >= 4 && word(0) == 1 && word(2) == 0xFFFF;
  const std::size_t at = extended ? 12 : 0;
  // For example, an extended template of 14 bytes is refused because its style needs bytes 12 to
  // 15.
  if (bytes.size() < at + 4) return false;
  std::uint32_t style = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                        std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
  // Clearing the visible bit keeps the created template window from appearing; its layout is all
  // that is read.
  style = (style & ~visibleStyle) | disabledStyle;
  // Writes the style back little-endian into the same four bytes.
  for (int i = 0; i < 4; ++i)
    bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(style >> (8 * i));
  return true;
}

// The template window's only answer: the text height of its font.
INT_PTR CALLBACK templateProcedure(HWND window, UINT message, WPARAM wParam, LPARAM)
{
  // Every other message answers FALSE and gets default handling. The font handle arrives in
  // wParam.
  if (message != WM_SETFONT) return FALSE;
  HDC dc = GetDC(window);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(wParam));
  TEXTMETRICA metrics{};
  // fontHeight changes only when the metrics could be read.
  if (GetTextMetricsA(dc, &metrics)) fontHeight = metrics.tmHeight;
  // The DC gets its previous font back before it is released.
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return TRUE;
}

}  // namespace

// The new dialog becomes openDialog at once, so members added while converting a template's
// children attach to it.
OMTrinketDialog::OMTrinketDialog(const OMRect& rect, int resourceId, OMTrinketWindow* host)
    : OMTrinketGroup(rect, host), resourceId_(static_cast<std::int16_t>(resourceId))
{
  lastDismissedId = -1;
  openDialog = this;
  setTopLayer(1);
  // The list keeps depth order even though the dialog's own reorder does nothing.
  OMTrinket::reorder();
  // The trinket's own rectangle takes the group's frame rectangle that was handed to the base.
  setRect(frameRect());
  // One font is shared by every label and button the dialog creates. createFromTemplate later
  // sizes it to the template's text height.
  font_ = std::make_unique<OMTTFont>("Arial", nullptr, nullptr, nullptr);
  // dismiss hands this cursor back to the host.
  savedCursor_ = OMCursor::current();
  dialogCursor_ = std::make_unique<OMAnimatedCursor>(dialogCursorId, host);
  // Without its animation the current cursor stays.
  if (!dialogCursor_->animation()) dialogCursor_.reset();
}

OMTrinketDialog::~OMTrinketDialog()
{
  // close runs first, so the group destructor's deleteMembers finds an empty list.
  close();
  font_.reset();
}

void OMTrinketDialog::dropWhileHeld()
{
  // The next dialog may be asked for at once, by the procedure that dropped this one.
  close();
  OMTrinketGroup::dropWhileHeld();
}

void OMTrinketDialog::close()
{
  // dropWhileHeld and then the destructor both call close; the flag makes the second call return
  // at once.
  if (closed_) return;
  closed_ = true;
  OMTrinketWindow* host = window();
  // Cursor handling and forced presenting are changed only by show, so they are given back only
  // when shown_ is set.
  if (host && shown_) {
    host->setCursorHandling(savedCursorHandling_);
    host->setPresentForced(0);
  }
  // When freeze never ran, thaw only finds an empty list of suspended tasks.
  thaw();
  dialogCursor_.reset();
  // Clears the global only when it still names this dialog.
  if (openDialog.address() == this) openDialog = nullptr;
  lastDismissedId = -1;
  // Scripts that still name a member must not reach it after the group deletes it.
  members().forEach([](OMTrinket* member) {
    removeEventRecords(member, nullptr);
    scriptVariables.forgetObject(member, false);
  });
  // Deletes only the members still in the host's list.
  deleteMembers();
}

// Creation.

std::unique_ptr<OMScriptableObject> OMTrinketDialog::fromScript()
{
  // Empty arguments count as absent. With a third argument, arguments one to four form the
  // rectangle and a fifth is modal; for example ("10","20","300","200") makes a modal dialog. With
  // only a first argument, it is the template id and the second is modal; for example ("3") opens
  // template 3 as modal.
  const std::string a = popScriptArg(), b = popScriptArg(), c = popScriptArg();
  // Both create calls refuse a null host.
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  if (!c.empty()) {
    const std::string d = popScriptArg(), modal = popScriptArg();
    create(OMRect(coordinateOf(a.c_str()), coordinateOf(b.c_str()), coordinateOf(c.c_str()),
                  coordinateOf(d.c_str())),
           modal.empty() ? 1 : readDecimalInteger(modal.c_str()), host);
  } else if (!a.empty()) {
    createFromTemplate(readDecimalInteger(a.c_str()), b.empty() ? 1 : readDecimalInteger(b.c_str()),
                       host);
  }
  // The script that asks while a dialog exists gets that one; its variable only shares it.
  return std::unique_ptr<OMScriptableObject>(openDialog.get());
}

int OMTrinketDialog::create(const OMRect& rect, int modal, OMTrinketWindow* host)
{
  // Only one dialog may exist at a time.
  if (openDialog || !host) return 0;
  // The constructor stores itself in openDialog, so the pointer is not kept here.
  auto* dialog = new OMTrinketDialog(rect, 0, host);
  // show reads modal_ on the first show, and that is when this dialog freezes.
  dialog->modal_ = modal;
  // The dialog stays hidden until a script calls show.
  dialog->setVisible(0);
  return 1;
}

int OMTrinketDialog::createFromTemplate(int id, int modal, OMTrinketWindow* host)
{
  if (openDialog || !host) return 0;
  std::vector<std::uint8_t> bytes = readTemplate(id);
  if (bytes.empty()) {
    reportMissingResource("OMTrinketDialog", "DIALOG", static_cast<std::int16_t>(id));
    return 0;
  }
  if (!markHidden(bytes)) {
    reportDamagedResource("OMTrinketDialog", "DIALOG", static_cast<std::int16_t>(id),
                          "too short for its style");
    return 0;
  }
  // For example, a 300-byte template becomes 65536 bytes, with zeros after its own bytes.
  bytes.resize(std::max(bytes.size(), templateReadLimit), 0);
  // The window runs templateProcedure, which only records the font height. markHidden made the
  // window hidden and disabled.
  HWND window = CreateDialogIndirectParamA(OMApp::programInstance(),
                                           reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                           &templateProcedure, 0);
  bytes.clear();
  if (!window) {
    reportDamagedResource("OMTrinketDialog", "DIALOG", static_cast<std::int16_t>(id),
                          "the template is refused");
    return 0;
  }
  RECT box{};
  // Child positions are screen coordinates, and this rectangle is the reference for moving them
  // onto the host.
  GetWindowRect(window, &box);
  const int w = box.right - box.left, h = box.bottom - box.top;
  const OMRect frame = host->getFrameRect();
  // Centers the dialog on the host frame. For example, a 640x480 frame and a 300x200 window give
  // left 170 and top 140.
  const int left = (frame.width() - w) / 2, top = (frame.height() - h) / 2;
  auto* dialog = new OMTrinketDialog(OMRect(left, top, left + w, top + h), id, host);
  // Adding these offsets to a screen coordinate gives its place on the host. A child 10 pixels
  // right of box.left lands at left + 10.
  dialog->offsetX_ = left - box.left;
  dialog->offsetY_ = top - box.top;
  // fontHeight was updated while CreateDialogIndirectParamA ran, so it belongs to this template,
  // or to an earlier one if this template named no font.
  dialog->font_->setSize(fontHeight);
  // Each child control reaches convertChild with the dialog pointer as its parameter.
  EnumChildWindows(window, &OMTrinketDialog::convertChild, reinterpret_cast<LPARAM>(dialog));
  DestroyWindow(window);
  // freeze is called here because modal_ is still 0 when show runs, so show's own freeze step is
  // skipped.
  if (modal) dialog->freeze();
  dialog->show();
  dialog->modal_ = modal;
  return 1;
}

BOOL CALLBACK OMTrinketDialog::convertChild(HWND child, LPARAM lParam)
{
  auto* dialog = reinterpret_cast<OMTrinketDialog*>(lParam);
  char className[127] = {};
  GetClassNameA(child, className, sizeof className);
  // Lowercasing makes the class comparisons below case-insensitive.
  for (char& c : className)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  RECT box{};
  GetWindowRect(child, &box);
  // Moves the child's screen rectangle onto the host, then clips it to the panel's interior inset
  // by 2 pixels, so no member covers the border.
  OMRect area(box.left + dialog->offsetX_, box.top + dialog->offsetY_, box.right + dialog->offsetX_,
              box.bottom + dialog->offsetY_);
  OMRect inner = dialog->rect();
  inner.inset(2, 2);
  area = area.intersection(inner);
  // Keeps only the low 16 bits of the style, which hold the control-specific style.
  const int style = GetWindowLongA(child, GWL_STYLE) & 0xFFFF;
  const int id = GetDlgCtrlID(child);
  char text[255] = {};
  GetWindowTextA(child, text, sizeof text);
  OMTrinketWindow* host = dialog->window();
  OMTrinket* member = nullptr;
  if (std::strcmp(className, "button") == 0) {
    // Buttons with these style values become no member. Every other button becomes an
    // OMDialogButton that dismisses with the control's id.
    const bool choice = (style >= 2 && style <= 6) || style == 9;
    if (!choice) {
      auto* button = new OMDialogButton(area, text, id, dialog->font(), host);
      button->setHitLink(dialog->dismissLink(id).get());
      member = button;
    }
  } else if (std::strcmp(className, "static") == 0) {
    if (style == 14) {
      // An ordinal title: 0xFF, then the picture's id.
      const int picture = static_cast<unsigned char>(text[1]) | static_cast<unsigned char>(text[2])
                                                                    << 8;
      member = new RTBitmap(area, picture, host);
    } else if (style != 3 && style != 4 && style != 7) {
      member = new OMDialogLabel(area, text, dialog->font(), host);
    }
  }
  // addMember attaches to openDialog, which is this dialog because its constructor set it.
  if (member) dialog->addMember(member);
  // TRUE keeps the enumeration going through every child.
  return TRUE;
}

OMTrinketDialog* OMTrinketDialog::currentDialog()
{
  return openDialog.get();
}

int OMTrinketDialog::dismissedId()
{
  return lastDismissedId;
}

int OMTrinketDialog::templateFontHeight()
{
  return fontHeight;
}

// Script members.

void OMTrinketDialog::stateText(char* buffer, std::size_t size) const
{
  if (resourceId_) {
    std::snprintf(buffer, size, "%d", int(resourceId_));
  } else {
    OMTrinket::stateText(buffer, size);
  }
}

void OMTrinketDialog::registerMembers()
{
  using Link = OMLinkToObj<OMTrinketDialog>;
  // A second script that asks for a dialog gets this one again: its members, and the
  // procedure connected to "dismissed", stay as they are.
  if (findMember("dismissed")) return;
  addEvent("dismissed");
  // show is also the dialog's default method.
  const Link show(this, &OMTrinketDialog::showMember);
  addDefaultMethod(&show);
  addMethod("show", show);
  addMethod("addButton", Link(this, &OMTrinketDialog::addButtonMember));
  addMethod("addRPButton", Link(this, &OMTrinketDialog::addRPButtonMember));
  addMethod("addText", Link(this, &OMTrinketDialog::addTextMember));
  addMethod("addBitmap", Link(this, &OMTrinketDialog::addBitmapMember));
  addMethod("addTrinket", Link(this, &OMTrinketDialog::addTrinketMember));
  OMTrinketGroup::registerMembers();
}

OMWord OMTrinketDialog::showMember()
{
  show();
  return 1;
}

OMWord OMTrinketDialog::addButtonMember()
{
  // Arguments are popped in this order: left, top, right, bottom, caption, id.
  const int left = coordinateOf(popScriptArg()), top = coordinateOf(popScriptArg());
  const int right = coordinateOf(popScriptArg()), bottom = coordinateOf(popScriptArg());
  const std::string caption = popScriptArg();
  // The id is cut to 16 bits; for example, 70000 becomes 4464.
  const auto id = static_cast<std::int16_t>(readDecimalInteger(popScriptArg()));
  auto* button =
      new OMDialogButton(OMRect(left, top, right, bottom), caption.c_str(), id, font(), window());
  // Pressing the button dismisses the dialog with its id.
  button->setHitLink(dismissLink(id).get());
  addMember(button);
  return 1;
}

OMWord OMTrinketDialog::addRPButtonMember()
{
  // Arguments are popped in this order: x, y, id, then an optional keyword.
  const int px = coordinateOf(popScriptArg()), py = coordinateOf(popScriptArg());
  const auto id = static_cast<std::int16_t>(readDecimalInteger(popScriptArg()));
  const std::string keyword = popScriptArg();
  auto* button = new RPButton(OMPoint(px, py), id, window());
  // A button with no sequence is reported but still added.
  if (button->sequenceCount() == 0) reportMissingResource("OMTrinketDialog", "ASEQ", id);
  button->setHitLink(dismissLink(id).get());
  // Only these exact spellings mark the button. The marked button is the one that Space or Enter
  // (DEFAULT) or Esc (ESCAPE) chooses in chosenMember; "Default" matches neither.
  if (keyword == "DEFAULT" || keyword == "default") button->setSubclassWord(defaultMarker);
  if (keyword == "ESCAPE" || keyword == "escape") button->setSubclassWord(escapeMarker);
  addMember(button);
  return 1;
}

OMWord OMTrinketDialog::addTextMember()
{
  const int left = coordinateOf(popScriptArg()), top = coordinateOf(popScriptArg());
  const int right = coordinateOf(popScriptArg()), bottom = coordinateOf(popScriptArg());
  const std::string text = popScriptArg();
  addMember(new OMDialogLabel(OMRect(left, top, right, bottom), text.c_str(), font(), window()));
  return 1;
}

OMWord OMTrinketDialog::addBitmapMember()
{
  const int px = coordinateOf(popScriptArg()), py = coordinateOf(popScriptArg());
  const int id = readDecimalInteger(popScriptArg());
  const OMRect panel = rect();
  // The area starts at the point and spans the panel's size, is clamped through 64-bit sums so the
  // addition cannot overflow, and is then cut to the panel. For example, panel (100,100,400,300)
  // and point (350,250) give (350,250,400,300).
  const OMRect area = OMRect(px, py, clampCoordinate(std::int64_t(px) + panel.width()),
                             clampCoordinate(std::int64_t(py) + panel.height()))
                          .intersection(panel);
  addMember(new RTBitmap(area, id, window()));
  return 1;
}

OMWord OMTrinketDialog::addTrinketMember()
{
  const char* name = popScriptArg();
  // getObjectByName looks the variable up by name, and any object that is not a trinket becomes
  // null.
  auto* trinket = dynamic_cast<OMTrinket*>(scriptVariables.getObjectByName(name, false));
  // Only a trinket of the host's own list: not the dialog, not a member, not a piece, and none
  // that carries the dialog.
  if (!trinket || !trinket->className() || trinket == this || hasMember(trinket) ||
      trinket->carries(this) || trinket->window() != window() || !trinket->isInWindowList())
    return 1;
  // The dialog owns it now; the variables that held it still name it.
  int index = -1;
  // nameOfObject moves index to each variable that names the trinket in turn, and each one is
  // marked as sharing.
  while (scriptVariables.nameOfObject(trinket, &index) && index >= 0)
    scriptVariables.at(index)->sharing = 1;
  addMember(trinket);
  return 1;
}

void OMTrinketDialog::addMember(OMTrinket* trinket)
{
  // Members always go to openDialog, which may be a different dialog from this one. With no open
  // dialog, the trinket is neither hidden nor added.
  OMTrinketDialog* const open = openDialog.get();
  if (!trinket || !open) return;
  // The member stays hidden until the dialog's show shows it.
  trinket->hide();
  trinket->setTopLayer(1);
  // Above the panel in the host's list, whatever the member's own reorder does.
  trinket->OMTrinket::reorder();
  open->OMTrinketGroup::addMember(trinket);
}

std::unique_ptr<OMLink> OMTrinketDialog::dismissLink(int id)
{
  // The id is bound as the link's argument. chosenMember reads it back through boundArgument.
  return std::make_unique<OMLinkToObj<OMTrinketDialog>>(this, &OMTrinketDialog::dismissMember,
                                                        static_cast<OMWord>(id));
}

OMWord OMTrinketDialog::dismissMember(OMWord id)
{
  dismiss(static_cast<int>(id));
  return 1;
}

// Showing and freezing.

void OMTrinketDialog::show()
{
  OMTrinketWindow* host = window();
  // Only the first show takes the cursor, saves cursor handling and may freeze.
  if (!shown_ && host) {
    shown_ = true;
    // Selects the dialog's animated cursor when one was loaded.
    if (dialogCursor_) dialogCursor_->select(nullptr);
    savedCursorHandling_ = host->cursorHandling();
    // close restores the handling saved here.
    host->setCursorHandling(0);
    host->setPresentForced(1);
    // A modal value given to create takes effect here.
    if (modal_) freeze();
  }
  // freeze sets frozenFlags on every host trinket, including the dialog and its members, so they
  // are cleared again here to keep the dialog working while the rest stays stopped.
  members().forEach([](OMTrinket* member) {
    member->clearFlags(frozenFlags);
    member->show();
  });
  clearFlags(frozenFlags);
  // Focus sends key events to onKeyDown.
  setFocus();
  OMTrinketGroup::show();
}

void OMTrinketDialog::freeze()
{
  OMTrinketWindow* host = window();
  // A second call, or a dialog without a host, changes nothing.
  if (frozen_ || !host) return;
  frozen_ = true;
  pauseSoundOutput();
  const OMTrinketWindow* mainHost = OMTrinketWindow::mainHost();
  const OMTask* frameTask = mainHost ? mainHost->frameTask() : nullptr;
  if (OMApp* app = OMApp::instance()) {
    app->taskList().forEach([&](OMTask* task) {
      // The frame task and tasks that are already suspended are left alone. Only tasks suspended
      // here are listed, so thaw resumes only those.
      if (task == frameTask || task->isSuspended()) return;
      task->suspend();
      suspendedTasks_.add(task);
    });
  }
  // The host's default trinket flags are kept and set to 0 until thaw restores them.
  savedDefaultFlags_ = host->defaultTrinketFlags();
  host->setDefaultTrinketFlags(0);
  host->setTrinketFlags(frozenFlags, nullptr);
}

void OMTrinketDialog::thaw()
{
  if (frozen_) {
    frozen_ = false;
    resumeSoundOutput();
    if (OMTrinketWindow* host = window()) {
      host->clearTrinketFlags(frozenFlags, nullptr);
      host->setDefaultTrinketFlags(savedDefaultFlags_);
    }
  }
  // A task deleted meanwhile has left the application's list.
  OMApp* app = OMApp::instance();
  // The list is emptied even when the dialog was not frozen.
  while (OMTask* task = suspendedTasks_.first()) {
    suspendedTasks_.remove(task);
    if (app && app->taskList().contains(task)) task->resume();
  }
}

// Dismissal.

OMTrinket* OMTrinketDialog::chosenMember(std::uint32_t key, int& id)
{
  // For an RPButton, the id is the argument bound into its hit link by dismissLink. Other members
  // give their subclass word.
  const auto hitId = [](OMTrinket* member) {
    const auto* button = dynamic_cast<RPButton*>(member);
    const OMLink* link = button ? button->hitLink() : nullptr;
    return link ? static_cast<int>(link->boundArgument()) : member->subclassWord();
  };
  const auto marked = [&](int marker) {
    OMTrinket* found =
        members().firstThat([marker](OMTrinket* m) { return m->subclassWord() == marker; });
    if (found) id = hitId(found);
    return found;
  };
  // Space and Enter choose the DEFAULT-marked member, and Esc the ESCAPE-marked one. When nothing
  // matches, the result is null and id stays unchanged.
  if (key == ' ' || key == omkey::enter) return marked(defaultMarker);
  if (key == omkey::escape) return marked(escapeMarker);
  // Only codes below 256 are upper-cased, so 'a' and 'A' match the same mnemonic.
  const auto folded = [](std::uint32_t c) {
    return c < 256 ? std::uint32_t(std::toupper(int(c))) : c;
  };
  OMTrinket* found = members().firstThat([&](OMTrinket* m) {
    const int mnemonic = m->mnemonic();
    return mnemonic != 0 && folded(std::uint32_t(mnemonic)) == folded(key);
  });
  // A mnemonic match gives the member's subclass word, not its hit link's argument.
  if (found) id = found->subclassWord();
  return found;
}

void OMTrinketDialog::onKeyDown()
{
  std::uint32_t key = static_cast<std::uint32_t>(currentEventWParam());
  // Holding Control adds 0x40 to the key code; for example, 0x01 becomes 0x41.
  if (isControlKeyDown()) key += 0x40;
  int id = 0;
  // A key that chooses no member does nothing.
  if (chosenMember(key, id)) dismiss(id);
}

void OMTrinketDialog::dismiss(int id)
{
  // Recorded first so that the "dismissed" procedure can read it through dismissedId.
  lastDismissedId = id;
  if (OMTrinketWindow* host = window()) host->setCursor(savedCursor_);
  dialogCursor_.reset();
  int index = -1;
  scriptVariables.nameOfObject(this, &index);
  // When no script variable names the dialog, it is deleted without raising the event.
  if (index < 0) {
    delete this;
    return;
  }
  // The procedure connected to "dismissed" receives the id as its result.
  setScriptResultInt(id);
  raise("dismissed");
  // The procedure may have dropped the dialog already; it goes once.
  if (!isDropped() && !scriptVariables.forgetObject(this, true)) delete this;
  // index was taken while the dialog still lived, so setting the variable to the id does not touch
  // the deleted object.
  if (YVariable* variable = scriptVariables.at(index)) variable->setInteger(id);
}

// The panel.

void OMTrinketDialog::paint()
{
  // Draws straight onto the host's canvas and does nothing without one.
  OMMemCanvas* canvas = windowCanvas();
  if (!canvas) return;
  dialogpaint::Painter painter(*canvas);
  const int left = x(), top = y(), right = rect().right(), bottom = rect().bottom();
  OMRect inner = rect();
  inner.inset(2, 2);
  // Fills the interior, then draws two rings. Light grey and white run along the top and left, and
  // dark grey and black along the bottom and right. For example, rect (0,0,100,50) gets interior
  // (2,2,98,48) and black edges at x 99 and y 49.
  painter.fill(inner, dialogpaint::lightGrey);
  painter.line(left, top, inner.right(), top, dialogpaint::lightGrey);
  painter.line(left, top + 1, left, inner.bottom(), dialogpaint::lightGrey);
  painter.line(left + 2, top + 1, inner.right() - 1, top + 1, dialogpaint::white);
  painter.line(left + 1, top + 1, left + 1, inner.bottom(), dialogpaint::white);
  painter.line(inner.left() - 1, inner.bottom(), inner.right(), inner.bottom(),
               dialogpaint::darkGrey);
  painter.line(inner.right(), inner.top() - 1, inner.right(), inner.bottom(),
               dialogpaint::darkGrey);
  painter.line(left, bottom - 1, right - 1, bottom - 1, dialogpaint::black);
  painter.line(right - 1, top, right - 1, bottom - 1, dialogpaint::black);
}
