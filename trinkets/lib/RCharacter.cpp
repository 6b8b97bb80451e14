/*
 * Makes a scriptable character out of numbered pieces: a settle pose, a one-shot animation, speech
 * animations and timed random fidgets, each found again by its piece id. Scripts start actions
 * through the member methods; each action keeps a cloned done link, and that link is called once,
 * by animationDone, speechSoundFinished, a failed start, a drop or destruction. Speech takes one
 * of four paths: a speech record, a choreography document timed by the clock, a plain sound, or
 * lip-sync sequences built over the loaded speech pieces. Each tick first frees the sounds and
 * streams spent by earlier callbacks, then steps the choreography or the fidgets. Calls that can
 * run script handlers are followed by isDropped checks, and the hooks in the unnamed namespace are
 * shared by every character.
 */
#include "trinkets/lib/RCharacter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "framework/OMBackgroundJob.h"
#include "framework/OMEdition.h"
#include "framework/OMIStream.h"
#include "framework/OMIStreamDLL16.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "framework/OMWaveSound.h"
#include "trinkets/lib/CharacterChoreography.h"
#include "trinkets/lib/LipSyncTable.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMStreamBytes.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Pairs the script name "RCharacter" with create, which reads the constructor's arguments from the
// script stack.
TrinketRecord record("RCharacter", &RCharacter::create);

// Class-wide defaults set by the static setters below; they are null until set, and each lookup is
// checked for null before use.
OMCursor* defaultTracking = nullptr;
OMCursor* defaultHover = nullptr;
RCharacter::CursorLookup cursorLookup = nullptr;
RCharacter::ResourceLookup resourceLookup = nullptr;
RCharacter::ChoreographyLookup choreographyLookup = nullptr;
// Nonzero: speech pieces are hidden and reused between speeches; zero: they are removed after each
// one.
int keepSpeechPieces = 1;

// Called by playSpeech with the sound id when keep is 0; keeper below is called when keep is
// nonzero.
std::unique_ptr<OMLink>& releaser()
{
  static std::unique_ptr<OMLink> link;
  return link;
}

std::unique_ptr<OMLink>& keeper()
{
  static std::unique_ptr<OMLink> link;
  return link;
}

// Filled by loadSpeechRecords; addSpeechAnim copies the entries for one animation into a
// character.
std::vector<RCharacter::SpeechRecord>& sharedRecords()
{
  static std::vector<RCharacter::SpeechRecord> records;
  return records;
}

// Speech sounds that finished, with their streams: freed once the mixer's callback is over.
// The sound reads its stream: it goes first.
struct SpentSound {
  std::unique_ptr<OMIStream> stream;
  std::unique_ptr<OMWaveSound> sound;
};
// Shared by all characters, so any character's tick or speech may free another's spent sound.
std::vector<SpentSound>& spentSounds()
{
  static std::vector<SpentSound> spent;
  return spent;
}
// Counts speechSoundFinished calls in progress; while it is nonzero freeSpentSounds keeps the
// list, so a sound is not freed inside its own finished callback.
int soundCallbacks = 0;

void freeSpentSounds()
{
  if (soundCallbacks == 0) spentSounds().clear();
}

// Fidget waits are in seconds and converted to getTicks units, e.g. 5 s gives 300 ticks.
constexpr int ticksPerSecond = 60;
// Longer lines of speech-record text are parsed only from their first 80 characters.
constexpr std::size_t cacheLineLimit = 80;

// An empty argument gives the fallback: "" with fallback 1 gives 1, "0" gives 0.
int argNumber(const char* text, int fallback)
{
  return *text ? readDecimalInteger(text) : fallback;
}

// Matches the exact class by descriptor identity, not subclasses; only such streams take the async
// load and setLoadedLink casts used below.
bool isResourceFileStream(const OMIStream& stream)
{
  return &stream.descriptor() == &OMIStreamDLL16::classDescriptor;
}

}  // namespace

RCharacter::LoadRequest::~LoadRequest()
{
  // A read still in flight must not call back into a request that is gone.
  if (stream && isResourceFileStream(*stream))
    static_cast<OMIStreamDLL16*>(stream.get())->setLoadedLink(nullptr);
}

// The settle pose is made with registerToSettle 0 and loops forever; if it cannot be made, the
// character has no settle piece.
RCharacter::RCharacter(int settlePoseId, int x, int y, int z, OMTrinketWindow* host)
    : OMMultiTrinket(host, 2), settlePoseId_(settlePoseId)
{
  setZ(z);
  setConfined(0);
  OMMultiTrinket::setTrackingCursor(defaultTracking);
  OMMultiTrinket::setHoverCursor(defaultHover);
  if (std::unique_ptr<OMAnimation> pose = makeAnimation(settlePoseId, 0)) {
    // create passes noPosition when the script gives no coordinates, and the pose then keeps its
    // own placement.
    if (x != noPosition && y != noPosition) pose->setPosition(x, y);
    pose->setRepeat(-1);
    addPiece(std::move(pose), 0, settlePiece);
  }
  // The listener is on the sound list so that stalls in sound output move the choreography clock;
  // fallSilent takes it off again.
  pauseListener_ =
      std::make_unique<OMLinkToObj<RCharacter>>(this, &RCharacter::soundOutputStalled, 0);
  addToSoundList(pauseListener_.get());
}

// Copies plain state and the choreography and speech tables; the done link, pending loads and
// fidget currently playing stay with the source.
RCharacter::RCharacter(const RCharacter& other)
    : OMMultiTrinket(other),
      animateSettled_(other.animateSettled_),
      paused_(other.paused_),
      registerAnimsToSettle_(other.registerAnimsToSettle_),
      registerFidgetsToSettle_(other.registerFidgetsToSettle_),
      registerSpeechToSettle_(other.registerSpeechToSettle_),
      stayVisible_(other.stayVisible_),
      choreographyFrame_(other.choreographyFrame_),
      animationPieceId_(other.animationPieceId_),
      firstSpeechPieceId_(other.firstSpeechPieceId_),
      nextFidgetSerial_(other.nextFidgetSerial_),
      choreographyFrameTime_(other.choreographyFrameTime_),
      nextChoreographyTime_(other.nextChoreographyTime_),
      pauseTime_(other.pauseTime_),
      nextSpeechSerial_(other.nextSpeechSerial_),
      choreography_(other.choreography_),
      speechRecords_(other.speechRecords_),
      settlePoseId_(other.settlePoseId_)
{
  // No done link and no loads in flight: the source finishes its action and owns its reads.
  const OMLinkToObj<RCharacter> fidgetEnded(this, &RCharacter::fidgetDone);
  for (const auto& group : other.fidgetGroups_) {
    auto copy = std::make_unique<FidgetGroup>();
    copy->playOnce = group->playOnce;
    copy->minSeconds = group->minSeconds;
    copy->maxSeconds = group->maxSeconds;
    copy->nextTime = group->nextTime;
    copy->id = group->id;
    for (const auto& fidget : group->all) {
      // The copied record still points at the source's group, so its group is reset to the new
      // one.
      auto record = std::make_unique<FidgetRecord>(*fidget);
      record->group = copy.get();
      // A record stays waiting to play in the copy only if its source was in the source group's
      // toPlay list, matched by pointer.
      if (std::find(group->toPlay.begin(), group->toPlay.end(), fidget.get()) !=
          group->toPlay.end())
        copy->toPlay.push_back(record.get());
      // The copy's piece with this id gets a done callback aimed at this character instead of the
      // source.
      if (OMAnimation* piece = pieceAnimation(record->pieceId))
        piece->setDoneCallback(&fidgetEnded, 0);
      copy->all.push_back(std::move(record));
    }
    fidgetGroups_.push_back(std::move(copy));
  }
  const OMLinkToObj<RCharacter> ended(this, &RCharacter::animationDone);
  if (OMAnimation* piece = pieceAnimation(animationPieceId_)) piece->setDoneCallback(&ended, 0);
  if (OMAnimation* piece = pieceAnimation(firstSpeechPieceId_)) piece->setDoneCallback(&ended, 0);
  // The copy starts its own sound on a cloned stream, with the choreography links when a
  // choreography is running, and pauses it if the source was paused.
  if (other.speechStream_ && other.speechSound_) {
    speechStream_ = other.speechStream_->clone();
    if (speechStream_) {
      speechSound_ = startSpeechSound(*speechStream_, choreographyFrame_ != 0);
      if (speechSound_ && other.paused_) speechSound_->pause();
    }
  }
  pauseListener_ =
      std::make_unique<OMLinkToObj<RCharacter>>(this, &RCharacter::soundOutputStalled, 0);
  addToSoundList(pauseListener_.get());
}

