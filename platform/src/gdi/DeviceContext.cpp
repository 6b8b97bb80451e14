/*
 * Provides rectangle-list helpers, registers and ends device contexts in the GDI handle table, and
 * governs window-context lifetime. Contexts of CS_OWNDC windows are kept per window in a map.
 * Releasing them does not destroy them; they are destroyed at a later createWindowDC for an
 * own-context window, once their window no longer exists. A DeviceContext combines its visible
 * region (surface coordinates) with its state's clip region (context coordinates, shifted by the
 * origin) to decide where drawing may land. save and restore keep a stack of DcState and update
 * the bitmaps' in-DC flags. resolveColor turns colour references into raw pixel values for the
 * current surface.
 */
#include "platform/src/gdi/DeviceContext.h"

#include <algorithm>
#include <map>

#include <winuser.h>

#include "platform/src/gdi/GdiBitmap.h"
#include "platform/src/gdi/GdiPalette.h"
#include "platform/src/gdi/Screen.h"
#include "platform/src/gdi/StockObjects.h"

namespace omgdi {

// out is written even when the answer is false. Rectangles that only touch are empty. For example,
// x ranges 0 to 10 and 10 to 20 give left 10 and right 10, which answers false.
bool intersectRect(const RECT& a, const RECT& b, RECT& out)
{
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  return out.left < out.right && out.top < out.bottom;
}

// Empty rectangles in the list still widen the bounds.
RECT boundsOf(const std::vector<RECT>& rects)
{
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT bounds = rects.front();
  for (const RECT& r : rects) {
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

// Every pair is tested, so the result can hold up to a.size() × b.size() rectangles, ordered by a
// first.
std::vector<RECT> intersectRects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
  std::vector<RECT> result;
  for (const RECT& ra : a) {
    for (const RECT& rb : b) {
      RECT overlap;
      if (intersectRect(ra, rb, overlap)) result.push_back(overlap);
    }
  }
  return result;
}

DeviceContext* lookupDC(HDC hdc)
{
  GdiObject* object = lookupObject(reinterpret_cast<HGDIOBJ>(hdc));
  // Both screen and memory context kinds are accepted; any other object answers null.
  if (object == nullptr || (object->kind() != OBJ_DC && object->kind() != OBJ_MEMDC)) {
    return nullptr;
  }
  return static_cast<DeviceContext*>(object);
}

HDC registerDC(std::unique_ptr<DeviceContext> dc)
{
  // The pointer is taken before the move, so the context can be given its own handle afterwards.
  DeviceContext* raw = dc.get();
  HDC handle = reinterpret_cast<HDC>(registerObject(std::move(dc)));
  if (raw != nullptr) raw->setHandle(handle);
  return handle;
}

bool destroyDC(HDC hdc)
{
  DeviceContext* dc = lookupDC(hdc);
  if (dc == nullptr) return false;
  // canDelete answers ending_, so the context is marked before the table is asked to destroy it.
  dc->markEnding();
  return GdiObjectTable::instance().destroy(reinterpret_cast<HGDIOBJ>(hdc));
}

namespace {

// The contexts of windows whose class has CS_OWNDC: one per window, kept between GetDC calls.
std::map<HWND, HDC>& ownContexts()
{
  static std::map<HWND, HDC> contexts;
  return contexts;
}

bool hasOwnContext(HWND window)
{
  // The class style decides, read for the window each time.
  return window != nullptr && (GetClassLongA(window, GCL_STYLE) & CS_OWNDC) != 0;
}

void forgetDestroyedWindows()
{
  // Entries whose window is gone are cleared of ownership, destroyed and removed from the map.
  std::erase_if(ownContexts(), [](const auto& entry) {
    if (IsWindow(entry.first)) return false;
    if (DeviceContext* dc = lookupDC(entry.second)) dc->setOwned(false);
    destroyDC(entry.second);
    return true;
  });
}

}  // namespace

HDC createWindowDC(HWND window, POINT origin, RegionData visible, bool forPaint)
{
  if (hasOwnContext(window)) {
    // Stale entries are swept at each call for an own-context window.
    forgetDestroyedWindows();
    auto found = ownContexts().find(window);
    if (found != ownContexts().end()) {
      if (DeviceContext* dc = lookupDC(found->second)) {
        // What the context selected stays; where it may draw is taken afresh, unless a paint
        // holds it.
        dc->setOrigin(origin);
        // A plain GetDC while a paint holds the context keeps the painted region; a BeginPaint
        // always replaces it.
        if (forPaint || !dc->isPainting()) dc->setVisible(std::move(visible));
        if (forPaint) dc->setPainting(true);
        return found->second;
      }
    }
    // Reached when there is no entry yet or the stored handle is no longer a context. The new
    // handle overwrites that entry.
    auto dc = std::make_unique<DeviceContext>(window, origin, std::move(visible), forPaint);
    dc->setOwned(true);
    const HDC handle = registerDC(std::move(dc));
    ownContexts()[window] = handle;
    return handle;
  }
  // Windows without CS_OWNDC get a fresh context on every call.
  return registerDC(std::make_unique<DeviceContext>(window, origin, std::move(visible), forPaint));
}

HDC createFrameDC(HWND window, POINT origin, RegionData visible)
{
  return registerDC(std::make_unique<DeviceContext>(window, origin, std::move(visible), false));
}

DeviceContext* findDC(HDC dc)
{
  return lookupDC(dc);
}

bool releaseWindowDC(HDC hdc)
{
  DeviceContext* dc = lookupDC(hdc);
  if (dc == nullptr || dc->contextKind() != DeviceContext::Kind::window) return false;
  // An owned context survives release and stays in the own-context map.
  if (dc->isOwned()) return true;
  return destroyDC(hdc);
}

bool endPaintDC(HDC hdc)
{
  // The paint hold is cleared first, so the next GetDC on an owned context takes a fresh visible
  // region.
  if (DeviceContext* dc = lookupDC(hdc)) dc->setPainting(false);
  return releaseWindowDC(hdc);
}

// Every context starts with the stock pen, brush, font and palette. A memory context also holds
// the default bitmap.
DeviceContext::DeviceContext(Kind kind, HWND window)
    : GdiObject(kind == Kind::memory ? OBJ_MEMDC : OBJ_DC), kind_(kind), window_(window)
{
  state_.pen = stockObject(BLACK_PEN);
  state_.brush = stockObject(WHITE_BRUSH);
  state_.font = stockObject(SYSTEM_FONT);
  state_.palette = stockObject(DEFAULT_PALETTE);
  if (kind == Kind::memory) state_.bitmap = defaultBitmap();
}

DeviceContext::DeviceContext(HWND window, POINT origin, RegionData visible, bool forPaint)
    : DeviceContext(Kind::window, window)
{
  painting_ = forPaint;
  origin_ = origin;
  setVisible(std::move(visible));
}

// A non-stock bitmap selected at the end is flagged as no longer in a context.
DeviceContext::~DeviceContext()
{
  GdiBitmap* bitmap = lookup<GdiBitmap>(state_.bitmap, OBJ_BITMAP);
  if (bitmap != nullptr && !bitmap->isStock()) bitmap->setInDC(false);
}

void DeviceContext::setVisible(RegionData visible)
{
  visibleRegion_ = std::move(visible);
  // When this holds no list, clipRects uses the whole surface.
  visible_ = visibleRegion_.rects();
}

Surface* DeviceContext::surface()
{
  // Every window context draws into the one screen surface; only memory contexts use their bitmap.
  if (kind_ != Kind::memory) return &Screen::instance().surface();
  GdiBitmap* bitmap = lookup<GdiBitmap>(state_.bitmap, OBJ_BITMAP);
  return bitmap == nullptr ? nullptr : &bitmap->surface();
}

std::vector<RECT> DeviceContext::clipRects()
{
  Surface* target = surface();
  if (target == nullptr) return {};
  // Made at every drawing call: one vector, grown once.
  const RECT bounds{0, 0, target->width(), target->height()};
  std::vector<RECT> rects;
  RECT overlap;
  if (visible_) {
    rects.reserve(visible_->size());
    for (const RECT& r : *visible_)
      if (intersectRect(bounds, r, overlap)) rects.push_back(overlap);
  } else {
    rects.push_back(bounds);
  }
  if (state_.clip) {
    std::vector<RECT> clipped;
    // Each clip rectangle moves by the origin. For example, origin (100, 50) turns (0, 0, 10, 10)
    // into (100, 50, 110, 60). An empty clip list leaves no rectangles, so nothing is drawn.
    clipped.reserve(std::max(rects.size(), state_.clip->size()));
    for (const RECT& a : rects) {
      for (RECT own : *state_.clip) {
        own.left += origin_.x;
        own.right += origin_.x;
        own.top += origin_.y;
        own.bottom += origin_.y;
        if (intersectRect(a, own, overlap)) clipped.push_back(overlap);
      }
    }
    rects.swap(clipped);
  }
  return rects;
}

bool DeviceContext::mayDrawAt(int x, int y)
{
  const Surface* target = surface();
  if (target == nullptr || x < 0 || y < 0 || x >= target->width() || y >= target->height()) {
    return false;
  }
  const auto within = [](const std::vector<RECT>& rects, int px, int py) {
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) {
      return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
    });
  };
  if (visible_ && !within(*visible_, x, y)) return false;
  // The clip region is stored in context coordinates, so the point is moved back by the origin
  // rather than moving every rectangle.
  return !state_.clip || within(*state_.clip, x - origin_.x, y - origin_.y);
}

