/*
 * Declares the window-manager half of the Win32-shaped layer: message numbers, style and flag
 * bits, the records passed with messages, and the calls that make windows, run the message queue,
 * paint, handle focus and input, and drive menus, dialogs and message boxes. Control runs as on
 * Windows: a window class registered with a WNDPROC gives CreateWindowExA its procedure,
 * PostMessageA queues messages, and GetMessageA or PeekMessageA take them out. TranslateMessage
 * then turns key presses into characters, and DispatchMessageA hands each message to the
 * procedure. Painting pairs BeginPaint with EndPaint and GetDC with ReleaseDC. Modal dialogs and
 * message boxes run until EndDialog or a button ends them; under the headless backend their
 * answers are the ids below.
 */
#pragma once

// Windows, messages, input, cursors, menus and message boxes of our Win32-shaped layer.
#include "windef.h"

// Receives every message DispatchMessageA, SendMessageA or CallWindowProcA delivers to a window;
// its LRESULT is what SendMessageA hands back to the sender.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Called by EnumChildWindows once per child with the caller's LPARAM; as on Windows, answering
// FALSE ends the walk early.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// A dialog's own procedure, called ahead of the default dialog handling; its INT_PTR says whether
// it handled the message, so a real result goes through the window word at DWLP_MSGRESULT.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---- Messages ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_ENDSESSION 0x0016
// PostQuitMessage queues this with the exit code in wParam; GetMessageA answers FALSE when it
// takes it, which ends the usual while loop around GetMessageA.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// First and last numbers for the filter of GetMessageA and PeekMessageA: passing WM_KEYFIRST and
// WM_KEYLAST takes 0x100 to 0x108, the nine key and character messages, system ones included.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
// Posted by TranslateMessage from a WM_KEYDOWN that makes a character, so a loop that skips
// TranslateMessage sees keys but never characters.
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
// WM_MOUSEFIRST to WM_MOUSELAST (0x200 to 0x209) hold the move and the down, up and double-click
// of three buttons; WM_PARENTNOTIFY at 0x210 and the menu-loop messages at 0x211 and 0x212 fall
// outside that filter.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
// Numbers from here up are private to a window class; DM_GETDEFID and DM_SETDEFID below are
// WM_USER + 0 and + 1, that is 0x400 and 0x401.
#define WM_USER 0x0400
#define WM_GETDLGCODE 0x0087
#define WM_NEXTDLGCTL 0x0028
#define WM_ENTERIDLE 0x0121
// The seven colour requests run without a gap from 0x132 to 0x138, one per kind of control.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define MSGF_DIALOGBOX 0

// ---- Dialogs ----
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Both bits together, 0x40 | 0x08 = 0x48, so a test for DS_SETFONT alone is also true for
// DS_SHELLFONT.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// The marker DM_GETDEFID's answer carries in its high word when the dialog has a default button;
// the button's id is in the low word.
#define DC_HASDEFID 0x534B
// Bits a control answers to WM_GETDLGCODE, ORed together; DLGC_WANTALLKEYS and DLGC_WANTMESSAGE
// share the value 4, so an answer cannot tell them apart.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
// Byte offsets into a dialog's extra window bytes, for GetWindowLongPtrA and SetWindowLongPtrA:
// each slot starts where the one before ends. Where LRESULT and pointers take 8 bytes this gives
// 0, 8 and 16; where they take 4, it gives 0, 4 and 8.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT)))
#define DWLP_USER (DWLP_DLGPROC + static_cast<int>(sizeof(void*)))
#define DWL_MSGRESULT DWLP_MSGRESULT
// The extra window bytes a dialog class needs to hold the three slots above: 24 where LRESULT,
// pointers and LONG_PTR take 8 bytes each, 12 where they take 4.
#define DLGWINDOWEXTRA (DWLP_USER + static_cast<int>(sizeof(LONG_PTR)))