// The done link is taken out first and called last, after every piece and sound is gone.
RCharacter::~RCharacter()
{
  const std::unique_ptr<OMLink> done = std::move(doneLink_);
  pendingLoads_.clear();
  currentFidget_ = nullptr;
  fidgetGroups_.clear();
  speechRecords_.clear();
  choreography_.clear();
  // The sound reads its stream, so the sound is freed before the stream.
  speechSound_.reset();
  speechStream_.reset();
  fallSilent();
  pauseListener_.reset();
  freeSpentSounds();
  removeAllPieces();
  // A waiting action hears of the end once, so that its queue goes on.
  if (done) done->call();
}

// Takes the done link before the drop; animationDone and speechSoundFinished skip callDone once
// dropped, so the waiting action hears exactly once, after the base drop.
void RCharacter::dropWhileHeld()
{
  const std::unique_ptr<OMLink> done = std::move(doneLink_);
  dropInPlace(speechSound_.get());
  fallSilent();
  OMMultiTrinket::dropWhileHeld();
  if (done) done->call();
}

// Undoes what a speech set up: resumeReads does nothing unless reads were suspended, and the pause
// listener leaves the sound list.
void RCharacter::fallSilent()
{
  resumeReads();
  removeFromSoundList(pauseListener_.get());
}

// Arguments are the pose id, then either z alone or x, y, z: ("12","5") makes pose 12 at no
// position with z 5, ("12","100","40","3") puts it at 100,40 with z 3; an empty id makes nothing.
std::unique_ptr<OMScriptableObject> RCharacter::create()
{
  const std::string id = popScriptArg();
  const std::string second = popScriptArg();
  const std::string third = popScriptArg();
  const std::string fourth = popScriptArg();
  if (id.empty()) return nullptr;
  if (third.empty()) {
    return std::make_unique<RCharacter>(readDecimalInteger(id.c_str()), noPosition, noPosition,
                                        readDecimalInteger(second.c_str()),
                                        OMTrinketWindow::mainHost());
  }
  return std::make_unique<RCharacter>(
      readDecimalInteger(id.c_str()), readDecimalInteger(second.c_str()),
      readDecimalInteger(third.c_str()), readDecimalInteger(fourth.c_str()),
      OMTrinketWindow::mainHost());
}

// The copy constructor copies the character's state; copyMembers is then called on the copy.
std::unique_ptr<OMScriptableObject> RCharacter::clone() const
{
  auto copy = std::make_unique<RCharacter>(*this);
  copyMembers(copy.get());
  return copy;
}

// Class-wide hooks.

void RCharacter::setDefaultTrackingCursor(OMCursor* cursor)
{
  defaultTracking = cursor;
}

void RCharacter::setDefaultHoverCursor(OMCursor* cursor)
{
  defaultHover = cursor;
}

void RCharacter::setCursorLookup(CursorLookup lookup)
{
  cursorLookup = lookup;
}

void RCharacter::setResourceLookup(ResourceLookup lookup)
{
  resourceLookup = lookup;
}

void RCharacter::setChoreographyLookup(ChoreographyLookup lookup)
{
  choreographyLookup = lookup;
}

// The link is kept in a function-local static and replaced on each call.
void RCharacter::setResourceReleaser(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(releaser(), link);
}

void RCharacter::setResourceKeeper(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(keeper(), link);
}

// Read at every speech play and reset, so a change applies to the next speech even for pieces
// already made.
void RCharacter::setKeepSpeechPieces(int keep)
{
  keepSpeechPieces = keep;
}

const std::vector<RCharacter::SpeechRecord>& RCharacter::sharedSpeechRecords()
{
  return sharedRecords();
}

// Frees the shared table's memory; characters keep the records they already copied.
void RCharacter::releaseShared()
{
  sharedRecords().clear();
  sharedRecords().shrink_to_fit();
  freeSpentSounds();
}

// Each line is "AO: a\tSequence: s\tSound: n" after leading blanks, e.g. "  AO: 7\tSequence:
// 2\tSound: 31" appends {sound 31, animation 7, sequence 2}; other lines are skipped and the count
// appended is returned.
int RCharacter::loadSpeechRecords(const char* text, std::size_t size)
{
  int read = 0;
  std::size_t at = 0;
  while (text && at < size) {
    // A last line with no newline runs to size; adding length + 1 moves past the newline, or past
    // size, which ends the loop.
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
    const std::size_t length = end ? static_cast<std::size_t>(end - (text + at)) : size - at;
    std::string line(text + at, std::min(length, cacheLineLimit));
    at += length + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Blank lines are skipped.
    if (first == std::string::npos) continue;
    int ao = 0, sequence = 0, sound = 0;
    // A blank in the format matches any run of blanks, so spaces work as well as tabs between the
    // fields.
    if (std::sscanf(line.c_str() + first, "AO: %d\tSequence: %d\tSound: %d", &ao, &sequence,
                    &sound) != 3)
      continue;
    sharedRecords().push_back({sound, ao, sequence});
    ++read;
  }
  return read;
}

// Returns -1 when the path is null or the file cannot be opened; otherwise the whole file is read
// in 4096-byte chunks and parsed.
int RCharacter::loadSpeechRecordFile(const char* path)
{
  std::FILE* file = path ? om_fopen(path, "rb") : nullptr;
  if (!file) return -1;
  std::string all;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    all.append(chunk, n);
  std::fclose(file);
  return loadSpeechRecords(all.data(), all.size());
}

// Pieces.

std::unique_ptr<OMAnimation> RCharacter::makeAnimation(int id, int registerToSettle)
{
  if (id == 0 || !OMAnimation::animationResolver) return nullptr;
  std::unique_ptr<OMIStream> stream = OMAnimation::animationResolver(id);
  if (!stream) return nullptr;
  std::unique_ptr<OMAnimation> made = makeAnimation(std::move(stream), registerToSettle);
  if (made) made->setResourceId(id);
  return made;
}

// With registerToSettle the new animation starts at the settle pose's position; without it, at
// noPosition.
std::unique_ptr<OMAnimation> RCharacter::makeAnimation(std::unique_ptr<OMIStream> stream,
                                                       int registerToSettle)
{
  int x = noPosition, y = noPosition;
  if (OMTrinket* pose = registerToSettle ? pieceWithId(settlePiece) : nullptr) {
    x = pose->x();
    y = pose->y();
  }
  auto made = std::make_unique<OMAnimation>(std::move(stream), x, y, window());
  // An animation with no sequences is refused, and its stream is freed with it.
  if (made->sequenceCount() == 0) return nullptr;
  made->setTrackingCursor(defaultTracking);
  made->setHoverCursor(defaultHover);
  return made;
}

