/*
 * Plays a multi-sequence animation trinket from a parsed resource. Each sequence is an array of
 * frame entries: displayable entries show an image at an offset, and code entries end, loop, hold,
 * play a sound or raise a special event. The constructors read the bytes into a Data shared by
 * every clone, build each instance's sequence table and place the first picture. tick then walks
 * the current sequence whenever its due time passes, running codes through handleCode until it
 * reaches a picture for displayEntry, and it checks guard.destroyed() after every call out through
 * a StepGuard. Frame sounds live in SoundRecords shared with clones and report back through links
 * that carry the record's address; edits copy a sequence before changing it, and drawing goes
 * either through the decoder or through a cache of decoded images.
 */
#include "trinkets/src/OMAnimation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/OMCanvas.h"
#include "framework/OMEdition.h"
#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMResHandle.h"
#include "framework/OMWaveSound.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMColorTable.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/OMFrameDecoder.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMStreamBytes.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

// Read when each animation is made: the constructors copy this into useEmbedded_, and create uses
// it to decide whether the script's x and y are ignored.
int OMAnimation::useEmbeddedAnimationCoordinates = 1;
// Copied into soundOn_ by both resource constructors.
int OMAnimation::defaultAnimationSoundOn = 1;
int OMAnimation::defaultAnimationWaitForSound = 1;
int OMAnimation::defaultAnimationDriftFree = 1;
int OMAnimation::defaultAnimationPartialRedraw = 1;
// Read at every tick. -1 leaves due_ alone; 1 sets it to 0, so the step is due at once; any other
// value sets it one past the current clock, so only a resuming animation steps.
int OMAnimation::animationTickGate = 1;
// While 0, cachedImage returns null, so every draw goes through the decoder.
int OMAnimation::animationFrameCaching = 0;
// Maps a resource id to a stream. While it is null, create makes nothing.
OMStreamResolver OMAnimation::animationResolver = nullptr;
// While null, frame sounds are neither made nor played, and the sound wait adjustment in tick is
// skipped.
OMStreamResolver OMAnimation::soundResolver = nullptr;
OMStreamResolver OMAnimation::paletteResolver = nullptr;
// Top of a stack of active StepGuards, linked through each guard's outer field.
OMAnimation::StepGuard* OMAnimation::guards_ = nullptr;

namespace {

// Ties the script name OMAnimation to the create factory.
TrinketRecord record("OMAnimation", &OMAnimation::create);

// The only entry of a sequence that has nothing else.
constexpr OMFrameEntry endEntry{0, 0, OMFrameEntry::end, 0};

}  // namespace

// Built on first use as a function-local static. Constructors add each animation to it, and
// leaveStageAndSounds removes it.
OMList<OMAnimation>& OMAnimation::allAnimations()
{
  static OMList<OMAnimation> all;
  return all;
}

// The animation of the innermost running step, or null when no step is running.
OMAnimation* OMAnimation::currentAnimation()
{
  return guards_ ? guards_->animation.get() : nullptr;
}

// Pushes this guard and the destructor pops it, so guards nest strictly in scope order and must
// live on the stack.
OMAnimation::StepGuard::StepGuard(OMAnimation* animation) : animation(animation), outer(guards_)
{
  guards_ = this;
}

OMAnimation::StepGuard::~StepGuard()
{
  guards_ = outer;
}

OMAnimation::Data::Data() = default;
OMAnimation::Data::~Data() = default;

// The stream's resource id serves both for damage reports and as the palette id, and a palette is
// loaded only for a positive id. commonSetUp runs even when the stream is null or the parse
// failed, leaving an animation with whatever sequences the header holds.
OMAnimation::OMAnimation(std::unique_ptr<OMIStream> stream, int x, int y, OMTrinketWindow* host)
    : OMTrinket(host, 1),
      data_(std::make_shared<Data>()),
      useEmbedded_(useEmbeddedAnimationCoordinates),
      soundOn_(defaultAnimationSoundOn)
{
  int paletteId = 0;
  if (stream) {
    paletteId = streamResourceId(*stream);
    if (readStreamBytes(*stream, data_->bytes)) parseResource(paletteId);
  }
  if (paletteId > 0) loadPalette(paletteId);
  commonSetUp(x, y);
}

// No palette is loaded on this path, and damage is reported with id -1. The handle stays locked
// for the animation's whole life and is unlocked in the destructor.
OMAnimation::OMAnimation(std::unique_ptr<OMResHandle> handle, int x, int y, OMTrinketWindow* host)
    : OMTrinket(host, 1),
      data_(std::make_shared<Data>()),
      useEmbedded_(useEmbeddedAnimationCoordinates),
      soundOn_(defaultAnimationSoundOn)
{
  if (handle) {
    // Recolouring writes into the images, so they are a copy of the read-only resource; the
    // resource stays locked for this animation all the same.
    if (readResourceBytes(*handle, data_->bytes)) parseResource(-1);
    handle->lock(nullptr);
    data_->handle = std::move(handle);
  }
  commonSetUp(x, y);
}

// The copy shares data_ (bytes, header, image cache, handle) and the sound records. table_ is
// copied, so unedited sequences still point into the shared header, while edited ones carry their
// own entry vectors. Every link is cloned so that each animation owns its own.
OMAnimation::OMAnimation(const OMAnimation& other)
    : OMTrinket(other),
      data_(other.data_),
      frameDuration_(other.frameDuration_),
      frameRate_(other.frameRate_),
      useEmbedded_(other.useEmbedded_),
      soundOn_(other.soundOn_),
      waitForSound_(other.waitForSound_),
      frameNotificationFlag_(other.frameNotificationFlag_),
      colorTable_(other.colorTable_),
      repeat_(other.repeat_),
      table_(other.table_),
      due_(other.due_),
      driftFree_(other.driftFree_),
      state_(other.state_),
      currentImage_(other.currentImage_),
      index_(other.index_),
      sequence_(other.sequence_),
      shownIndex_(other.shownIndex_),
      rectangleHit_(other.rectangleHit_),
      partialRedraw_(other.partialRedraw_),
      suppressEnded_(other.suppressEnded_),
      suppressLoop_(other.suppressLoop_),
      waitForSounds_(other.waitForSounds_),
      loopLink_(cloneLink(other.loopLink_.get())),
      endedLink_(cloneLink(other.endedLink_.get())),
      soundFinishedLink_(cloneLink(other.soundFinishedLink_.get())),
      frameNotifyLink_(cloneLink(other.frameNotifyLink_.get())),
      specialLink_(cloneLink(other.specialLink_.get())),
      direction_(other.direction_),
      stopEntry_(other.stopEntry_),
      resourceId_(other.resourceId_),
      sounds_(other.sounds_)
{
  // Every instance unlocks in its destructor, so every copy takes a lock of its own. It joins
  // allAnimations here because commonSetUp does not run for copies.
  if (data_->handle) data_->handle->lock(nullptr);
  // The frame-notification link raises the event on its own object.
  if (frameNotifyLink_ && frameNotifyLink_->target() == &other) frameNotifyLink_->setTarget(this);
  allAnimations().add(this);
}

OMAnimation::~OMAnimation()
{
  // Leaving the stage comes first, so the trinket is unstamped and its sounds are silenced before
  // the records are released and the handle is unlocked.
  leaveStageAndSounds();
  releaseSoundRecords();
  if (data_->handle) data_->handle->unlock();
}

void OMAnimation::dropWhileHeld()
{
  // Silences sounds and leaves the animation list before the base class drops the trinket.
  leaveStageAndSounds();
  OMTrinket::dropWhileHeld();
}

