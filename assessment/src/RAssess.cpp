/*
 * Runs the assessment ride as a chain of steps. Each sound, animation or speech queue is given the
 * step that should follow it. Its end stores that step in pending_ through defer, and the next
 * tick runs it through runStep. For each problem set a plane arrives, the problem is spoken, and
 * the four answers are lit in turn until a click on the answer or the horn judges the lit one.
 * When no set is left, the engine slows to a stop, the results are written and, after the finish
 * speech, goToConfirmation is raised.
 */
#include "assessment/src/RAssess.h"

#include <cstdint>
#include <cstdio>

#include "assessment/src/AppMain.h"
#include "assessment/src/DescriptorFile.h"
#include "assessment/src/GlobalCommands.h"
#include "assessment/src/ProgramFiles.h"
#include "assessment/src/QvKTiming.h"
#include "assessment/src/RandStep.h"
#include "assessment/src/ResultFile.h"
#include "framework/OMApp.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMWaveSound.h"
#include "trinkets/lib/RAnimation.h"
#include "trinkets/lib/RCharacter.h"
#include "trinkets/lib/RHotSpot.h"
#include "trinkets/src/CharacterSpeechAction.h"
#include "trinkets/src/DelayAction.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/RQueue.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord record("RAssess", &RAssess::create, TrinketRecord::assessmentEditionOnly);

using Link = OMLinkToObj<RAssess>;

// Layers from bottom to top: the answer pictures, their hot spot, the help character, then the
// exit picture with its two buttons.
constexpr int answerZ = 140;
constexpr int answerSpotZ = 141;
constexpr int helperZ = 200;
constexpr int exitPictureZ = 220;
constexpr int exitButtonsZ = 221;
// The pause after the problem speech before the first answer is lit.
constexpr int problemDelayMs = 2000;
constexpr int engineVolume = 50;
// Engine speed stays within these bounds: the ride starts at 6, gains up to 30, and on slowing
// stops once it falls below 5.
constexpr int startSpeed = 6;
constexpr int topSpeed = 30;
constexpr int stopBelow = 5;
// Steps that follow one another at once (speeches that cannot play) are cut off here, so
// that a descriptor without sounds cannot hold a tick for ever.
constexpr int stepsPerTick = 64;

}  // namespace

RAssess::RAssess(OMTrinketWindow* host) : OMTrinket(host, 2), descriptor_(DescriptorFile::current())
{
  makeParts();
  setTouchy(0);
  setMovable(0);
  // The intro speech starts the step chain: its end leads to the help speech, then the start
  // speech, then the ride.
  speakKey("IntroSpeech", afterIntro);
  show();
}

RAssess::~RAssess()
{
  // release runs first, so each part leaves the stage. The queue then goes before the actions it
  // holds by raw pointer in queued_.
  release();
  queue_.reset();
  queued_.clear();
}

void RAssess::dropWhileHeld()
{
  OMTrinket::dropWhileHeld();
  release();
}

void RAssess::release()
{
  // Both the drop and the destructor call this, and the flag keeps the second call from touching
  // the parts again.
  if (released_) return;
  released_ = true;
  blackenStageWindow();
  haltQueue();
  dropInPlace(queue_.get());
  for (const auto& action : queued_)
    dropInPlace(action.get());
  for (auto& [id, sound] : sounds_) {
    sound.wave->detach();
    dropInPlace(sound.wave.get());
  }
  // The exit dialog paused the sound output, so ending with it shown gives the output back.
  if (exitShown_) resumeSoundOutput();
  for (RAnimation* part : {exitButton_.get(), finish_.get(), scenery_.get(), rightPicture_.get(),
                           horn_.get(), problemPicture_.get(), arriving_.get(), flying_.get(),
                           leaving_.get(), exitPicture_.get(), exitYes_.get(), exitNo_.get()})
    dropInPlace(part);
  for (const auto* list : {&corners_, &answers_})
    for (const auto& part : *list)
      dropInPlace(part.get());
  dropInPlace(helper_.get());
  dropInPlace(answerSpot_.get());
  dropInPlace(problemSpot_.get());
}

