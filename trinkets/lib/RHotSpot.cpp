/*
 * A rectangular hit area that scripts create as "RHotSpot"; nearly every method first checks
 * OMEdition::isAssessment() and behaves differently in that edition. In the assessment edition it
 * registers only "top", "hit" and "dblClick", leaves its depth and position alone, and raises
 * "hit" after each release. Otherwise it offers outline, user-data, cursor and stamp members, and
 * paints a red frame while outlined. Stamping copies the rectangle into the window's background
 * layer, draws the frame there when outlined, and hides the hot spot. All hot spots share one
 * static destruction link, which each calls at most once, whether it is destroyed or dropped while
 * held.
 */
#include "trinkets/lib/RHotSpot.h"

#include <algorithm>
#include <cstdlib>

#include "framework/OMCanvas.h"
#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMRGBColor.h"
#include "trinkets/lib/ScopedCanvasPens.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Pairs the script class name with the factory that builds a hot spot from script arguments.
TrinketRecord record("RHotSpot", &RHotSpot::create);

constexpr OMRGBColor outlineRed(0xFFFF, 0, 0);

}  // namespace

RHotSpot::CursorLookup RHotSpot::cursorLookup_ = nullptr;
// Owns a clone of the link given to setDestructionLink; null means no hot spot reports its
// destruction.
std::unique_ptr<OMLink> RHotSpot::destructionLink_;

RHotSpot::RHotSpot(const OMPoint& topLeft, const OMPoint& bottomRight, int z, OMTrinketWindow* host)
    : RHotSpot(OMRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y), z, host)
{
}

RHotSpot::RHotSpot(const OMRect& rect, int z, OMTrinketWindow* host) : OMTrinket(host, 2)
{
  // The rectangle is set before the edition check, so both editions get it.
  setRect(rect);
  // The assessment edition keeps the trinket's depth and movability: a press stays its own
  // until the release, which "hit" answers; it never moves.
  if (OMEdition::isAssessment()) return;
  if (z != this->z()) setZ(z);
  setMovable(0);
  setConfined(1);
}

RHotSpot::~RHotSpot()
{
  // Does nothing if dropWhileHeld already announced this hot spot, because told_ is set by then.
  tellDestruction();
}

void RHotSpot::dropWhileHeld()
{
  tellDestruction();
  OMTrinket::dropWhileHeld();
}

void RHotSpot::tellDestruction()
{
  if (told_) return;
  told_ = true;
  // The call runs on a temporary clone, so a handler that replaces the class's link cannot destroy
  // the object being called.
  if (destructionLink_) destructionLink_->clone()->call(reinterpret_cast<OMWord>(this));
}

std::unique_ptr<OMScriptableObject> RHotSpot::create()
{
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  if (OMEdition::isAssessment()) {
    // Arguments come as x1, y1, x2, y2, then the cursor flag.
    const int x1 = coordinateOf(popScriptArg()), y1 = coordinateOf(popScriptArg()),
              x2 = coordinateOf(popScriptArg()), y2 = coordinateOf(popScriptArg());
    const int cursorFlag = readDecimalInteger(popScriptArg());
    // Corners are sorted, so (50, 80, 10, 20) gives the rectangle (10, 20, 50, 80); the z of 0 is
    // ignored because the constructor returns before setZ in this edition.
    auto spot = std::make_unique<RHotSpot>(
        OMRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)), 0, host);
    // A flag of 0 keeps the trinket's own hover cursor; any other value makes showHoverCursor show
    // the default cursor.
    spot->useTrinketCursor_ = cursorFlag == 0 ? 1 : 0;
    return spot;
  }
  const int left = coordinateOf(popScriptArg()), top = coordinateOf(popScriptArg()),
            right = coordinateOf(popScriptArg()), bottom = coordinateOf(popScriptArg());
  const int z = readDecimalInteger(popScriptArg());
  // Corners are kept as given, so reversed ones produce a rectangle that containsPoint rejects for
  // every point.
  return std::make_unique<RHotSpot>(OMPoint(left, top), OMPoint(right, bottom), z, host);
}

void RHotSpot::setDestructionLink(const OMLink* link)
{
  // The caller keeps its own link; passing null clears the shared one.
  destructionLink_ = link ? link->clone() : nullptr;
}

