/*
 * Plays sounds for scripts through two channels, each owning an OMWaveSound and the stream it
 * reads from. Script members set the source kind and pop their arguments, then playSingle,
 * playAlbum or playRandom call startName, which loads through loadName unless the name is already
 * loaded, links the start and finish reports to this player and plays. The mixer's finish report
 * reaches onFinished, which ends a single or starts the album's next entry on the other channel.
 * Released sounds are parked in a retired list and freed only when no finish report is running.
 */
#include "assessment/src/RDitty.h"

#include <io.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "assessment/src/ProgramFiles.h"
#include "framework/OMIStreamFile.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMWaveSound.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Ties the script class name "RDitty" to create, with the assessment-edition flag.
TrinketRecord record("RDitty", &RDitty::create, TrinketRecord::assessmentEditionOnly);

// The player's fixed text fields: what they keep, without their ends.
constexpr std::size_t fileTextLimit = 15;
constexpr std::size_t typeLimit = 4;
constexpr std::size_t requestLimit = 255;
constexpr std::size_t listLimit = 255;

// Null reads as empty text; longer text is cut, so a 17-character file name with the limit 15
// keeps its first 15 characters.
std::string kept(const char* text, std::size_t limit)
{
  return std::string(text ? text : "").substr(0, limit);
}

int number(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

// True for any path that can be stat'ed, a directory included.
bool fileExists(const std::string& path)
{
  struct _stat status;
  return _stat(path.c_str(), &status) == 0;
}

// The loop count the mixer takes for a channel's repeat value: -1 loops for ever, a value
// below 1 plays once.
int loopCountOf(int repeat)
{
  // Examples: 3 gives 3, -1 gives -1, 0 or -5 give 1.
  return repeat == -1 || repeat >= 1 ? repeat : 1;
}

// Sounds released while a sound reports its end wait here until no report is running: a
// sound is never deleted inside its own report, even when the report drops the player.
struct Retired {
  std::vector<std::unique_ptr<OMWaveSound>> sounds;
  std::vector<std::unique_ptr<OMIStream>> sources;
  // How many onFinished calls are running now; nested reports count each.
  int reporting = 0;

  // While a report runs, parked items stay until a later call made with no report running.
  void freeWhenIdle()
  {
    if (reporting) return;
    sounds.clear();
    sources.clear();
  }
};

// Never destroyed: a sound left here at exit must not outlive the mixer it belongs to.
Retired& retired()
{
  static Retired* list = new Retired;
  return *list;
}

}  // namespace

// Keeps at most 15 characters of the resource file name.
RDitty::RDitty(const char* resourceFile) : resourceFile_(kept(resourceFile, fileTextLimit)) {}

RDitty::~RDitty()
{
  // Both channels' sounds are parked and the state is reset.
  release();
}

void RDitty::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  release();
}

std::unique_ptr<OMScriptableObject> RDitty::create()
{
  // The one script argument is the resource file name.
  return std::make_unique<RDitty>(popScriptArg());
}

std::unique_ptr<OMScriptableObject> RDitty::clone() const
{
  return nullptr;
}

void RDitty::registerMembers()
{
  using Link = OMLinkToObj<RDitty>;
  addEvent("start");
  addEvent("finished");
  addMethod("waveSingle", Link(this, &RDitty::waveSingleMember));
  addMethod("waveAlbum", Link(this, &RDitty::waveAlbumMember));
  addMethod("wavePreMix", Link(this, &RDitty::wavePreMixMember));
  addMethod("resPreMex", Link(this, &RDitty::resPreMixMember));
  addMethod("startPreMix", Link(this, &RDitty::startPreMixMember));
  addMethod("resSingle", Link(this, &RDitty::resSingleMember));
  addMethod("resAlbum", Link(this, &RDitty::resAlbumMember));
  addMethod("stop", Link(this, &RDitty::stopMember));
  addMethod("pause", Link(this, &RDitty::pauseMember));
  addMethod("resume", Link(this, &RDitty::resumeMember));
  addMethod("randomWave", Link(this, &RDitty::randomWaveMember));
  addMethod("randomRes", Link(this, &RDitty::randomResMember));
  addProperty("volume", Link(this, &RDitty::setVolumeMember, 0),
              Link(this, &RDitty::getVolumeMember, 0));
  addProperty("resFile", Link(this, &RDitty::setResFile, 0), Link(this, &RDitty::getResFile, 0));
  addProperty("repeat", Link(this, &RDitty::setRepeatMember, 0),
              Link(this, &RDitty::getRepeatMember, 0));
  // Status is read-only to scripts: a write goes to ignore and is dropped.
  addProperty("status", Link(this, &RDitty::ignore, 0), Link(this, &RDitty::getStatus, 0));
  const Link cache(this, &RDitty::setCacheMember, 0);
  // Cache has a setter only; its getter is null.
  addProperty("cache", &cache, nullptr);
}