std::unique_ptr<OMScriptableObject> RAssess::create()
{
  popScriptArg();
  return std::make_unique<RAssess>(OMTrinketWindow::mainHost());
}

void RAssess::registerMembers()
{
  OMTrinket::registerMembers();
  addEvent("goToConfirmation");
  addEvent("goToExit");
}

// ---- parts ------------------------------------------------------------------------------

int RAssess::value(const char* key, int i) const
{
  // Every descriptor lookup goes through here. With no descriptor each reads as -1, which
  // playSound treats as no sound.
  return descriptor_ ? descriptor_->intValue(key, i) : -1;
}

RAssess::AnimationPtr RAssess::part(const char* key, int i) const
{
  // Parts are display pieces, neither draggable nor clickable, until setClickLink makes one
  // touchy.
  AnimationPtr made = qvk::loadAnimation(value(key, i), noPosition, noPosition, window());
  if (made) {
    made->setMovable(0);
    made->setTouchy(0);
  }
  return made;
}

std::unique_ptr<RHotSpot> RAssess::hotSpot(const char* key)
{
  const auto edge = [this, key](int i) {
    // The key's first four coordinates are the rectangle's edges, in OMRect's argument order.
    return descriptor_ ? descriptor_->coordinateValue(key, i) : -1;
  };
  return std::make_unique<RHotSpot>(OMRect(edge(1), edge(2), edge(3), edge(4)), 0, window());
}

void RAssess::setClickLink(OMTrinket* trinket, OMWord (RAssess::*handler)())
{
  // A part that failed to load simply gets no click handler.
  if (!trinket) return;
  const Link link(this, handler);
  trinket->setTouchy(1);
  // A hot spot takes its click at the release, as its "hit" does; pictures at the press.
  if (dynamic_cast<RHotSpot*>(trinket))
    trinket->setMouseUpHook(&link);
  else
    trinket->setMouseDownHook(&link);
}

void RAssess::makeParts()
{
  exitButton_ = part("ExitButton", 1);
  setClickLink(exitButton_.get(), &RAssess::onExitClick);
  finish_ = part("Finish", 1);
  if (finish_) finish_->hide();
  // The horn sound is loaded now with zero loops, so the first honk need not read it.
  const int hornSound = value("Horn", 2);
  playSound(hornSound, noStep, 0);
  scenery_ = part("Scenery", 1);
  // The scenery and the corners are drawn by the activity, under everything else.
  if (scenery_) scenery_->removeFromWindow();
  rightPicture_ = part("RightAnswer", 1);
  if (rightPicture_) rightPicture_->hide();
  for (int i = 0; i < 4; ++i) {
    corners_[static_cast<std::size_t>(i)] = part("Corners", i + 1);
    if (corners_[static_cast<std::size_t>(i)])
      corners_[static_cast<std::size_t>(i)]->removeFromWindow();
  }
  arriving_ = part("PlaneAnims", 1);
  flying_ = part("PlaneAnims", 3);
  leaving_ = part("PlaneAnims", 4);
  for (RAnimation* vehicle : {arriving_.get(), flying_.get(), leaving_.get()})
    if (vehicle) vehicle->hide();
  setRect(OMRect(40, 0, 570, 272));
  // The help character is made even with a missing value. Its clicks are linked only once the
  // engine has started.
  helper_ =
      std::make_unique<RCharacter>(value("HelpChar", 1), noPosition, noPosition, helperZ, window());
  if (value("HelpChar", 2) > 0) helper_->addSpeechAnim(value("HelpChar", 2));
  helper_->hide();
  horn_ = part("Horn", 1);
  setClickLink(horn_.get(), &RAssess::onHornClick);
  answerSpot_ = hotSpot("AnswerHS");
  // Above the answer pictures (z 141 over 140), so a click on the lit answer reaches
  // onAnswerClick.
  answerSpot_->setZ(answerSpotZ);
  setClickLink(answerSpot_.get(), &RAssess::onAnswerClick);
  problemSpot_ = hotSpot("ProblemHS");
  setClickLink(problemSpot_.get(), &RAssess::onProblemClick);
}

RAnimation* RAssess::answer(int slot) const
{
  // Any slot outside 0 to 3 gives null, and every caller checks for it.
  return slot >= 0 && slot < answerCount ? answers_[static_cast<std::size_t>(slot)].get() : nullptr;
}

