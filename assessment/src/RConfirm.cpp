/*
 * Shows the confirmation screen after the assessment: one level picture per skill area, and two
 * buttons that keep or delete the result file before the main program starts. A press plays the
 * click, animates the button once and records the choice. The animation's end sets a bit in
 * pending_ through defer, and tick acts on those bits. Keep shows an exit picture with a sparkle
 * and starts a delay, after which the delay's end or a click on the picture leaves. Delete removes
 * the data file and leaves at once.
 */
#include "assessment/src/RConfirm.h"

#include "assessment/src/DescriptorFile.h"
#include "assessment/src/GlobalCommands.h"
#include "assessment/src/ProgramFiles.h"
#include "assessment/src/QvKTiming.h"
#include "assessment/src/ResultFile.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMWaveSound.h"
#include "trinkets/lib/RAnimation.h"
#include "trinkets/src/DelayAction.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/RQueue.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord record("RConfirm", &RConfirm::create, TrinketRecord::assessmentEditionOnly);

using Link = OMLinkToObj<RConfirm>;

// The sparkle sits just above the exit picture.
constexpr int exitPictureZ = 100;
constexpr int exitSparkleZ = 101;

// Loops an animation for ever; a null one is skipped.
void playLooped(RAnimation* animation)
{
  if (!animation) return;
  animation->setRepeat(-1);
  const OMRef<RAnimation> kept(animation);
  // The first frame moves the picture: a hover handler may drop the screen, and it with it.
  animation->rewind();
  if (!kept) return;
  animation->show();
  animation->resume();
}

}  // namespace

RConfirm::RConfirm(OMTrinketWindow* host)
    : OMTrinket(host, 2), descriptor_(DescriptorFile::current())
{
  // Both buttons react at the press, and their handlers only start the button animation.
  keepButton_ = part("ConfButton", 1, noPosition, noPosition);
  deleteButton_ = part("ConfButton", 2, noPosition, noPosition);
  const Link keep(this, &RConfirm::onKeepClick), drop(this, &RConfirm::onDeleteClick);
  if (keepButton_) keepButton_->setMouseDownHook(&keep);
  if (deleteButton_) deleteButton_->setMouseDownHook(&drop);
  sparkle_ = part("ConfSparkleAnim", 1, noPosition, noPosition);
  playLooped(sparkle_.get());
  placeLevelPictures();
  clickStream_ = resourceById(value("ClickSound", 1), "WAVE");
  if (clickStream_) click_ = std::make_unique<OMWaveSound>(clickStream_.get(), 0);
  // The screen itself has an empty rectangle and takes no clicks; only its parts do.
  setRect(OMRect(0, 0, 0, 0));
  setTouchy(0);
  setMovable(0);
}

RConfirm::~RConfirm()
{
  release();
  queue_.reset();
  // The queue holds the delay by raw pointer, so it is destroyed first.
  delay_.reset();
}

void RConfirm::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  release();
}

void RConfirm::release()
{
  if (released_) return;
  released_ = true;
  blackenStageWindow();
  if (click_) click_->detach();
  if (queue_) queue_->halt();
  dropInPlace(click_.get());
  dropInPlace(queue_.get());
  dropInPlace(delay_.get());
  for (RAnimation* part : {keepButton_.get(), deleteButton_.get(), sparkle_.get(),
                           exitPicture_.get(), exitSparkle_.get()})
    dropInPlace(part);
  for (const auto& level : levels_)
    dropInPlace(level.get());
}

std::unique_ptr<OMScriptableObject> RConfirm::create()
{
  return std::make_unique<RConfirm>(OMTrinketWindow::mainHost());
}

void RConfirm::registerMembers()
{
  OMTrinket::registerMembers();
  addEvent("goToExit");
}

int RConfirm::value(const char* key, int i) const
{
  return descriptor_ ? descriptor_->intValue(key, i) : -1;
}

std::unique_ptr<RAnimation> RConfirm::part(const char* key, int i, int x, int y) const
{
  std::unique_ptr<RAnimation> made = qvk::loadAnimation(value(key, i), x, y, window());
  // Only dragging is turned off; the buttons and the exit picture must still take presses.
  if (made) made->setMovable(0);
  return made;
}