void OMAnimation::leaveStageAndSounds()
{
  // left_ makes this run once, so a destructor that follows dropWhileHeld does nothing twice.
  if (left_) return;
  left_ = true;
  unstamp();
  allAnimations().remove(this);
  // The records stay for the code that may walk them: their sounds fall silent, those of
  // clones no longer call this animation.
  for (const std::shared_ptr<SoundRecord>& record : sounds_) {
    forgetPlayer(*record);
    // A use count of 1 means no clone shares the record, so its sound is dropped in place while
    // the record itself stays in sounds_.
    if (record.use_count() == 1) dropInPlace(record->sound.get());
  }
}

OMAnimation::SoundRecord::SoundRecord() = default;
OMAnimation::SoundRecord::~SoundRecord()
{
  // Resetting in the body ends the sound before any member is destroyed, including the stream it
  // was built on.
  sound.reset();
}

std::unique_ptr<OMScriptableObject> OMAnimation::create()
{
  // The three script arguments are popped in this order before any check, so a failed create still
  // consumes them.
  const int x = coordinateOf(popScriptArg());
  const int y = coordinateOf(popScriptArg());
  const int id = readDecimalInteger(popScriptArg());
  if (!animationResolver) return nullptr;
  std::unique_ptr<OMIStream> stream = animationResolver(id);
  if (!stream) return nullptr;
  // With embedded coordinates on, the script's x and y are replaced by noPosition, and place then
  // takes the header's position instead.
  const bool embedded = useEmbeddedAnimationCoordinates != 0;
  auto made = std::make_unique<OMAnimation>(std::move(stream), embedded ? noPosition : x,
                                            embedded ? noPosition : y, OMTrinketWindow::mainHost());
  // -1 leaves the sequence as it is, so only the first sequence's sounds are loaded ahead.
  made->preloadSounds(-1);
  made->setResourceId(id);
  return made;
}

std::unique_ptr<OMScriptableObject> OMAnimation::clone() const
{
  // Goes through the copy constructor, so the clone shares resource data and sound records with
  // this animation.
  auto copy = std::make_unique<OMAnimation>(*this);
  copyMembers(copy.get());
  return copy;
}

void OMAnimation::parseResource(int id)
{
  const char* problem = nullptr;
  // On failure the header is reset to its default value, and the problem text is reported with the
  // given id.
  if (!parseAnimationHeader(data_->bytes.data(), data_->bytes.size(), data_->header, &problem)) {
    reportDamagedResource("OMAnimation", "ASEQ", id, problem);
    data_->header = OMAnimationHeader();
  }
}

void OMAnimation::commonSetUp(int x, int y)
{
  allAnimations().add(this);
  // The header's rate is cut to a byte.
  frameRate_ = static_cast<std::uint8_t>(data_->header.frameRate);
  // Every sequence starts out pointing at the header's shared entries; ownSequence copies one only
  // when it is edited.
  for (int s = 0; s < data_->header.sequenceCount; ++s) {
    Sequence sequence;
    sequence.shared = data_->header.sequenceTable[s];
    sequence.length = data_->header.sequenceLengths[s];
    table_.push_back(std::move(sequence));
  }
  // Forced, so the first picture and rect are set even when sequence_ already reads 0.
  setSequence(0, 1);
  place(x, y);
}

void OMAnimation::place(int x, int y)
{
  // For example, with x 10, y 5, an entry offset of (3, -2) and a 20 by 30 image, the rect becomes
  // 13,3,33,33; when transposed it becomes 13,3,43,23.
  if (x == noPosition) x = useEmbedded_ ? data_->header.embeddedX : 0;
  if (y == noPosition) y = useEmbedded_ ? data_->header.embeddedY : 0;
  if (useEmbedded_) setZ(data_->header.embeddedZ);
  const int first = firstDisplayableFrom(index_);
  if (first >= 0) {
    const OMFrameEntry& entry = entries()[first];
    currentImage_ = entry.image;
    shownIndex_ = first;
    int w = imageWidth(entry.image), h = imageHeight(entry.image);
    if (direction_ & drawTransposed) std::swap(w, h);
    setRectLTRB(x + entry.x, y + entry.y, x + entry.x + w, y + entry.y + h);
  } else {
    // With nothing to show, the trinket is an empty rect at the position.
    setRectLTRB(x, y, x, y);
  }
  markWholeDirty();
  const OMFrameEntry* all = entries();
  // A sequence that opens with a hold code goes to its first picture and pauses there.
  if (all && all[0].image == OMFrameEntry::hold) goToFrame(1, 0);
}

void OMAnimation::loadPalette(int id)
{
  OMMemCanvas* canvas = windowCanvas();
  // Only canvases deeper than 8 bits get a pixel table, and only when a resolver and a non-zero id
  // are both present.
  if (!canvas || canvas->depth() <= 8 || !paletteResolver || !id) return;
  std::unique_ptr<OMIStream> stream = paletteResolver(id);
  if (!stream) return;
  OMRGBColor colors[colorTableEntries];
  // The stream is released here, so this function no longer owns it. On success colorTable_ holds
  // the pixels that the decoder is handed before drawing.
  if (loadColorTable(stream.release(), colors)) makePixelTable(colors, *canvas, colorTable_.data());
}

void OMAnimation::stateText(char* buffer, std::size_t size) const
{
  // Gives "x y id"; snprintf cuts it to size.
  std::snprintf(buffer, size, "%d %d %d", x(), y(), resourceId_);
}

// Sequences.

const OMFrameEntry* OMAnimation::entries() const
{
  // Null when there is no current sequence, for example after every sequence was removed.
  if (sequence_ < 0 || sequence_ >= sequenceCount()) return nullptr;
  return table_[sequence_].entries();
}

int OMAnimation::lastIndex() const
{
  // This is the index of the last entry. The walks below stop before it, so the last entry is
  // never counted as a frame, while frameEntry still reaches it.
  if (sequence_ < 0 || sequence_ >= sequenceCount()) return 0;
  return table_[sequence_].length - 1;
}

const OMFrameEntry* OMAnimation::frameEntry(int index) const
{
  const OMFrameEntry* all = entries();
  if (!all) return nullptr;
  // -1 stands for the current entry index_.
  if (index == -1) index = index_;
  if (index < 0 || index > lastIndex()) return nullptr;
  return all + index;
}

const OMFrameEntry* OMAnimation::sequenceEntry(int sequence, int index) const
{
  if (sequence < 0 || sequence >= sequenceCount()) return nullptr;
  const Sequence& chosen = table_[sequence];
  if (index < 0 || index >= chosen.length) return nullptr;
  return chosen.entries() + index;
}

OMAnimation::Sequence* OMAnimation::ownSequence()
{
  if (sequence_ < 0 || sequence_ >= sequenceCount()) return nullptr;
  Sequence& sequence = table_[sequence_];
  if (!sequence.isOwned) {
    sequence.owned.assign(sequence.shared, sequence.shared + sequence.length);
    sequence.isOwned = true;
  }
  // The first edit copies the shared entries into owned, so other animations reading the same
  // header are untouched. Every call marks the animation modified.
  modified_ = 1;
  return &sequence;
}

bool OMAnimation::sharesSequenceWith(const OMAnimation& other, int sequence) const
{
  if (sequence < 0 || sequence >= sequenceCount() || sequence >= other.sequenceCount())
    return false;
  // Compares entry addresses: true only while both read the same entries, such as clones that have
  // not edited that sequence.
  return table_[sequence].entries() == other.table_[sequence].entries();
}

int OMAnimation::firstDisplayableFrom(int index) const
{
  const OMFrameEntry* all = entries();
  if (!all) return -1;
  // A negative start counts as 0. -1 is returned when nothing displayable lies before the last
  // entry.
  for (int i = std::max(index, 0); i < lastIndex(); ++i) {
    if (all[i].isDisplayable()) return i;
  }
  return -1;
}

