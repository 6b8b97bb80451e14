// Dialogs from templates, their controls, the modal loop, dialog keys and message boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/gdi/GdiObjectTable.h"
#include "platform/src/user/Cursor.h"
#include "platform/src/user/DialogTemplate.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/WindowTestSupport.h"
#include "tools/rc/ResourceScript.h"

namespace {

using omtest::MessageLog;
using Bytes = std::vector<std::uint8_t>;
using Action = std::function<void()>;

// Reads the whole template file in binary; a file that cannot be opened yields an empty vector
// rather than an error, so callers see the failure only when the template is used. The extra
// parentheses around the first iterator keep the line from being read as a function declaration.
Bytes templateBytes(const std::string& name)
{
  std::ifstream in(std::string(OM_DIALOG_TEMPLATES) + "/" + name + ".dlg", std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compiles one resource script and returns the bytes of its first resource. A failed compile is
// reported as a test failure with the compiler's message, and the function still returns empty
// bytes when no resource came out.
Bytes compileDialog(const std::string& script)
{
  omrc::ResourceScript compiler({});
  EXPECT_TRUE(compiler.compile(script)) << compiler.error();
  return compiler.resources().empty() ? Bytes{} : compiler.resources().front().bytes;
}

// Only a view of the vector's storage: the vector must outlive every use of the returned pointer,
// and the bytes are not checked here.
const DLGTEMPLATE* asTemplate(const Bytes& bytes)
{
  return reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
}

// A missing control makes GetDlgItem return null, so GetWindowRect fails and the all-zero
// rectangle is returned.
RECT screenRectOf(HWND dialog, int id)
{
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r;
}

// The screen keeps 5 bits a channel.
bool sameColor(COLORREF a, COLORREF b)
{
  // Masking with 0xF8 keeps the top five bits of each channel, so values such as 0xC8 and 0xCF in
  // one channel compare equal while 0xC8 and 0xD0 do not.
  return (a & 0xF8F8F8) == (b & 0xF8F8F8);
}

std::string textOf(HWND window)
{
  char buffer[256];
  const int n = GetWindowTextA(window, buffer, sizeof buffer);
  // GetWindowTextA returns the count of characters copied, so a text longer than 255 characters
  // comes back cut to fit the buffer with its terminator.
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Each test gets the session host and a queue of scripted user actions that the host runs when the
// program would wait for input.
class DialogTest : public ::testing::Test {
 protected:
  // The idle handler runs the next queued action each time the host goes idle; once the queue is
  // used up it does nothing more.
  void SetUp() override
  {
    host = &omtest::startSession();
    host->setIdleHandler([this] {
      if (next < actions.size()) actions[next++]();
    });
  }
  // Cleared so that no lambda capturing this fixture runs after the test has ended.
  void TearDown() override { host->setIdleHandler(nullptr); }

  // One step each time the program waits for input; then the host answers for the user.
  void play(std::vector<Action> steps)
  {
    // Replacing the queue and rewinding the index means each case starts from its own first step.
    actions = std::move(steps);
    next = 0;
  }
  Action click(int id)
  {
    // The control is looked up when the step runs, not when it is made, so it always refers to the
    // dialog active at that moment. For a control at {306, 302, 381, 325} the click lands at (343,
    // 313).
    return [this, id] {
      const RECT r = screenRectOf(GetActiveWindow(), id);
      host->click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
  }
  Action key(int vk)
  {
    return [this, vk] { host->typeKey(vk); };
  }
  Action altKey(int vk)
  {
    // Alt is held around the key so that the dialog sees a mnemonic; the release comes after, or
    // later keys would still be taken as Alt combinations.
    return [this, vk] {
      host->pressKey(VK_MENU);
      host->typeKey(vk);
      host->releaseKey(VK_MENU);
    };
  }
  Action closeBox()
  {
    // Clicks 8 pixels in from the active window's top right corner, where the test expects the
    // close box to be.
    return [this] {
      RECT r;
      GetWindowRect(GetActiveWindow(), &r);
      host->click(r.right - 8, r.top + 8);
    };
  }

  // Set in SetUp from the session; every action and check goes through it.
  omhost::HeadlessHost* host = nullptr;
  std::vector<Action> actions;
  // Index of the next action to run; it only grows until play resets it.
  std::size_t next = 0;
  MessageLog log;
};

// ---------------------------------------------------------------- templates

// Both template forms read into the same dialog; every cut of a template, and a control count
// past the end, is refused.
TEST_F(DialogTest, TemplatesOfBothFormsAndDamagedOnes)
{
  // One body shared by both forms so that any difference in the parsed result can only come from
  // the header form.
  const std::string body =
      "  STYLE 0x80C80080 CAPTION \"Caf\xC3\xA9\" FONT 8, \"MS Sans Serif\"\n"
      "{ CONTROL \"&Go\", 7, BUTTON, 0x50010001, 1, 2, 30, 14\n"
      "  CONTROL 300, 8, \"Static\", 0x5000000E, 3, 4, 20, 10 }\n";
  const Bytes plain = compileDialog("DIALOG 1 10, 20, 100, 50\n" + body);
  const Bytes extended = compileDialog("DIALOG 1 10, 20, 100, 50 EXTENDED\n" + body);
  for (const Bytes* bytes : {&plain, &extended}) {
    omuser::DialogTemplate t;
    ASSERT_TRUE(omuser::DialogTemplate::parse(bytes->data(), bytes->size(), t, nullptr));
    // The flag must be true for the extended bytes and false for the plain ones, which the pointer
    // comparison selects.
    EXPECT_EQ(t.extended, bytes == &extended);
    // The script's two-byte UTF-8 "é" must come back as the single byte 0xE9 in the caption.
    EXPECT_EQ(t.caption, "Caf\xE9");
    EXPECT_EQ(t.face, "MS Sans Serif");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.cx, 100);
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].id, 7u);
    EXPECT_EQ(t.items[0].title.text, "&Go");
    EXPECT_TRUE(t.items[0].windowClass.isOrdinal);
    EXPECT_EQ(t.items[1].windowClass.text, "Static");
    EXPECT_TRUE(t.items[1].title.isOrdinal);
    EXPECT_EQ(t.items[1].title.ordinal, 300);
    // Every length from 0 up to one byte short of the whole template must be refused, and each
    // refusal must give a reason.
    for (std::size_t cut = 0; cut < bytes->size(); ++cut) {
      std::string why;
      EXPECT_FALSE(omuser::DialogTemplate::parse(bytes->data(), cut, t, &why)) << cut;
      EXPECT_FALSE(why.empty());
    }
  }
  Bytes tooMany = plain;
  // The compiled template holds two controls, so a count of 3 claims one control more than the
  // bytes contain.
  tooMany[8] = 3;  // the control count
  omuser::DialogTemplate t;
  EXPECT_FALSE(omuser::DialogTemplate::parse(tooMany.data(), tooMany.size(), t, nullptr));
}

// A damaged template or a control of an unknown class fails the call and leaves no window and
// no GDI object behind.
TEST_F(DialogTest, DamagedTemplatesFailCleanly)
{
  const Bytes unknown = compileDialog(
      "DIALOG 1 0, 0, 100, 50 STYLE 0x80C80080 FONT 8, \"MS Sans Serif\"\n"
      "{ CONTROL \"OK\", 1, BUTTON, 0x50010000, 1, 1, 30, 14\n"
      "  CONTROL \"x\", 5, \"NoSuchClass\", 0x50000000, 1, 20, 10, 10 }\n");
  // The real template is copied into 64 KiB of zeros, so the count of 200 controls runs into zero
  // bytes inside the buffer instead of past its end.
  Bytes tooMany(0x10000, 0);  // room for what the count claims, all zero
  const Bytes good = templateBytes("129");
  std::copy(good.begin(), good.end(), tooMany.begin());
  tooMany[8] = 200;
  // A template number that no resource has must fail with -1.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4321), nullptr, nullptr, 0), -1);
  // The program's own template by name and number; left alone, its default button answers.
  // (The first one also makes the system colours' brushes, which stay.)
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(129), nullptr, nullptr, 0), IDOK);
  omtest::pumpAll();
  // Counted only after the first dialog and a full pump, so the brushes that first dialog made are
  // already in the count and only objects leaked by the later calls would change it.
  const std::size_t objects = omgdi::GdiObjectTable::instance().size();
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(129), nullptr, nullptr, 0), IDOK);
  HWND modeless = CreateDialogParamA(nullptr, "ABOUT", nullptr, nullptr, 0);
  ASSERT_NE(modeless, nullptr);
  EXPECT_EQ(textOf(GetDlgItem(modeless, 2)), "Close");
  DestroyWindow(modeless);
  // The cast gives both list elements the same pointer type; without it the braced list could not
  // deduce one element type.
  for (const Bytes* bytes : {&unknown, static_cast<const Bytes*>(&tooMany)}) {
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, asTemplate(*bytes), nullptr, nullptr, 0), -1);
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, asTemplate(*bytes), nullptr, nullptr, 0),
              nullptr);
    // No top-level window may be left over from the failed creation.
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
  }
  omtest::pumpAll();
  EXPECT_EQ(omgdi::GdiObjectTable::instance().size(), objects);
}