// Piece ids of -1 mean "none" throughout, so negative ids give null, and so does a piece that is
// not an animation.
OMAnimation* RCharacter::pieceAnimation(int id) const
{
  return id < 0 ? nullptr : dynamic_cast<OMAnimation*>(pieceWithId(id));
}

void RCharacter::showSettlePose(int visible)
{
  if (OMTrinket* pose = pieceWithId(settlePiece)) pose->setVisible(visible);
}

// The link is moved out before the call, so the call can start an action that sets a new
// doneLink_, and a nested callDone finds nothing.
void RCharacter::callDone()
{
  if (!doneLink_) return;
  const std::unique_ptr<OMLink> done = std::move(doneLink_);
  done->call();
}

// For refused requests: a clone of the caller's link is called at once, and the caller keeps its
// own.
void RCharacter::callGivenLink(const OMLink* done)
{
  if (!done) return;
  const std::unique_ptr<OMLink> copy = done->clone();
  copy->call();
}

// The flag makes each character suspend background reads at most once and resume them at most
// once.
void RCharacter::suspendReads()
{
  if (readsSuspended_) return;
  readsSuspended_ = true;
  suspendBackgroundReads();
}

void RCharacter::resumeReads()
{
  if (!readsSuspended_) return;
  readsSuspended_ = false;
  resumeBackgroundReads();
}

// Animations.

void RCharacter::playAnim(int id, const OMLink* done, int repeat, int stayVisible)
{
  // A busy character refuses and tells the caller at once, so its queue goes on.
  if (isBusy()) {
    callGivenLink(done);
    return;
  }
  // A running fidget ends before the animation starts, and its group is rescheduled.
  endFidget();
  std::unique_ptr<OMAnimation> animation = makeAnimation(id, registerAnimsToSettle_);
  // A character dropped meanwhile tells the waiting action once, as its drop does.
  if (!animation || isDropped()) {
    callGivenLink(done);
    return;
  }
  // The settle pose is hidden while the animation plays; animationDone shows it again.
  showSettlePose(0);
  animation->setRepeat(repeat);
  animation->preloadSounds(-1);
  animation->resume();
  const OMLinkToObj<RCharacter> ended(this, &RCharacter::animationDone);
  animation->setDoneCallback(&ended, 0);
  stayVisible_ = stayVisible;
  doneLink_ = cloneLink(done);
  // A value other than -1 here tells animationDone, stop, pause and setVisible that an animation
  // is running.
  animationPieceId_ = animationPiece;
  addPiece(std::move(animation), 0, animationPiece);
}

// Called when the animation piece or the first speech piece ends; the animation takes priority.
// Removing pieces can run handlers, so the drop is checked before the state is changed.
OMWord RCharacter::animationDone()
{
  if (animationPieceId_ != -1) {
    removePiecesWithId(animationPiece);
    if (isDropped()) return 1;
    animationPieceId_ = -1;
  } else if (firstSpeechPieceId_ != -1) {
    resetSpeechPieces(firstSpeechPieceId_, true);
    if (isDropped()) return 1;
    firstSpeechPieceId_ = -1;
    // Balances the suspendReads that playSpeech makes for kept speech.
    resumeReads();
  }
  showSettlePose(1);
  // With stayVisible_ 0 the whole character hides when the action ends.
  if (!stayVisible_) setVisible(0);
  // The script event fires before the done link, and its handler may drop the character.
  raise("finished");
  // A handler that dropped the character called the link from the drop.
  if (!isDropped()) callDone();
  return 1;
}

// The speech pieces from `from` up: removed when they are not kept, else hidden.
void RCharacter::resetSpeechPieces(int from, bool releaseSounds)
{
  // A speech-record animation played as piece 2 is that piece alone, not the fidgets after it.
  if (from == animationPiece) {
    removePiecesWithId(animationPiece);
    return;
  }
  if (!keepSpeechPieces) {
    // Removal stops at the first missing id, so speech piece ids are expected to be contiguous.
    for (int id = from; pieceWithId(id); ++id) {
      removePiecesWithId(id);
      if (isDropped()) return;
    }
    // The next serial goes back to the first freed id, e.g. resetting from firstSpeechAnimPiece
    // makes playSpeech pick a plain sound next time.
    if (from >= firstSpeechAnimPiece) nextSpeechSerial_ = std::min(nextSpeechSerial_, from);
    return;
  }
  // Kept pieces are hidden; a release frees their frame sounds, otherwise they are paused and
  // rewound to frame 1. stop does both, in that order.
  for (int id = from; OMTrinket* piece = pieceWithId(id); ++id) {
    piece->setVisible(0);
    if (auto* animation = dynamic_cast<OMAnimation*>(piece)) {
      if (releaseSounds) {
        animation->releaseSounds(-1);
      } else {
        animation->pause();
        animation->goToFrame(1, 0);
        if (isDropped()) return;
      }
    }
  }
}

// Speech.

void RCharacter::playSpeech(int soundId, const OMLink* done, int stayVisible, int keep)
{
  // Refused while busy or while a choreography is running.
  if (isBusy() || choreographyFrame_) {
    callGivenLink(done);
    return;
  }
  freeSpentSounds();
  doneLink_ = cloneLink(done);
  stayVisible_ = stayVisible;
  // Keep 0 calls the releaser; otherwise the keeper is called and background reads stay suspended
  // until the speech ends, stops or fails to start.
  if (keep == 0) {
    if (releaser()) releaser()->call(static_cast<OMWord>(soundId));
  } else {
    if (keeper()) keeper()->call(static_cast<OMWord>(soundId));
    suspendReads();
  }
  endFidget();
  // A character dropped meanwhile told the waiting action at its drop.
  bool started = false;
  // Tried in order: this character's speech record for the sound, a choreography document, then a
  // plain sound if no speech animations were loaded (the serial is still at firstSpeechAnimPiece),
  // else lip sync; e.g. two loaded anims move the serial to first + 2, which picks lip sync.
  const auto found = std::find_if(speechRecords_.begin(), speechRecords_.end(),
                                  [soundId](const SpeechRecord& r) { return r.sound == soundId; });
  if (found != speechRecords_.end()) {
    started = playSpeechRecord(*found);
  } else {
    // A document that is refused leaves the speech to the other roads.
    std::unique_ptr<OMIStream> document =
        choreographyLookup ? choreographyLookup(soundId) : nullptr;
    started = document && playChoreography(std::move(document), soundId);
    if (isDropped()) return;
    if (!started) {
      started = nextSpeechSerial_ < firstSpeechAnimPiece + 1 ? playPlainSound(soundId)
                                                             : playLipSync(soundId);
    }
  }
  // When no path started, reads resume and the done link is called now.
  if (started || isDropped()) return;
  resumeReads();
  callDone();
}

