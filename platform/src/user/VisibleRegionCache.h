#pragma once

#include <windows.h>

#include <vector>

#include "platform/src/gdi/RegionData.h"

namespace omuser {

struct Window;

// A window's visible region as last worked out, kept with the layout it was worked out from:
// the screen and every window the region depends on, each with what of it shapes the region.
// The region holds for exactly as long as that layout does, so a change of place, size,
// z-order, visibility, style or menu needs no word to the cache, wherever it is made.
class VisibleRegionCache {
 public:
  // A window as far as it shapes regions, or (no window) the screen or a mark between groups.
  struct Shape {
    const Window* window = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    bool hasMenu = false;

    bool operator==(const Shape& other) const;
  };
  using Layout = std::vector<Shape>;

  static Shape shapeOf(const Window* window);

  // The region remembered for this very layout, or null.
  const omgdi::RegionData* find(const Layout& layout) const;
  void remember(const Layout& layout, const omgdi::RegionData& region);

 private:
  bool known_ = false;
  Layout layout_;
  omgdi::RegionData region_;
};

}  // namespace omuser