// A template's font of any size, as a damaged resource or a script may give, costs the dialog
// little time and memory, template after template: sizes past what a screen shows are held,
// measuring renders no glyph, and what the fonts keep is bounded.
TEST_F(DialogTest, HugeFontSizesInTemplatesCostLittleTimeAndMemory)
{
  // Heap and clock are read before the loop so that both the time limit and the memory limit cover
  // all the templates.
  const std::size_t heapBefore = omtest::heapInUse();
  const std::clock_t start = std::clock();
  // Twelve sizes, from 9472 up to 64472 points in steps of 5000, every one far larger than a
  // screen can show.
  for (int points = 9472; points < 65536; points += 5000) {
    const Bytes bytes =
        compileDialog("DIALOG 1 0, 0, 60, 20 STYLE 0x90C80080 FONT " + std::to_string(points) +
                      ", \"Arial\"\n{ CONTROL \"Wide\", 5, STATIC, 0x50000000, 0, 0, 60, 20 }\n");
    HWND dialog = CreateDialogIndirectParamA(nullptr, asTemplate(bytes), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr) << points;
    UpdateWindow(dialog);
    omtest::pumpAll();
    DestroyWindow(dialog);
  }
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 1.0);
  const std::size_t heapAfter = omtest::heapInUse();
  // The limit is 48 MiB above the heap use before the loop; on failure the kept byte count is
  // printed.
  EXPECT_LT(heapAfter, heapBefore + (48u << 20)) << heapAfter - heapBefore << " bytes kept";
}