// Buttons.
#define BS_PUSHBUTTON 0x00000000L
// Kinds of button, held in the low four bits of the style; they are numbers to compare, not bits
// to test, since BS_AUTOCHECKBOX (3) contains the bits of BS_DEFPUSHBUTTON (1) and BS_CHECKBOX
// (2).
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
// Mask the style before comparing its kind: BS_AUTOCHECKBOX | BS_LEFTTEXT is 0x23, and 0x23 &
// BS_TYPEMASK gives 3, BS_AUTOCHECKBOX.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
// UNCHECKED, CHECKED and INDETERMINATE are check states 0 to 2; PUSHED and FOCUS are separate bits
// above them, so a state word must be masked before it is compared with a check state.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Codes a button puts in the high word of WM_COMMAND's wParam, with its control id in the low
// word.
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

// Scroll requests (the low word of WM_HSCROLL and WM_VSCROLL).
#define SB_LINEUP 0
// The request is the low word of WM_HSCROLL's and WM_VSCROLL's wParam; for SB_THUMBPOSITION and
// SB_THUMBTRACK the high word holds the position.
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// Statics.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Five bits, because the kinds reach 0x12: SS_ETCHEDFRAME | SS_NOPREFIX is 0x92, and 0x92 &
// SS_TYPEMASK gives 0x12 again; a four-bit mask would have given 2, SS_RIGHT.
#define SS_TYPEMASK 0x0000001FL
// A flag outside SS_TYPEMASK, so it may be combined with any kind.
#define SS_NOPREFIX 0x00000080L

// System colours.
#define COLOR_SCROLLBAR 0
// Indices for GetSysColor and GetSysColorBrush, running 0 to 24 without a gap.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// The 3D names are aliases of the button slots (15, 16 and 20), so a colour read under either name
// is the same entry.
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT

// DrawTextA.
#define DT_TOP 0x00000000
// Top and left alignment are the value 0, what a format with no alignment bit gets.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// Measures instead of drawing: the rectangle passed in is adjusted to the text's extent.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// Each edge is an outer and an inner border bit: RAISED is 0x1 | 0x4 = 0x5, SUNKEN 0xA, ETCHED 0x6
// and BUMP 0x9.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
// All four sides, 0xF; BF_MIDDLE and BF_ADJUST are separate bits that may be added to it.
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_ADJUST 0x2000

// List box messages.
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_DIR 0x018D
// The failure answer of list box messages, -1, which no valid index or count takes.
#define LB_ERR (-1)
#define DDL_READWRITE 0x0000
#define DDL_DIRECTORY 0x0010

// ---- Window styles ----
#define WS_OVERLAPPED 0x00000000L
// WS_OVERLAPPED is 0, so a window is overlapped whenever neither WS_POPUP nor WS_CHILD is set.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// WS_BORDER | WS_DLGFRAME, 0x800000 | 0x400000 = 0xC00000: a test of style & WS_BORDER is true for
// every captioned window.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// WS_GROUP shares its bit with WS_MINIMIZEBOX, and WS_TABSTOP with WS_MAXIMIZEBOX; what the bit
// means depends on whether the window is a control in a dialog or a frame window.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Works out to 0x00CF0000: the caption (0xC00000) plus the system menu, sizing frame and both box
// bits (0x80000, 0x40000, 0x20000 and 0x10000).
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// Works out to 0x80880000.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
// Bits for the exStyle argument of CreateWindowExA, not for the style word.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L

// Class styles.
#define CS_VREDRAW 0x0001
// Bits for the style field of WNDCLASSA and WNDCLASSEXA; they hold for every window of the class.
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// The most negative int, 0x80000000, given for x, y, width or height to let the window system
// choose.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
// HWND_DESKTOP and HWND_TOP are both the null handle; the other three are small numbers cast to
// HWND and passed as insertAfter to SetWindowPos, never real windows.
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// Window words.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
#define GCL_STYLE (-26)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HBRBACKGROUND (-10)

