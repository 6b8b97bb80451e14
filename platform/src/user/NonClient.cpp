// Frames, captions, menu bars and popups drawn the classic way.
#include "platform/src/user/NonClient.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/src/gdi/DeviceContext.h"
#include "platform/src/gdi/Rasterizer.h"
#include "platform/src/user/Cursor.h"
#include "platform/src/user/Menu.h"
#include "platform/src/user/SystemMetrics.h"
#include "platform/src/user/Window.h"
#include "platform/src/user/WindowClass.h"
#include "platform/src/user/WindowManager.h"

namespace omuser {
namespace {

// Every function here reaches the window manager through this one process-wide instance.
WindowManager& wm()
{
  return WindowManager::instance();
}

// Per window handle, the index of the menu bar item drawn highlighted. A window with no entry
// shows none. Only setMenuBarHighlight adds or erases entries.
std::unordered_map<HWND, int>& barHighlights()
{
  static std::unordered_map<HWND, int> highlights;
  return highlights;
}

HFONT menuFont()
{
  // A stock object, so it is shared and never deleted here.
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT captionFont()
{
  // Made once, on the first call, from the menu font's LOGFONT with only the weight raised to
  // bold. The static keeps that one handle for the rest of the run, so every caption shares it.
  static HFONT bold = [] {
    LOGFONTA font{};
    GetObjectA(menuFont(), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&font);
  }();
  return bold;
}

// Text without its "&" marks, as DrawTextA shows it.
int textWidth(HDC dc, const std::string& text)
{
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An "&" is dropped and the character after it is kept, so "&&" counts as one "&". A trailing
    // "&" with nothing after it is measured as it is. Example: "&File" measures "File", and "A&&B"
    // measures "A&B".
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  SIZE size{};
  GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  return size.cx;
}

// A context for measuring text in the menu font.
class MeasuringDC {
 public:
  // A screen context with the menu font selected. The destructor puts the old font back before
  // releasing the context. menuBarItems and popupItems each make one for a single measuring pass.
  MeasuringDC() : dc_(GetDC(nullptr)), old_(SelectObject(dc_, menuFont())) {}
  ~MeasuringDC()
  {
    SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The part of the screen where the window's non-client area shows.
omgdi::RegionData nonClientArea(const Window* w)
{
  // Both rectangles are in screen coordinates, so the result is the window's visible part less its
  // client rectangle. It is empty when the window is hidden or its frame is fully covered.
  const RECT client = wm().clientRectOnScreen(w);
  return omgdi::RegionData::combine(
      wm().visibleRegion(w, false),
      omgdi::RegionData::rectangle(client.left, client.top, client.right, client.bottom), RGN_DIFF);
}

// A context over the non-client area, origin at the window's top-left corner.
HDC nonClientDC(Window* w, omgdi::RegionData area)
{
  // The origin is the window's outer top-left, so the drawing code below works in window-relative
  // coordinates while the clip area stays on the screen. The caller releases the context with
  // releaseWindowDC.
  const RECT outer = wm().windowRectOnScreen(w);
  return omgdi::createFrameDC(w->handle, POINT{outer.left, outer.top}, std::move(area));
}

void fill(HDC dc, RECT r, int color)
{
  // A system colour brush belongs to the system, so it is not deleted after use.
  FillRect(dc, &r, GetSysColorBrush(color));
}

// A one-pixel pen of one colour, selected into the context while it lives: a glyph's lines
// share it.
class Ink {
 public:
  // The pen is selected as soon as it is made. The destructor selects the old object back before
  // deleting the pen, because a pen still selected into a context is not deleted. Copying is
  // deleted so that the pen is deleted only once.
  Ink(HDC dc, COLORREF color)
      : dc_(dc), pen_(CreatePen(PS_SOLID, 1, color)), old_(SelectObject(dc_, pen_))
  {
  }
  ~Ink()
  {
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;

  void line(int x0, int y0, int x1, int y1) const
  {
    // LineTo leaves out the end point. So line(x0, y, x1, y) covers x0 to x1 - 1.
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

void frame(HDC dc, const RECT& box, COLORREF color)
{
  // A brush is made and deleted on each call, in the exact colour asked for.
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &box, brush);
  DeleteObject(brush);
}

std::pair<std::string, std::string> splitAtTab(const std::string& text)
{
  // Only the first tab splits the text, and anything after it, further tabs included, is the
  // shortcut. Example: "Open\tCtrl+O" gives ("Open", "Ctrl+O"). "Open" gives ("Open", "").
  const std::size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, std::string()};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

void drawText(HDC dc, const std::string& text, RECT r, UINT format, COLORREF color)
{
  // A transparent background lets a highlight fill already drawn in r show through. DT_SINGLELINE
  // with DT_VCENTER centres the line vertically in r. Prefix handling comes from the caller's
  // format, and the caption passes DT_NOPREFIX so that "&" shows literally.
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
            format | DT_SINGLELINE | DT_VCENTER);
}

bool greyed(const MenuItem& item)
{
  return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

int frameWidth(const Window* w)
{
  // nonClientInsets gives the same frame thickness on all four sides before adding the caption. So
  // the left inset, asked for without a menu, is the frame width everywhere.
  return WindowManager::nonClientInsets(w->style, w->exStyle, false).left;
}

bool hasCaption(const Window* w)
{
  // WS_CAPTION is WS_BORDER | WS_DLGFRAME, so both bits are needed. A window with only one of them
  // has no caption.
  return (w->style & WS_CAPTION) == WS_CAPTION;
}

// The caption box glyphs, drawn in the 16x14 button at r.
enum class Glyph { Close, Maximize, Restore, Minimize };

void drawCaptionButton(HDC dc, RECT r, Glyph glyph, bool enabled)
{
  fill(dc, r, COLOR_BTNFACE);
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  const COLORREF color = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const Ink ink(dc, color);
  const int x = r.left + 4, y = r.top + 3;
  switch (glyph) {
    case Glyph::Close:
      // Row i gets two 2-pixel runs, because LineTo stops short of its end point. They are
      // x+i..x+i+1 and x+6-i..x+7-i. At i = 0 that gives x..x+1 and x+6..x+7, and at i = 6 the
      // runs swap, giving an X 8 pixels wide and 7 tall.
      for (int i = 0; i < 7; ++i) {
        ink.line(x + i, y + i, x + i + 2, y + i);
        ink.line(x + 6 - i, y + i, x + 8 - i, y + i);
      }
      break;
    case Glyph::Maximize: {
      RECT box{x, y, x + 9, y + 8};
      frame(dc, box, color);
      // A second line under the box's top edge thickens it into a title bar.
      ink.line(x, y + 1, x + 9, y + 1);
      break;
    }
    case Glyph::Restore: {
      // Two 6x5 boxes, each with the same doubled top: the back one up and to the right, the front
      // one overlapping it down and to the left.
      RECT back{x + 2, y, x + 8, y + 5}, front{x, y + 3, x + 6, y + 8};
      for (const RECT& box : {back, front}) {
        frame(dc, box, color);
        ink.line(box.left, box.top + 1, box.right, box.top + 1);
      }
      break;
    }
    case Glyph::Minimize:
      // Two rows at the bottom of the glyph, from x+1 to x+6, make a 2-pixel-thick bar.
      ink.line(x + 1, y + 6, x + 7, y + 6);
      ink.line(x + 1, y + 7, x + 7, y + 7);
      break;
  }
}

// The icon scaled to the small icon's size by sampling, its opaque pixels set as SetPixel sets
// them; the context's clipping is made once for the whole icon rather than once a pixel.
void drawSmallIcon(HDC dc, int x, int y, HICON icon)
{
  // Nothing is drawn for an unknown icon, for an empty image, or when the pixel count does not
  // equal width times height. That check keeps the sampling below inside the pixel array.
  const Cursor* image = CursorTable::instance().find(icon);
  if (image == nullptr || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<std::size_t>(image->width) * image->height)
    return;
  omgdi::DeviceContext* context = omgdi::lookupDC(dc);
  omgdi::Surface* target = context != nullptr ? context->surface() : nullptr;
  if (target == nullptr) return;
  omgdi::Rasterizer pixels(*target, context->clipRects());
  const POINT origin = context->origin();
  COLORREF resolved = CLR_INVALID;
  std::uint32_t raw = 0;
  bool drawable = false;
  const int side = metrics::kSmallIcon;
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column) {
      // Nearest-pixel sampling: output row r reads source row r * height / side, and columns are
      // done the same way. For example, a 32-wide image drawn at a side of 16 reads source column
      // 10 for output column 5.
      const std::uint32_t argb =
          image->pixels[static_cast<std::size_t>(row * image->height / side) * image->width +
                        column * image->width / side];
      // Pixels under half alpha are skipped and the rest are drawn fully opaque, with no blending.
      if ((argb >> 24) < 0x80) continue;
      const COLORREF color = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      // Neighbouring pixels often share a colour, so the context resolves a colour only when it
      // differs from the last one. A colour the context can't resolve leaves its pixels unplotted.
      if (color != resolved) {
        resolved = color;
        drawable = context->resolveColor(color, raw);
      }
      // x, y and the loop offsets are window-relative, and adding the context origin turns them
      // into surface coordinates.
      if (drawable) pixels.plot(origin.x + x + column, origin.y + y + row, raw);
    }
}

void drawCaption(HDC dc, Window* w, bool active)
{
  const RECT outer = wm().windowRectOnScreen(w);
  const int width = outer.right - outer.left;
  const int f = frameWidth(w);
  // The band is look::kCaptionRows tall and filled in the caption colour. The rest of the caption
  // height, up to metrics::kCaption, gets the button face below it.
  RECT band{f, f, width - f, f + look::kCaptionRows};
  fill(dc, band, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  fill(dc, RECT{f, band.bottom, width - f, f + metrics::kCaption}, COLOR_BTNFACE);
  int textLeft = band.left + 2;
  int boxesLeft = band.right;
  if (w->style & WS_SYSMENU) {
    // The class's small icon is used if set, otherwise its large icon, otherwise none. The text
    // starts past the icon cell even when no icon was found.
    const HICON icon = w->windowClass == nullptr              ? nullptr
                       : w->windowClass->smallIcon != nullptr ? w->windowClass->smallIcon
                                                              : w->windowClass->icon;
    if (icon != nullptr) drawSmallIcon(dc, band.left + 1, band.top + 1, icon);
    textLeft = band.left + 20;
    auto cell = [&](Glyph glyph, bool enabled) {
      // Boxes are laid right to left, each metrics::kCaptionButton wide, with the 16x14 button at
      // offset (1, 2) in its cell. Close comes first, at the far right.
      boxesLeft -= metrics::kCaptionButton;
      drawCaptionButton(dc, RECT{boxesLeft + 1, band.top + 2, boxesLeft + 17, band.top + 16}, glyph,
                        enabled);
    };
    cell(Glyph::Close, true);
    // Both boxes appear when either style bit is set. The one whose bit is missing is drawn
    // disabled.
    if (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
      // A minimised window offers to restore where the minimise box was.
      cell(w->isMaximized() ? Glyph::Restore : Glyph::Maximize, (w->style & WS_MAXIMIZEBOX) != 0);
      cell(w->isMinimized() ? Glyph::Restore : Glyph::Minimize, (w->style & WS_MINIMIZEBOX) != 0);
    }
  }
  const HGDIOBJ old = SelectObject(dc, captionFont());
  // The title is clipped 2 pixels short of the leftmost box, and the caption font is taken out
  // again afterwards.
  drawText(dc, w->text, RECT{textLeft, band.top, boxesLeft - 2, band.bottom}, DT_LEFT | DT_NOPREFIX,
           GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  SelectObject(dc, old);
}

void drawBar(HDC dc, Window* w)
{
  const Menu* menu = MenuTable::instance().find(w->menu);
  if (menu == nullptr) return;
  // The rectangles come from menuBarItems, which lays out menu->items in order, so index i in
  // rects and in items is the same item.
  fill(dc, menuBarBand(w), COLOR_MENU);
  const std::vector<RECT> rects = menuBarItems(w);
  const int highlight = menuBarHighlight(w->handle);
  const HGDIOBJ old = SelectObject(dc, menuFont());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const MenuItem& item = menu->items[i];
    const bool tracked = static_cast<int>(i) == highlight;
    if (tracked) fill(dc, rects[i], COLOR_HIGHLIGHT);
    // A greyed item keeps grey text even when highlighted, although its highlight fill is still
    // drawn.
    const int color = greyed(item) ? COLOR_GRAYTEXT
                      : tracked    ? COLOR_HIGHLIGHTTEXT
                                   : COLOR_MENUTEXT;
    drawText(dc, item.text, rects[i], DT_CENTER, GetSysColor(color));
  }
  SelectObject(dc, old);
}

}  // namespace

RECT menuBarBand(const Window* w)
{
  const RECT outer = wm().windowRectOnScreen(w);
  const int f = frameWidth(w);
  // The band sits just below the caption, or at the frame edge without one. It has the height
  // metrics::kMenuBar, the same amount nonClientInsets adds for a menu, so it ends where the
  // client area begins.
  const int top = f + (hasCaption(w) ? metrics::kCaption : 0);
  return RECT{f, top, outer.right - outer.left - f, top + metrics::kMenuBar};
}

std::vector<RECT> menuBarItems(const Window* w)
{
  std::vector<RECT> out;
  const Menu* menu = MenuTable::instance().find(w->menu);
  // A child window's menu field holds no menu bar, so it gets no items.
  if (menu == nullptr || w->isChild()) return out;
  const RECT band = menuBarBand(w);
  const MeasuringDC dc;
  int x = band.left;
  for (const MenuItem& item : menu->items) {
    // Items run left to right without wrapping, each as wide as its shown text plus
    // look::kBarItemPadding on both sides. For example, text 30 wide with padding p takes 30 + 2p.
    // A long bar can run past the band's right end.
    const int width = textWidth(dc.get(), item.text) + 2 * look::kBarItemPadding;
    out.push_back(RECT{x, band.top, x + width, band.bottom});
    x += width;
  }
  return out;
}

void drawNonClient(Window* w, bool active)
{
  // A frame covered by other windows (or a window without one) would draw nothing at all.
  omgdi::RegionData area = nonClientArea(w);
  // A frame covered by other windows, or a window with none, would draw nothing at all, so the
  // work stops here.
  if (area.isEmpty()) return;
  const RECT outer = wm().windowRectOnScreen(w);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const HDC dc = nonClientDC(w, std::move(area));
  RECT all{0, 0, width, height};
  // A sizing or dialog frame gets a raised edge over the button face. A plain border gets one
  // pixel in the window-frame colour, and a window with neither gets no frame. The frame is drawn
  // first so that the caption and bar go over its fill.
  if (w->style & (WS_THICKFRAME | WS_DLGFRAME)) {
    fill(dc, all, COLOR_BTNFACE);
    DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  } else if (w->style & WS_BORDER) {
    FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if (hasCaption(w)) drawCaption(dc, w, active);
  if (w->menu != nullptr && !w->isChild() && !w->isMinimized()) drawBar(dc, w);
  omgdi::releaseWindowDC(dc);
}

void drawMenuBar(Window* w)
{
  // Same conditions as the bar in drawNonClient. Only the bar is redrawn, after its highlight
  // changes.
  if (w->menu == nullptr || w->isChild() || w->isMinimized()) return;
  omgdi::RegionData area = nonClientArea(w);
  if (area.isEmpty()) return;
  const HDC dc = nonClientDC(w, std::move(area));
  drawBar(dc, w);
  omgdi::releaseWindowDC(dc);
}

void setMenuBarHighlight(HWND window, int index)
{
  // A negative index removes the highlight. The bar is redrawn at once if the window still exists.
  if (index < 0)
    barHighlights().erase(window);
  else
    barHighlights()[window] = index;
  if (Window* w = wm().find(window)) drawMenuBar(w);
}

int menuBarHighlight(HWND window)
{
  const auto it = barHighlights().find(window);
  return it != barHighlights().end() ? it->second : -1;
}

std::vector<RECT> popupItems(HMENU handle)
{
  // Two passes. The first finds the widest label and the widest shortcut, so every item has one
  // width and the shortcuts line up in one right-aligned column. The second stacks the items
  // downward from look::kPopupEdge, in popup-relative coordinates.
  std::vector<RECT> out;
  const Menu* menu = MenuTable::instance().find(handle);
  if (menu == nullptr) return out;
  const MeasuringDC dc;
  int left = 0, right = 0;
  for (const MenuItem& item : menu->items) {
    const auto [text, shortcut] = splitAtTab(item.text);
    left = std::max(left, textWidth(dc.get(), text));
    if (!shortcut.empty()) right = std::max(right, textWidth(dc.get(), shortcut));
  }
  const int width =
      look::kCheckColumn + left + (right > 0 ? look::kTabGap + right : 0) + look::kArrowColumn;
  int y = look::kPopupEdge;
  for (const MenuItem& item : menu->items) {
    const int height =
        (item.flags & MF_SEPARATOR) ? look::kSeparatorHeight : look::kPopupItemHeight;
    out.push_back(RECT{look::kPopupEdge, y, look::kPopupEdge + width, y + height});
    y += height;
  }
  return out;
}

SIZE popupSize(HMENU menu)
{
  const std::vector<RECT> items = popupItems(menu);
  // An empty menu still gets its edges and a check column of width.
  if (items.empty()) return SIZE{2 * look::kPopupEdge + look::kCheckColumn, 2 * look::kPopupEdge};
  // The last item's rectangle plus the edge on the right and bottom; the left and top edges are
  // already in the item offsets.
  return SIZE{items.back().right + look::kPopupEdge, items.back().bottom + look::kPopupEdge};
}

void drawPopup(HDC dc, HMENU handle, int selected)
{
  const Menu* menu = MenuTable::instance().find(handle);
  if (menu == nullptr) return;
  const SIZE size = popupSize(handle);
  RECT all{0, 0, size.cx, size.cy};
  fill(dc, all, COLOR_MENU);
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  const std::vector<RECT> rects = popupItems(handle);
  const HGDIOBJ old = SelectObject(dc, menuFont());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const MenuItem& item = menu->items[i];
    RECT r = rects[i];
    if (item.flags & MF_SEPARATOR) {
      // A separator is a 2-pixel etched line across the middle of its slot. Its text, check and
      // arrow are never drawn.
      RECT etch{r.left, r.top + look::kSeparatorHeight / 2, r.right,
                r.top + look::kSeparatorHeight / 2 + 2};
      DrawEdge(dc, &etch, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool chosen = static_cast<int>(i) == selected;
    if (chosen) fill(dc, r, COLOR_HIGHLIGHT);
    const COLORREF ink = GetSysColor(greyed(item) ? COLOR_GRAYTEXT
                                     : chosen     ? COLOR_HIGHLIGHTTEXT
                                                  : COLOR_MENUTEXT);
    if (item.flags & MF_CHECKED) {
      // A check mark: a short and a long stroke, three pixels thick.
      const Ink pen(dc, ink);
      // Three passes, each one pixel lower. Each draws a short stroke down from (x, y) to (x+2,
      // y+2) and a long one up to (x+7, y-3).
      const int x = r.left + 4, y = r.top + 8;
      for (int t = 0; t < 3; ++t) {
        pen.line(x, y + t, x + 2, y + 2 + t);
        pen.line(x + 2, y + 2 + t, x + 7, y - 3 + t);
      }
    }
    const auto [text, shortcut] = splitAtTab(item.text);
    drawText(dc, text, RECT{r.left + look::kCheckColumn, r.top, r.right, r.bottom}, DT_LEFT, ink);
    // The shortcut is right-aligned to end where the arrow column starts, so all shortcuts share a
    // right edge.
    if (!shortcut.empty())
      drawText(dc, shortcut, RECT{r.left, r.top, r.right - look::kArrowColumn, r.bottom}, DT_RIGHT,
               ink);
    if (item.flags & MF_POPUP) {
      // A solid triangle pointing right, 4 wide and 7 tall, centred in the arrow column.
      const Ink pen(dc, ink);
      const int x = r.right - look::kArrowColumn + 6, y = r.top + (r.bottom - r.top) / 2;
      for (int k = 0; k < 4; ++k)
        pen.line(x + k, y - 3 + k, x + k, y + 4 - k);
    }
  }
  SelectObject(dc, old);
}

}  // namespace omuser