// ---------------------------------------------------------------- the start-up warning

int boxTicked = -1;
// Filled in by the warning procedure so the test can check the client size after the dialog has
// gone.
SIZE warningClient{};

INT_PTR CALLBACK warningProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  if (message == WM_INITDIALOG) {
    // Texts are set at initialisation because the template itself leaves these statics empty.
    SetDlgItemTextA(dialog, 101, "The screen is larger than 640 by 480.");
    SetDlgItemTextA(dialog, 103, "Check here to keep this message from reappearing.");
    RECT client;
    GetClientRect(dialog, &client);
    // The client rectangle starts at zero, so its right and bottom edges are the client width and
    // height.
    warningClient = SIZE{client.right, client.bottom};
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == 1 || LOWORD(wParam) == 2)) {
    // The box state is read before EndDialog, while the control still exists; commands other than
    // 1 and 2 fall through and return FALSE.
    boxTicked = static_cast<int>(IsDlgButtonChecked(dialog, 102));
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, StartUpWarningAnswers)
{
  const Bytes bytes = templateBytes("129");
  struct Case {
    const char* what;
    std::vector<Action> steps;
    const char* environment;
    INT_PTR result;
    int ticked;
    // Input that an input script holds for later: the setting answers before it comes.
    const char* script = nullptr;
  };
  const std::vector<Case> cases = {
      {"tick the box, then Continue", {click(102), click(1)}, nullptr, 1, 1},
      {"Space ticks the box it tabbed to",
       {key(VK_TAB), key(VK_TAB), key(VK_SPACE), key(VK_RETURN)},
       nullptr,
       1,
       1},
      {"Esc", {key(VK_ESCAPE)}, nullptr, 2, 0},
      {"the close box", {closeBox()}, nullptr, 2, 0},
      {"Enter", {key(VK_RETURN)}, nullptr, 1, 0},
      {"Tab to Quit, Enter", {key(VK_TAB), key(VK_RETURN)}, nullptr, 2, 0},
      {"no input: the default button", {}, nullptr, 1, 0},
      {"no input: the answer setting", {}, "2", 2, 0},
      {"no input: the setting ticks the box, then quits", {}, "2+102", 2, 1},
      {"without the setting the script's Esc comes", {}, nullptr, 2, 0, "at 300000 key Esc\n"},
      {"the setting goes before the script's later Esc", {}, "1+102", 1, 1, "at 600000 key Esc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer setting is only put in place for the cases that have one and is removed after
    // each call, so no later case sees it.
    if (c.environment != nullptr) setenv("OM_DIALOG_ANSWER", c.environment, 1);
    play(c.steps);
    std::string error;
    if (c.script != nullptr) {
      ASSERT_TRUE(host->parseInputScript(c.script, error)) << error;
    }
    // Reset to -1 so that a case in which the procedure never received command 1 or 2 shows up as
    // a mismatch.
    boxTicked = -1;
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, asTemplate(bytes), nullptr, &warningProcedure, 0),
              c.result);
    unsetenv("OM_DIALOG_ANSWER");
    // The script's Esc is still to come when the setting answered.
    EXPECT_EQ(host->scriptFinished(), c.script == nullptr || c.result == 2);
    EXPECT_EQ(boxTicked, c.ticked);
    // The expected client size, 360 by 195, is the same for every case, whatever input answered
    // it.
    EXPECT_EQ(warningClient.cx, 360);
    EXPECT_EQ(warningClient.cy, 195);
    // The host keeps a record of each dialog; the last entry is the one just closed.
    ASSERT_FALSE(host->dialogs().empty());
    EXPECT_EQ(host->dialogs().back().caption, "Velmora Trasko Adventures");
    EXPECT_EQ(host->dialogs().back().answer, c.result);
  }
}

// ---------------------------------------------------------------- the hidden layout copy

int fontHeight = 0;

INT_PTR CALLBACK layoutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  // Only the font message is handled; every other message returns FALSE, leaving it to the
  // dialog's default handling.
  if (message != WM_SETFONT) return FALSE;
  HDC dc = GetDC(dialog);
  // The font handle arrives in wParam; it is selected only long enough to read its metrics, and
  // the old object is put back before the device context is released.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(wParam));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  fontHeight = metrics.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return TRUE;
}

// One child control as seen on the screen: class, id, the low 16 style bits, text and screen
// rectangle.
struct ChildSeen {
  std::string className;
  int id;
  unsigned style;
  std::string text;
  RECT rect;
};

BOOL CALLBACK collectChild(HWND child, LPARAM param)
{
  // Class names longer than the buffer are cut by GetClassNameA.
  char name[127];
  GetClassNameA(child, name, sizeof name);
  RECT r;
  GetWindowRect(child, &r);
  reinterpret_cast<std::vector<ChildSeen>*>(param)->push_back(ChildSeen{
      // Only the low 16 style bits are kept, so the expected table compares the control's own
      // style bits and not the common window bits.
      name, GetDlgCtrlID(child), static_cast<unsigned>(GetWindowLongA(child, GWL_STYLE)) & 0xFFFF,
      textOf(child), r});
  // Returning TRUE keeps the enumeration going over all the children.
  return TRUE;
}