void OMAnimation::setSequence(int index, int force)
{
  if (table_.empty()) return;
  // Clamped: with 3 sequences, an index of 7 selects 2 and -4 selects 0.
  index = std::clamp(index, 0, sequenceCount() - 1);
  if (index == sequence_ && !force) return;
  // The new sequence is placed at the same origin as the entry now shown.
  const OMFrameEntry* old = frameEntry(shownIndex_);
  // The origin is the trinket's position minus the offset of the shown entry. With x() 50 and a
  // shown x of 10 the origin is 40, and a first new entry at -5 starts at 35.
  const int originX = x() - (old ? old->x : 0);
  const int originY = y() - (old ? old->y : 0);
  sequence_ = index;
  index_ = 0;
  restsAtEnd_ = false;
  const int first = firstDisplayableFrom(0);
  shownIndex_ = first >= 0 ? first : 0;
  // With no picture, or an image number outside the header, the rect and current image stay as
  // they were.
  if (first < 0) return;
  const OMFrameEntry& entry = entries()[first];
  if (entry.image >= imageCount()) return;
  invalidate();
  currentImage_ = entry.image;
  int w = imageWidth(entry.image), h = imageHeight(entry.image);
  if (direction_ & drawTransposed) std::swap(w, h);
  setRectLTRB(originX + entry.x, originY + entry.y, originX + entry.x + w, originY + entry.y + h);
}

void OMAnimation::setFrameIndex(int index, int force)
{
  if (!entries()) return;
  restsAtEnd_ = false;
  // Clamped into the sequence. Landing on a code entry only moves the index and draws nothing.
  index = std::clamp(index, 0, lastIndex());
  if (index == index_ && !force) return;
  index_ = index;
  if (entries()[index].isDisplayable()) displayEntry(force);
}

int OMAnimation::frameNumber() const
{
  const OMFrameEntry* all = entries();
  if (!all) return 0;
  // While it plays the entry counted is the one on the screen; stopped, the current one,
  // where the stop (at the end, or by a stamp) left it.
  const int counted = state_ == stopped ? index_ : shownIndex_;
  int count = 0;
  // Counts pictures up to and including the counted entry. With entries image, sound, image, end
  // and entry 2 shown, the result is 2.
  for (int i = 0; i <= counted && i < lastIndex(); ++i)
    count += all[i].isDisplayable();
  return count;
}

int OMAnimation::frameCount() const
{
  const OMFrameEntry* all = entries();
  if (!all) return 0;
  int count = 0;
  // Counts the displayable entries before the last entry.
  for (int i = 0; i < lastIndex(); ++i)
    count += all[i].isDisplayable();
  return count;
}

OMAnimationImage OMAnimation::image(int index) const
{
  return data_->header.image(index);
}

int OMAnimation::imageWidth(int index) const
{
  // An image number outside the header has zero size.
  return index >= 0 && index < imageCount() ? image(index).width() : 0;
}

int OMAnimation::imageHeight(int index) const
{
  return index >= 0 && index < imageCount() ? image(index).height() : 0;
}

// Timing and the step.

int OMAnimation::frameDuration()
{
  // With a rate, the duration is 1000 / rate ms, kept until setFrameRate resets it; a rate of 12
  // gives 83. Without one, each picture's param is its own duration, and a code entry gives 0.
  if (frameRate_) {
    if (frameDuration_ < 0) frameDuration_ = 1000 / frameRate_;
    return frameDuration_;
  }
  const OMFrameEntry* entry = frameEntry(-1);
  return entry && entry->isDisplayable() ? entry->param : 0;
}

void OMAnimation::tick()
{
  if (!entries()) return;
  const std::uint32_t now = windowClock();
  if (animationTickGate != -1) due_ = animationTickGate == 1 ? 0 : now + 1;
  if (state_ == resuming) {
    // soundWait_ held the clock from when the waited-for sound was asked to play, and now holds
    // how long it took to start; the step runs at once.
    soundWait_ = now - soundWait_;
    due_ = now;
    state_ = playing;
  } else if (state_ != playing || static_cast<std::int32_t>(now - due_) < 0) {
    // Reached when not playing or not yet due. The due test takes the difference as signed, so it
    // holds across clock wraparound: now 5 against due 0xFFFFFFF0 gives 21 and is due.
    return;
  }
  // Drift-free timing counts the next due time from the last one, so a late tick does not shift
  // the schedule. With due 1000, now 1007 and duration 50, the next is 1050, not 1057. A due of 0
  // counts from now.
  const std::uint32_t base = driftFree_ && due_ ? due_ : now;
  due_ = base + static_cast<std::uint32_t>(frameDuration());

  // Makes this the current animation for whatever the links call during the step.
  StepGuard guard(this);
  restsAtEnd_ = false;
  bool displayable = false;
  // A sequence of codes only would go round for ever: two rewinds without a picture end it.
  // So do more codes than two walks through the sequence, as when a procedure that its end
  // calls starts it again; the walk goes on at the next tick.
  int rewinds = 0;
  // Allowing at least 8 entries: a lastIndex of 3 gives 16 codes, one of 20 gives 40.
  const int codeLimit = 2 * std::max(lastIndex(), 8);
  for (int codes = 0;; ++codes) {
    const OMFrameEntry* entry = frameEntry(-1);
    if (!entry) break;
    if (entry->isDisplayable()) {
      displayable = true;
      break;
    }
    if (codes >= codeLimit) break;
    // Worked out before handleCode, which moves index_ to 0 on a rewind.
    const bool rewinding =
        entry->image == OMFrameEntry::loop || (entry->image == OMFrameEntry::end && repeat_ != 0);
    const bool goOn = handleCode(*entry, guard);
    if (guard.destroyed()) return;
    if (!goOn) break;
    // Only rewinds that land at index 0 count; a second one without a picture ends the walk.
    if (rewinding && index_ == 0 && ++rewinds > 1) break;
  }
  if (displayable) {
    displayEntry(0);
    if (guard.destroyed()) return;
    // A picture is passed, and the frame notification raised, only while the animation is not
    // paused; false from passEntry means it was destroyed.
    if (state_ != paused && !passEntry(1, guard)) return;
  }
  // stopEntry_ makes the animation pause once the index reaches that entry, and then it is
  // cleared.
  if (stopEntry_ != -1 && index_ == stopEntry_) {
    pause();
    stopEntry_ = -1;
    return;
  }
  // The time the next sound takes to start is taken off the wait before it.
  if (soundOn_ && waitForSound_ && soundResolver) {
    // When the next entry is a sound, or a loop whose first entry is one, the last measured start
    // delay comes off the due time: a duration of 100 and a wait of 30 give a step 70 ms later.
    const OMFrameEntry* entry = frameEntry(-1);
    const OMFrameEntry* first = frameEntry(0);
    if (entry && (entry->image == OMFrameEntry::sound ||
                  (entry->image == OMFrameEntry::loop && first->image == OMFrameEntry::sound)))
      due_ -= soundWait_;
  }
}

bool OMAnimation::passEntry(int move, StepGuard& guard)
{
  // At or past the last entry nothing is notified and the index does not move.
  if (index_ >= lastIndex()) return true;
  if (frameNotifyLink_) {
    // Calling through a local clone keeps the link alive while the handler runs, even if the
    // handler replaces frameNotifyLink_.
    std::unique_ptr<OMLink> link = frameNotifyLink_->clone();
    link->call();
    if (guard.destroyed()) return false;
  }
  // move 0 raises the notification without advancing.
  if (move) ++index_;
  return true;
}

bool OMAnimation::lastRepeat(StepGuard& guard)
{
  state_ = paused;
  // Marks the animation as resting at its end, so hasPlayedToItsEnd reports it.
  restsAtEnd_ = true;
  // If the ended link moved the animation elsewhere or destroyed it, that state stands.
  if (!endedInPlace(guard)) return false;
  if (!passEntry(0, guard)) return false;
  const OMFrameEntry* all = entries();
  int i = index_ - 1;
  while (i > 0 && !all[i].isDisplayable())
    --i;
  // The index steps back to the last picture before the end. With image, image, end at index 2 it
  // becomes 1. The walk always stops here.
  index_ = std::max(i, 0);
  return false;
}