// Unkept: a fresh piece in the animation slot each time, with firstSpeechPieceId_ set to
// animationPiece so resetSpeechPieces removes just that piece. Kept: the speech piece tagged with
// the animation id is reused, or a new one is added at the first free id.
bool RCharacter::playSpeechRecord(const SpeechRecord& record)
{
  OMAnimation* animation = nullptr;
  if (!keepSpeechPieces) {
    std::unique_ptr<OMAnimation> made = makeAnimation(record.animation, registerSpeechToSettle_);
    if (isDropped() || !made) return false;
    made->setDriftFree(1);
    animation = made.get();
    firstSpeechPieceId_ = animationPiece;
    addPiece(std::move(made), 0, animationPiece);
    if (isDropped()) return false;
  } else {
    int id = firstSpeechAnimPiece;
    // The loop ends at the first missing id, so a new piece fills that gap.
    for (; OMTrinket* piece = pieceWithId(id); ++id) {
      if (piece->tag() == record.animation) {
        animation = dynamic_cast<OMAnimation*>(piece);
        break;
      }
    }
    if (animation) {
      animation->setVisible(1);
    } else {
      std::unique_ptr<OMAnimation> made = makeAnimation(record.animation, registerSpeechToSettle_);
      if (isDropped() || !made) return false;
      // The tag lets later speeches of this animation find and reuse the piece.
      made->setTag(record.animation);
      made->setDriftFree(1);
      animation = made.get();
      addPiece(std::move(made), 0, id);
      if (isDropped()) return false;
    }
    firstSpeechPieceId_ = id;
  }
  showSettlePose(0);
  animation->setSequence(record.sequence, 1);
  if (isDropped()) return false;
  animation->preloadSounds(-1);
  animation->goToFrame(1, 0);
  if (isDropped()) return false;
  animation->resume();
  const OMLinkToObj<RCharacter> ended(this, &RCharacter::animationDone);
  animation->setDoneCallback(&ended, 1);
  return true;
}

// The sound reads the stream, so the caller must keep the stream alive as long as the sound. On a
// failed play it returns null and the caller still owns the stream.
std::unique_ptr<OMWaveSound> RCharacter::startSpeechSound(OMIStream& stream, bool choreography)
{
  auto sound = std::make_unique<OMWaveSound>(&stream, 1);
  const OMLinkToObj<RCharacter> finished(this, &RCharacter::speechSoundFinished);
  sound->setFinishedLink(&finished);
  // For a choreography, pause and resume links shift the choreography clock.
  if (choreography) {
    const OMLinkToObj<RCharacter> paused(this, &RCharacter::speechSoundPaused);
    const OMLinkToObj<RCharacter> resumed(this, &RCharacter::speechSoundResumed);
    sound->setPausedLink(&paused);
    sound->setResumedLink(&resumed);
  }
  if (!sound->play(1)) return nullptr;
  return sound;
}

// Both are stored only after play succeeds; on failure the locals free them.
bool RCharacter::playPlainSound(int soundId)
{
  if (!OMAnimation::soundResolver) return false;
  std::unique_ptr<OMIStream> stream = OMAnimation::soundResolver(soundId);
  if (!stream) return false;
  std::unique_ptr<OMWaveSound> sound = startSpeechSound(*stream, false);
  if (!sound) return false;
  speechStream_ = std::move(stream);
  speechSound_ = std::move(sound);
  return true;
}

// Unhooks and detaches the sound so it calls back no more, then parks it with its stream until no
// finished callback is running.
void RCharacter::spendSpeechSound()
{
  if (!speechSound_ && !speechStream_) return;
  if (speechSound_) {
    speechSound_->setFinishedLink(nullptr);
    speechSound_->detach();
  }
  spentSounds().push_back({std::move(speechStream_), std::move(speechSound_)});
}

// The counter is raised for the whole callback and lowered on each return path, which stops the
// sound this callback belongs to from being freed.
OMWord RCharacter::speechSoundFinished()
{
  ++soundCallbacks;
  spendSpeechSound();
  // A finished choreography rewinds its pieces and clears its state, so tick goes back to fidgets.
  if (choreographyFrame_) {
    resetSpeechPieces(firstSpeechAnimPiece, false);
    if (isDropped()) {
      --soundCallbacks;
      return 1;
    }
    choreography_.clear();
    choreographyFrame_ = 0;
    showSettlePose(1);
  }
  resumeReads();
  raise("finished");
  if (!isDropped()) callDone();
  --soundCallbacks;
  return 1;
}

// Together with speechSoundResumed, a pause shifts the next step by its length: paused 250 ms, the
// next frame comes 250 ms later. Unsigned subtraction still holds across clock wraparound.
OMWord RCharacter::speechSoundPaused()
{
  pauseTime_ = timeGetTime();
  return 1;
}

OMWord RCharacter::speechSoundResumed()
{
  nextChoreographyTime_ += timeGetTime() - pauseTime_;
  return 1;
}

// Stalled output delays the choreography by the milliseconds reported.
OMWord RCharacter::soundOutputStalled(OMWord milliseconds)
{
  nextChoreographyTime_ += static_cast<std::uint32_t>(milliseconds);
  return 1;
}

void RCharacter::waitForSpeechLoads()
{
  // Each wait runs the load's completion, which takes it off the list; the piece it makes may
  // run a script's hover handler, which may drop the character.
  while (!pendingLoads_.empty()) {
    LoadRequest* first = pendingLoads_.front().get();
    auto* stream = static_cast<OMIStreamDLL16*>(first->stream.get());
    stream->waitLoaded();
    if (isDropped()) return;
    // If the completion left the request at the front, it is taken off here, so the loop cannot
    // wait on it again.
    if (!pendingLoads_.empty() && pendingLoads_.front().get() == first) {
      // The stream is freed on the next tick, like the streams the completions keep.
      spentStreams_.push_back(std::move(first->stream));
      pendingLoads_.erase(pendingLoads_.begin());
    }
  }
}

// Reads the whole document, frees it, and parses it; on a parse failure it reports the damage and
// returns false, so playSpeech tries the other paths. Pending speech loads finish first so tracks
// can match their pieces.
bool RCharacter::playChoreography(std::unique_ptr<OMIStream> document, int soundId)
{
  std::vector<std::uint8_t> bytes;
  readStreamBytes(*document, bytes);
  document.reset();
  CharacterChoreography choreography;
  const char* problem = nullptr;
  if (!choreography.read(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &problem)) {
    reportDamagedResource("RCharacter", "CHOR", soundId, problem);
    return false;
  }
  waitForSpeechLoads();
  if (isDropped()) return false;
  choreographyFrameTime_ = static_cast<std::uint32_t>(choreography.frameTime());
  for (const CharacterChoreography::Track& track : choreography.tracks()) {
    int id = firstSpeechAnimPiece;
    OMAnimation* animation = nullptr;
    // Matches an existing speech piece by resource id; if none matches, id ends at the first free
    // slot.
    for (; OMTrinket* piece = pieceWithId(id); ++id) {
      auto* candidate = dynamic_cast<OMAnimation*>(piece);
      if (candidate && candidate->resourceId() == track.animationId) {
        animation = candidate;
        break;
      }
    }
    if (!animation) {
      std::unique_ptr<OMAnimation> made = makeAnimation(track.animationId, 0);
      if (isDropped()) return false;
      // A track whose animation cannot be made is skipped.
      if (!made) continue;
      made->setDriftFree(1);
      animation = made.get();
      addPiece(std::move(made), 0, id);
      if (isDropped()) return false;
      // The serial moves past the new piece, so setSpeechAnims and resetSpeechPieces cover it too.
      nextSpeechSerial_ = std::max(nextSpeechSerial_, id + 1);
    }
    animation->setVisible(1);
    choreography_.push_back({id, track.frames});
    if (!track.frames.empty() && track.frames.front() <= animation->frameCount())
      animation->goToFrame(track.frames.front(), 0);
    if (isDropped()) return false;
  }
  // A negative sound id, or a sound that cannot start, leaves the choreography running without a
  // sound.
  if (choreography.soundId() >= 0 && OMAnimation::soundResolver) {
    if (std::unique_ptr<OMIStream> stream = OMAnimation::soundResolver(choreography.soundId())) {
      if (std::unique_ptr<OMWaveSound> sound = startSpeechSound(*stream, true)) {
        speechStream_ = std::move(stream);
        speechSound_ = std::move(sound);
      }
    }
  }
  showSettlePose(0);
  // Entry 0 of each track was shown above, so the counter starts at 2 and the first step shows
  // entry 1 one frame time from now, e.g. 100 ms frames show entry 1 at +100 and entry 2 at +200.
  // A nonzero counter marks a running choreography; only speechSoundFinished and stop set it to 0.
  nextChoreographyTime_ = timeGetTime() + choreographyFrameTime_;
  choreographyFrame_ = 2;
  return true;
}

