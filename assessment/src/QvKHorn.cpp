/*
 * The horn button's timing runs on qvk::ticks(): a press shows a pressed frame until pressEnd_,
 * and while enabled each tick may swap frames every blinkTicks. stall() hides the horn picture
 * behind a second picture. stepStall then plays that picture forward, holds it, and plays it back
 * before calling the game-over link. Every call that can change a frame or a picture is followed
 * by an isDropped() check, and the code returns right away when the horn is gone.
 */
#include "assessment/src/QvKHorn.h"

#include "assessment/src/DescriptorFile.h"
#include "assessment/src/QvKTiming.h"
#include "framework/OMSystem.h"
#include "trinkets/lib/RAnimation.h"

namespace {
constexpr int pressTicks = 30;
constexpr int blinkTicks = 7;
constexpr int stallId = 13257;
constexpr int stallSound = 13267;
constexpr int stallLastFrame = 13;
constexpr int stallHoldTicks = 120;
constexpr int stallBackTicks = 2;
// Space is character code 32; either key presses the horn only while the horn is touchy.
constexpr long spaceKey = 32;
constexpr long enterKey = 59394;

// The horn's picture id comes from the "Horn" entry of the current descriptor file, defaulting to
// 1; with no descriptor loaded it is -1.
int hornPictureId()
{
  const DescriptorFile* descriptor = DescriptorFile::current();
  return descriptor ? descriptor->intValue("Horn", 1) : -1;
}

// Ticks before the next forward frame of the stall sequence.
int stallForwardDelay(int frame)
{
  // Frames 1 to 4 wait 4, 8, 10 and 13 ticks before the next frame; every later forward frame
  // waits 1 tick.
  constexpr int first[] = {4, 8, 10, 13};
  return frame >= 1 && frame <= 4 ? first[frame - 1] : 1;
}

}  // namespace

QvKHorn::QvKHorn(OMTrinketWindow* host, const OMLink* soundLink, const OMLink* gameOverLink,
                 const OMLink* pressLink)
    : OMTrinket(host, 1),
      picture_(qvk::loadAnimation(hornPictureId(), 161, 346, host)),
      soundLink_(cloneLink(soundLink)),
      gameOverLink_(cloneLink(gameOverLink)),
      pressLink_(cloneLink(pressLink))
{
  // The horn takes the picture's rect and the picture is made untouchable, so clicks on the
  // picture reach the horn; setFocus lets Space and Enter reach onKeyDown.
  if (picture_) {
    picture_->setMovable(0);
    picture_->setTouchy(0);
    setRect(picture_->rect());
  }
  setTouchy(1);
  setFocus();
}

QvKHorn::~QvKHorn() = default;

void QvKHorn::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  dropInPlace(picture_.get());
  dropInPlace(stallPicture_.get());
}

void QvKHorn::showFrame(int frame)
{
  frame_ = frame;
  if (picture_) qvk::showFrame(*picture_, frame);
}

void QvKHorn::press()
{
  if (pressShown_) return;
  // A press seen during the lit half of a blink shows the pressed-lit frame, so the blink phase
  // carries on through the press.
  showFrame(frame_ == litFrame ? pressedLitFrame : pressedFrame);
  if (isDropped()) return;
  pressShown_ = true;
  pressEnd_ = qvk::ticks() + pressTicks;
  // The game may end the race here: nothing of the horn is touched afterwards.
  if (pressLink_) cloneLink(pressLink_.get())->call();
}

void QvKHorn::enable()
{
  enabled_ = true;
  // The first blink comes blinkTicks after enabling.
  nextBlink_ = qvk::ticks() + blinkTicks;
}

void QvKHorn::disable()
{
  enabled_ = false;
  // A press already on show keeps its frame; tick ends it and then picks the idle frame because
  // the horn is no longer enabled.
  if (!pressShown_) showFrame(idleFrame);
}

void QvKHorn::stall()
{
  enabled_ = false;
  showFrame(idleFrame);
  if (isDropped()) return;
  stallStep_ = 1;
  stallFrame_ = 0;
  // Scheduling the first step for now lets the next tick load the stall picture.
  nextStall_ = qvk::ticks();
}

void QvKHorn::cancelStall()
{
  if (!stallStep_) return;
  stallStep_ = 0;
  stallPicture_.reset();
  if (isDropped()) return;
  if (picture_) picture_->show();
}

void QvKHorn::onMouseDown()
{
  OMTrinket::onMouseDown();
  press();
}

void QvKHorn::onKeyDown()
{
  const auto key = static_cast<long>(currentEventWParam());
  if ((key == spaceKey || key == enterKey) && isTouchy()) {
    press();
    return;
  }
  OMTrinket::onKeyDown();
}

bool QvKHorn::stepStall(long now)
{
  if (now < nextStall_) return true;
  if (stallStep_ == 1 && stallFrame_ == 0) {
    // When holdNewPart reports false, nothing advances and stepStall returns false.
    if (!holdNewPart(stallPicture_,
                     [this] { return qvk::loadAnimation(stallId, 161, 345, window()); }))
      return false;
    if (picture_) picture_->hide();
    stallFrame_ = 1;
    nextStall_ = now + stallForwardDelay(1);
    return true;
  }
  if (stallStep_ == 1) {
    // Forward, the frame climbs from 1 to 13, then holds there for 120 ticks.
    if (++stallFrame_ >= stallLastFrame) {
      stallFrame_ = stallLastFrame;
      stallStep_ = 2;
      nextStall_ = now + stallHoldTicks;
    } else {
      nextStall_ = now + stallForwardDelay(stallFrame_);
    }
  } else {
    // The stall sound plays once, on leaving the hold; after it, the frame falls by one every 2
    // ticks: 12, 11, and so on down to 1.
    if (stallStep_ == 2) {
      stallStep_ = 3;
      if (soundLink_) soundLink_->call(static_cast<OMWord>(stallSound));
      if (isDropped()) return false;
    }
    --stallFrame_;
    nextStall_ = now + stallBackTicks;
  }
  if (stallPicture_) qvk::showFrame(*stallPicture_, stallFrame_);
  if (isDropped()) return false;
  // Only the backward walk reaches frame 1, which ends the sequence: the horn picture returns and
  // the game is told.
  if (stallFrame_ > 1) return true;
  stallPicture_.reset();
  if (isDropped()) return false;
  if (picture_) picture_->show();
  stallStep_ = 0;
  if (gameOverLink_) cloneLink(gameOverLink_.get())->call();
  return false;
}

void QvKHorn::tick()
{
  if (paused_) return;
  const long now = qvk::ticks();
  // A stall takes over the whole tick, so pressing and blinking wait until it ends.
  if (stallStep_) {
    stepStall(now);
    return;
  }
  if (pressShown_ && now >= pressEnd_) {
    pressShown_ = false;
    // The press ends on the idle frame if the horn is disabled or was in its unlit phase;
    // otherwise it ends on the lit frame.
    showFrame(!enabled_ || frame_ == pressedFrame ? idleFrame : litFrame);
    if (isDropped()) return;
  }
  if (enabled_ && now >= nextBlink_) {
    nextBlink_ = now + blinkTicks;
    if (pressShown_)
      showFrame(frame_ == pressedFrame ? pressedLitFrame : pressedFrame);
    else
      showFrame(frame_ == idleFrame ? litFrame : idleFrame);
  }
}