// GetWindow.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// ShowWindow.
#define SW_HIDE 0
// SW_NORMAL and SW_SHOWNORMAL are both 1, and SW_MAXIMIZE and SW_SHOWMAXIMIZED both 3, so a stored
// command cannot tell the two names apart.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define SWP_NOSIZE 0x0001
// Flags that leave parts of the window as they are; SWP_NOSIZE | SWP_NOMOVE (3) changes only the
// z-order, making x, y, cx and cy go unused.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// WM_SIZE.
#define SIZE_RESTORED 0
// The kind of change WM_SIZE reports in its wParam.
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_ACTIVATE.
#define WA_INACTIVE 0
// The state in the low word of WM_ACTIVATE's wParam; WA_INACTIVE, 0, is the window losing
// activation.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE answers.
#define MA_ACTIVATE 1
// What a window answers to WM_MOUSEACTIVATE: whether the click activates it and whether the click
// is then thrown away.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// Hit-test codes.
#define HTERROR (-2)
// Answers of WM_NCHITTEST for the part of a window under a point; the negative codes and HTNOWHERE
// stand for no part of this window.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// System commands.
#define SC_SIZE 0xF000
// Commands carried in WM_SYSCOMMAND's wParam.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

// Mouse key state in wParam.
#define MK_LBUTTON 0x0001
// Bits ORed into the wParam of mouse messages, one for each button or modifier held at the time of
// the event.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// MsgWaitForMultipleObjects: what in the queue ends the wait.
#define QS_POSTMESSAGE 0x0008
// wakeMask bits for MsgWaitForMultipleObjects.
#define QS_ALLPOSTMESSAGE 0x0100

// PeekMessage.
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is 0, so a PeekMessageA call without PM_REMOVE leaves the message in the queue for
// the next call.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
// Flags come in opposite pairs (INVALIDATE and VALIDATE, ERASE and NOERASE, FRAME and NOFRAME);
// RDW_UPDATENOW and RDW_ERASENOW make the drawing happen inside the call.
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ---- Virtual keys ----
#define VK_LBUTTON 0x01
// Letter and digit keys have no names here: their codes are the uppercase letter and digit
// character codes, such as 'A' for the A key.
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// The keypad digits run on from here: keypad n is VK_NUMPAD0 + n, up to 0x69, which is why
// VK_MULTIPLY follows at 0x6A.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is VK_F1 + n - 1: F5 is 0x70 + 4 = 0x74, and F12 is 0x7B.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Left and right versions of Shift, Ctrl and Alt; VK_SHIFT, VK_CONTROL and VK_MENU stand for
// either side.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// Punctuation keys, named by position and not by character; the character each gives depends on
// the keyboard layout (HeadlessHost::typeText types on the US layout).
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// ---- System metrics ----
#define SM_CXSCREEN 0
// Indices for GetSystemMetrics; X and Y forms of the same size are usually next to each other.
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
// The fixed-frame and size-frame names are aliases of the dialog-frame and frame indices, so they
// answer the same numbers.
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CMOUSEBUTTONS 43
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// ---- Cursors and icons ----
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// Cursor and icon ids overlap (IDC_ARROW and IDI_APPLICATION are both 32512); LoadCursorA and
// LoadIconA tell them apart, so each must be passed to its own loader.
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IMAGE_BITMAP 0
// The type argument of LoadImageA, which decides what kind of handle its answer is.
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
// A shared image is handed out by the system again for each load, so the caller must not destroy
// it.
#define LR_SHARED 0x8000

// ---- Message boxes ----
#define MB_OK 0x00000000L
// The buttons are a number in the low four bits of the style, with MB_OK being 0; the icon is the
// next four bits and the default button the four after that.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
// Split a style with the masks: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, which gives
// buttons 4, icon 0x20 and default 0x100, that is the second button, No.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
// The buttons' ids: MessageBoxA answers one of them, and HeadlessHost's queued answers and
// OM_MSGBOX_ANSWER name buttons by these numbers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// ---- Menus ----
#define MF_INSERT 0x00000000L
// Several flag names share bits: MF_CHANGE and MF_HILITE are both 0x80, and MF_APPEND and
// MF_OWNERDRAW are both 0x100, so a flag word means different things to different calls.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
// MF_BYCOMMAND, MF_ENABLED, MF_UNCHECKED and MF_STRING are 0, the case a call gets when it has
// none of their opposite bits.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_OWNERDRAW 0x00000100L
#define MF_HILITE 0x00000080L
#define MF_SYSMENU 0x00002000L
#define MF_MOUSESELECT 0x00008000L
// Flags of TrackPopupMenu; TPM_LEFTALIGN is 0.
#define TPM_LEFTALIGN 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_RETURNCMD 0x0100L
#define TPM_NONOTIFY 0x0080L