bool OMAnimation::handleCode(const OMFrameEntry& entry, StepGuard& guard)
{
  const int code = entry.image;
  // An end with no repeats left stops and hides the animation and rewinds its index to 0.
  if (code == OMFrameEntry::end && repeat_ == 0) {
    state_ = stopped;
    setVisible(0);
    setDrawState(clean);
    if (!passEntry(0, guard)) return false;
    index_ = 0;
    // Stopped for good: a script that waits for it to finish playing waits no longer.
    fireCompletion();
    return false;
  }
  // repeat_ 1 marks the last pass, larger values count down and negative ones never do. A repeat_
  // of 3 gives three passes: the first end leaves 2, the second 1, the third calls lastRepeat. A
  // loop code rewinds even when repeat_ is 0.
  if (code == OMFrameEntry::end || code == OMFrameEntry::loop) {
    if (repeat_ == 1) {
      repeat_ = 0;
      return lastRepeat(guard);
    }
    if (!passEntry(0, guard)) return false;
    index_ = 0;
    if (repeat_ > 0) --repeat_;
    // Called through a clone for the same reason as in passEntry; suppressLoop_ silences it.
    if (loopLink_ && !suppressLoop_) {
      std::unique_ptr<OMLink> link = loopLink_->clone();
      link->call();
      if (guard.destroyed()) return false;
    }
    return true;
  }
  if (code == OMFrameEntry::hold) {
    // A hold pauses only when no repeats remain. Returning true lets tick show the next picture,
    // which then stays because the state is paused.
    if (repeat_ == 0) {
      state_ = paused;
      if (!endedInPlace(guard)) return false;
    }
    return passEntry(1, guard);
  }
  // Codes at or below special hand their code to the special link and raise "special", then fall
  // through to the checks below.
  if (code <= OMFrameEntry::special) {
    if (specialLink_) {
      std::unique_ptr<OMLink> link = specialLink_->clone();
      link->call(static_cast<OMWord>(code));
      if (guard.destroyed()) return false;
    }
    raise("special");
    if (guard.destroyed()) return false;
  }
  if (code == OMFrameEntry::sound) {
    // False when the animation waits for the sound to start, which stops the walk until
    // soundStartedAfterWait.
    const bool goOn = playFrameSound(entry);
    if (!passEntry(1, guard)) return false;
    return goOn && state_ == playing;
  }
  // Any other code is skipped, and the walk goes on only while the animation plays.
  if (!passEntry(1, guard)) return false;
  return state_ == playing;
}

// What the end calls may start the animation again or send it to a frame: the place it is
// given then stands, and the step of the end goes no further.
bool OMAnimation::endedInPlace(StepGuard& guard)
{
  // True only when the animation survived and the end handling left its index and sequence as they
  // were.
  const int index = index_, sequence = sequence_;
  sequenceEnded();
  return !guard.destroyed() && index_ == index && sequence_ == sequence;
}

void OMAnimation::sequenceEnded()
{
  // While frame sounds play and the caller asked to wait for them, the end is only marked;
  // soundFinished calls this again when the last one ends, and the set endPending_ lets that call
  // through.
  if (waitForSounds_ && !endPending_ && soundsInProgress_ > 0) {
    endPending_ = 1;
    return;
  }
  endPending_ = 0;
  StepGuard guard(this);
  // The ended link runs first, then the "paused" event, then completion, and each step stops if
  // the animation was destroyed.
  if (endedLink_ && !suppressEnded_) {
    std::unique_ptr<OMLink> link = endedLink_->clone();
    link->call();
    if (guard.destroyed()) return;
  }
  raise("paused");
  if (guard.destroyed()) return;
  fireCompletion();
}

void OMAnimation::displayEntry(int force)
{
  const OMFrameEntry* entry = frameEntry(-1);
  const OMFrameEntry* shown = frameEntry(shownIndex_);
  if (!entry || !entry->isDisplayable()) return;
  // The rect moves by the difference between the two entries' offsets: with a shown x of 2 and a
  // new x of 5, a left of 100 becomes 103.
  const int dx = shown ? entry->x - shown->x : 0;
  const int dy = shown ? entry->y - shown->y : 0;
  if (entry->image >= imageCount()) return;
  // An entry that looks like the one on the screen needs no drawing, but it is the one shown
  // now: "frame" counts it (the way back of a back-and-forth list repeats its pictures).
  if (!(force || dx || dy || entry->image != currentImage_)) {
    // Counts as shown for frameNumber even though nothing is redrawn.
    shownIndex_ = index_;
    return;
  }
  shownIndex_ = index_;
  // Runs while the rect is still the old one.
  invalidate();
  currentImage_ = entry->image;
  const OMRect old = rect();
  int left = old.left() + dx;
  int top = old.top() + dy;
  int w = imageWidth(currentImage_), h = imageHeight(currentImage_);
  if (direction_ & drawTransposed) std::swap(w, h);
  // A horizontal mirror anchors on the right edge and moves the opposite way: right 140, dx 3 and
  // width 40 give a left of 97.
  if (direction_ & drawMirrorHorizontal) left = old.right() - dx - w;
  if (direction_ & drawMirrorVertical) top = old.bottom() - dy - h;
  setRectLTRB(left, top, left + w, top + h);
}

void OMAnimation::restartTiming()
{
  // A due time of 0 makes the next tick step at once, whatever state the animation had.
  due_ = 0;
  state_ = playing;
  markWholeDirty();
}

void OMAnimation::rewind()
{
  // Pausing also stops frame sounds and clears a pending end before the first picture is forced
  // in.
  pause();
  const int first = firstDisplayableFrom(0);
  if (first >= 0) setFrameIndex(first, 1);
}

void OMAnimation::playOn()
{
  // A finished animation starts again from its first picture, and a paused one carries on where it
  // is.
  if (hasPlayedToItsEnd())
    playFromStart();
  else
    resume();
}

void OMAnimation::playFromStart()
{
  // The first picture moves the trinket: a hover handler may drop it.
  rewind();
  if (!isDropped()) restartTiming();
}

bool OMAnimation::hasPlayedToItsEnd() const
{
  // Stopped counts as finished.
  if (state_ == stopped) return true;
  const OMFrameEntry* all = entries();
  if (state_ != paused || !all) return false;
  // Paused and resting at the end, or at the last entry, is finished.
  if (restsAtEnd_ || index_ >= lastIndex()) return true;
  // Paused on a hold is finished only if no picture and no loop follow it.
  if (all[index_].image != OMFrameEntry::hold) return false;
  for (int i = index_ + 1; i < lastIndex(); ++i) {
    if (all[i].isDisplayable() || all[i].image == OMFrameEntry::loop) return false;
  }
  return true;
}

void OMAnimation::resume()
{
  // Only a paused animation resumes, so a stopped one needs playFromStart.
  if (state_ != paused) return;
  state_ = playing;
  due_ = 0;
}

void OMAnimation::pause()
{
  // Leaves a stopped animation as it is. It drops a pending end and stops this animation's frame
  // sounds.
  if (state_ == stopped) return;
  state_ = paused;
  endPending_ = 0;
  stopFrameSounds();
}

void OMAnimation::pauseWithSounds()
{
  // Unlike pause, the sounds are paused rather than stopped and a pending end is kept.
  if (state_ == stopped) return;
  state_ = paused;
  for (auto& record : sounds_) {
    if (record->plays > 0) record->sound->pause();
  }
}