// A hidden, disabled copy lays the template out in dialog units of "MS Sans Serif" 8 (6 by
// 13): places relative to the screen, rounded as MulDiv rounds.
TEST_F(DialogTest, HiddenCopyReportsTheLayout)
{
  Bytes copy = templateBytes("129");
  DWORD style;
  // The first four bytes hold the style only in the plain template form; the value is copied
  // through memcpy rather than read through a cast pointer.
  std::memcpy(&style, copy.data(), 4);
  style = (style & ~WS_VISIBLE) | WS_DISABLED;
  std::memcpy(copy.data(), &style, 4);
  fontHeight = 0;
  HWND dialog = CreateDialogIndirectParamA(nullptr, asTemplate(copy), nullptr, &layoutProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  // The font height reported to the procedure is the 13 pixels the layout is based on.
  EXPECT_EQ(fontHeight, 13);
  EXPECT_FALSE(IsWindowVisible(dialog));
  std::vector<ChildSeen> seen;
  EnumChildWindows(dialog, &collectChild, reinterpret_cast<LPARAM>(&seen));
  const std::vector<ChildSeen> wanted = {
      {"Button", 1, 0x0000, "Continue", {306, 302, 381, 325}},
      {"Button", 2, 0x0000, "Quit", {408, 302, 483, 325}},
      {"Static", 101, 0x0000, "", {201, 153, 504, 249}},
      {"Button", 102, 0x0003, "", {167, 258, 185, 282}},
      {"Static", 103, 0x0000, "", {186, 263, 498, 294}},
  };
  // Children are compared in enumeration order, so the table's order is part of what is checked.
  ASSERT_EQ(seen.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    SCOPED_TRACE(wanted[i].id);
    EXPECT_EQ(seen[i].className, wanted[i].className);
    EXPECT_EQ(seen[i].id, wanted[i].id);
    EXPECT_EQ(seen[i].style, wanted[i].style);
    EXPECT_EQ(seen[i].text, wanted[i].text);
    EXPECT_EQ(seen[i].rect.left, wanted[i].rect.left);
    EXPECT_EQ(seen[i].rect.top, wanted[i].rect.top);
    EXPECT_EQ(seen[i].rect.right, wanted[i].rect.right);
    EXPECT_EQ(seen[i].rect.bottom, wanted[i].rect.bottom);
  }
  // Four horizontal dialog units make one average character width and eight vertical units one
  // character height, so the mapped rectangle should be exactly 6 by 13.
  RECT units{0, 0, 4, 8};
  EXPECT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.right, 6);
  EXPECT_EQ(units.bottom, 13);
  // The system-wide base units, 8 by 16, differ from the dialog's own 6 by 13, which come from its
  // template font.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  EXPECT_TRUE(DestroyWindow(dialog));

  // An ordinal title keeps 0xFF, low, high: the bitmap id is in its second and third bytes.
  HWND looks =
      CreateDialogIndirectParamA(nullptr, asTemplate(templateBytes("LOOKS")), nullptr, nullptr, 0);
  ASSERT_NE(looks, nullptr);
  EXPECT_EQ(textOf(GetDlgItem(looks, 31)), std::string("\xFF\x2C\x01", 3));
  DestroyWindow(looks);
}

// ---------------------------------------------------------------- the assessment dialogs

struct ExitSeen {
  // Whether the owner was still enabled when the font arrived; the test expects it already
  // disabled.
  bool ownerEnabledAtFont = true;
  // True if the font message came before initialisation.
  bool fontBeforeInit = false;
  // Set by WM_INITDIALOG, so the font handler can tell which of the two came first.
  bool initSeen = false;
} exitSeen;