// ---- channels -------------------------------------------------------------------------

void RDitty::releaseChannel(Channel& released)
{
  // The links are cleared before the detach, so the parked sound holds no link back to this
  // player.
  if (released.sound) {
    released.sound->setStartedLink(nullptr);
    released.sound->setFinishedLink(nullptr);
    released.sound->detach();
    retired().sounds.push_back(std::move(released.sound));
  }
  if (released.source) retired().sources.push_back(std::move(released.source));
  retired().freeWhenIdle();
  released.repeat = 1;
  // remaining_ is player-wide, so releasing either channel clears it.
  remaining_ = 0;
}

void RDitty::switchChannel()
{
  // Flips 0 and 1; the channel switched to is emptied, and the other one keeps the sound it holds.
  current_ ^= 1;
  releaseChannel(channel());
}

void RDitty::attachLinks(OMWaveSound& sound, const Channel& from)
{
  const OMLinkToObj<RDitty> started(this, &RDitty::onStarted);
  const OMLinkToObj<RDitty> finished(this, &RDitty::onFinished);
  sound.setStartedLink(&started);
  sound.setFinishedLink(&finished);
  sound.setVolume(from.volume);
  sound.setLoopCount(loopCountOf(from.repeat));
}

// Each channel keeps its volume; everything else goes back to the constructor's values.
void RDitty::release()
{
  for (Channel& each : channels_)
    releaseChannel(each);
  lastName_.clear();
  current_ = 0;
  status_ = stopped;
  sourceKind_ = waveFiles;
  cache_ = -1;
  hold_ = false;
}

// ---- playing --------------------------------------------------------------------------

bool RDitty::loadName(const std::string& name)
{
  // Loads into the current channel only; lastName_ changes only on success.
  Channel& into = channel();
  if (sourceKind_ == waveFiles) {
    if (!fileExists(name)) return false;
    // cache_ is -1 by default and 0 when the cache is off.
    into.source = std::make_unique<OMIStreamFile>(name.c_str(), cache_, nullptr);
  } else {
    // Every kind but waveFiles takes this branch. The id is cut to 16 bits: "70000" becomes 4464.
    into.source = resourceById(static_cast<std::uint16_t>(readDecimalInteger(name.c_str())),
                               resourceType_.c_str());
    if (!into.source) return false;
  }
  into.sound = std::make_unique<OMWaveSound>(into.source.get(), 0);
  // A failed load parks the sound and source instead of deleting them, since this can run inside
  // onFinished.
  if (!into.sound->load()) {
    retired().sounds.push_back(std::move(into.sound));
    retired().sources.push_back(std::move(into.source));
    retired().freeWhenIdle();
    return false;
  }
  lastName_ = name;
  return true;
}

bool RDitty::startName(const std::string& name, bool* reported)
{
  // No wave output means no play and no report.
  if (!openWaveOut(0)) return false;
  Channel& on = channel();
  // Whole names: two long names that begin alike are two sounds.
  const bool loaded = name == lastName_ && on.sound;
  if (!loaded) {
    if (!loadName(name)) {
      // A resource that is not there ends the request at once; a missing file is quiet.
      if (sourceKind_ != waveFiles) {
        status_ = stopped;
        if (reported) *reported = true;
        raise("finished");
      }
      return false;
    }
    // Hold applies only to a fresh load: the sound is linked but not played, the hold is used up,
    // and false makes the caller record stopped.
    if (hold_) {
      hold_ = false;
      attachLinks(*on.sound, on);
      return false;
    }
  }
  // A play that is still going begins again; its end is no report of the new one.
  on.sound->setStartedLink(nullptr);
  on.sound->setFinishedLink(nullptr);
  on.sound->detach();
  attachLinks(*on.sound, on);
  // A nonzero result from play(1) counts as started.
  return on.sound->play(1) != 0;
}

void RDitty::playSingle(const std::string& name, const char* volume, const char* repeat,
                        const char* hold)
{
  // A request made while anything plays is ignored.
  if (status_ != stopped) return;
  // The same loaded name reuses its channel; a new one goes to the other channel, leaving the
  // previous sound loaded there.
  if (name != lastName_ || !channel().sound) switchChannel();
  // Empty text leaves the volume; "-1" does too.
  if (*volume) setVolume(readDecimalInteger(volume));
  if (*repeat) {
    // The text is used as the raw loop value, unlike setRepeat: "3" gives a loop count of 3.
    channel().repeat = readDecimalInteger(repeat);
    remaining_ = channel().repeat;
  } else {
    channel().repeat = 1;
    remaining_ = 0;
  }
  if (readDecimalInteger(hold)) hold_ = true;
  const bool started = startName(name);
  // The "finished" raised inside startName may have dropped the player, so its status is then left
  // alone.
  if (!isDropped()) status_ = started ? playingSingle : stopped;
}