void RHotSpot::registerMembers()
{
  if (OMEdition::isAssessment()) {
    addMethod("top", OMLinkToObj<RHotSpot>(this, &RHotSpot::topMember));
    addEvent("hit");
    addEvent("dblClick");
    return;
  }
  OMTrinket::registerMembers();
  addProperty("outlined", OMLinkToObj<RHotSpot>(this, &RHotSpot::setOutlinedMember, 0),
              OMLinkToObj<RHotSpot>(this, &RHotSpot::getOutlinedMember, 0));
  addProperty("userData", OMLinkToObj<RHotSpot>(this, &RHotSpot::setUserDataMember, 0),
              OMLinkToObj<RHotSpot>(this, &RHotSpot::getUserDataMember, 0));
  addMethod("setAOCursor", OMLinkToObj<RHotSpot>(this, &RHotSpot::setAOCursorMember));
  addMethod("stamp", OMLinkToObj<RHotSpot>(this, &RHotSpot::stampMember));
}

void RHotSpot::drawFrame(OMCanvas* canvas, int dx, int dy) const
{
  const ScopedCanvasPens kept(*canvas);
  canvas->setFrameColor(outlineRed);
  canvas->setFrame(true);
  canvas->setFill(false);
  // The rectangle is in window coordinates and is shifted into the canvas's own: with left 100 and
  // dx 40, the frame is drawn at 60.
  OMRect area = rect();
  area.offset(-dx, -dy);
  canvas->drawRect(area);
}

void RHotSpot::paint()
{
  if (OMEdition::isAssessment() || !isOutlined_) return;
  if (OMMemCanvas* canvas = windowCanvas()) drawFrame(canvas, 0, 0);
}

bool RHotSpot::containsPoint(const OMPoint& point) const
{
  // The region behind the base's test would put the corners in order.
  const OMRect& r = rect();
  return r.right() >= r.left() && r.bottom() >= r.top() && OMTrinket::containsPoint(point);
}

void RHotSpot::setOutlined(int flag)
{
  isOutlined_ = flag;
  invalidate();
}

void RHotSpot::stamp()
{
  // The running flag marks a hot spot that is already stamped, so a second call does nothing.
  if (isRunning()) return;
  if (OMDrawLayer* layer = window() ? window()->background() : nullptr) {
    setRunning(1);
    layer->stamp(rect());
    invalidate();
    // Only a value of exactly 1 draws the frame into the layer, while paint draws it for any
    // nonzero value.
    if (OMCanvas* canvas = layer->canvas(); canvas && isOutlined_ == 1) {
      const OMRect& image = layer->imageRect();
      drawFrame(canvas, image.left(), image.top());
    }
  }
  // The hot spot is hidden even when there was no window or background and nothing was stamped.
  setVisible(0);
}

void RHotSpot::showTrackingCursor()
{
  if (!OMEdition::isAssessment()) OMTrinket::showTrackingCursor();
}

void RHotSpot::showHoverCursor()
{
  if (OMEdition::isAssessment() && !useTrinketCursor_) {
    showDefaultCursor();
    return;
  }
  OMTrinket::showHoverCursor();
}

void RHotSpot::onMouseUp()
{
  OMTrinket::onMouseUp();
  // The owner's hook may have dropped the owner, and the hot spot with it: a dropped one
  // raises nothing.
  if (OMEdition::isAssessment()) raise("hit");
}

void RHotSpot::reorder()
{
  if (!OMEdition::isAssessment()) OMTrinket::reorder();
}

void RHotSpot::offset(int& dx, int& dy)
{
  if (!OMEdition::isAssessment()) OMTrinket::offset(dx, dy);
}

OMWord RHotSpot::setOutlinedMember(OMWord text)
{
  setOutlined(readDecimalInteger(reinterpret_cast<const char*>(text)));
  return 1;
}

OMWord RHotSpot::getOutlinedMember(OMWord buffer)
{
  return writeNumber(buffer, isOutlined_);
}

OMWord RHotSpot::setUserDataMember(OMWord text)
{
  const char* value = reinterpret_cast<const char*>(text);
  userData_ = value ? value : "";
  return 1;
}

OMWord RHotSpot::getUserDataMember(OMWord buffer)
{
  return writeText(buffer, userData_.c_str());
}

OMWord RHotSpot::setAOCursorMember()
{
  // The argument is popped before the lookup check, so it is consumed even when no lookup is
  // installed; the value is truncated to 16 bits.
  const auto id = static_cast<std::uint16_t>(readDecimalInteger(popScriptArg()));
  if (!cursorLookup_) return 1;
  setTrackingCursor(cursorLookup_(id));
  setHoverCursor(cursorLookup_(id));
  return 1;
}

OMWord RHotSpot::stampMember()
{
  stamp();
  return 1;
}

OMWord RHotSpot::topMember()
{
  // With no window the depth stays as it is.
  if (OMTrinketWindow* host = window()) setZ(host->highestZ() + 1);
  return 1;
}
