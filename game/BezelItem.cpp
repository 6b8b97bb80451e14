/*
 * Drives one tray item through its rise and lower animations and reports each animation's end to
 * the owning bezel, which moves its state with them. The constructor loads both animations hidden.
 * startRising plays the rise, and its end swaps in the lower animation. startLowering plays the
 * lower animation, and its end hides it along with the clue. A missing animation finishes its
 * phase at once. Clue items also own a text that tick keeps below whichever animation is visible.
 */
#include "game/BezelItem.h"

#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMRGBColor.h"
#include "game/MA2Bezel.h"
#include "trinkets/lib/RText.h"
#include "trinkets/src/OMTrinketWindow.h"

namespace {

constexpr int clueFont = 4117;
const OMRect clueArea(378, 412, 613, 465);

// From the sequence's first frame: a tray animation plays whole each time, also after a
// scene change let it run out.
void playFromStart(OMAnimation* animation)
{
  // The first frame moves the picture: a hover handler may drop the bezel, and it with it.
  const OMRef<OMAnimation> kept(animation);
  animation->rewind();
  if (kept) animation->restartTiming();
}

}  // namespace

// Each done callback is wired only when its animation loaded; the item's rectangle and home
// position come from the lower animation, so an item without one keeps a home of 0, 0.
BezelItem::BezelItem(MA2Bezel& bezel, int number, int riseId, int lowerId, OMTrinketWindow* host)
    : OMTrinket(host, 2), bezel_(bezel), number_(number)
{
  setZ(itemZ);
  setTouchy(0);
  rise_ = makeAnimation(riseId);
  lower_ = makeAnimation(lowerId);
  const OMLinkToObj<BezelItem> risen(this, &BezelItem::riseFinished);
  const OMLinkToObj<BezelItem> lowered(this, &BezelItem::lowerFinished);
  if (rise_) rise_->setDoneCallback(&risen, 0);
  if (lower_) {
    lower_->setDoneCallback(&lowered, 0);
    homeX_ = lower_->x();
    homeY_ = lower_->y();
    setRect(lower_->rect());
  }
}

BezelItem::~BezelItem()
{
  // The text, built with font_, goes before the font is handed back to the release hook.
  text_.reset();
  if (font_)
    if (RText::FontReleaseHook release = RText::releaseFontHook()) release(font_);
}

void BezelItem::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  dropInPlace(text_.get());
  dropInPlace(lower_.get());
  dropInPlace(rise_.get());
}

std::unique_ptr<OMAnimation> BezelItem::makeAnimation(int id)
{
  // There is no stream, and so no animation, when the id is 0, no resolver is installed, or the
  // resolver finds nothing.
  std::unique_ptr<OMIStream> stream =
      OMAnimation::animationResolver && id ? OMAnimation::animationResolver(id) : nullptr;
  if (!stream) return nullptr;
  auto animation =
      std::make_unique<OMAnimation>(std::move(stream), noPosition, noPosition, window());
  animation->rewind();
  animation->hide();
  animation->setTouchy(0);
  animation->setMovable(0);
  animation->setZ(animationZ);
  return animation;
}

void BezelItem::makeClueDisplay(const char* clue)
{
  // Swaps layers so the text sits above the animations: with itemZ 101 and animationZ 105, the
  // item takes 105, both animations take 101, and the text takes the item's new 105.
  const int former = z();
  if (rise_) setZ(rise_->z());
  if (rise_) rise_->setZ(former);
  if (lower_) lower_->setZ(former);
  if (RText::FontByIdHook byId = RText::idFontHook()) font_ = byId(clueFont);
  text_ = std::make_unique<RText>(clue ? clue : "", clueArea, font_, OMRGBColor(0, 65535, 0), 1,
                                  window());
  text_->setZ(z());
  text_->hide();
  text_->setTouchy(0);
}

void BezelItem::showClue(const char* clue)
{
  if (text_ && clue) text_->setText(clue);
}

void BezelItem::tick()
{
  if (!text_) return;
  // The lower animation wins when both are visible.
  OMAnimation* shown = lower_ && lower_->isVisible() ? lower_.get()
                       : rise_ && rise_->isVisible() ? rise_.get()
                                                     : nullptr;
  if (shown && text_->y() != shown->y() + textBelow) text_->setY(shown->y() + textBelow);
}

void BezelItem::putBack()
{
  if (!lower_) return;
  lower_->setPosition(homeX_, homeY_);
  lower_->hide();
}

void BezelItem::startRising()
{
  if (text_) text_->show();
  // With no rise the item is up at once, which may end the bezel through its state event.
  if (!rise_) {
    riseFinished();
    return;
  }
  rise_->show();
  playFromStart(rise_.get());
}

void BezelItem::startLowering()
{
  if (text_) text_->show();
  // With no lower animation the item is down at once, hiding the text shown just above.
  if (!lower_) {
    lowerFinished();
    return;
  }
  lower_->setTouchy(0);
  playFromStart(lower_.get());
}

OMWord BezelItem::riseFinished()
{
  if (lower_) lower_->show();
  if (rise_) rise_->hide();
  if (lower_ && movableWhenUp_) {
    lower_->setMovable(1);
    lower_->setTouchy(1);
  }
  if (lower_ && touchyWhenUp_) lower_->setTouchy(1);
  // Last: a handler of the event may end the bezel and this item.
  bezel_.setState(MA2Bezel::up);
  return 0;
}

OMWord BezelItem::lowerFinished()
{
  if (lower_) {
    lower_->setTouchy(0);
    lower_->hide();
  }
  if (text_) text_->hide();
  bezel_.setState(MA2Bezel::down);
  return 0;
}

OMWord BezelItem::keyPressed()
{
  bezel_.keyTaken(this);
  return 0;
}

OMWord BezelItem::keyLetGo()
{
  bezel_.keyReleased(this);
  return 0;
}