// ---- Structures ----
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // The time the message was posted, with the cursor position pt at that time; GetMessageTime and
  // GetMessagePos give these for the last message taken.
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

// A class's procedure, extra bytes per class and per window, and defaults for each of its windows;
// RegisterClassA takes it by pointer.
typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
  // The size of the record, set by the caller to sizeof(WNDCLASSEXA) before it is passed.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *LPWNDCLASSEXA;

// The order is cy, cx, y, x, the reverse of CreateWindowExA's arguments, so an aggregate
// initialiser must follow the fields and not the call.
typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

// Filled by BeginPaint and given back to EndPaint; rcPaint is the part of the window that needs
// drawing.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// The new place and size a window is moved to, with the SWP flags that say which parts count.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

#pragma pack(push, 2)
// Packed to 2-byte alignment, so each of the two records is 18 bytes with no padding, matching the
// word-aligned layout of dialog templates in resource bytes.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
// One control of a template; CDIT in the header gives how many of these follow it.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)

// ---- Classes and windows ----
typedef WORD ATOM;

// ATOM is a WORD, so a registered class is known by a 16-bit number.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
// The version without extended styles: it passes 0 as exStyle and the remaining arguments
// unchanged.
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, a) \
  CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, a)
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls a procedure kept from an earlier GetWindowLongPtrA(GWLP_WNDPROC), so that a subclassed
// window's procedure can hand on messages it leaves alone.
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam);
// Grows a client rectangle by the frame and caption the style adds, giving the window size to ask
// for.
BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsZoomed(HWND window);
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND window);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// A batch of moves: each DeferWindowPos answers the batch to pass to the next call, and
// EndDeferWindowPos applies all of them together.
HDWP WINAPI BeginDeferWindowPos(int count);
HDWP WINAPI DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                           UINT flags);
BOOL WINAPI EndDeferWindowPos(HDWP batch);
BOOL WINAPI BringWindowToTop(HWND window);
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI GetForegroundWindow(void);
UINT WINAPI ArrangeIconicWindows(HWND parent);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
HWND WINAPI WindowFromPoint(POINT point);
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
HWND WINAPI GetParent(HWND window);
HWND WINAPI GetWindow(HWND window, UINT command);
HWND WINAPI GetTopWindow(HWND window);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI GetLastActivePopup(HWND window);
BOOL WINAPI IsChild(HWND parent, HWND window);
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
LONG WINAPI GetWindowLongA(HWND window, int index);
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
DWORD WINAPI GetClassLongA(HWND window, int index);
ULONG_PTR WINAPI GetClassLongPtrA(HWND window, int index);
ULONG_PTR WINAPI SetClassLongPtrA(HWND window, int index, LONG_PTR value);
int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size);
int WINAPI GetDlgCtrlID(HWND window);
HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size);
int WINAPI GetWindowTextLengthA(HWND window);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);

// ---- Messages ----
BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last);
// Like GetMessageA but does not wait; the remove argument takes the PM flags, and a TRUE answer
// means a message was copied out.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
// PostMessageA queues the message and returns at once; SendMessageA calls the window's procedure
// and returns its answer.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Hands the message to its window's procedure and answers what that procedure answered.
LRESULT WINAPI DispatchMessageA(const MSG* message);
BOOL WINAPI TranslateMessage(const MSG* message);
void WINAPI PostQuitMessage(int exitCode);
DWORD WINAPI GetMessageTime(void);
DWORD WINAPI GetMessagePos(void);
// Waits for a message posted meanwhile (or the host's request to end the program), or the
// time; objects to wait on besides are refused (WAIT_FAILED).
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask);
// Shows a popup menu at the screen point (x, y) for owner; with TPM_RETURNCMD the chosen item's id
// comes back as the answer.
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           const RECT* notUsed);