// A name that would take the list past 255 characters is skipped, and later shorter ones can still
// fit: at 250 characters, "abcdefgh" would make 259 and is dropped, "ab" makes 253 and is kept.
void RDitty::readList()
{
  list_.clear();
  for (const char* name = popScriptArg(); *name; name = popScriptArg()) {
    const std::string next = list_.empty() ? std::string(name) : list_ + " " + name;
    if (next.size() > listLimit) continue;
    list_ = next;
  }
  entries_.clear();
  std::size_t at = 0;
  while (at < list_.size()) {
    // find gives npos at the last name, and min turns that into the end; "blank > at" keeps runs
    // of blanks from adding empty entries.
    const std::size_t blank = std::min(list_.find(' ', at), list_.size());
    if (blank > at) entries_.push_back(list_.substr(at, blank - at));
    at = blank + 1;
  }
}

std::string RDitty::listEntry(int index) const
{
  // Out of range gives empty text, which onFinished takes as the end of an album.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
  return entries_[static_cast<std::size_t>(index)];
}

void RDitty::playAlbum()
{
  // The names are popped even when the request is then ignored.
  readList();
  if (status_ != stopped) return;
  releaseChannel(channel());
  // Entry 0 starts now, so the next finish report plays entry 1.
  nextEntry_ = 1;
  const bool started = startName(listEntry(0));
  if (!isDropped()) status_ = started ? playingAlbum : stopped;
}

void RDitty::playRandom()
{
  readList();
  if (status_ != stopped || entries_.empty()) return;
  const int count = static_cast<int>(entries_.size());
  // A list that holds nothing but the last name plays it again.
  const bool anyOther = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const std::string& e) { return e != lastName_; });
  std::string pick;
  do {
    pick = listEntry(std::rand() % count);
  } while (anyOther && pick == lastName_);
  // lastName_ is set first, but releasing the channel empties its sound, so startName still loads
  // the pick.
  lastName_ = pick;
  releaseChannel(channel());
  const bool started = startName(pick);
  if (!isDropped()) status_ = started ? playingSingle : stopped;
}

void RDitty::playResource(const char* type, int id, const char* repeat)
{
  sourceKind_ = resources;
  resourceType_ = kept(type, typeLimit);
  const std::string name = std::to_string(id);
  // The repeat text goes through as a raw loop value; volume and hold stay as they are.
  playSingle(name, "", repeat ? repeat : "", "");
  if (!isDropped()) sourceKind_ = waveFiles;
}

void RDitty::stop()
{
  Channel& on = channel();
  // The start link and the loaded sound stay, so the same name can play again without a load; no
  // "finished" is raised.
  if (status_ == stopped || !on.sound) return;
  on.sound->setFinishedLink(nullptr);
  on.sound->detach();
  on.repeat = 1;
  status_ = stopped;
}

void RDitty::setVolume(int volume)
{
  if (volume == -1) return;
  volume = std::clamp(volume, 0, 100);
  // Both channels take the volume, so the next switch keeps it. 150 becomes 100, -5 becomes 0.
  for (Channel& each : channels_)
    each.volume = volume;
  if (channel().sound) channel().sound->setVolume(volume);
}

void RDitty::setRepeat(int repeat)
{
  // The plays are one more than the repeats; the most repeats there are play as often.
  const int plays = repeat == std::numeric_limits<int>::max() ? repeat : repeat + 1;
  channel().repeat = plays;
  remaining_ = plays;
  if (channel().sound) channel().sound->setLoopCount(loopCountOf(channel().repeat));
}

void RDitty::setCache(bool on)
{
  // The value is the cache argument given to each new OMIStreamFile.
  cache_ = on ? -1 : 0;
}

// ---- reports --------------------------------------------------------------------------

OMWord RDitty::onStarted()
{
  raise("start");
  return 0;
}