void RCharacter::choreographyStep()
{
  if (paused_) return;
  const std::uint32_t now = timeGetTime();
  // The signed distance handles wraparound: now 0x10 against a due time of 0xFFFFFFF0 gives +0x20,
  // which is due.
  if (static_cast<std::int32_t>(now - nextChoreographyTime_) < 0) return;
  const auto position = static_cast<std::size_t>(choreographyFrame_ - 1);
  for (const ChoreographyRecord& track : choreography_) {
    // A track shorter than the current frame is left as it is.
    if (track.frames.size() < static_cast<std::size_t>(choreographyFrame_)) continue;
    OMAnimation* animation = pieceAnimation(track.pieceId);
    if (!animation) continue;
    const int value = track.frames[position];
    // -1 hides the track's piece for this frame.
    if (value == -1) {
      animation->setVisible(0);
      continue;
    }
    // A frame the animation does not have leaves it where it is.
    if (value + 1 <= animation->frameCount()) animation->goToFrame(value + 1, 0);
    if (isDropped()) return;
    animation->setVisible(1);
  }
  // One frame per tick: after a stall the frames catch up one tick at a time.
  ++choreographyFrame_;
  nextChoreographyTime_ += choreographyFrameTime_;
}

// Needs a piece at firstSpeechAnimPiece; every speech piece from there up either builds a new
// sequence for this sound or reuses the one built before.
bool RCharacter::playLipSync(int soundId)
{
  waitForSpeechLoads();
  if (isDropped()) return false;
  OMAnimation* first = pieceAnimation(firstSpeechAnimPiece);
  if (!first) return false;
  // A sequence built by an earlier speech of this sound carries it in entry 2.
  int reuse = -1;
  // Sequence 0 is the base that new sequences are built from, so the search starts at 1.
  for (int s = 1; s < first->sequenceCount() && reuse < 0; ++s) {
    const OMFrameEntry* entry = first->sequenceEntry(s, 2);
    if (entry && entry->image == OMFrameEntry::sound && entry->param == soundId) reuse = s;
  }
  const OMLinkToObj<RCharacter> ended(this, &RCharacter::animationDone);
  firstSpeechPieceId_ = firstSpeechAnimPiece;
  for (int id = firstSpeechAnimPiece; OMTrinket* piece = pieceWithId(id); ++id) {
    auto* animation = dynamic_cast<OMAnimation*>(piece);
    if (!animation) continue;
    if (reuse < 0) {
      std::unique_ptr<LipSyncTable> table;
      // Only pieces with a nonzero subclass word from setSpeechAnims, and only when resourceLookup
      // is set, look up a table keyed by sound id; a table that fails to read is dropped.
      if (animation->subclassWord() && resourceLookup) {
        char type[16];
        if (id == firstSpeechAnimPiece) {
          std::snprintf(type, sizeof type, "LIPS");
        } else {
          std::snprintf(type, sizeof type, "LIP%d", id - 1000);
        }
        if (std::unique_ptr<OMIStream> stream =
                resourceLookup(static_cast<std::uint16_t>(soundId), type)) {
          std::vector<std::uint8_t> bytes;
          readStreamBytes(*stream, bytes);
          table = std::make_unique<LipSyncTable>();
          if (!table->read(bytes.data(), bytes.size())) table.reset();
        }
      }
      std::vector<OMFrameEntry> rest;
      // Copies sequence 0 entry by entry until sequenceEntry returns null.
      for (int i = 0; const OMFrameEntry* entry = animation->sequenceEntry(0, i); ++i)
        rest.push_back(*entry);
      // Only the first piece receives the sound id, which is what the reuse search looks for.
      const std::vector<OMFrameEntry> built = LipSyncTable::buildSequence(
          table.get(), rest, animation->imageCount(), id == firstSpeechAnimPiece ? soundId : -1);
      // The new sequence is appended, so it has the last index.
      animation->addSequence(built.data());
      animation->setSequence(animation->sequenceCount() - 1, 1);
      animation->setFrameIndex(1, 0);
    } else {
      // On reuse, every speech piece switches to the same sequence index found on the first piece.
      animation->setSequence(reuse, 1);
      animation->goToFrame(1, 0);
    }
    if (isDropped()) return false;
    // Only the first piece preloads sounds and gets the done callback, so animationDone runs once
    // per speech.
    if (id == firstSpeechAnimPiece) {
      animation->preloadSounds(-1);
      // The hold brings the mouth back to rest until the sound has finished.
      animation->setDoneCallback(&ended, 1);
    }
    animation->resume();
    animation->setVisible(1);
  }
  showSettlePose(0);
  return true;
}

// Stopping, pausing, visibility.

void RCharacter::stop()
{
  // Deleting or rewinding a piece may run a script's hover handler, which may drop the
  // character.
  if (isBusy() || choreographyFrame_) {
    // An animation is removed; speech pieces or a choreography are rewound, released if kept, and
    // unhooked; a plain sound is only parked.
    if (animationPieceId_ != -1) {
      removePiecesWithId(animationPiece);
      if (isDropped()) return;
      animationPieceId_ = -1;
    } else if (firstSpeechPieceId_ != -1 || choreographyFrame_) {
      const int from = choreographyFrame_ ? firstSpeechAnimPiece : firstSpeechPieceId_;
      resetSpeechPieces(from, false);
      if (isDropped()) return;
      if (keepSpeechPieces) resetSpeechPieces(from, true);
      if (isDropped()) return;
      firstSpeechPieceId_ = -1;
      if (choreographyFrame_) {
        spendSpeechSound();
        choreography_.clear();
        choreographyFrame_ = 0;
      }
      resumeReads();
    } else {
      spendSpeechSound();
      resumeReads();
    }
  }
  // The waiting action's link is dropped without being called.
  doneLink_.reset();
  showSettlePose(1);
  if (!stayVisible_) setVisible(0);
}

void RCharacter::pause()
{
  // paused_ stops a second pause or resume from acting twice; choreographyStep and fidgetStep also
  // hold while it is set.
  if (paused_) return;
  holdActivity(true);
  paused_ = 1;
}

void RCharacter::resume()
{
  if (!paused_) return;
  holdActivity(false);
  paused_ = 0;
}