INT_PTR CALLBACK exitProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  switch (message) {
    case WM_SETFONT:
      exitSeen.ownerEnabledAtFont = IsWindowEnabled(GetParent(dialog)) != FALSE;
      exitSeen.fontBeforeInit = !exitSeen.initSeen;
      return TRUE;
    case WM_INITDIALOG: {
      exitSeen.initSeen = true;
      RECT r;
      GetWindowRect(dialog, &r);
      // Centres the dialog on a 640 by 480 screen; a 200 by 100 dialog goes to (220, 190).
      SetWindowPos(dialog, nullptr, (640 - (r.right - r.left)) / 2, (480 - (r.bottom - r.top)) / 2,
                   0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
      return TRUE;
    }
    case WM_COMMAND:
      // Command 10 answers 1 and command 11 answers 0; any other command is consumed without
      // ending the dialog.
      if (LOWORD(wParam) == 10) EndDialog(dialog, 1);
      if (LOWORD(wParam) == 11) EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Owned by the stage: the stage is disabled before the dialog is made and comes back, active,
// before the dialog goes. The order of the stage's messages is the one a Win32 program shows:
// WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE(FALSE); deactivation when the dialog shows;
// WM_ENTERIDLE while it waits; WM_ENABLE(TRUE), activation and the focus back at the end.
TEST_F(DialogTest, ExitDialogOwnedByTheStage)
{
  HWND stage = omtest::makeTopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480});
  omtest::pumpAll();
  const Bytes bytes = templateBytes("EXIT_GAME_DIALOG");
  struct Case {
    const char* what;
    std::vector<Action> steps;
    INT_PTR result;
  };
  const std::vector<Case> cases = {
      {"Y", {key('Y')}, 1},
      {"Alt+Y", {altKey('Y')}, 1},
      {"n", {key('N')}, 0},
      {"click No", {click(11)}, 0},
      {"Tab, Space", {key(VK_TAB), key(VK_SPACE)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool dialogAliveAtEnable = false;
    log.clear();
    // When the stage is re-enabled, GetLastActivePopup returns the stage itself if no popup
    // remains, so the check proves the dialog still exists at that moment.
    log.override = [&](const omtest::Seen& seen, bool&) -> LRESULT {
      if (seen.message == WM_ENABLE && seen.wParam == TRUE)
        dialogAliveAtEnable =
            IsWindow(GetLastActivePopup(stage)) && GetLastActivePopup(stage) != stage;
      return 0;
    };
    exitSeen = ExitSeen{};
    std::vector<Action> steps = c.steps;
    // The first idle step runs once the dialog waits for input and checks that the stage is by
    // then disabled and no longer active.
    steps.insert(steps.begin(), [&] {
      EXPECT_FALSE(IsWindowEnabled(stage));
      EXPECT_NE(GetActiveWindow(), stage);
    });
    play(steps);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, asTemplate(bytes), stage, &exitProcedure, 0),
              c.result);
    log.override = nullptr;
    EXPECT_FALSE(exitSeen.ownerEnabledAtFont);
    EXPECT_TRUE(exitSeen.fontBeforeInit);
    EXPECT_TRUE(dialogAliveAtEnable);
    EXPECT_TRUE(IsWindowEnabled(stage));
    EXPECT_EQ(GetActiveWindow(), stage);
    EXPECT_EQ(GetFocus(), stage);
    // Keeps only these messages, and only those sent to the stage, in the order they arrived.
    std::vector<UINT> order = log.only(
        {WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}, stage);
    EXPECT_EQ(order,
              (std::vector<UINT>{WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE, WM_NCACTIVATE, WM_ACTIVATE,
                                 WM_ENABLE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    // At least one idle message must reach the owner while the modal loop waits.
    EXPECT_GE(log.count(WM_ENTERIDLE, stage), 1);
  }
}

// Both the initial radio choices and the results of the sound dialog.
int effects = 1, music = 1, voice = 1;

INT_PTR CALLBACK soundProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  if (message == WM_INITDIALOG) {
    // Each pair is checked from the current flags: the first id of a pair means on, the second
    // means off.
    CheckRadioButton(dialog, 12, 13, effects == 1 ? 12 : 13);
    CheckRadioButton(dialog, 14, 15, music == 1 ? 14 : 15);
    CheckRadioButton(dialog, 16, 17, voice == 1 ? 16 : 17);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case 1:
      // Only the first button of each pair is read; when the second is checked the flag becomes 0.
      effects = IsDlgButtonChecked(dialog, 12) == BST_CHECKED ? 1 : 0;
      music = IsDlgButtonChecked(dialog, 14) == BST_CHECKED ? 1 : 0;
      voice = IsDlgButtonChecked(dialog, 16) == BST_CHECKED ? 1 : 0;
      EndDialog(dialog, 1);
      return TRUE;
    case 2:
      EndDialog(dialog, 2);
      return TRUE;
    default:
      // Returning TRUE consumes the radio clicks so they never end the dialog.
      return TRUE;  // the radio buttons' clicks
  }
}

// Radio pairs by arrows (automatic radios follow the focus) and by clicks; OK stores, Cancel
// does not.
TEST_F(DialogTest, SoundDialogRadios)
{
  HWND stage = omtest::makeTopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
  const Bytes bytes = templateBytes("SOUND_DIALOG");
  struct Case {
    const char* what;
    std::vector<Action> steps;
    std::array<int, 3> flags;
  };
  const std::vector<Case> cases = {
      {"arrow to Off, OK", {key(VK_RIGHT), click(1)}, {0, 1, 1}},
      {"arrow there and back, Enter", {key(VK_DOWN), key(VK_UP), key(VK_RETURN)}, {1, 1, 1}},
      {"clicks, OK", {click(15), click(17), click(1)}, {1, 0, 0}},
      {"Tab to music, arrow, Enter", {key(VK_TAB), key(VK_RIGHT), key(VK_RETURN)}, {1, 0, 1}},
      {"clicks, Cancel", {click(13), click(15), click(2)}, {1, 1, 1}},
      {"clicks, Esc", {click(13), key(VK_ESCAPE)}, {1, 1, 1}},
      {"click, Alt+O", {click(17), altKey('O')}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before each case because the procedure changes the flags only on OK, and a Cancel case
    // must see them unchanged.
    effects = music = voice = 1;
    play(c.steps);
    // The dialog's answer is not checked here; only the stored flags are.
    DialogBoxIndirectParamA(nullptr, asTemplate(bytes), stage, &soundProcedure, 0);
    EXPECT_EQ((std::array<int, 3>{effects, music, voice}), c.flags);
  }
}

std::unique_ptr<omuser::Cursor> appIconLoader(HINSTANCE, LPCSTR name, bool icon)
{
  // Only a named resource "OM_APP_ICON" asked for as an icon is made; integer ids, other names and
  // cursor requests get null.
  if (IS_INTRESOURCE(name) || std::string(name) != "OM_APP_ICON" || !icon) return nullptr;
  auto made = std::make_unique<omuser::Cursor>();
  made->width = made->height = 32;
  // All 1024 pixels get one value, which the About test later reads back from the screen as green
  // 255 and red 0.
  made->pixels.assign(32 * 32, 0xFF00FF00u);
  return made;
}

INT_PTR CALLBACK aboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  // Returning TRUE from initialisation leaves the focus choice to the dialog.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) {
    // Any command ends the dialog with the command's id as its answer.
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The About dialog shows the program's icon "OM_APP_ICON" at the icon's size; left alone it is
// answered by its default button, and recorded.
TEST_F(DialogTest, AboutShowsTheApplicationIcon)
{
  omuser::setCursorResourceLoader(&appIconLoader);
  HWND stage = omtest::makeTopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
  HWND iconControl = nullptr;
  COLORREF iconPixel = 0;
  play({[&] {
    iconControl = GetWindow(GetActiveWindow(), GW_CHILD);
    RECT r;
    GetWindowRect(iconControl, &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    HDC screen = GetDC(nullptr);
    iconPixel = GetPixel(screen, r.left + 10, r.top + 10);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(textOf(iconControl), "OM_APP_ICON");
  }});
  // The module handle is passed so that the icon control's resource request goes through the
  // loader set above.
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
  EXPECT_EQ(DialogBoxIndirectParamA(module, asTemplate(templateBytes("ABOUT")), stage,
                                    &aboutProcedure, 0),
            1);
  omuser::setCursorResourceLoader(nullptr);
  EXPECT_NE(iconControl, nullptr);
  EXPECT_EQ(GetGValue(iconPixel), 255);
  EXPECT_EQ(GetRValue(iconPixel), 0);
  // Exactly one record means the host's dialog list holds only this test's dialog.
  ASSERT_EQ(host->dialogs().size(), 1u);
  EXPECT_EQ(host->dialogs()[0].defaultId, 1);
  // The About dialog's template gives four controls, and the recorded entry must list all of them.
  EXPECT_EQ(host->dialogs()[0].controls.size(), 4u);
}

// ---------------------------------------------------------------- message boxes

// A message box is a dialog in the screen: the buttons of its style, Enter for its default
// button, Esc for Cancel (or OK when that is all it has), mnemonics; a quit message ends it
// and stays queued.
TEST_F(DialogTest, MessageBoxKeysAndLook)
{
  HWND stage = omtest::makeTopLevel(WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
  struct Case {
    UINT style;
    std::vector<Action> steps;
    int answer;
    std::vector<int> buttons;
  };
  // PostQuitMessage(3) queues WM_QUIT with exit code 3; the box must end with answer 0, and the
  // message must still be waiting afterwards.
  const Action quit = [] { PostQuitMessage(3); };
  const std::vector<Case> cases = {
      {MB_OK, {key(VK_ESCAPE)}, IDOK, {IDOK}},
      {MB_OKCANCEL, {key(VK_ESCAPE)}, IDCANCEL, {IDOK, IDCANCEL}},
      {MB_OKCANCEL | MB_DEFBUTTON2, {key(VK_RETURN)}, IDCANCEL, {IDOK, IDCANCEL}},
      {MB_YESNO | MB_ICONQUESTION, {key(VK_ESCAPE), key('N')}, IDNO, {IDYES, IDNO}},
      {MB_YESNOCANCEL, {click(IDNO)}, IDNO, {IDCANCEL, IDYES, IDNO}},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, {altKey('I')}, IDIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
      {MB_RETRYCANCEL, {quit}, 0, {IDCANCEL, IDRETRY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::vector<int> seenButtons;
    COLORREF face = 0;
    std::string shown;
    std::vector<Action> steps = c.steps;
    steps.insert(steps.begin(), [&] {
      HWND box = GetActiveWindow();
      // Ids 1 through 7 are tried in order, so Yes/No/Cancel comes out as {IDCANCEL, IDYES, IDNO},
      // that is 2, 6, 7, whatever the buttons' order on the screen.
      for (int id = IDOK; id <= IDNO; ++id)  // in the order of their ids
        if (GetDlgItem(box, id) != nullptr) seenButtons.push_back(id);
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == 0xFFFF) shown += textOf(child);
      // Two pixels inside the client area lie on the box's face, away from any frame.
      POINT corner{2, 2};
      ClientToScreen(box, &corner);
      HDC screen = GetDC(nullptr);
      face = GetPixel(screen, corner.x, corner.y);
      ReleaseDC(nullptr, screen);
    });
    play(steps);
    EXPECT_EQ(MessageBoxA(stage, "Do you want to start a new player?", "Start New Player", c.style),
              c.answer);
    EXPECT_EQ(seenButtons, c.buttons);
    EXPECT_NE(shown.find("Do you want to start a new player?"), std::string::npos);
    EXPECT_TRUE(sameColor(face, GetSysColor(COLOR_BTNFACE)));
    // The host's record of message boxes must hold the same answer as the call returned.
    EXPECT_EQ(host->messageBoxes().back().answer, c.answer);
  }
  MSG msg;
  // The quit posted during the last case must still be queued after MessageBoxA returns.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

// ---------------------------------------------------------------- looks

COLORREF screenPixel(HWND control, int x, int y)
{
  RECT client;
  GetClientRect(control, &client);
  // A negative offset counts back from the far edge: with a client width of 75, x = -1 samples
  // column 74.
  POINT p{x < 0 ? client.right + x : x, y < 0 ? client.bottom + y : y};
  ClientToScreen(control, &p);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

// Every control state against the look rules: push buttons raised (light and highlight over
// dark shadow and shadow), the default one framed in black, a pressed one black over shadow;
// check boxes and radio buttons sunken with a white inside and a black mark (grey for the
// third state, face inside while pressed); group boxes and statics etched, framed or filled.
TEST_F(DialogTest, ControlLooks)
{
  HWND dialog =
      CreateDialogIndirectParamA(nullptr, asTemplate(templateBytes("LOOKS")), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  omtest::pumpAll();
  struct Case {
    const char* what;
    int id;
    std::function<void(HWND)> setUp;
    std::vector<std::array<int, 3>> pixels;  // x, y (negative: from the far edge), colour
  };
  auto none = [](HWND) {};
  auto check = [](int state) {
    return [state](HWND c) { SendMessageA(c, BM_SETCHECK, state, 0); };
  };
  auto press = [](HWND c) { SendMessageA(c, BM_SETSTATE, TRUE, 0); };
  const std::vector<Case> cases = {
      {"push",
       20,
       none,
       {{0, 0, COLOR_3DLIGHT},
        {-1, -1, COLOR_3DDKSHADOW},
        {1, 1, COLOR_BTNHIGHLIGHT},
        {-2, -2, COLOR_BTNSHADOW},
        {2, 2, COLOR_BTNFACE}}},
      {"default",
       21,
       none,
       {{0, 0, COLOR_WINDOWFRAME},
        {-1, -1, COLOR_WINDOWFRAME},
        {1, 1, COLOR_3DLIGHT},
        {2, 2, COLOR_BTNHIGHLIGHT},
        {-2, -2, COLOR_3DDKSHADOW}}},
      {"pressed",
       20,
       press,
       {{0, 0, COLOR_WINDOWFRAME},
        {1, 1, COLOR_BTNSHADOW},
        {-2, -2, COLOR_BTNSHADOW},
        {2, 2, COLOR_BTNFACE}}},
      {"check box",
       22,
       none,
       {{0, 3, COLOR_BTNSHADOW},
        {1, 4, COLOR_3DDKSHADOW},
        {12, 15, COLOR_BTNHIGHLIGHT},
        {11, 14, COLOR_3DLIGHT},
        {6, 9, COLOR_WINDOW}}},
      {"checked", 22, check(BST_CHECKED), {{6, 9, COLOR_BTNTEXT}, {3, 6, COLOR_WINDOW}}},
      {"check box pressed", 22, press, {{6, 9, COLOR_BTNFACE}}},
      {"third state",
       23,
       check(BST_INDETERMINATE),
       {{3, 6, COLOR_BTNFACE}, {6, 9, COLOR_BTNSHADOW}}},
      {"radio",
       24,
       none,
       {{5, 8, COLOR_WINDOW}, {0, 8, COLOR_BTNSHADOW}, {11, 8, COLOR_BTNHIGHLIGHT}}},
      {"radio checked", 24, check(BST_CHECKED), {{5, 8, COLOR_BTNTEXT}, {4, 7, COLOR_WINDOW}}},
      {"group box",
       25,
       none,
       {{0, 6, COLOR_BTNSHADOW}, {1, 7, COLOR_BTNHIGHLIGHT}, {0, 0, COLOR_BTNFACE}}},
      {"black frame", 29, none, {{0, 0, COLOR_WINDOWFRAME}, {-1, -1, COLOR_WINDOWFRAME}}},
      {"white rectangle", 30, none, {{5, 5, COLOR_BTNHIGHLIGHT}}},
      {"focus moves the default look",
       20,
       [](HWND c) { SetFocus(c); },
       {{0, 0, COLOR_WINDOWFRAME}, {2, 2, COLOR_BTNHIGHLIGHT}}},
  };
  // The focus starts on a check box: the default button keeps its look.
  SetFocus(GetDlgItem(dialog, 22));
  // Every case sets a state, pumps so the control repaints, checks its pixels, then resets the
  // state so the next case starts plain.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND control = GetDlgItem(dialog, c.id);
    c.setUp(control);
    omtest::pumpAll();
    for (const auto& [x, y, color] : c.pixels) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_TRUE(sameColor(screenPixel(control, x, y), GetSysColor(color)));
    }
    // Pressed state and check are both cleared, since a case may have set either; only the focus
    // set by the last case is left as it is.
    SendMessageA(control, BM_SETSTATE, FALSE, 0);
    SendMessageA(control, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  // With the focus on a plain button, the default one looks plain, and the focus rectangle
  // inverts the face.
  EXPECT_TRUE(
      sameColor(screenPixel(GetDlgItem(dialog, 21), 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT)));
  // Inverting the face through the focus rectangle must bring the red channel under 80 at (4, 4).
  EXPECT_LT(GetRValue(screenPixel(GetDlgItem(dialog, 20), 4, 4)), 80);
  // An automatic three-state box clicks through its states.
  HWND three = GetDlgItem(dialog, 23);
  std::vector<LRESULT> states;
  // Each BM_CLICK on the automatic three-state box moves it one state on, so three clicks from
  // unchecked visit checked, indeterminate and unchecked.
  for (int i = 0; i < 3; ++i) {
    SendMessageA(three, BM_CLICK, 0, 0);
    states.push_back(SendMessageA(three, BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  DestroyWindow(dialog);
}

// Static texts show exactly what DrawTextA draws in the same rectangle with the same font.
TEST_F(DialogTest, StaticTextsAsDrawText)
{
  HWND dialog =
      CreateDialogIndirectParamA(nullptr, asTemplate(templateBytes("LOOKS")), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  omtest::pumpAll();
  const std::vector<std::pair<int, UINT>> cases = {
      {26, DT_LEFT | DT_WORDBREAK},
      {27, DT_CENTER | DT_WORDBREAK},
      {28, DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX},
  };
  HDC screen = GetDC(nullptr);
  for (const auto& [id, format] : cases) {
    SCOPED_TRACE(id);
    HWND control = GetDlgItem(dialog, id);
    RECT r;
    GetClientRect(control, &r);
    // A memory bitmap of the control's client size serves as the reference drawing, made with the
    // control's own font and colours.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    FillRect(memory, &r, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ oldFont =
        SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, GetSysColor(COLOR_WINDOWTEXT));
    const std::string text = textOf(control);
    RECT measured = r;
    // The measurement goes into a copy, so the real draw still uses the full client rectangle.
    DrawTextA(memory, text.c_str(), -1, &measured, format | DT_CALCRECT);
    DrawTextA(memory, text.c_str(), -1, &r, format);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    int differing = 0, inked = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) {
        const COLORREF wanted = GetPixel(memory, x, y);
        // Pixels are compared exactly, not with sameColor, because both drawings go through the
        // same code to the same screen format.
        differing += wanted != GetPixel(screen, origin.x + x, origin.y + y);
        inked += !sameColor(wanted, GetSysColor(COLOR_BTNFACE));
      }
    EXPECT_EQ(differing, 0);
    // Requiring more than 20 inked pixels keeps an empty static from passing the comparison.
    EXPECT_GT(inked, 20);
    if (id == 26) {
      // More than 13 pixels, the height of one line, shows that the left-aligned text wrapped.
      EXPECT_GT(measured.bottom - measured.top, 13);  // wrapped over lines
    }
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  ReleaseDC(nullptr, screen);
  DestroyWindow(dialog);
}

// DrawTextA: the lines of a word break, one line, and an "&" that underlines the letter after
// it ("&&" is an ampersand).
TEST_F(DialogTest, DrawTextLinesAndUnderlines)
{
  HDC screen = GetDC(nullptr);
  // A negative height asks for a character height of 11 pixels, not counting internal leading.
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(screen, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  SIZE word{};
  GetTextExtentPoint32A(screen, "three", 5, &word);
  struct Case {
    const char* text;
    UINT format;
    int width;
    int lines;
  };
  const std::vector<Case> cases = {
      {"one two three", DT_WORDBREAK, static_cast<int>(word.cx) + 2, 3},
      {"one two three", DT_SINGLELINE, 10, 1},
      {"one\ntwo\r\nthree", 0, 500, 3},
      {"averyveryverylongword", DT_WORDBREAK, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RECT r{0, 0, c.width, 0};
    // DrawTextA returns the text height, which must equal the line count times the font height, as
    // must the rectangle's bottom.
    EXPECT_EQ(DrawTextA(screen, c.text, -1, &r, c.format | DT_CALCRECT),
              c.lines * metrics.tmHeight);
    EXPECT_EQ(r.bottom, c.lines * metrics.tmHeight);
  }
  // The underline lies one pixel under the base line, under the marked letter only.
  RECT area{0, 0, 200, 40};
  FillRect(screen, &area, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(screen, TRANSPARENT);
  SetTextColor(screen, RGB(0, 0, 0));
  RECT line = area;
  // "&&" draws one ampersand and "&Y" underlines Y, so the drawn text reads "A&B Yes".
  DrawTextA(screen, "A&&B &Yes", -1, &line, DT_LEFT | DT_SINGLELINE);
  SIZE before{}, letter{};
  GetTextExtentPoint32A(screen, "A&B ", 4, &before);
  GetTextExtentPoint32A(screen, "A&B Y", 5, &letter);
  // The base line lies tmAscent pixels below the top, so the underline row is one pixel lower.
  const int row = metrics.tmAscent + 1;
  int underlined = 0;
  for (int x = 0; x < 200; ++x)
    if (GetPixel(screen, x, row) == RGB(0, 0, 0)) {
      ++underlined;
      EXPECT_GE(x, before.cx);
      EXPECT_LT(x, letter.cx);
    }
  // Every underline pixel lies under Y, between the widths of "A&B " and "A&B Y", and every column
  // of Y is inked.
  EXPECT_EQ(underlined, letter.cx - before.cx);
  // The stock font goes back into the screen context before the created font is deleted, so the
  // context never holds a deleted object.
  SelectObject(screen, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
}

}  // namespace