// ---- sounds, pictures and speech --------------------------------------------------------

OMWord RAssess::defer(OMWord step)
{
  // Callbacks only record the step and tick runs it later. There is a single slot: a second report
  // before the tick replaces the first.
  pending_ = static_cast<int>(step);
  return 1;
}

void RAssess::playSound(int id, int then, int loops, int volume)
{
  // A missing sound still lets the chain go on: the following step is set as if the sound had
  // ended.
  if (id <= 0) {
    if (then != noStep) pending_ = then;
    return;
  }
  // Waves are cached by resource id and loaded on first use. One that cannot be loaded is erased,
  // so a later call tries again.
  Sound& sound = sounds_[id];
  if (!sound.wave) {
    sound.stream = resourceById(id, "WAVE");
    if (sound.stream) sound.wave = std::make_unique<OMWaveSound>(sound.stream.get(), 0);
  }
  if (!sound.wave) {
    sounds_.erase(id);
    if (then != noStep) pending_ = then;
    return;
  }
  // Loops 0 only makes the sound ready.
  if (loops == 0) return;
  // Clearing the link before restarting keeps a step left from an earlier play of this wave from
  // firing when this one ends.
  sound.wave->setFinishedLink(nullptr);
  sound.wave->detach();
  sound.wave->setLoopCount(loops);
  sound.wave->setVolume(volume);
  if (then != noStep) {
    const Link link(this, &RAssess::defer, static_cast<OMWord>(then));
    sound.wave->setFinishedLink(&link);
  }
  // A play that fails to start would never report, so its step is set at once.
  if (!sound.wave->play(1)) {
    sound.wave->setFinishedLink(nullptr);
    if (then != noStep) pending_ = then;
  }
}

void RAssess::stopSound(int id)
{
  const auto found = sounds_.find(id);
  if (found == sounds_.end()) return;
  // Entries without a wave are erased when loaded, so wave is set here. The cleared link means the
  // stopped sound reports no step.
  found->second.wave->setFinishedLink(nullptr);
  found->second.wave->detach();
}

bool RAssess::play(RAnimation* animation, int then, bool loop)
{
  // With no animation the step follows at once, and since nothing was touched the activity counts
  // as still there.
  if (!animation) {
    if (then != noStep) pending_ = then;
    return true;
  }
  if (then != noStep) {
    const Link link(this, &RAssess::defer, static_cast<OMWord>(then));
    animation->setDoneCallback(&link, 0);
  } else {
    animation->setDoneCallback(nullptr, 0);
  }
  // -1 repeats for ever; the flying plane loops this way for a whole problem.
  animation->setRepeat(loop ? -1 : 1);
  // The first frame moves the picture: the part may go with the activity.
  animation->rewind();
  if (isDropped()) return false;
  animation->show();
  animation->resume();
  return true;
}

void RAssess::haltQueue()
{
  if (!queue_) return;
  // The callback is cleared first, so the halt cannot report the queue's step.
  queue_->setFinishedCallback(nullptr);
  queue_->halt();
}

bool RAssess::cancelQueue()
{
  haltQueue();
  // When the activity was dropped meanwhile, the queue and its actions are left as they are.
  if (isDropped()) return false;
  queue_.reset();
  queued_.clear();
  return true;
}

bool RAssess::speakKey(const char* key, int then, int delayMs)
{
  std::vector<int> ids;
  for (int i = 1;; ++i) {
    const int id = value(key, i);
    // A missing value reads as -1: its low 16 bits are not 0, but it names no speech.
    if (id == -1 || (id & 0xFFFF) == 0) break;
    ids.push_back(id);
  }
  return speakIds(ids, then, delayMs);
}