void OMAnimation::resumeWithSounds()
{
  // Refuses while an end is pending, since the sequence has already ended and only waits for its
  // sounds.
  if (state_ != paused || endPending_) return;
  state_ = playing;
  due_ = 0;
  for (auto& record : sounds_) {
    if (record->plays > 0) record->sound->resume();
  }
}

// Frame sounds.

OMAnimation::SoundRecord* OMAnimation::soundRecord(int id, bool make)
{
  // Records are found by sound id. Only with make set is a missing one built through the resolver.
  for (auto& record : sounds_) {
    if (record->id == id) return record.get();
  }
  if (!make || !soundResolver) return nullptr;
  std::unique_ptr<OMIStream> stream = soundResolver(id);
  if (!stream) return nullptr;
  auto record = std::make_shared<SoundRecord>();
  record->sound = std::make_unique<OMWaveSound>(stream.get(), 1);
  // The sound is built on the stream's address, and the stream is then moved into the same record,
  // so it lives as long as the record.
  record->stream = std::move(stream);
  record->id = id;
  sounds_.push_back(record);
  return record.get();
}

bool OMAnimation::playFrameSound(const OMFrameEntry& entry)
{
  // Returns true to let the walk go on, so a sound that is off or cannot be found is simply
  // skipped.
  if (!soundOn_ || !soundResolver) return true;
  SoundRecord* record = soundRecord(entry.param, true);
  if (!record) return true;
  // The record's address is the word that the started and finished links hand back to this
  // animation.
  const OMWord word = reinterpret_cast<OMWord>(record);
  bool goOn = true;
  record->player = this;
  // Waiting pauses the animation and stops the walk; soundWait_ keeps the clock reading so tick
  // can measure the start delay.
  if (waitForSound_) {
    state_ = paused;
    goOn = false;
    const OMLinkToObj<OMAnimation> started(this, &OMAnimation::soundStartedAfterWait, word);
    record->sound->setStartedLink(&started);
    soundWait_ = windowClock();
  } else {
    const OMLinkToObj<OMAnimation> started(this, &OMAnimation::soundStarted, word);
    record->sound->setStartedLink(&started);
  }
  record->sound->play(1);
  const OMLinkToObj<OMAnimation> finished(this, &OMAnimation::soundFinished, word);
  record->sound->setFinishedLink(&finished);
  return goOn;
}

OMWord OMAnimation::soundStartedAfterWait(OMWord word)
{
  // tick picks up the resuming state and steps at once.
  state_ = resuming;
  return soundStarted(word);
}

OMWord OMAnimation::soundStarted(OMWord word)
{
  auto* record = reinterpret_cast<SoundRecord*>(word);
  // Clearing the started link makes it fire once for each play.
  record->sound->setStartedLink(nullptr);
  ++record->plays;
  ++soundsInProgress_;
  return 0;
}

OMWord OMAnimation::soundFinished(OMWord word)
{
  auto* record = reinterpret_cast<SoundRecord*>(word);
  // The per-record count never drops below 0.
  if (record->plays > 0) --record->plays;
  if (soundsInProgress_ <= 0) return 0;
  // Only the last sound to finish goes on: with two playing, the first finish leaves 1 and
  // returns.
  if (--soundsInProgress_ > 0) return 0;
  StepGuard guard(this);
  // A pending end is delivered only while the animation is not playing or resuming.
  if (endPending_ && state_ != playing && state_ != resuming) sequenceEnded();
  if (guard.destroyed()) return 0;
  if (soundFinishedLink_) {
    std::unique_ptr<OMLink> link = soundFinishedLink_->clone();
    link->call();
  }
  return 0;
}

void OMAnimation::stopFrameSounds()
{
  for (auto& record : sounds_) {
    // Only the records this animation plays are stopped; clones' sounds go on.
    if (record->player.address() != this) continue;
    record->sound->setStartedLink(nullptr);
    record->sound->detach();
    record->plays = 0;
  }
  // Reset to 0, so a late finish returns at once in soundFinished.
  soundsInProgress_ = 0;
}

void OMAnimation::preloadSounds(int sequence)
{
  const int current = sequence_;
  // The current sequence is switched for the walk and put back afterwards; -1 or an out-of-range
  // number walks the current one.
  if (sequence >= 0 && sequence < sequenceCount()) sequence_ = sequence;
  const OMFrameEntry* all = entries();
  for (int i = 0; all && i < lastIndex(); ++i) {
    if (all[i].image == OMFrameEntry::sound) soundRecord(all[i].param, true);
  }
  sequence_ = current;
}

void OMAnimation::preloadAllSounds()
{
  for (int s = 0; s < sequenceCount(); ++s)
    preloadSounds(s);
}

void OMAnimation::releaseSounds(int sequence)
{
  const int current = sequence_;
  if (sequence >= 0 && sequence < sequenceCount()) sequence_ = sequence;
  std::vector<int> ids;
  const OMFrameEntry* all = entries();
  for (int i = 0; all && i < lastIndex(); ++i) {
    if (all[i].image == OMFrameEntry::sound) ids.push_back(all[i].param);
  }
  sequence_ = current;
  // Every record whose id occurs in the sequence leaves this animation's list, even when another
  // sequence uses the same id; clones keep their own shared copies.
  std::erase_if(sounds_, [&](const std::shared_ptr<SoundRecord>& record) {
    if (std::find(ids.begin(), ids.end(), record->id) == ids.end()) return false;
    forgetPlayer(*record);
    return true;
  });
}

void OMAnimation::releaseSoundRecords()
{
  // A record that clones still use must not call this animation any more.
  for (auto& record : sounds_)
    forgetPlayer(*record);
  sounds_.clear();
}

void OMAnimation::forgetPlayer(SoundRecord& record)
{
  // Only the animation named as player unhooks the sound's links.
  if (record.player.address() != this) return;
  record.sound->setStartedLink(nullptr);
  record.sound->setFinishedLink(nullptr);
  record.player = nullptr;
}

void OMAnimation::addFrameSound(int soundId, int number)
{
  const OMFrameEntry* all = entries();
  if (!all) return;
  // -1 stands for the current frame number.
  if (number == -1) number = frameNumber();
  int i = 0;
  // Finds the entry of the number-th picture, so the sound is inserted just before it. With image,
  // image, end and number 2, it goes at 1; 0 or a number past the count puts it before the last
  // entry.
  for (int seen = 0; i < lastIndex(); ++i) {
    if (all[i].isDisplayable() && ++seen == number) break;
  }
  insertEntry(OMFrameEntry::sound, 0, 0, soundId, i);
  soundRecord(soundId, true);
}

void OMAnimation::goToFrame(int number, int force)
{
  const OMFrameEntry* all = entries();
  // Frame numbers count from 1 in pictures.
  if (!all || number < 1) return;
  int i = 0;
  for (int seen = 0; i < lastIndex(); ++i) {
    if (all[i].isDisplayable() && ++seen == number) break;
  }
  // A number past the count backs up to the last picture: with image, sound, image, end and number
  // 5, i goes from 3 to 2.
  while (i > 0 && !all[i].isDisplayable())
    --i;
  setFrameIndex(i, force);
  // Going to a frame always leaves the animation paused.
  pause();
}

void OMAnimation::setDrawDirection(int value)
{
  // The byte is kept whole; drawing looks at its three low bits.
  const auto direction = static_cast<std::uint8_t>(value);
  // Only the low byte is compared and kept.
  if (direction == direction_) return;
  invalidate();
  // Toggling the transposed bit swaps the rect's width and height around its top-left corner:
  // 10,10,50,30 becomes 10,10,30,50.
  if ((direction ^ direction_) & drawTransposed) {
    const OMRect r = rect();
    setRectLTRB(r.left(), r.top(), r.left() + r.height(), r.top() + r.width());
  }
  direction_ = direction;
}

// Editing.