// Pauses or resumes the first of: the animation, the speech pieces, the speech sound, the
// fidget, the settle pose when it animates.
void RCharacter::holdActivity(bool hold)
{
  const auto apply = [hold](OMAnimation* animation) {
    if (hold) {
      animation->pauseWithSounds();
    } else {
      animation->resumeWithSounds();
    }
  };
  if (OMAnimation* animation = pieceAnimation(animationPieceId_)) {
    apply(animation);
  } else if (firstSpeechPieceId_ != -1) {
    for (int id = firstSpeechPieceId_; OMAnimation* piece = pieceAnimation(id); ++id)
      apply(piece);
  } else if (speechSound_) {
    if (hold) {
      speechSound_->pause();
    } else {
      speechSound_->resume();
    }
  } else if (OMAnimation* fidget = pieceAnimation(currentFidgetPiece())) {
    apply(fidget);
  } else if (OMAnimation* pose = animateSettled_ ? pieceAnimation(settlePiece) : nullptr) {
    apply(pose);
  }
}

void RCharacter::setVisible(int visible)
{
  if (visible == isVisible()) return;
  // The container alone: hidden fidgets and speech pieces stay hidden.
  OMTrinket::setAttribute(4, visible, 0);
  // Any change of visibility ends the running fidget and reschedules its group.
  endFidget();
  if (OMTrinket* animation = pieceWithId(animationPieceId_)) {
    animation->setVisible(visible);
  } else if (firstSpeechPieceId_ != -1) {
    for (int id = firstSpeechPieceId_; OMTrinket* piece = pieceWithId(id); ++id)
      piece->setVisible(visible);
  } else {
    showSettlePose(visible);
  }
}

// Off pauses the pose and rewinds it to frame 1; on resumes it.
void RCharacter::setAnimateSettled(int animate)
{
  animateSettled_ = animate;
  OMAnimation* pose = pieceAnimation(settlePiece);
  if (!pose) return;
  if (!animate) {
    pose->pause();
    pose->goToFrame(1, 0);
  } else {
    pose->resume();
  }
}

// The new pose keeps the old pose's visibility, or the character's if there was none; if it cannot
// be made, the old pose stays. It loops only while animateSettled_ is set.
void RCharacter::setSettlePose(int id)
{
  OMTrinket* old = pieceWithId(settlePiece);
  const int visible = old ? old->isVisible() : isVisible();
  std::unique_ptr<OMAnimation> pose = makeAnimation(id, 0);
  if (!pose) return;
  removePiecesWithId(settlePiece);
  OMAnimation* made = pose.get();
  addPiece(std::move(pose), 0, settlePiece);
  made->setVisible(visible);
  if (animateSettled_) made->setRepeat(-1);
  made->resume();
}

// A zero first value or a missing lookup changes nothing. Hover uses the first value; tracking
// uses the second unless it is 0: (5,0) sets both to 5, (5,9) sets tracking 9 and hover 5.
void RCharacter::setAOCursor(int a, int b)
{
  if (!cursorLookup || a == 0) return;
  OMMultiTrinket::setTrackingCursor(cursorLookup(static_cast<std::uint16_t>(b ? b : a)));
  OMMultiTrinket::setHoverCursor(cursorLookup(static_cast<std::uint16_t>(a)));
  if (window()) window()->refreshCursor(1);
}

// The frame.

void RCharacter::tick()
{
  // Sounds and streams spent by earlier callbacks are freed here, outside those callbacks.
  freeSpentSounds();
  spentStreams_.clear();
  // A piece's new frame moves it, which may run a script's hover handler that drops the
  // character.
  if (choreographyFrame_) {
    // A choreography and fidgets never step in the same tick.
    choreographyStep();
  } else {
    fidgetStep();
  }
  if (isDropped()) return;
  OMMultiTrinket::tick();
}

// Fidgets.

std::uint32_t RCharacter::nextFidgetTime(const FidgetGroup& group) const
{
  // Negative bounds count as 0, and the wait is drawn from low up to high minus one: min 2, max 5
  // gives 2 to 4 s, which is 120 to 240 ticks.
  const int low = std::max(group.minSeconds, 0);
  const int high = std::max(group.maxSeconds, 0);
  const int seconds = high > low ? low + std::rand() % (high - low) : low;
  // Times are told apart by their signed distance: a longer wait than that allows is the
  // longest it allows.
  const std::int64_t ticks = std::min<std::int64_t>(std::int64_t(seconds) * ticksPerSecond,
                                                    std::numeric_limits<std::int32_t>::max());
  return getTicks() + static_cast<std::uint32_t>(ticks);
}

// With duplicate ids, the group added first is found.
RCharacter::FidgetGroup* RCharacter::fidgetGroup(int id) const
{
  for (const auto& group : fidgetGroups_) {
    if (group->id == id) return group.get();
  }
  return nullptr;
}

int RCharacter::currentFidgetPiece() const
{
  return currentFidget_ ? currentFidget_->pieceId : -1;
}

// Counts speech loads plus every group's fidget loads still in flight.
int RCharacter::pendingLoadCount() const
{
  std::size_t count = pendingLoads_.size();
  for (const auto& group : fidgetGroups_)
    count += group->loads.size();
  return static_cast<int>(count);
}

// Ids are not checked for duplicates; the first fire is scheduled from now.
void RCharacter::addFidgetGroup(int id, int minSeconds, int maxSeconds, int playOnce)
{
  auto group = std::make_unique<FidgetGroup>();
  group->id = id;
  group->minSeconds = minSeconds;
  group->maxSeconds = maxSeconds;
  group->playOnce = playOnce;
  group->nextTime = nextFidgetTime(*group);
  fidgetGroups_.push_back(std::move(group));
}

// The load's completion gets a link to this character; takeLoad later matches the completion's
// argument against stream addresses.
bool RCharacter::startLoad(LoadRequest& request, OMWord (RCharacter::*completion)(OMWord))
{
  auto* stream = static_cast<OMIStreamDLL16*>(request.stream.get());
  const OMLinkToObj<RCharacter> done(this, completion, 0);
  stream->loadAsync(&done);
  return true;
}

void RCharacter::addFidget(int groupId, int animationId, int replacesPose)
{
  FidgetGroup* group = fidgetGroup(groupId);
  if (!group || !OMAnimation::animationResolver) return;
  std::unique_ptr<OMIStream> stream = OMAnimation::animationResolver(animationId);
  // Only whole resource-file streams can load in the background; any other stream is dropped.
  if (!stream || !isResourceFileStream(*stream) || !stream->isWhole()) return;
  auto request = std::make_unique<LoadRequest>();
  request->registerToSettle = registerFidgetsToSettle_;
  request->number = replacesPose;
  // The piece id is reserved now, so pieces get ids in request order even when loads finish out of
  // order.
  request->pieceId = nextFidgetSerial_++;
  request->group = group;
  request->animationId = animationId;
  request->stream = std::move(stream);
  LoadRequest& started = *request;
  // The group owns the request until its completion; removing the group destroys it, and the
  // destructor unhooks the read.
  group->loads.push_back(std::move(request));
  startLoad(started, &RCharacter::fidgetLoaded);
}

// Returns null when no request has this stream, e.g. after setSpeechAnims cleared the list or its
// group was removed.
std::unique_ptr<RCharacter::LoadRequest> RCharacter::takeLoad(
    std::vector<std::unique_ptr<LoadRequest>>& loads, OMWord stream)
{
  for (auto it = loads.begin(); it != loads.end(); ++it) {
    if (reinterpret_cast<OMWord>((*it)->stream.get()) != stream) continue;
    std::unique_ptr<LoadRequest> request = std::move(*it);
    loads.erase(it);
    return request;
  }
  return nullptr;
}

