/*
 * Matches a window's remembered visible region against the layout it was worked out from. A layout
 * is compared shape by shape. find hands back the region only for an equal layout, and remember
 * overwrites the single entry each cache holds.
 */
#include "platform/src/user/VisibleRegionCache.h"

#include "platform/src/user/Window.h"

namespace omuser {

bool VisibleRegionCache::Shape::operator==(const Shape& other) const
{
  // RECT has no equality of its own, so each side is compared. The window is compared by pointer,
  // so a different window at the same place still differs.
  return window == other.window && style == other.style && exStyle == other.exStyle &&
         rect.left == other.rect.left && rect.top == other.rect.top &&
         rect.right == other.rect.right && rect.bottom == other.rect.bottom &&
         hasMenu == other.hasMenu;
}

VisibleRegionCache::Shape VisibleRegionCache::shapeOf(const Window* window)
{
  return Shape{window, window->style, window->exStyle, window->rect, window->menu != nullptr};
}

const omgdi::RegionData* VisibleRegionCache::find(const Layout& layout) const
{
  // Before the first remember nothing is found, even for an empty layout.
  return known_ && layout == layout_ ? &region_ : nullptr;
}

void VisibleRegionCache::remember(const Layout& layout, const omgdi::RegionData& region)
{
  // Assigned into what the entry already holds: a layout of the same length costs nothing new.
  layout_ = layout;
  region_ = region;
  known_ = true;
}

}  // namespace omuser