void OMAnimation::keepIndices(int changed, int delta)
{
  // Indices at or after the changed one shift by delta and never go below 0.
  if (index_ >= changed) index_ = std::max(index_ + delta, 0);
  if (shownIndex_ >= changed) shownIndex_ = std::max(shownIndex_ + delta, 0);
}

void OMAnimation::insertEntry(const OMFrameEntry& entry, int index)
{
  // An entry may go before the last entry but never after it.
  if (!entries() || index < 0 || index > lastIndex()) return;
  Sequence* sequence = ownSequence();
  sequence->owned.insert(sequence->owned.begin() + index, entry);
  ++sequence->length;
  keepIndices(index, 1);
}

void OMAnimation::insertEntry(int image, int x, int y, int param, int index)
{
  insertEntry(OMFrameEntry{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                           static_cast<std::int16_t>(image), static_cast<std::int16_t>(param)},
              index);
}

void OMAnimation::removeEntry(int index)
{
  if (!entries()) return;
  if (index == -1) index = index_;
  if (index < 0 || index >= lastIndex()) return;
  // Removing the current entry moves the index on first; keepIndices then brings it back, so it
  // names the entry that followed. With index_ 2, removing 2 leaves index_ 2 on the old entry 3.
  if (index == index_ && index_ < lastIndex()) ++index_;
  Sequence* sequence = ownSequence();
  sequence->owned.erase(sequence->owned.begin() + index);
  --sequence->length;
  // Entries before the current one shift it down: removing 1 with index_ 4 gives 3.
  keepIndices(index + 1, -1);
}

void OMAnimation::setEntry(const OMFrameEntry& entry, int index)
{
  // The last entry cannot be replaced.
  if (!entries() || index < 0 || index >= lastIndex()) return;
  ownSequence()->owned[index] = entry;
}

void OMAnimation::setEntry(int image, int x, int y, int param, int index)
{
  setEntry(OMFrameEntry{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                        static_cast<std::int16_t>(image), static_cast<std::int16_t>(param)},
           index);
}

void OMAnimation::addSequence(const OMFrameEntry* given)
{
  Sequence sequence;
  sequence.isOwned = true;
  // Entries are copied up to the given end code and one end entry is appended, so a null pointer
  // gives a sequence holding only that entry. The current sequence does not change.
  if (given) {
    int i = 0;
    while (given[i].image != OMFrameEntry::end)
      sequence.owned.push_back(given[i++]);
  }
  sequence.owned.push_back(endEntry);
  sequence.length = static_cast<int>(sequence.owned.size());
  table_.push_back(std::move(sequence));
  modified_ = 1;
}

void OMAnimation::removeSequence(int index)
{
  if (index < 0 || index >= sequenceCount()) return;
  table_.erase(table_.begin() + index);
  modified_ = 1;
  // With no sequences left the indices return to 0 and nothing is shown.
  if (table_.empty()) {
    index_ = shownIndex_ = 0;
    return;
  }
  // Forced, so the rect and picture are set again even when the sequence number is unchanged.
  setSequence(std::min(sequence_, sequenceCount() - 1), 1);
}

// Drawing and hit testing.

void OMAnimation::invalidateRegion(const OMRegion& region)
{
  // With partial redraw off, any change repaints the whole trinket.
  if (partialRedraw_) {
    OMTrinket::invalidateRegion(region);
  } else {
    markWholeDirty();
  }
}

void OMAnimation::invalidate()
{
  if (partialRedraw_) {
    OMTrinket::invalidate();
  } else {
    markWholeDirty();
  }
}

void OMAnimation::drawImage(int index, int x, int y, OMCanvas* canvas, const OMRect* clip)
{
  const OMAnimationImage picture = image(index);
  if (!canvas || !picture.isValid()) return;
  OMRect bounds(0, 0, canvas->width(), canvas->height());
  if (clip) bounds.intersectWith(*clip);
  // A cached copy, when there is one, replaces decoding.
  if (drawCached(index, x, y, canvas, bounds)) return;
  setDecoderColorTable(colorTable_.data());
  int w = picture.width(), h = picture.height();
  if (direction_ & drawTransposed) std::swap(w, h);
  const OMRect area(x, y, x + w, y + h);
  OMRect limit(0, 0, canvas->width(), canvas->height());
  if (clip) limit.intersectWith(*clip);
  // The unclipped draw is taken only when the whole image lies inside the canvas and clip.
  if (area.isWithin(limit)) {
    drawUnclipped(x, y, picture, canvas, direction_);
  } else {
    drawClipped(x, y, picture, canvas, limit, direction_);
  }
}

void OMAnimation::drawImageUnclipped(int index, int x, int y, OMCanvas* canvas)
{
  const OMAnimationImage picture = image(index);
  if (!canvas || !picture.isValid()) return;
  int w = picture.width(), h = picture.height();
  if (direction_ & drawTransposed) std::swap(w, h);
  const OMRect inside(0, 0, canvas->width(), canvas->height());
  // An image reaching outside the canvas is drawn clipped instead.
  if (!OMRect(x, y, x + w, y + h).isWithin(inside)) {
    drawImage(index, x, y, canvas, nullptr);
    return;
  }
  if (drawCached(index, x, y, canvas, inside)) return;
  setDecoderColorTable(colorTable_.data());
  drawUnclipped(x, y, picture, canvas, direction_);
}

// The cache of decoded images.

OMAnimation::CachedImage* OMAnimation::cachedImage(int index, const OMCanvas& target)
{
  // Cached only when caching is on, the draw direction is untransformed and the target is deeper
  // than 8 bits.
  if (!animationFrameCaching || direction_ != 0 || target.depth() <= 8) return nullptr;
  const OMAnimationImage picture = image(index);
  if (!picture.isValid() || picture.width() <= 0 || picture.height() <= 0) return nullptr;
  auto& cache = data_->cache;
  // The cache is shared through data_ and grows to the image count on first use.
  if (cache.size() < static_cast<std::size_t>(imageCount())) cache.resize(imageCount());
  std::unique_ptr<CachedImage>& cached = cache[static_cast<std::size_t>(index)];
  // An entry made for another depth is built again.
  if (cached && cached->canvas->depth() == target.depth()) return cached.get();
  const int w = picture.width(), h = picture.height();
  auto made = std::make_unique<CachedImage>();
  made->canvas = std::make_unique<OMMemCanvas>(w, h, target.depth(), 1);
  void* bits = nullptr;
  int pitch = 0;
  const int bytes = target.depth() / 8;
  // Drawn once with every colour as 0xFF bytes over zeros: what changed is opaque.
  const std::array<std::uint32_t, 256> marks = [] {
    std::array<std::uint32_t, 256> all;
    all.fill(0xFFFFFFFFu);
    return all;
  }();
  // Pass 0 draws every colour as 0xFF bytes to find opaque pixels, since a real colour whose first
  // byte is 0 would look transparent. Pass 1 clears the canvas again and draws the real colours.
  for (int pass = 0; pass < 2; ++pass) {
    if (!made->canvas->lockBits(&bits, &pitch)) return nullptr;
    for (int row = 0; row < h; ++row)
      std::memset(static_cast<std::uint8_t*>(bits) + row * pitch, 0,
                  static_cast<std::size_t>(w * bytes));
    made->canvas->unlockBits();
    // Pass 1 gives the decoder this animation's colour table.
    setDecoderColorTable(pass == 0 ? marks.data() : colorTable_.data());
    drawUnclipped(0, 0, picture, made->canvas.get(), 0);
    if (pass == 1 || !made->canvas->lockBits(&bits, &pitch)) break;
    made->opaque.assign(static_cast<std::size_t>(w) * h, 0);
    for (int row = 0; row < h; ++row) {
      const auto* line = static_cast<const std::uint8_t*>(bits) + row * pitch;
      for (int x = 0; x < w; ++x)
        made->opaque[static_cast<std::size_t>(row) * w + x] = line[x * bytes] != 0;
    }
    made->canvas->unlockBits();
  }
  // Null when the opaque map was never built, as after a failed lock.
  if (made->opaque.empty()) return nullptr;
  cached = std::move(made);
  return cached.get();
}