// ---- Painting ----
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Must close each BeginPaint, with the same PAINTSTRUCT that BeginPaint filled.
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
// A device context for drawing outside WM_PAINT; every GetDC must be matched by a ReleaseDC for
// the same window.
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL WINAPI InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
BOOL WINAPI ValidateRgn(HWND window, HRGN region);
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
int WINAPI GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL WINAPI UpdateWindow(HWND window);
BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

// ---- Focus, capture, activation ----
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus(void);
HWND WINAPI SetActiveWindow(HWND window);
HWND WINAPI GetActiveWindow(void);
// Sends mouse input to this window until ReleaseCapture; the window losing capture gets
// WM_CAPTURECHANGED.
HWND WINAPI SetCapture(HWND window);
BOOL WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);

// ---- Cursors, icons and input state ----
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor(void);
BOOL WINAPI DestroyCursor(HCURSOR cursor);
int WINAPI ShowCursor(BOOL show);
BOOL WINAPI GetCursorPos(LPPOINT point);
BOOL WINAPI SetCursorPos(int x, int y);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
// Draws the icon's opaque pixels with its top-left corner at (x, y).
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
BOOL WINAPI DestroyIcon(HICON icon);
SHORT WINAPI GetKeyState(int virtualKey);
SHORT WINAPI GetAsyncKeyState(int virtualKey);
// The key that types a character, with the shift state in the high byte and the virtual key in the
// low byte.
SHORT WINAPI VkKeyScanA(CHAR character);
int WINAPI GetSystemMetrics(int index);
UINT WINAPI GetDoubleClickTime(void);

// ---- Menus ----
HMENU WINAPI CreateMenu(void);
// A menu bar with its popups from a "MENU" resource (a classic menu template); NULL when the
// module has no such resource or the template is damaged.
HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name);
// CreateMenu makes a menu bar and CreatePopupMenu a popup; a popup is joined to a bar by
// AppendMenuA with MF_POPUP.
HMENU WINAPI CreatePopupMenu(void);
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI IsMenu(HMENU menu);
// With MF_POPUP, idOrMenu carries the popup's HMENU cast to UINT_PTR; otherwise it is the item's
// command id.
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCSTR text);
BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text);
BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text);
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
int WINAPI GetMenuItemCount(HMENU menu);
UINT WINAPI GetMenuItemID(HMENU menu, int position);
HMENU WINAPI GetSubMenu(HMENU menu, int position);
// The item is a command id or a position, as MF_BYCOMMAND or MF_BYPOSITION in flags decides.
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT flags);
HMENU WINAPI GetMenu(HWND window);
BOOL WINAPI SetMenu(HWND window, HMENU menu);
BOOL WINAPI DrawMenuBar(HWND window);
HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);

// ---- Dialogs ----
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure,
                               LPARAM param);
// Like DialogBoxParamA, but from a template in memory: a DLGTEMPLATE followed by its controls.
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                       HWND owner, DLGPROC procedure, LPARAM param);
// DialogBoxParamA with a param of 0.
#define DialogBoxA(i, n, o, p) DialogBoxParamA(i, n, o, p, 0)
// Makes a modeless dialog and returns at once; its messages need IsDialogMessageA in the caller's
// loop to get keyboard navigation.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure,
                               LPARAM param);
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                       HWND owner, DLGPROC procedure, LPARAM param);
// Ends a modal dialog; result becomes the answer of the DialogBox call that opened it.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// TRUE when the message was taken as dialog navigation; such a message must not also be
// dispatched.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG message);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Turns dialog units into pixels in place, with the dialog's font for scale.
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
LONG WINAPI GetDialogBaseUnits(void);

// ---- Rectangles ----
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
BOOL WINAPI PtInRect(const RECT* rect, POINT point);

// ---- Drawing helpers of the window system ----
DWORD WINAPI GetSysColor(int index);
HBRUSH WINAPI GetSysColorBrush(int index);
int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);

// ---- Message boxes ----
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// A beep of the given message box icon type.
BOOL WINAPI MessageBeep(UINT type);