HGDIOBJ DeviceContext::select(HGDIOBJ DcState::*slot, HGDIOBJ object)
{
  HGDIOBJ old = state_.*slot;
  state_.*slot = object;
  return old;
}

int DeviceContext::save()
{
  // Answers the new depth, which is 1 after the first save.
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool DeviceContext::restore(int level)
{
  const int depth = static_cast<int>(saved_.size());
  // Negative levels count back from the top. For example, at depth 3, -1 means 3 and -3 means 1.
  if (level < 0) level = depth + 1 + level;
  if (level < 1 || level > depth) return false;
  // Saves above the level are dropped, and the save at the level itself is taken. For example, at
  // depth 3, level 2 restores the second save and leaves one.
  saved_.resize(static_cast<std::size_t>(level));
  DcState restored = std::move(saved_.back());
  saved_.pop_back();
  GdiBitmap* oldBitmap = lookup<GdiBitmap>(state_.bitmap, OBJ_BITMAP);
  // The bitmap being left is released from the context unless the restored state selects the same
  // one.
  if (oldBitmap && !oldBitmap->isStock() && state_.bitmap != restored.bitmap) {
    oldBitmap->setInDC(false);
  }
  state_ = std::move(restored);
  if (GdiBitmap* bitmap = lookup<GdiBitmap>(state_.bitmap, OBJ_BITMAP);
      bitmap && !bitmap->isStock()) {
    bitmap->setInDC(true);
  }
  return true;
}

COLORREF DeviceContext::plainColor(COLORREF color)
{
  // Only a palette index needs the palette (looked up at every drawing call otherwise).
  if ((color >> 24) == 1)
    if (GdiPalette* palette = lookup<GdiPalette>(state_.palette, OBJ_PAL))
      return palette->colorAt(color & 0xFFFF);
  return color & 0xFFFFFF;
}

bool DeviceContext::resolveColor(COLORREF color, std::uint32_t& raw)
{
  Surface* target = surface();
  if (color == CLR_INVALID || target == nullptr) return false;
  const DWORD kind = color >> 24;
  // High byte 0 is RGB, 1 a palette index, 2 a palette RGB. Without a colour table, or for any
  // other high byte, the plain colour is matched by rawOf.
  if (!target->hasColorTable() || kind > 2) {
    raw = target->rawOf(plainColor(color));
    return true;
  }
  GdiPalette* palette = lookup<GdiPalette>(state_.palette, OBJ_PAL);
  // Palette lookup applies only to 8-bit indexed surfaces with a selected palette, and only to
  // palette references.
  if (target->bitsPerPixel() != 8 || palette == nullptr || kind == 0) {
    raw = target->rawOf(plainColor(color));
    return true;
  }
  UINT index = kind == 1 ? (color & 0xFFFF) : palette->nearestIndex(color & 0xFFFFFF);
  // An index past the palette falls back to entry 0.
  if (index >= palette->entries().size()) index = 0;
  // Screen contexts with a realized palette use its mapping to the system entries.
  if (kind_ != Kind::memory && palette->isRealized() && index < palette->mapping().size()) {
    raw = palette->mapping()[index];
    return true;
  }
  // A table that holds the palette's colour at the same index takes the index itself: equal
  // colours at other indices must not steal animated entries.
  const COLORREF wanted = palette->colorAt(index);
  // For example, index 5 whose table entry equals the palette colour yields raw 5 directly.
  if (index < target->colorTable().size() && colorOfQuad(target->colorTable()[index]) == wanted) {
    raw = index;
  } else {
    raw = target->rawOf(wanted);
  }
  return true;
}

}  // namespace omgdi