bool OMAnimation::drawCached(int index, int x, int y, OMCanvas* canvas, const OMRect& limit)
{
  // Only memory canvases can take a cached copy.
  auto* target = dynamic_cast<OMMemCanvas*>(canvas);
  CachedImage* cached = target ? cachedImage(index, *target) : nullptr;
  if (!cached) return false;
  const int w = cached->canvas->width(), h = cached->canvas->height();
  OMRect area(x, y, x + w, y + h);
  area.intersectWith(limit);
  // True with nothing to copy, so the caller does not decode either. False on a failed lock makes
  // it decode instead.
  if (!area.hasArea()) return true;
  void* to = nullptr;
  void* from = nullptr;
  int toPitch = 0, fromPitch = 0;
  if (!target->lockBits(&to, &toPitch)) return false;
  if (!cached->canvas->lockBits(&from, &fromPitch)) {
    target->unlockBits();
    return false;
  }
  const int bytes = target->depth() / 8;
  for (int row = area.top(); row < area.bottom(); ++row) {
    const int r = row - y;
    auto* out = static_cast<std::uint8_t*>(to) + row * toPitch;
    const auto* in = static_cast<const std::uint8_t*>(from) + r * fromPitch;
    for (int col = area.left(); col < area.right(); ++col) {
      const int c = col - x;
      // Only opaque pixels are copied, one pixel's bytes at a time.
      if (!cached->opaque[static_cast<std::size_t>(r) * w + c]) continue;
      std::memcpy(out + col * bytes, in + c * bytes, static_cast<std::size_t>(bytes));
    }
  }
  cached->canvas->unlockBits();
  target->unlockBits();
  return true;
}

void OMAnimation::dropCachedImages(int image)
{
  auto& cache = data_->cache;
  // -2 clears the whole cache; an index inside it drops that one image; anything else does
  // nothing.
  if (image == -2) {
    cache.clear();
  } else if (image >= 0 && static_cast<std::size_t>(image) < cache.size()) {
    cache[static_cast<std::size_t>(image)].reset();
  }
}

int OMAnimation::cachedImageCount() const
{
  int count = 0;
  for (const auto& cached : data_->cache)
    count += cached != nullptr;
  return count;
}

// Play state and frame sounds as other parts read them.

bool OMAnimation::isIdle(int* paused, int* soundPlaying) const
{
  // Idle means paused with no frame sound playing; a stopped animation is not idle here.
  const int isPaused = state_ == OMAnimation::paused ? 1 : 0;
  const int sounding = soundsInProgress_ > 0 ? 1 : 0;
  if (paused) *paused = isPaused;
  if (soundPlaying) *soundPlaying = sounding;
  return isPaused && !sounding;
}

bool OMAnimation::getPlayState(int* playing, int* soundPlaying) const
{
  // Resuming counts as playing.
  const int isPlaying = state_ == OMAnimation::playing || state_ == resuming ? 1 : 0;
  const int sounding = soundsInProgress_ > 0 ? 1 : 0;
  if (playing) *playing = isPlaying;
  if (soundPlaying) *soundPlaying = sounding;
  return isPlaying || sounding;
}

const OMFrameEntry* OMAnimation::nextSoundEntry(int* id, int* frame)
{
  const OMFrameEntry* all = entries();
  int frames = 0;
  for (int i = 0; all && i < lastIndex(); ++i) {
    if (all[i].isDisplayable()) ++frames;
    // soundWalk_ is the cursor: entries before it are only counted, never returned.
    if (i < soundWalk_ || all[i].image != OMFrameEntry::sound) continue;
    soundWalk_ = i + 1;
    if (id) *id = all[i].param;
    // The number of the picture the sound comes before: with image, sound, image it is 2.
    if (frame) *frame = frames + 1;
    return all + i;
  }
  // At the end the cursor stays past every entry, so later calls return null until firstFrameSound
  // resets it.
  soundWalk_ = lastIndex();
  if (id) *id = -1;
  if (frame) *frame = -1;
  return nullptr;
}

OMWaveSound* OMAnimation::firstFrameSound(int* id, int* frame)
{
  soundWalk_ = 0;
  return nextFrameSound(id, frame);
}

OMWaveSound* OMAnimation::nextFrameSound(int* id, int* frame)
{
  const OMFrameEntry* entry = nextSoundEntry(id, frame);
  if (!entry) return nullptr;
  // Nothing is made here, so an entry whose sound is not loaded gives null while the walk still
  // moves on.
  SoundRecord* record = soundRecord(entry->param, false);
  return record ? record->sound.get() : nullptr;
}

void OMAnimation::drawCurrentAt(int x, int y, OMCanvas* canvas)
{
  drawImage(currentImage_, x, y, canvas, nullptr);
}

void OMAnimation::paint()
{
  OMMemCanvas* canvas = windowCanvas();
  if (!canvas) return;
  // A clip set by the host narrows the draw to what needs repainting.
  OMRect clip(0, 0, canvas->width(), canvas->height());
  // A clip region on the canvas narrows the draw to its bounding box; an empty region leaves the
  // whole canvas.
  if (HRGN region = canvas->clipRegion()) {
    RECT box;
    if (GetRgnBox(region, &box) != NULLREGION)
      clip = OMRect(box.left, box.top, box.right, box.bottom);
  }
  drawImage(currentImage_, x(), y(), canvas, &clip);
}

int OMAnimation::imageColorAtPoint(int px, int py) const
{
  const OMAnimationImage picture = image(currentImage_);
  // -1 means no colour, which isOpaqueAt and containsPoint read as transparent.
  if (!picture.isValid()) return -1;
  const OMPoint origin = imageOrigin();
  // The point is taken relative to the image origin, and the draw direction is passed so mirrored
  // or transposed images are read as drawn.
  return imageColorAt(picture, direction_, px - origin.x, py - origin.y);
}

bool OMAnimation::isOpaqueAt(int px, int py) const
{
  return imageColorAtPoint(px, py) >= 0;
}

int OMAnimation::colorAt(int px, int py) const
{
  return imageColorAtPoint(px, py);
}

bool OMAnimation::containsPoint(const OMPoint& point) const
{
  if (!rect().containsPoint(point)) return false;
  // With rectangleHit_ set, any point in the rect hits; otherwise only opaque pixels do.
  return rectangleHit_ || isOpaqueAt(point.x, point.y);
}

void OMAnimation::stamp(const char* keep)
{
  // An animation already stamped is only stopped and hidden again.
  if (!isRunning()) {
    OMDrawLayer* layer = window() ? window()->background() : nullptr;
    if (layer) {
      // With no keep text, the background under the rect is saved and the animation marked
      // running, so unstamp can restore it; with keep text, the picture is drawn in with nothing
      // saved.
      if (!keep || !*keep) {
        layer->saveUnder(rect());
        setRunning(1);
      }
      invalidate();
      drawCurrentAt(x(), y(), layer->canvas());
    }
  }
  // A stamped animation stops and hides, leaving its picture in the background.
  state_ = stopped;
  setVisible(0);
  setDrawState(clean);
}

void OMAnimation::unstamp()
{
  // Only a stamp that saved the background can be undone.
  if (!isRunning()) return;
  if (OMDrawLayer* layer = window() ? window()->background() : nullptr) layer->restoreUnder();
  setRunning(0);
  // Comes back paused and visible, not playing.
  state_ = paused;
  setVisible(1);
  invalidate();
}

// Recolouring changes the shared resource, for every animation that uses it.

