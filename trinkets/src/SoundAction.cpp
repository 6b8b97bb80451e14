/*
 * Plays one sound, opened by id through the hook set with setSoundOpener, and finishes when the
 * sound reports its end through done. dropSound is the one teardown, used on start, halt and
 * destruction. It detaches the finished link, frees the sound and its stream, and undoes any hold
 * on background reads.
 */
#include "trinkets/src/SoundAction.h"

#include <cstdlib>

#include "framework/OMBackgroundJob.h"
#include "framework/OMEdition.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMWaveSound.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

ActionRegistrar registrar("SoundAction", &SoundAction::create);

SoundAction::SoundOpener soundOpenerHook = nullptr;

}  // namespace

SoundAction::SoundAction(std::uint16_t soundId, int hold, int interruptible, int volume)
    : Action(interruptible), hold_(hold), volume_(volume), soundId_(soundId)
{
}

SoundAction::SoundAction(const SoundAction& other)
    : SoundAction(other.soundId_, other.hold_, other.interruptibleFlag(), other.volume_)
{
}

SoundAction::~SoundAction()
{
  if (isActive()) halt();
  dropSound();
}

std::unique_ptr<Action> SoundAction::create(int interruptible)
{
  const char* id = popScriptArg();
  if (!*id) return nullptr;
  const int soundId = readDecimalInteger(id);
  const char* hold = popScriptArg();
  const char* flag = popScriptArg();
  int volume = 100;
  // The volume argument is read only outside the assessment edition, which takes one argument
  // fewer; the default is 100.
  if (!OMEdition::isAssessment()) {
    const char* given = popScriptArg();
    if (*given) volume = readDecimalInteger(given);
  }
  return std::make_unique<SoundAction>(static_cast<std::uint16_t>(soundId),
                                       *hold ? readDecimalInteger(hold) : 0,
                                       *flag ? readDecimalInteger(flag) : interruptible, volume);
}

void SoundAction::setSoundOpener(SoundOpener opener)
{
  soundOpenerHook = opener;
}

void SoundAction::start()
{
  Action::start();
  dropSound();
  if (soundId_ != 0 && soundOpenerHook) stream_ = soundOpenerHook(soundId_, hold_ ? 0 : -1);
  // With id 0, no hook, or a stream the hook could not open, the action finishes at once.
  if (!stream_) {
    finish();
    return;
  }
  if (hold_) {
    suspendBackgroundReads();
    // Remembered so that dropSound resumes background reads exactly once for this suspension.
    readsHeld_ = true;
  }
  sound_ = std::make_unique<OMWaveSound>(stream_.get(), 1);
  const OMLinkToObj<SoundAction> handler(this, &SoundAction::done);
  sound_->setFinishedLink(&handler);
  sound_->setVolume(volume_);
  // A sound that cannot play must not hold up what waits for the action.
  if (!sound_->load() || !sound_->play(1)) done();
}

OMWord SoundAction::done()
{
  // Halting first drops the sound, so finish runs with nothing left playing.
  halt();
  finish();
  return 1;
}

void SoundAction::halt()
{
  Action::halt();
  dropSound();
}

void SoundAction::dropSound()
{
  // Unlinked first so the dying sound cannot call done on this action; the sound goes before the
  // stream it reads from.
  if (sound_) sound_->setFinishedLink(nullptr);
  sound_.reset();
  stream_.reset();
  if (readsHeld_) {
    readsHeld_ = false;
    resumeBackgroundReads();
  }
}

void SoundAction::pause()
{
  if (sound_) sound_->pause();
}

void SoundAction::resume()
{
  if (sound_) sound_->resume();
}
