/*
 * Ties a script object to one WAVE resource. load asks the animation's sound resolver for a stream
 * by id, builds an OMWaveSound over it and connects the sound's started and finished links to
 * onStarted and onFinished. Those two set playing_ and finished_ and raise the matching events.
 * Every path that discards the sound goes through dropSound, which cuts both links first. The
 * script members read and write decimal text through number and write, and they act on the sound
 * only when one was loaded.
 */
#include "trinkets/lib/RSound.h"

#include <cstdio>
#include <cstdlib>

#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMWaveSound.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Registers create under the script class name "RSound".
TrinketRecord record("RSound", &RSound::create);

int number(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

// Prints the value as decimal into the script's result buffer, cut to resultBufferSize, and
// reports success with 1.
OMWord write(OMWord buffer, int value)
{
  std::snprintf(reinterpret_cast<char*>(buffer), OMScriptableObject::resultBufferSize, "%d", value);
  return 1;
}

}  // namespace

RSound::RSound(std::uint16_t id)
{
  if (id != 0) load(id);
}

// The copy loads the same id again, so it gets a stream and a sound of its own and starts out
// neither playing nor finished.
RSound::RSound(const RSound& other) : OMScriptableObject(other)
{
  if (other.id_ != 0) load(other.id_);
}

RSound::~RSound()
{
  // No notification may reach a half-destroyed object.
  dropSound();
}

void RSound::dropWhileHeld()
{
  // A dropped sound falls silent at once.
  dropSound();
  OMScriptableObject::dropWhileHeld();
}

std::unique_ptr<OMScriptableObject> RSound::create()
{
  return std::make_unique<RSound>(static_cast<std::uint16_t>(readDecimalInteger(popScriptArg())));
}

std::unique_ptr<OMScriptableObject> RSound::clone() const
{
  auto copy = std::make_unique<RSound>(*this);
  copyMembers(copy.get());
  return copy;
}

void RSound::stateText(char* buffer, std::size_t size) const
{
  std::snprintf(buffer, size, "%d", id_);
}

void RSound::registerMembers()
{
  addEvent("started");
  addEvent("finished");
  addProperty("soundID", OMLinkToObj<RSound>(this, &RSound::setSoundId, 0),
              OMLinkToObj<RSound>(this, &RSound::getSoundId, 0));
  addProperty("repeatCount", OMLinkToObj<RSound>(this, &RSound::setRepeatCount, 0),
              OMLinkToObj<RSound>(this, &RSound::getRepeatCount, 0));
  addProperty("volume", OMLinkToObj<RSound>(this, &RSound::setVolume, 0),
              OMLinkToObj<RSound>(this, &RSound::getVolume, 0));
  addMethod("start", OMLinkToObj<RSound>(this, &RSound::startMember));
  addMethod("stop", OMLinkToObj<RSound>(this, &RSound::stopMember));
  addMethod("pause", OMLinkToObj<RSound>(this, &RSound::pauseMember));
  addMethod("resume", OMLinkToObj<RSound>(this, &RSound::resumeMember));
}

void RSound::dropSound()
{
  // The links are cleared before the reset, so the sound has no route back into this object while
  // it is destroyed.
  if (sound_) {
    sound_->setStartedLink(nullptr);
    sound_->setFinishedLink(nullptr);
  }
  // The sound goes before its stream because it was built over stream_.get().
  sound_.reset();
  stream_.reset();
  playing_ = 0;
}

void RSound::load(std::uint16_t id)
{
  // The old sound goes silently: its end is no "finished" of the new one.
  dropSound();
  // id_ keeps the requested id even when nothing loads, so getSoundId reports it back.
  id_ = id;
  // Read each time, so that a resolver installed after the object was made is used.
  const OMStreamResolver resolver = OMAnimation::soundResolver;
  // Without a resolver the object simply stays soundless and nothing is reported.
  if (!resolver) return;
  stream_ = resolver(id);
  if (!stream_) {
    // Id 0 names no sound.
    if (id != 0) reportMissingResource("RSound", "WAVE", id);
    return;
  }
  sound_ = std::make_unique<OMWaveSound>(stream_.get(), 0);
  if (!sound_->load()) {
    reportDamagedResource("RSound", "WAVE", id, nullptr);
    sound_.reset();
    stream_.reset();
    return;
  }
  const OMLinkToObj<RSound> started(this, &RSound::onStarted);
  const OMLinkToObj<RSound> finished(this, &RSound::onFinished);
  sound_->setStartedLink(&started);
  sound_->setFinishedLink(&finished);
}

OMWord RSound::onStarted()
{
  // The flags change before the event is raised, so a handler that reads them sees the new state.
  playing_ = 1;
  finished_ = 0;
  raise("started");
  return 0;
}

OMWord RSound::onFinished()
{
  playing_ = 0;
  finished_ = 1;
  raise("finished");
  return 0;
}

OMWord RSound::setSoundId(OMWord text)
{
  // The value is cut to 16 bits: 65537 loads id 1, and 0 drops the current sound without a report.
  load(static_cast<std::uint16_t>(number(text)));
  return 1;
}

OMWord RSound::getSoundId(OMWord buffer)
{
  return write(buffer, id_);
}

OMWord RSound::setRepeatCount(OMWord text)
{
  if (sound_) sound_->setLoopCount(number(text));
  return 1;
}

OMWord RSound::getRepeatCount(OMWord buffer)
{
  // Without a sound the getters report the defaults (1 repeat, volume 100), and the setters do
  // nothing.
  return write(buffer, sound_ ? sound_->loopCount() : 1);
}

OMWord RSound::setVolume(OMWord text)
{
  if (sound_) sound_->setVolume(number(text));
  return 1;
}

OMWord RSound::getVolume(OMWord buffer)
{
  return write(buffer, sound_ ? sound_->volume() : 100);
}

OMWord RSound::startMember()
{
  if (!sound_) return 1;
  const OMLinkToObj<RSound> started(this, &RSound::onStarted);
  const OMLinkToObj<RSound> finished(this, &RSound::onFinished);
  // A start while playing begins again; the interrupted play reports no end.
  sound_->setStartedLink(nullptr);
  sound_->setFinishedLink(nullptr);
  sound_->detach();
  sound_->setFinishedLink(&finished);
  sound_->play(1);
  sound_->setStartedLink(&started);
  // playing_ is set here rather than left to onStarted, so pause works at once after start.
  playing_ = 1;
  return 1;
}

OMWord RSound::stopMember()
{
  // The finished link is absent during detach, so stopping raises no "finished". finished_ is set
  // by hand, and the link goes back on for later plays.
  if (!playing_ || !sound_) return 1;
  const OMLinkToObj<RSound> finished(this, &RSound::onFinished);
  sound_->setFinishedLink(nullptr);
  sound_->detach();
  finished_ = 1;
  sound_->setFinishedLink(&finished);
  return 1;
}

OMWord RSound::pauseMember()
{
  if (!sound_ || !playing_) return 1;
  sound_->pause();
  playing_ = 0;
  return 1;
}

OMWord RSound::resumeMember()
{
  // resume follows the sound's own paused state rather than playing_.
  if (!sound_ || !sound_->isPaused()) return 1;
  sound_->resume();
  playing_ = 1;
  return 1;
}