void RConfirm::placeLevelPictures()
{
  if (!descriptor_) return;
  // Codes are tried from 1 until one has no area. For example, area 2 at level 3 is drawn at
  // ConfLevelX value 3 and ConfSkillY value 2, giving one column per level and one row per area.
  for (int code = 1; SkillAreaSet* area = descriptor_->skillAreaByCode(code); ++code) {
    // A level the assessment never gave has no column.
    if (area->level < 1 || area->level > 3) continue;
    std::unique_ptr<RAnimation> picture =
        part("ConfLevelAnim", 1, descriptor_->coordinateValue("ConfLevelX", area->level),
             descriptor_->coordinateValue("ConfSkillY", code));
    if (!picture) continue;
    picture->show();
    levels_.push_back(std::move(picture));
  }
}

OMWord RConfirm::defer(OMWord step)
{
  // Bits accumulate, so a button end and the delay end reported in one tick are both handled.
  pending_ |= static_cast<int>(step);
  return 1;
}

// Each path ends only while it is still the child's choice: a press of the other button
// since then leaves the ending to that one.
void RConfirm::tick()
{
  const int steps = pending_;
  pending_ = 0;
  if ((steps & keepButtonDone) && keep_) showKeepExit();
  if (isDropped()) return;
  if ((steps & deleteButtonDone) && !keep_ && !left_) {
    // The data file named by the descriptor is removed before the main program starts.
    resultFileRemove(descriptor_ ? descriptor_->stringValue("DataFile", 1) : nullptr);
    leave();
  }
  if (isDropped()) return;
  if ((steps & delayDone) && keep_) leave();
}

void RConfirm::pressButton(RAnimation* button, bool keep, int then)
{
  // Once the main program is on its way, the result file is its.
  if (left_) return;
  // The last press decides: keep_ is set at the press, before either animation ends.
  keep_ = keep;
  if (click_) {
    click_->detach();
    click_->play(1);
  }
  if (!button) {
    // With no button picture, the choice takes effect on the next tick.
    pending_ |= then;
    return;
  }
  const Link done(this, &RConfirm::defer, static_cast<OMWord>(then));
  button->setDoneCallback(&done, 0);
  button->setRepeat(1);
  button->rewind();
  // The rewind may run a hover handler that drops the screen.
  if (!isDropped()) button->resume();
}

OMWord RConfirm::onKeepClick()
{
  pressButton(keepButton_.get(), true, keepButtonDone);
  return 1;
}

OMWord RConfirm::onDeleteClick()
{
  pressButton(deleteButton_.get(), false, deleteButtonDone);
  return 1;
}

bool RConfirm::makePart(std::unique_ptr<RAnimation>& into, const char* key)
{
  return holdNewPart(into, [this, key] { return part(key, 1, noPosition, noPosition); });
}

void RConfirm::showKeepExit()
{
  // Keep chosen again after a delete: the picture stays, the wait starts over.
  if (exitPicture_) {
    startKeepDelay();
    return;
  }
  // A false return means the screen was dropped while the picture was made.
  if (!makePart(exitPicture_, "ConfExit")) return;
  if (exitPicture_) {
    exitPicture_->setZ(exitPictureZ);
    exitPicture_->show();
    const Link click(this, &RConfirm::onExitPictureClick);
    // Clicking the exit picture leaves at once instead of waiting for the delay.
    exitPicture_->setMouseDownHook(&click);
  }
  if (!makePart(exitSparkle_, "ConfSparkleAnim")) return;
  if (exitSparkle_) exitSparkle_->setZ(exitSparkleZ);
  playLooped(exitSparkle_.get());
  if (!isDropped()) startKeepDelay();
}

void RConfirm::startKeepDelay()
{
  // The queue holds the delay: it goes first.
  if (queue_) {
    // The old delay must not report, so its callback is cleared before the halt.
    queue_->setFinishedCallback(nullptr);
    queue_->halt();
  }
  queue_.reset();
  delay_ = std::make_unique<DelayAction>(keepDelayMs, 1);
  queue_ = std::make_unique<RQueue>(1, 1);
  queue_->addAction(delay_.get());
  const Link done(this, &RConfirm::defer, static_cast<OMWord>(delayDone));
  queue_->setFinishedCallback(&done);
  queue_->start();
}

OMWord RConfirm::onExitPictureClick()
{
  // This acts only while keep is the current choice.
  if (keep_) leave();
  return 1;
}

void RConfirm::leave()
{
  // The click and the end of the delay lead to one start of the main program.
  if (left_) return;
  left_ = true;
  // A delay still running must not report after this.
  if (queue_) queue_->setFinishedCallback(nullptr);
  execMainProgram("");
}