bool RAssess::speakIds(const std::vector<int>& ids, int then, int delayMs)
{
  if (!cancelQueue()) return false;
  // Each call builds a fresh queue, since cancelQueue freed the old one and its actions. With no
  // ids and a delay the queue is only a wait, which highlightStep uses to pace the lit answers.
  queue_ = std::make_unique<RQueue>(1, 1);
  for (int id : ids)
    queued_.push_back(std::make_unique<CharacterSpeechAction>(helper_.get(), id, 0, 1));
  if (delayMs > 0) queued_.push_back(std::make_unique<DelayAction>(delayMs, 1));
  for (auto& action : queued_)
    queue_->addAction(action.get());
  const Link link(this, &RAssess::defer, static_cast<OMWord>(then));
  queue_->setFinishedCallback(&link);
  queue_->start();
  return !isDropped();
}

void RAssess::setInput(bool allowed)
{
  // One switch for all four inputs: the answer, the horn, the problem and the helper accept clicks
  // together.
  answerAllowed_ = hornAllowed_ = problemAllowed_ = helperAllowed_ = allowed;
}

void RAssess::hideAnswers()
{
  for (auto& shown : answers_)
    if (shown) shown->hide();
}

// ---- the run ----------------------------------------------------------------------------

void RAssess::tick()
{
  // The ride moves first, so a stop it reaches sets its step, which runs within this same tick.
  const long now = qvk::ticks();
  stepRide(now);
  for (int n = 0; n < stepsPerTick && pending_ != noStep; ++n) {
    const int step = pending_;
    pending_ = noStep;
    if (step == finishSpeechDone) {
      // The script may drop the activity here: nothing of it is touched afterwards.
      raise("goToConfirmation");
      return;
    }
    runStep(step);
    // A step may have dropped the activity through a hover handler. The loop then stops before
    // reading pending_ again.
    if (isDropped()) return;
  }
}

void RAssess::runStep(int step)
{
  switch (step) {
    case afterIntro:
      speakKey("GameHelpSpeech", afterGameHelp);
      break;
    case afterGameHelp:
      speakKey("GameStartSpeech", rideStart);
      break;
    case rideStart:
      startRide();
      break;
    case engineStarted:
      // The running engine loops for ever at half the default volume of 100, until finishSoundDone
      // stops it.
      playSound(value("EngineSnds", 1), noStep, -1, engineVolume);
      setClickLink(helper_.get(), &RAssess::onHelperClick);
      // firstProblem_ stays true until the first set is done. Meanwhile, repeats and helper clicks
      // may give the game help speech.
      firstProblem_ = true;
      askNextProblem();
      break;
    case nextProblem:
      askNextProblem();
      break;
    case problemSetUp:
      setUpProblem();
      break;
    case highlight:
      highlightStep();
      break;
    case judge:
      judgeAnswer();
      break;
    case afterRightPicture:
      showRightFollowUp();
      break;
    case levelRule:
      applyLevelRule();
      break;
    case finishSoundDone:
      // The ride ends in two stages. The engine loop stops and the slow-down sound plays while
      // stepRide lowers the speed, and only at standstill does rideStopped run.
      stopSound(value("EngineSnds", 1));
      speedState_ = slowingDown;
      whenStopped_ = rideStopped;
      playSound(value("EngineSnds", 2), noStep);
      break;
    case rideStopped:
      // A drop while the finish animation starts skips the results and the last speech.
      if (!play(finish_.get(), noStep)) break;
      writeResults();
      speakKey("FinishSpch", finishSpeechDone);
      break;
    default:
      break;
  }
}

void RAssess::startRide()
{
  speed_ = startSpeed;
  speedState_ = speedingUp;
  // The scenery starts moving on the next tick, since nextFrameTime_ is set to now.
  nextFrameTime_ = qvk::ticks();
  // The start sound plays once, and its end begins the problems.
  playSound(value("EngineSnds", 3), engineStarted);
}

void RAssess::stepRide(long now)
{
  // A missing scenery or a standing ride does not animate, and frames advance only when their time
  // has come.
  if (!scenery_ || speed_ == 0 || now < nextFrameTime_) return;
  // Frames go 1 to 16 and back to 1: for frame 16, 16 % 16 + 1 gives 1.
  sceneryFrame_ = sceneryFrame_ % sceneryFrames + 1;
  invalidate();
  const bool odd = sceneryFrame_ % 2 == 1;
  // Speed changes only on odd frames. Going from 6 to 30 takes 24 odd frames, about 48 frames in
  // all.
  if (speedState_ == speedingUp && odd && speed_ < topSpeed) ++speed_;
  if (speedState_ == slowingDown && odd) {
    --speed_;
    // From top speed 30 this comes after 26 odd frames, at speed 4. The step in whenStopped_ then
    // runs within this tick.
    if (speed_ < stopBelow) {
      speed_ = 0;
      speedState_ = steady;
      pending_ = whenStopped_;
      whenStopped_ = noStep;
      return;
    }
  }
  // Frame time falls as speed rises: at speed 6 a frame lasts 60 / 6 = 10 ticks, at 30 only 2.
  nextFrameTime_ = now + 60 / speed_;
}