// Searches every group for the request; a failed load or an animation that cannot be made returns
// 0 and adds no fidget.
OMWord RCharacter::fidgetLoaded(OMWord stream)
{
  std::unique_ptr<LoadRequest> request;
  for (const auto& group : fidgetGroups_) {
    if ((request = takeLoad(group->loads, stream))) break;
  }
  if (!request) return 0;
  auto* loaded = static_cast<OMIStreamDLL16*>(request->stream.get());
  // Making the piece may run a script's hover handler, which may drop the character.
  // The stream is freed after its completion, from the next tick.
  std::unique_ptr<OMAnimation> animation =
      loaded->loadStatus() == 0 ? makeAnimation(loaded->clone(), request->registerToSettle)
                                : nullptr;
  if (isDropped()) return 0;
  spentStreams_.push_back(std::move(request->stream));
  if (!animation) return 0;
  animation->setResourceId(request->animationId);
  const OMLinkToObj<RCharacter> ended(this, &RCharacter::fidgetDone);
  animation->setDoneCallback(&ended, 0);
  OMAnimation* made = animation.get();
  // Fidgets go on layer 1, hidden until fidgetStep picks them.
  addPiece(std::move(animation), 1, request->pieceId);
  if (isDropped()) return 0;
  made->setVisible(0);
  auto fidget = std::make_unique<FidgetRecord>();
  fidget->replacesPose = request->number;
  fidget->group = request->group;
  fidget->pieceId = request->pieceId;
  request->group->toPlay.push_back(fidget.get());
  request->group->all.push_back(std::move(fidget));
  return 1;
}

// Only the first due group in list order is looked at in each tick.
void RCharacter::fidgetStep()
{
  const std::uint32_t now = getTicks();
  FidgetGroup* due = nullptr;
  for (const auto& group : fidgetGroups_) {
    if (static_cast<std::int32_t>(now - group->nextTime) >= 0) {
      due = group.get();
      break;
    }
  }
  if (!due) return;
  // A group with nothing loaded yet waits its turn again rather than block the others.
  if (!isVisible() || isBusy() || currentFidget_ || paused_ || due->toPlay.empty()) {
    due->nextTime = nextFidgetTime(*due);
    return;
  }
  // A random waiting fidget is picked, and it replaces the settle pose only if its flag is set.
  const std::size_t pick = static_cast<std::size_t>(std::rand()) % due->toPlay.size();
  FidgetRecord* fidget = due->toPlay[pick];
  currentFidget_ = fidget;
  if (fidget->replacesPose) showSettlePose(0);
  if (OMAnimation* piece = pieceAnimation(fidget->pieceId)) {
    piece->setVisible(1);
    piece->goToFrame(1, 0);
    if (isDropped()) return;
    piece->resume();
  }
  // Play-once groups take the fidget off toPlay and refill it from all when it is empty, so 3
  // fidgets play in 3 picks without repeats before any repeats.
  if (!due->playOnce) return;
  fidget->played = 1;
  due->toPlay.erase(due->toPlay.begin() + static_cast<std::ptrdiff_t>(pick));
  if (due->toPlay.empty()) {
    for (const auto& each : due->all)
      due->toPlay.push_back(each.get());
  }
}

// The group's next fire is timed from the end of the fidget.
OMWord RCharacter::fidgetDone()
{
  endFidget();
  return 1;
}

void RCharacter::endFidget()
{
  // The current fidget is cleared before its piece is touched, so a nested call does nothing.
  FidgetRecord* fidget = currentFidget_;
  if (!fidget) return;
  currentFidget_ = nullptr;
  if (OMAnimation* piece = pieceAnimation(fidget->pieceId)) {
    piece->setVisible(0);
    piece->pause();
  }
  if (fidget->replacesPose) showSettlePose(1);
  fidget->group->nextTime = nextFidgetTime(*fidget->group);
}

// Ends the group's fidget if it is playing, removes its pieces, then frees the group with its
// records and pending loads.
void RCharacter::removeFidgetGroup(int id)
{
  const auto found = std::find_if(fidgetGroups_.begin(), fidgetGroups_.end(),
                                  [id](const auto& group) { return group->id == id; });
  if (found == fidgetGroups_.end()) return;
  FidgetGroup& group = **found;
  if (currentFidget_ && currentFidget_->group == &group) endFidget();
  for (const auto& fidget : group.all)
    removePiecesWithId(fidget->pieceId);
  fidgetGroups_.erase(found);
}

// Speech animations.

void RCharacter::setSpeechAnims(const std::vector<int>& triples)
{
  // Removes the old speech pieces by the serial range, resets the serial, and drops pending loads,
  // whose destructors unhook their reads.
  for (int id = firstSpeechAnimPiece; id < nextSpeechSerial_; ++id)
    removePiecesWithId(id);
  nextSpeechSerial_ = firstSpeechAnimPiece;
  pendingLoads_.clear();
  // Values come as id, layer, word, and a missing value counts as 0: [40,2,1, 41,2,0] requests two
  // loads with ids first and first + 1. Skipped entries use no serial.
  for (std::size_t i = 0; i < triples.size(); i += 3) {
    const int id = triples[i];
    const int layer = i + 1 < triples.size() ? triples[i + 1] : 0;
    const int word = i + 2 < triples.size() ? triples[i + 2] : 0;
    if (!OMAnimation::animationResolver) continue;
    std::unique_ptr<OMIStream> stream = OMAnimation::animationResolver(id);
    if (!stream || !isResourceFileStream(*stream) || !stream->isWhole()) continue;
    auto request = std::make_unique<LoadRequest>();
    request->registerToSettle = registerSpeechToSettle_;
    request->number = layer;
    request->pieceId = nextSpeechSerial_++;
    request->speechWord = word;
    request->animationId = id;
    request->stream = std::move(stream);
    LoadRequest& started = *request;
    pendingLoads_.push_back(std::move(request));
    startLoad(started, &RCharacter::speechAnimLoaded);
  }
}

OMWord RCharacter::speechAnimLoaded(OMWord stream)
{
  std::unique_ptr<LoadRequest> request = takeLoad(pendingLoads_, stream);
  if (!request) return 0;
  auto* loaded = static_cast<OMIStreamDLL16*>(request->stream.get());
  std::unique_ptr<OMAnimation> animation =
      loaded->loadStatus() == 0 ? makeAnimation(loaded->clone(), request->registerToSettle)
                                : nullptr;
  if (isDropped()) return 0;
  spentStreams_.push_back(std::move(request->stream));
  if (!animation) return 0;
  OMAnimation* made = animation.get();
  // Added at the requested layer and hidden; the subclass word chooses lip tables in playLipSync,
  // and the resource id lets choreography tracks find the piece.
  addPiece(std::move(animation), request->number, request->pieceId);
  if (isDropped()) return 0;
  made->setVisible(0);
  made->setSubclassWord(request->speechWord);
  made->setDriftFree(1);
  made->setResourceId(request->animationId);
  return 1;
}

// Copies the shared records for this animation; when there are none, each sound entry in sequence
// s of the animation adds {sound, animation, s}. Calling twice adds the records twice, and
// playSpeech uses the first match.
void RCharacter::addSpeechAnim(int animationId)
{
  bool found = false;
  for (const SpeechRecord& shared : sharedRecords()) {
    if (shared.animation != animationId) continue;
    speechRecords_.push_back(shared);
    found = true;
  }
  if (found || !OMAnimation::animationResolver) return;
  std::unique_ptr<OMIStream> stream = OMAnimation::animationResolver(animationId);
  if (!stream) return;
  // Only the entries are read: the frame sounds stay unmade.
  const int soundOn = OMAnimation::defaultAnimationSoundOn;
  OMAnimation::defaultAnimationSoundOn = 0;
  OMAnimation scan(std::move(stream), noPosition, noPosition, nullptr);
  OMAnimation::defaultAnimationSoundOn = soundOn;
  for (int s = 0; s < scan.sequenceCount(); ++s) {
    for (int i = 0; const OMFrameEntry* entry = scan.sequenceEntry(s, i); ++i) {
      if (entry->image == OMFrameEntry::sound)
        speechRecords_.push_back({entry->param, animationId, s});
    }
  }
}