OMWord RDitty::onFinished()
{
  // Keeps any sound released while this report runs parked instead of deleted.
  ++retired().reporting;
  // An album's entry that is not there says itself that the album ended.
  bool reported = false;
  if (status_ == playingSingle) {
    // The mixer has played every loop when it reports the end, so a counted repeat is done.
    const int repeat = channel().repeat;
    if (repeat != -1) {
      remaining_ = 0;
      channel().repeat = 1;
      status_ = stopped;
    }
  } else if (status_ == playingAlbum) {
    switchChannel();
    const std::string next = listEntry(nextEntry_++);
    // reported is set when a missing resource already raised "finished", so it is not raised
    // twice.
    const bool started = !next.empty() && startName(next, &reported);
    // Its handler may have dropped the player.
    if (!isDropped()) status_ = started ? playingAlbum : stopped;
  }
  // "finished" goes out only for a live player that stopped here and has not yet reported it.
  const bool ended = !isDropped() && !reported && status_ == stopped;
  --retired().reporting;
  if (ended) raise("finished");
  return 0;
}

// ---- members --------------------------------------------------------------------------

OMWord RDitty::waveSingleMember()
{
  sourceKind_ = waveFiles;
  // Arguments are popped in the order name, volume, repeat, hold; the name keeps at most 255
  // characters.
  const std::string name = kept(popScriptArg(), requestLimit);
  const std::string volume = popScriptArg();
  const std::string repeat = popScriptArg();
  const std::string hold = popScriptArg();
  playSingle(name, volume.c_str(), repeat.c_str(), hold.c_str());
  return 1;
}

OMWord RDitty::waveAlbumMember()
{
  sourceKind_ = waveFiles;
  playAlbum();
  return 1;
}

OMWord RDitty::wavePreMixMember()
{
  sourceKind_ = waveFiles;
  readList();
  // The list is read under the file or resource kind, then the kind is marked premix.
  sourceKind_ = premix;
  return 1;
}

OMWord RDitty::resPreMixMember()
{
  sourceKind_ = resources;
  readList();
  sourceKind_ = premix;
  return 1;
}

OMWord RDitty::startPreMixMember()
{
  // Nothing is mixed ahead: the premix kinds play as resources when asked.
  return 1;
}

OMWord RDitty::resSingleMember()
{
  sourceKind_ = resources;
  // The type is popped before the name and the other texts.
  resourceType_ = kept(popScriptArg(), typeLimit);
  const std::string name = kept(popScriptArg(), requestLimit);
  const std::string volume = popScriptArg();
  const std::string repeat = popScriptArg();
  const std::string hold = popScriptArg();
  playSingle(name, volume.c_str(), repeat.c_str(), hold.c_str());
  if (!isDropped()) sourceKind_ = waveFiles;
  return 1;
}

OMWord RDitty::resAlbumMember()
{
  sourceKind_ = resources;
  // The kind stays resources after the call, since onFinished loads the later entries under it.
  resourceType_ = kept(popScriptArg(), typeLimit);
  playAlbum();
  return 1;
}

OMWord RDitty::stopMember()
{
  stop();
  return 1;
}

OMWord RDitty::pauseMember()
{
  // Only a playing, loaded, unpaused sound is paused.
  if (status_ != stopped && channel().sound && !channel().sound->isPaused())
    channel().sound->pause();
  return 1;
}

OMWord RDitty::resumeMember()
{
  if (status_ != stopped && channel().sound && channel().sound->isPaused())
    channel().sound->resume();
  return 1;
}

OMWord RDitty::randomWaveMember()
{
  sourceKind_ = waveFiles;
  playRandom();
  return 1;
}

OMWord RDitty::randomResMember()
{
  sourceKind_ = resources;
  resourceType_ = kept(popScriptArg(), typeLimit);
  playRandom();
  return 1;
}

OMWord RDitty::setVolumeMember(OMWord text)
{
  setVolume(number(text));
  return 1;
}

OMWord RDitty::getVolumeMember(OMWord buffer)
{
  // The current channel's volume.
  return writeNumber(buffer, channels_[current_].volume);
}

OMWord RDitty::setResFile(OMWord text)
{
  resourceFile_ = kept(reinterpret_cast<const char*>(text), fileTextLimit);
  return 1;
}

OMWord RDitty::getResFile(OMWord buffer)
{
  return writeText(buffer, resourceFile_.c_str());
}

OMWord RDitty::setRepeatMember(OMWord text)
{
  setRepeat(number(text));
  return 1;
}

OMWord RDitty::getRepeatMember(OMWord buffer)
{
  // Reads back the plays setRepeat stored: writing 2 reads 3; a counted single that ends reads 0.
  return writeNumber(buffer, remaining_);
}

OMWord RDitty::getStatus(OMWord buffer)
{
  return writeNumber(buffer, status_);
}

OMWord RDitty::setCacheMember(OMWord text)
{
  // Any nonzero number turns the cache on.
  setCache(number(text) != 0);
  return 1;
}

OMWord RDitty::ignore(OMWord)
{
  return 1;
}