void RAssess::paint()
{
  if (scenery_) {
    // The frame number comes from stepRide. The corners are painted after the scenery, so they lie
    // over it.
    qvk::showFrame(*scenery_, sceneryFrame_);
    if (isDropped()) return;
    scenery_->paint();
  }
  for (auto& corner : corners_)
    if (corner) corner->paint();
}

void RAssess::askNextProblem()
{
  // A set with no problem at level 2 is never asked: it keeps result 0.
  for (set_ = descriptor_ ? descriptor_->quizletSetById(setId_) : nullptr;
       set_ && !set_->quizletByLevel(level_); set_ = descriptor_->quizletSetById(setId_)) {
    std::fprintf(stderr, "The problem set %d has no problem at level %d; it is not asked\n", setId_,
                 level_);
    ++setId_;
  }
  // The first id with no set ends the ride, so sets after a gap in the numbering are never
  // reached.
  if (!set_) {
    finishRide();
    return;
  }
  // Each set begins with the plane's arrival sound and animation, and setUpProblem follows the
  // animation's end.
  playSound(value("PlaneAnims", 2), noStep);
  if (leaving_) leaving_->hide();
  play(arriving_.get(), problemSetUp);
}

void RAssess::setUpProblem()
{
  if (arriving_) arriving_->hide();
  // The flying plane loops through the whole problem and is hidden only at a judgement.
  if (!play(flying_.get(), noStep, true)) return;
  // Highlighting restarts from slot 0 for each problem, a level-3 one included.
  pos_ = 0;
  wrapped_ = false;
  quizlet_ = set_ ? set_->quizletByLevel(level_) : nullptr;
  // With no problem at this level the set is passed and the next one asked.
  if (!quizlet_) {
    advanceSet();
    askNextProblem();
    return;
  }
  // On a false return from holdNewPart the step stops at once, as for any call that reports a
  // drop.
  if (!holdNewPart(problemPicture_, [this] {
        return qvk::loadAnimation(quizlet_->pictureId, noPosition, noPosition, window());
      }))
    return;
  if (problemPicture_) {
    problemPicture_->setMovable(0);
    problemPicture_->setTouchy(0);
  }
  // The quizlet's first answer is the right one. The four are dealt into slots drawn from RandStep
  // (draw 1 to 4 minus 1), and answer 1's slot is kept in rightSlot_.
  const std::int16_t dealt[answerCount] = {quizlet_->answer1, quizlet_->answer2, quizlet_->answer3,
                                           quizlet_->answer4};
  RandStep slots(1, answerCount);
  for (int i = 0; i < answerCount; ++i) {
    const int slot = slots.draw() - 1;
    AnimationPtr& into = answers_[static_cast<std::size_t>(slot)];
    if (!holdNewPart(into, [this, id = dealt[i]] {
          return qvk::loadAnimation(id, noPosition, noPosition, window());
        }))
      return;
    if (into) {
      into->hide();
      into->setZ(answerZ);
      into->setMovable(0);
      into->setTouchy(0);
    }
    if (i == 0) rightSlot_ = slot;
  }
  // The problem speech and then a 2000 ms pause lead to the first highlight.
  speakIds({quizlet_->speechId}, highlight, problemDelayMs);
}