// Script members.

void RCharacter::registerMembers()
{
  OMMultiTrinket::registerMembers();
  using Link = OMLinkToObj<RCharacter>;
  // Outside assessment editions the base "visible" member is replaced by this class's own, and the
  // register flags, settlePoseXY and setSpeechAnims are added.
  const bool game = !OMEdition::isAssessment();
  if (game) removeMember("visible");
  addProperty("animateSettled", Link(this, &RCharacter::setNumber<0>, 0),
              Link(this, &RCharacter::getNumber<0>, 0));
  addProperty("enabled", Link(this, &RCharacter::setNumber<1>, 0),
              Link(this, &RCharacter::getNumber<1>, 0));
  if (game) {
    addProperty("registerAnimsToSettle", Link(this, &RCharacter::setNumber<2>, 0),
                Link(this, &RCharacter::getNumber<2>, 0));
    addProperty("registerFidgetsToSettle", Link(this, &RCharacter::setNumber<3>, 0),
                Link(this, &RCharacter::getNumber<3>, 0));
    addProperty("registerSpeechToSettle", Link(this, &RCharacter::setNumber<4>, 0),
                Link(this, &RCharacter::getNumber<4>, 0));
  }
  addProperty("settlePoseID", Link(this, &RCharacter::setNumber<5>, 0),
              Link(this, &RCharacter::getNumber<5>, 0));
  if (game) {
    addProperty("visible", Link(this, &RCharacter::setNumber<6>, 0),
                Link(this, &RCharacter::getNumber<6>, 0));
    addMethod("settlePoseXY", Link(this, &RCharacter::settlePoseXYMember));
  }
  addMethod("addFidget", Link(this, &RCharacter::addFidgetMember));
  addMethod("addFidgetGroup", Link(this, &RCharacter::addFidgetGroupMember));
  addMethod("addSpeechAnim", Link(this, &RCharacter::addSpeechAnimMember));
  addMethod("pause", Link(this, &RCharacter::pauseMember));
  addMethod("playAnim", Link(this, &RCharacter::playAnimMember));
  addMethod("playSpeech", Link(this, &RCharacter::playSpeechMember));
  addMethod("removeFidgetGroup", Link(this, &RCharacter::removeFidgetGroupMember));
  addMethod("resume", Link(this, &RCharacter::resumeMember));
  addMethod("setAOCursor", Link(this, &RCharacter::setAOCursorMember));
  if (game) addMethod("setSpeechAnims", Link(this, &RCharacter::setSpeechAnimsMember));
  addMethod("stop", Link(this, &RCharacter::stopMember));
  addEvent("finished");
}

// Which picks the value: 0 animateSettled, 1 enabled, 2 to 4 the register flags, 5 the settle pose
// id, any other visibility.
template <int Which>
OMWord RCharacter::getNumber(OMWord buffer)
{
  int value = 0;
  switch (Which) {
    case 0:
      value = animateSettled_;
      break;
    case 1:
      value = isTouchy();
      break;
    case 2:
      value = registerAnimsToSettle_;
      break;
    case 3:
      value = registerFidgetsToSettle_;
      break;
    case 4:
      value = registerSpeechToSettle_;
      break;
    case 5:
      value = settlePoseId_;
      break;
    default:
      value = isVisible();
      break;
  }
  return writeNumber(buffer, value);
}

// The text is read as a decimal number; the indexes match getNumber's, and 5 remakes the settle
// pose through setSettlePose.
template <int Which>
OMWord RCharacter::setNumber(OMWord text)
{
  const int value = readDecimalInteger(reinterpret_cast<const char*>(text));
  switch (Which) {
    case 0:
      setAnimateSettled(value);
      break;
    case 1:
      setTouchy(value);
      break;
    case 2:
      registerAnimsToSettle_ = value;
      break;
    case 3:
      registerFidgetsToSettle_ = value;
      break;
    case 4:
      registerSpeechToSettle_ = value;
      break;
    case 5:
      setSettlePose(value);
      break;
    default:
      setVisible(value);
      break;
  }
  return 1;
}

OMWord RCharacter::settlePoseXYMember()
{
  // The script gives x first, then y.
  const int px = readDecimalInteger(popScriptArg());
  const int py = readDecimalInteger(popScriptArg());
  if (OMTrinket* pose = pieceWithId(settlePiece)) pose->setPosition(px, py);
  return 1;
}

OMWord RCharacter::addFidgetMember()
{
  const int group = readDecimalInteger(popScriptArg());
  const int id = readDecimalInteger(popScriptArg());
  // Arguments: group id, animation id, and whether it replaces the pose, 1 when absent.
  const int replaces = argNumber(popScriptArg(), 1);
  addFidget(group, id, replaces);
  return 1;
}

OMWord RCharacter::addFidgetGroupMember()
{
  const int id = readDecimalInteger(popScriptArg());
  const int low = readDecimalInteger(popScriptArg());
  const int high = readDecimalInteger(popScriptArg());
  const int once = argNumber(popScriptArg(), 1);
  addFidgetGroup(id, low, high, once);
  return 1;
}

OMWord RCharacter::addSpeechAnimMember()
{
  addSpeechAnim(readDecimalInteger(popScriptArg()));
  return 1;
}

OMWord RCharacter::pauseMember()
{
  pause();
  return 1;
}

OMWord RCharacter::resumeMember()
{
  resume();
  return 1;
}

OMWord RCharacter::stopMember()
{
  stop();
  return 1;
}

OMWord RCharacter::playAnimMember()
{
  const int id = readDecimalInteger(popScriptArg());
  // Repeat and stay-visible default to 1; no done link is given.
  const int repeat = argNumber(popScriptArg(), 1);
  const int stay = argNumber(popScriptArg(), 1);
  playAnim(id, nullptr, repeat, stay);
  return 1;
}

OMWord RCharacter::playSpeechMember()
{
  const int id = readDecimalInteger(popScriptArg());
  // Stay-visible and keep default to 1, so speech pieces are kept unless the script gives 0.
  const int stay = argNumber(popScriptArg(), 1);
  const int keep = argNumber(popScriptArg(), 1);
  playSpeech(id, nullptr, stay, keep);
  return 1;
}

OMWord RCharacter::removeFidgetGroupMember()
{
  removeFidgetGroup(readDecimalInteger(popScriptArg()));
  return 1;
}

OMWord RCharacter::setAOCursorMember()
{
  const int a = readDecimalInteger(popScriptArg());
  const int b = readDecimalInteger(popScriptArg());
  setAOCursor(a, b);
  return 1;
}

OMWord RCharacter::setSpeechAnimsMember()
{
  std::vector<int> triples;
  // Pops id, layer and word until an empty id ends the list.
  for (;;) {
    const std::string id = popScriptArg();
    if (id.empty()) break;
    const std::string layer = popScriptArg();
    const std::string word = popScriptArg();
    triples.push_back(readDecimalInteger(id.c_str()));
    triples.push_back(readDecimalInteger(layer.c_str()));
    triples.push_back(readDecimalInteger(word.c_str()));
  }
  setSpeechAnims(triples);
  return 1;
}