void OMAnimation::replaceColors(int count, const std::uint8_t* from, const std::uint8_t* to,
                                int image)
{
  // -1 stands for the current image.
  if (image == -1) image = currentImage_;
  ::replaceColors(data_->header, count, from, to, image);
  // The cached copy of that image is dropped so it is decoded with the new colours.
  dropCachedImages(image);
  markWholeDirty();
}

void OMAnimation::replaceColor(std::uint8_t from, std::uint8_t to, int image)
{
  replaceColors(1, &from, &to, image);
}

void OMAnimation::swapColors(std::uint8_t a, std::uint8_t b, int image)
{
  if (image == -1) image = currentImage_;
  ::swapColors(data_->header, a, b, image);
  dropCachedImages(image);
  markWholeDirty();
}

// Links.

void OMAnimation::setFrameRate(int rate)
{
  // Kept as the byte keeps it: 256 is 0, -1 is 255.
  frameRate_ = static_cast<std::uint8_t>(rate);
  // Makes frameDuration compute the duration again from the new rate.
  frameDuration_ = -1;
}

void OMAnimation::setLoopLink(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(loopLink_, link);
}

void OMAnimation::setDoneCallback(const OMLink* link, int waitForSounds)
{
  // sequenceEnded reads this to delay the end until the frame sounds finish.
  waitForSounds_ = waitForSounds;
  OMScriptableObjectProperty::replaceLink(endedLink_, link);
}

void OMAnimation::setFrameNotification(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(frameNotifyLink_, link);
}

void OMAnimation::setSpecialLink(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(specialLink_, link);
}

// Script members.

void OMAnimation::registerMembers()
{
  OMTrinket::registerMembers();
  // Double clicks are not offered on animations.
  removeMember("dblClick");
  addEvent("paused");
  addEvent("special");
  // The frameNotify event, the drawDirection and frameNotification properties only exist outside
  // the assessment edition.
  const bool game = !OMEdition::isAssessment();
  if (game) addEvent("frameNotify");
  // The template number picks the case in numberField and setNumberField: frame 0, sequence 1,
  // drawDirection 2, param 3, soundOn 4, frameNotification 5.
  addProperty("frame", OMLinkToObj<OMAnimation>(this, &OMAnimation::setNumber<0>, 0),
              OMLinkToObj<OMAnimation>(this, &OMAnimation::getNumber<0>, 0));
  addProperty("sequence", OMLinkToObj<OMAnimation>(this, &OMAnimation::setNumber<1>, 0),
              OMLinkToObj<OMAnimation>(this, &OMAnimation::getNumber<1>, 0));
  if (game) {
    addProperty("drawDirection", OMLinkToObj<OMAnimation>(this, &OMAnimation::setNumber<2>, 0),
                OMLinkToObj<OMAnimation>(this, &OMAnimation::getNumber<2>, 0));
  }
  addProperty("param", OMLinkToObj<OMAnimation>(this, &OMAnimation::setNumber<3>, 0),
              OMLinkToObj<OMAnimation>(this, &OMAnimation::getNumber<3>, 0));
  addProperty("soundOn", OMLinkToObj<OMAnimation>(this, &OMAnimation::setNumber<4>, 0),
              OMLinkToObj<OMAnimation>(this, &OMAnimation::getNumber<4>, 0));
  if (game) {
    addProperty("frameNotification", OMLinkToObj<OMAnimation>(this, &OMAnimation::setNumber<5>, 0),
                OMLinkToObj<OMAnimation>(this, &OMAnimation::getNumber<5>, 0));
  }
  addMethod("forever", OMLinkToObj<OMAnimation>(this, &OMAnimation::foreverMember));
  addMethod("stamp", OMLinkToObj<OMAnimation>(this, &OMAnimation::stampMember));
  addMethod("unstamp", OMLinkToObj<OMAnimation>(this, &OMAnimation::unstampMember));
  const OMLinkToObj<OMAnimation> byDefault(this, &OMAnimation::defaultMember);
  addDefaultMethod(&byDefault);
}

template <int Which>
OMWord OMAnimation::getNumber(OMWord buffer)
{
  // Written as decimal text into the caller's result buffer, cut to resultBufferSize.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%d", numberField(Which));
  return 1;
}

template <int Which>
OMWord OMAnimation::setNumber(OMWord text)
{
  setNumberField(Which, readDecimalInteger(reinterpret_cast<const char*>(text)));
  return 1;
}

namespace {

// The field of an entry that the "param" selector names; null outside 0 to 4.
std::int16_t* selectedField(OMFrameEntry& entry, int selector)
{
  // Selectors 0 and 1 both name the image.
  switch (selector) {
    case 0:
    case 1:
      return &entry.image;
    case 2:
      return &entry.x;
    case 3:
      return &entry.y;
    case 4:
      return &entry.param;
    default:
      return nullptr;
  }
}

}  // namespace

int OMAnimation::numberField(int which)
{
  switch (which) {
    case 0:
      return frameNumber();
    case 1:
      // Scripts count sequences from 1.
      return sequence_ + 1;
    case 2:
      return direction_;
    case 3: {
      // param takes a selector argument from the script and reads the field from a copy of the
      // current entry; an unknown selector gives 0.
      const int selector = readDecimalInteger(popScriptArg());
      const OMFrameEntry* entry = frameEntry(-1);
      if (!entry) return 0;
      OMFrameEntry copy = *entry;
      const std::int16_t* field = selectedField(copy, selector);
      return field ? *field : 0;
    }
    case 4:
      return soundOn_;
    default:
      return frameNotificationFlag_;
  }
}

void OMAnimation::setNumberField(int which, int value)
{
  switch (which) {
    case 0:
      // Frame numbers count from 1, and going to a frame pauses the animation.
      goToFrame(value, 0);
      break;
    case 1:
      // Sequences count from 1 in scripts; every number below reads as the first.
      setSequence(value > 0 ? value - 1 : 0, 0);
      // Changing the sequence also makes it play again from its first picture at once.
      restartTiming();
      break;
    case 2:
      setDrawDirection(value);
      break;
    case 3: {
      const int selector = readDecimalInteger(popScriptArg());
      // The last entry and selectors outside 0 to 4 are left unchanged. The value is cut to 16
      // bits, and setEntry makes the sequence this animation's own first.
      if (!frameEntry(-1) || selector < 0 || selector > 4 || index_ >= lastIndex()) break;
      OMFrameEntry changed = *frameEntry(-1);
      *selectedField(changed, selector) = static_cast<std::int16_t>(value);
      setEntry(changed, index_);
      break;
    }
    case 4:
      // Turning sound off stops this animation's frame sounds and drops a pending end.
      if (soundOn_ && !value) {
        endPending_ = 0;
        stopFrameSounds();
      }
      soundOn_ = value;
      break;
    default: {
      frameNotificationFlag_ = value;
      // A non-zero value installs a link that raises frameNotify each time passEntry passes an
      // entry; 0 removes it.
      if (value) {
        const OMLinkToObj<OMAnimation> notify(this, &OMAnimation::raiseFrameNotify);
        setFrameNotification(&notify);
      } else {
        setFrameNotification(nullptr);
      }
      break;
    }
  }
}

OMWord OMAnimation::raiseFrameNotify()
{
  raise("frameNotify");
  return 1;
}

OMWord OMAnimation::foreverMember()
{
  // A repeat of -1 never counts down, so the animation loops until told otherwise; resume only
  // restarts it if it was paused.
  setRepeat(-1);
  resume();
  return 1;
}

OMWord OMAnimation::stampMember()
{
  // The script argument is the keep text that decides whether the background is saved.
  stamp(popScriptArg());
  return 1;
}

OMWord OMAnimation::unstampMember()
{
  unstamp();
  return 1;
}

OMWord OMAnimation::defaultMember()
{
  // Calling the object itself resumes a paused animation.
  resume();
  return 1;
}