void RAssess::highlightStep()
{
  setInput(true);
  if (RAnimation* previous = answer(mark_)) previous->hide();
  if (RAnimation* shown = answer(pos_)) shown->show();
  // Trace from a new problem (pos 0, not wrapped): slots 0, 1, 2 and 3 are lit in turn, and the
  // fourth step wraps pos_ to 0. The fifth lights slot 0 again and finds the round complete.
  mark_ = pos_;
  pos_ = (pos_ + 1) % answerCount;
  if (pos_ == 0) wrapped_ = true;
  const bool round = mark_ == 0 && wrapped_;
  playSound(value("ChangeSound", round ? 2 : 1), noStep);
  // Each lit answer stays for the quizlet's highlight seconds; for example, 3 becomes a 3000 ms
  // wait.
  const int delayMs = quizlet_ && descriptor_ ? descriptor_->highlightSeconds(*quizlet_) * 1000 : 0;
  if (!round) {
    // A queue holding only the delay paces the next highlight.
    speakIds({}, highlight, delayMs);
    return;
  }
  wrapped_ = false;
  // A completed round plays the second change sound, hides slot 0 and repeats the question with
  // clicks off. The next highlight turns them on again and starts from slot 0.
  setInput(false);
  if (RAnimation* shown = answer(mark_)) shown->hide();
  pos_ = mark_;
  if (firstProblem_)
    speakKey("GameHelpSpeech", highlight, delayMs);
  else
    speakIds({quizlet_ ? quizlet_->speechId : 0}, highlight, delayMs);
}

OMWord RAssess::onAnswerClick()
{
  return choose(answerAllowed_);
}

OMWord RAssess::onHornClick()
{
  return choose(hornAllowed_);
}

OMWord RAssess::choose(bool allowed)
{
  // While the exit dialog is up, every answer click is ignored.
  if (!allowed || exitShown_) return 1;
  setInput(false);
  // Stopping the speech or wait ends the lighting. Clearing pending_ drops a highlight already
  // reported this tick, so the slot lit in mark_ is the one judged.
  if (!cancelQueue()) return 1;
  pending_ = noStep;
  playSound(value("Horn", 2), noStep);
  // The horn animates for an answer click as well as a horn click, and its end leads to judge.
  play(horn_.get(), judge);
  return 1;
}

OMWord RAssess::onProblemClick()
{
  if (!problemAllowed_ || exitShown_) return 1;
  setInput(false);
  pending_ = noStep;
  if (RAnimation* shown = answer(mark_)) shown->hide();
  // Lighting resumes at the answer that was lit: pos_ goes back to mark_, so the next highlight
  // shows it again.
  pos_ = mark_;
  speakIds({quizlet_ ? quizlet_->speechId : 0}, highlight);
  return 1;
}

OMWord RAssess::onHelperClick()
{
  if (!helperAllowed_ || exitShown_) return 1;
  setInput(false);
  pending_ = noStep;
  if (RAnimation* shown = answer(mark_)) shown->hide();
  pos_ = mark_;
  // During the first problem, clicks alternate. Toggle 1 gives the game help and sets 2, and the
  // next click gives the problem speech and sets 1. Afterwards only the problem speech plays.
  const bool helpTurn = firstProblem_ && helpToggle_ == 1;
  if (firstProblem_) helpToggle_ = helpToggle_ == 1 ? 2 : 1;
  if (helpTurn)
    speakKey("GameHelpSpeech", highlight);
  else
    speakIds({quizlet_ ? quizlet_->speechId : 0}, highlight);
  return 1;
}

void RAssess::judgeAnswer()
{
  if (mark_ != rightSlot_) {
    answeredWrong();
    return;
  }
  if (RAnimation* shown = answer(mark_)) shown->hide();
  if (flying_) flying_->hide();
  // The lit answer and the plane leave, and the right picture plays before a praise speech.
  play(rightPicture_.get(), afterRightPicture);
}

void RAssess::showRightFollowUp()
{
  if (rightPicture_) rightPicture_->hide();
  if (problemPicture_) problemPicture_->resume();
  // Praise speeches rotate by index. When the index runs past the last value, the first speech is
  // used and the index goes back to 1.
  int id = value("RightAnswerSpch", rightSpeechIndex_);
  if (id <= 0 || (id & 0xFFFF) == 0) {
    rightSpeechIndex_ = 1;
    id = value("RightAnswerSpch", 1);
  } else {
    ++rightSpeechIndex_;
  }
  // A missing speech still leads to levelRule through an empty queue.
  speakIds(id > 0 ? std::vector<int>{id} : std::vector<int>{}, levelRule);
}

void RAssess::applyLevelRule()
{
  // A right answer at level 2 moves to the set's level-3 problem with no new arrival. Otherwise
  // the result is 3 for right at level 3, and 2 for right at level 2 with no level 3.
  if (level_ == 2 && set_ && set_->quizletByLevel(3)) {
    level_ = 3;
    setUpProblem();
    return;
  }
  if (set_) set_->result = level_ == 3 ? 3 : 2;
  advanceSet();
  askNextProblem();
}

void RAssess::answeredWrong()
{
  playSound(value("WrongSound", 1), noStep);
  if (problemPicture_) problemPicture_->hide();
  if (RAnimation* shown = answer(mark_)) shown->hide();
  if (flying_) flying_->hide();
  // A wrong answer at level 3 still keeps level 2, and one at level 2 gives 1.
  if (set_) set_->result = level_ == 3 ? 2 : 1;
  advanceSet();
  // The leaving plane's end asks the next set.
  play(leaving_.get(), nextProblem);
}

void RAssess::advanceSet()
{
  // Each new set starts at level 2 with highlighting from slot 0, and from the second set on
  // firstProblem_ is false.
  ++setId_;
  level_ = 2;
  firstProblem_ = false;
  hideAnswers();
  mark_ = 0;
}

void RAssess::finishRide()
{
  setInput(false);
  if (problemPicture_) problemPicture_->hide();
  hideAnswers();
  // The finish sound's end starts the slow-down.
  playSound(value("FinishSound", 1), finishSoundDone);
}

void RAssess::writeResults()
{
  if (descriptor_) writeAssessmentResults(*descriptor_);
}

// ---- the exit button --------------------------------------------------------------------

OMWord RAssess::onExitClick()
{
  // The button is linked only when it exists, so exitButton_ is set here. exitAllowed_ blocks
  // repeat presses until No closes the dialog.
  if (!exitAllowed_ || exitShown_) return 1;
  exitAllowed_ = false;
  playSound(value("ClickSound", 1), noStep);
  const Link done(this, &RAssess::onExitButtonDone);
  exitButton_->setDoneCallback(&done, 0);
  exitButton_->setRepeat(1);
  exitButton_->rewind();
  if (!isDropped()) exitButton_->resume();
  return 1;
}

OMWord RAssess::onExitButtonDone()
{
  // The dialog is made on first use and kept, so later openings only show it.
  if (!exitPicture_) {
    const auto dialogPart = [this](int i) { return [this, i] { return part("ExitDialog", i); }; };
    if (!holdNewPart(exitPicture_, dialogPart(1)) || !holdNewPart(exitYes_, dialogPart(2)) ||
        !holdNewPart(exitNo_, dialogPart(3))) {
      return 1;
    }
    if (exitPicture_) exitPicture_->setZ(exitPictureZ);
    for (RAnimation* button : {exitYes_.get(), exitNo_.get()})
      if (button) button->setZ(exitButtonsZ);
    setClickLink(exitYes_.get(), &RAssess::onExitYes);
    setClickLink(exitNo_.get(), &RAssess::onExitNo);
  }
  for (RAnimation* shown : {exitPicture_.get(), exitYes_.get(), exitNo_.get()})
    if (shown) shown->show();
  exitShown_ = true;
  // Sounds and the speech queue hold still while the dialog is up.
  pauseSoundOutput();
  if (queue_) queue_->pause();
  return 1;
}

OMWord RAssess::onExitYes()
{
  if (!exitShown_) return 1;
  // Yes quits the whole application.
  if (OMApp* app = assessmentApp()) app->quit();
  return 1;
}

OMWord RAssess::onExitNo()
{
  if (!exitShown_) return 1;
  // Hidden, not deleted: the press that got here is still the button's.
  for (RAnimation* shown : {exitPicture_.get(), exitYes_.get(), exitNo_.get()})
    if (shown) shown->hide();
  exitShown_ = false;
  resumeSoundOutput();
  if (queue_) queue_->resume();
  exitAllowed_ = true;
  return 1;
}
