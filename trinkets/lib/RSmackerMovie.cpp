/*
 * Plays a movie file through the Smacker library as a window trinket, either straight into the
 * host's offscreen canvas and window (direct mode) or, when parked, into a private still canvas
 * the host repaints from. The constructor opens the file and makes the movie current_. start takes
 * the cursor, pauses the host, holds background reads and adds a frame task; frameStep then
 * decodes, shows changed areas, raises signal events at listed frames and calls stop at the last
 * frame. stop, release and close give back what start took through flags, so each give-back
 * happens once, and stop ends with the finished callback or event. Statics shared by all movies
 * count open files to lend out the wave-out device, keep the palette to restore and hold the hooks
 * the host sets.
 */
#include "trinkets/lib/RSmackerMovie.h"

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "framework/OMApp.h"
#include "framework/OMBackgroundJob.h"
#include "framework/OMCursor.h"
#include "framework/OMEdition.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMRegion.h"
#include "framework/OMSystem.h"
#include "framework/OMTask.h"
#include "framework/OMWaveSound.h"
#include "framework/OMWndCanvas.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

// Counts the movies open at once; the first takes the wave-out device from the host's sounds, and
// the last gives it back.
int RSmackerMovie::openCount_ = 0;
// Holds the movie playing in direct mode, or null; while one is current, no other movie can
// unpark.
OMRef<RSmackerMovie> RSmackerMovie::current_;
std::uint32_t RSmackerMovie::openFlags_ = 0x400;
// Holds the palette taken by the latest movie constructed with usePalette_; stop sets it back at
// 8-bit depth.
OMRGBColor RSmackerMovie::savedPalette_[OMCanvas::paletteSize];

namespace {

TrinketRecord record("RSmackerMovie", &RSmackerMovie::create);

// Set by setSoundHooks and setLoaderHooks; null hooks are skipped.
RSmackerMovie::Hook pauseSoundsHook = nullptr;
RSmackerMovie::Hook resumeSoundsHook = nullptr;
RSmackerMovie::Hook pauseLoaderHook = nullptr;
RSmackerMovie::Hook resumeLoaderHook = nullptr;

// An extra folder tried before giving up on a file. It is put straight in front of the relative
// path, so it must end with a separator.
std::string& secondBaseFolder()
{
  static std::string folder;
  return folder;
}

// Row captions for the summary statistics, read by summaryText; rows 16 and 17 are empty and have
// no statistic.
constexpr const char* summaryTexts[] = {
    "Total playback time in milliseconds (not including open time)",
    "Milliseconds*100 per frame (15 frames/sec = 6666)",
    "Time to open the file",
    "Total frames actually played",
    "Frames that were skipped to keep up with the audio",
    "Total number of sound skips",
    "Time necessary to blit to the screen",
    "Time necessary to read from the device",
    "Time necessary to decompress the frames",
    "Time necessary to read from the device during SmackWaits (normally idle time)",
    "Speed of the device in bytes/second (usually around 2x the spin speed)",
    "Time in milliseconds of the slowest frame",
    "Time in milliseconds of the second slowest frame",
    "The number of the slowest frame",
    "The number of the second slowest frame",
    "The size of the average frame in bytes",
    "",
    "",
    "The highest amount of memory used to playback this animation",
    "Total amount of memory allocated for the extra buffer",
    "Highest amount of data used in the extra buffer",
};
// 21 rows.
constexpr int summaryRows = static_cast<int>(sizeof summaryTexts / sizeof summaryTexts[0]);

// A statistics cursor moved on by a read: a script may set it anywhere, and past the last
// number it wraps in 32 bits as the original counts.
int nextRow(int row)
{
  return static_cast<int>(static_cast<unsigned>(row) + 1u);
}

// The number is written as decimal text, cut to the result buffer's size.
OMWord writeUnsigned(OMWord buffer, unsigned long value)
{
  std::snprintf(reinterpret_cast<char*>(buffer), OMScriptableObject::resultBufferSize, "%lu",
                value);
  return 1;
}

// True when _stat can read the path, whether file or folder.
bool fileExists(const std::string& path)
{
  struct _stat status;
  return _stat(path.c_str(), &status) == 0;
}

}  // namespace

RSmackerMovie::RSmackerMovie(const char* name, int x, int y, const OMLink* finishedCallback,
                             int extraBuffer, int usePalette, int preload, int soundFlag)
    : OMTrinket(OMTrinketWindow::mainHost(), 1),
      preload_(preload),
      usePalette_(usePalette),
      finishedCallback_(cloneLink(finishedCallback)),
      fileName_(name ? name : ""),
      extraBuffer_(extraBuffer),
      soundFlag_(soundFlag)
{
  setTopLayer(0);
  setMovable(0);
  setDrawState(clean);

  // Only the first open movie pauses the host's sounds and closes wave-out; close reverses this on
  // the last.
  if (openCount_++ == 0) {
    // The library takes the audio device for the movie's own sound.
    if (pauseSoundsHook) pauseSoundsHook();
    closeWaveOut();
  }
  OMTrinketWindow* host = window();
  // The host's palette is captured before the movie can change it, so stop can restore it.
  if (usePalette_ && host && host->offscreen()) host->offscreen()->getPalette(savedPalette_);

  // SMACKTRACKS is always added; a preloaded movie also asks for SMACKPRELOADALL.
  std::uint32_t flags = openFlags_ | SMACKTRACKS;
  if (preload_) flags |= SMACKPRELOADALL;
  const std::string path = resolvePath();
  // With no path there is no movie_, and every member below checks movie_ before use.
  if (!path.empty()) movie_ = SmackOpen(path.c_str(), flags, static_cast<DWORD>(extraBuffer_));
  // In assessment, a zero soundFlag_ silences the movie; create passes a non-zero flag.
  if (movie_ && OMEdition::isAssessment() && soundFlag_ == 0) SmackSoundOnOff(movie_, 0);

  // current_ is set even when the open failed.
  current_ = this;
  if (movie_) {
    setRectLTRB(x, y, x + static_cast<int>(movie_->Width), y + static_cast<int>(movie_->Height));
  } else if (finishedCallback_) {
    // A movie that could not open reports finished at once, so its owner does not wait for it.
    finishedCallback_->call();
  }
}

RSmackerMovie::~RSmackerMovie()
{
  // close is guarded, so a movie dropped earlier is not closed twice and openCount_ falls once per
  // movie.
  close();
  signals_.clear();
  finishedCallback_.reset();
  still_.reset();
}

void RSmackerMovie::dropWhileHeld()
{
  // A parked movie may be made current at once, by the procedure that dropped this one.
  close();
  OMTrinket::dropWhileHeld();
}

// Runs once per movie: releases the file, stops being current, and on the last open movie reopens
// wave-out and resumes the host's sounds.
void RSmackerMovie::close()
{
  if (closed_) return;
  closed_ = true;
  if (current_.address() == this) current_ = nullptr;
  release();
  if (--openCount_ == 0) {
    openWaveOut(1);
    if (resumeSoundsHook) resumeSoundsHook();
  }
}

// Outside assessment, the name is looked up on the search path. In assessment, "rsc\\" is put
// before it and the path is tried from the working folder, then under the second base folder. If
// neither exists, the user is told, the program is asked to end, and the empty path leaves the
// movie unopened.
std::string RSmackerMovie::resolvePath() const
{
  if (fileName_.empty()) return {};
  if (!OMEdition::isAssessment()) {
    std::optional<std::string> found = findFileOnSearchPath(fileName_.c_str());
    return found ? *found : std::string();
  }
  const std::string local = "rsc\\" + fileName_;
  if (fileExists(local)) return local;
  if (!secondBaseFolder().empty()) {
    const std::string below = secondBaseFolder() + local;
    if (fileExists(below)) return below;
  }
  char message[1024];
  std::snprintf(message, sizeof message,
                "Can't find required resource.\r\rPlease make sure your CD is inserted and its "
                "surface is clean.\r\rCode: %s ",
                local.c_str());
  MessageBoxA(nullptr, message, nullptr, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  OMProgramEnd::request(1);
  return {};
}

std::unique_ptr<OMScriptableObject> RSmackerMovie::create()
{
  // Arguments in order: file name, x, y, extra buffer size, palette flag and park flag.
  const std::string name = popScriptArg();
  const int x = coordinateOf(popScriptArg());
  const int y = coordinateOf(popScriptArg());
  const char* extra = popScriptArg();
  // An empty extra-buffer argument gives −1 and an empty palette argument gives 1; the movie parks
  // at once only when the last argument is exactly "1".
  const int extraBuffer = *extra ? readDecimalInteger(extra) : -1;
  const char* palette = popScriptArg();
  const int usePalette = *palette ? readDecimalInteger(palette) : 1;
  const bool parkAtOnce = std::strcmp(popScriptArg(), "1") == 0;
  // Movies made by a script are never preloaded and have no finished callback, so they raise the
  // finished event.
  auto movie = std::make_unique<RSmackerMovie>(name.c_str(), x, y, nullptr, extraBuffer, usePalette,
                                               0, 0x8000);
  if (parkAtOnce) movie->park();
  return movie;
}

void RSmackerMovie::stateText(char* buffer, std::size_t size) const
{
  // Writes name, position, extra buffer, palette flag and parked state, separated by spaces.
  std::snprintf(buffer, size, "%s %d %d %ld %d %d", fileName_.c_str(), x(), y(),
                static_cast<long>(extraBuffer_), usePalette_, parked_);
}

void RSmackerMovie::registerMembers()
{
  OMTrinket::registerMembers();
  using Link = OMLinkToObj<RSmackerMovie>;
  // frame reads and moves the position; collecting parks or unparks the movie.
  addProperty("frame", Link(this, &RSmackerMovie::setFrame, 0),
              Link(this, &RSmackerMovie::getFrame, 0));
  addProperty("frames", nullptr, Link(this, &RSmackerMovie::getFrames, 0));
  addProperty("rate", nullptr, Link(this, &RSmackerMovie::getRate, 0));
  addProperty("height", nullptr, Link(this, &RSmackerMovie::getHeight, 0));
  addProperty("width", nullptr, Link(this, &RSmackerMovie::getWidth, 0));
  addProperty("summary", nullptr, Link(this, &RSmackerMovie::getSummary, 0));
  addProperty("summaryText", nullptr, Link(this, &RSmackerMovie::getSummaryText, 0));
  addProperty("collecting", Link(this, &RSmackerMovie::setCollecting, 0),
              Link(this, &RSmackerMovie::getCollecting, 0));
  const Link startLink(this, &RSmackerMovie::startMember);
  addMethod("start", startLink);
  addDefaultMethod(&startLink);
  addMethod("stop", Link(this, &RSmackerMovie::stopMember));
  addMethod("release", Link(this, &RSmackerMovie::releaseMember));
  addMethod("addSignals", Link(this, &RSmackerMovie::addSignalsMember));
  addMethod("removeSignals", Link(this, &RSmackerMovie::removeSignalsMember));
  addEvent("finished");
  addEvent("signal");
}

void RSmackerMovie::showTrackingCursor()
{
  // In direct mode the cursor is hidden, so the tracking and hover cursors show only while parked.
  if (parked_) OMTrinket::showTrackingCursor();
}

void RSmackerMovie::showHoverCursor()
{
  if (parked_) OMTrinket::showHoverCursor();
}

void RSmackerMovie::setFinishedCallback(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(finishedCallback_, link);
}

void RSmackerMovie::setSoundHooks(Hook pauseAll, Hook resumeAll)
{
  pauseSoundsHook = pauseAll;
  resumeSoundsHook = resumeAll;
}

void RSmackerMovie::setLoaderHooks(Hook pause, Hook resume)
{
  pauseLoaderHook = pause;
  resumeLoaderHook = resume;
}

void RSmackerMovie::setSecondBaseFolder(const char* folder)
{
  // A null folder clears it.
  secondBaseFolder() = folder ? folder : "";
}

// Direct mode: the cursor hidden, the host's task paused, the movie's own task running. Each
// is taken once and given back only by the movie that holds it.
void RSmackerMovie::takeDirectMode()
{
  OMTrinketWindow* host = window();
  if (!holdsCursor_) {
    hideCursor();
    holdsCursor_ = true;
  }
  if (host && !holdsPause_) {
    host->pause();
    holdsPause_ = true;
  }
  if (host) host->setDirty(0);
  // One task per movie; it runs frameTaskEntry, which steps the movie one frame.
  if (!frameTask_) {
    const OMLinkToObj<RSmackerMovie> step(this, &RSmackerMovie::frameTaskEntry);
    frameTask_ = std::make_unique<OMTask>(&step, 0);
    if (OMApp* app = OMApp::instance()) app->addTask(frameTask_.get());
  }
}

// Gives back in reverse order: the host resumes and repaints its background, then the task goes
// and the cursor returns. Each step runs only if it was taken, so a second call, or a call on a
// parked movie, does nothing more.
void RSmackerMovie::leaveDirectMode()
{
  OMTrinketWindow* host = window();
  if (holdsPause_) {
    holdsPause_ = false;
    if (host) {
      host->resume();
      host->drawBackground();
    }
  }
  dropFrameTask();
  if (holdsCursor_) {
    holdsCursor_ = false;
    showCursor();
  }
}

void RSmackerMovie::dropFrameTask()
{
  // The task leaves the application as it goes; it may be the one running this step.
  frameTask_.reset();
}

OMWord RSmackerMovie::frameTaskEntry()
{
  frameStep();
  return 1;
}

// The cursor goes to the first signal at or after the current frame: with signals [0, 9, 24] at
// frame 10, it is 2. Without a movie, frame 0 is used.
void RSmackerMovie::placeSignalCursor()
{
  const int frame = movie_ ? static_cast<int>(movie_->FrameNum) : 0;
  signalCursor_ = static_cast<std::size_t>(
      std::lower_bound(signals_.begin(), signals_.end(), frame) - signals_.begin());
}

void RSmackerMovie::start()
{
  // Nothing to do without a movie or while already playing.
  if (!movie_ || playing_) return;
  if (!parked_) {
    takeDirectMode();
    OMTrinketWindow* host = window();
    // In direct mode, the first due frame is skipped while the host reports presentEnabled; a
    // parked movie decodes from its first step.
    skipNextStep_ = host ? host->presentEnabled() : 0;
  } else {
    skipNextStep_ = 0;
  }
  // Reads are held and the signal cursor placed before playing_ is set, so the first frameStep
  // finds both ready.
  holdReads();
  placeSignalCursor();
  playing_ = 1;
}

void RSmackerMovie::stop()
{
  // playing_ drops to 0 first, so a stop reached again from the finished callback or from
  // frameStep returns at once.
  if (!movie_ || !playing_) return;
  playing_ = 0;
  if (!parked_) leaveDirectMode();
  giveBackReads();
  // At 8-bit depth, the saved palette goes back only when restorePalette_ and usePalette_ are both
  // set.
  if (getScreenDepth() == 8 && restorePalette_ && usePalette_) applyPalette();
  finishPlaying();
}

void RSmackerMovie::holdReads()
{
  // A preloaded movie leaves background reads running; the loader hooks are used only in
  // assessment.
  if (!preload_ && !holdsReads_) {
    suspendBackgroundReads();
    holdsReads_ = true;
  }
  if (OMEdition::isAssessment() && pauseLoaderHook && !holdsLoader_) {
    pauseLoaderHook();
    holdsLoader_ = true;
  }
}

// However the movie ends (stopped, paused and then released or deleted), what it held goes
// back: a paused movie that nobody stops again must not leave every later read waiting.
void RSmackerMovie::giveBackReads()
{
  if (holdsReads_) {
    holdsReads_ = false;
    resumeBackgroundReads();
  }
  if (holdsLoader_) {
    holdsLoader_ = false;
    if (resumeLoaderHook) resumeLoaderHook();
  }
}

void RSmackerMovie::finishPlaying()
{
  if (finishedCallback_) {
    // A copy runs: the callback may replace the callback or delete the movie.
    std::unique_ptr<OMLink> callback = cloneLink(finishedCallback_.get());
    callback->call();
  } else {
    raise("finished");
  }
}

void RSmackerMovie::applyPalette()
{
  if (OMTrinketWindow* host = window()) host->setPalette(savedPalette_, 1);
}

// Stops the movie, which raises finished if it was playing. It then gives back direct mode and
// reads in case the movie was paused rather than playing, and closes the file. movie_ is null
// afterwards, so later members do nothing.
void RSmackerMovie::release()
{
  stop();
  leaveDirectMode();
  giveBackReads();
  if (!movie_) return;
  if (OMEdition::isAssessment()) SmackSoundOnOff(movie_, 1);
  SmackClose(movie_);
  movie_ = nullptr;
}

// Parks the movie: it leaves direct mode, stops being current, and copies its area of the host's
// offscreen into still_. still_ then takes further frames and paint draws it through the dirty
// region.
void RSmackerMovie::park()
{
  if (!movie_ || parked_) return;
  if (current_.address() == this) current_ = nullptr;
  leaveDirectMode();
  OMTrinketWindow* host = window();
  OMMemCanvas* offscreen = host ? host->offscreen() : nullptr;
  if (offscreen) {
    still_ = std::make_unique<OMMemCanvas>(static_cast<int>(movie_->Width),
                                           static_cast<int>(movie_->Height), offscreen->depth(), 1);
    // At 8-bit depth, the still also takes the offscreen's palette.
    if (getScreenDepth() == 8) {
      OMRGBColor colors[OMCanvas::paletteSize];
      offscreen->getPalette(colors);
      still_->setPalette(colors);
    }
    // The copy uses the trinket's rectangle, which the constructor sized to the movie.
    still_->copyBits(offscreen, x(), y(), rect().width(), rect().height(), 0, 0, SRCCOPY, nullptr);
  }
  markWholeDirty();
  parked_ = 1;
}

void RSmackerMovie::unpark()
{
  // Refused while another movie is current, and for a movie that is not parked or not open.
  if (!movie_ || !parked_ || (current_ && current_.address() != this)) return;
  OMTrinketWindow* host = window();
  if (still_ && host) {
    const int w = still_->width(), h = still_->height();
    // The still goes into the offscreen and onto the window, where its position is moved by the
    // host's offset.
    host->offscreen()->copyBits(still_.get(), 0, 0, w, h, x(), y(), SRCCOPY, nullptr);
    if (host->canvas()) {
      host->canvas()->copyBits(still_.get(), 0, 0, w, h, x() - host->offsetX(),
                               y() - host->offsetY(), SRCCOPY, nullptr);
    }
  }
  still_.reset();
  // A stopped movie takes the direct mode's resources when it starts.
  if (playing_) takeDirectMode();
  current_ = this;
  parked_ = 0;
}

void RSmackerMovie::paint()
{
  // Only a parked movie with a still paints; in direct mode, frames go straight to the host.
  if (!parked_ || !still_) return;
  OMTrinketWindow* host = window();
  if (!host) return;
  const OMRect area = dirtyRegion().bounds();
  if (area.isEmpty()) return;
  // Example: movie at (100, 50), dirty bounds (110, 60)–(130, 70): 20×10 pixels from (10, 10) in
  // the still go to (110, 60).
  host->offscreen()->copyBits(still_.get(), area.left() - x(), area.top() - y(), area.width(),
                              area.height(), area.left(), area.top(), SRCCOPY, nullptr);
}

void RSmackerMovie::frameStep()
{
  // A non-zero SmackWait means the next frame is not due yet; the step returns and the task tries
  // again.
  if (!playing_ || !movie_ || SmackWait(movie_)) return;
  if (skipNextStep_) {
    skipNextStep_ = 0;
    return;
  }
  OMTrinketWindow* host = window();
  if (!host) return;
  // When parked, a frame goes into still_ at its origin; in direct mode, into the host's offscreen
  // at the movie's position.
  OMMemCanvas* target = parked_ ? still_.get() : host->offscreen();
  if (!target) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (!target->lockBits(&pixels, &pitch)) return;
  const int left = parked_ ? 0 : x();
  const int top = parked_ ? 0 : y();
  DWORD format = 0;
  // 16-bit targets pick 555 or 565 by the canvas's format code; 8-bit and any other depth pass 0.
  if (target->depth() == 16)
    format = target->formatCode() == 0x555 ? SMACKBUFFER555 : SMACKBUFFER565;
  else if (target->depth() == 24)
    format = SMACKBUFFER24;
  else if (target->depth() == 32)
    format = SMACKBUFFER32;
  SmackToBuffer(movie_, static_cast<DWORD>(left), static_cast<DWORD>(top),
                static_cast<DWORD>(pitch), static_cast<DWORD>(target->height()), pixels, format);
  // The frame decodes into the locked pixels, which are unlocked before the palette step locks
  // them again.
  SmackDoFrame(movie_);
  target->unlockBits();

  // True when the whole canvas already went to the window, which makes the per-area copies below
  // unneeded.
  const bool wholeShown = takeNewPalette(*target);

  // For each changed area of the frame: when parked, it is marked dirty in host coordinates for
  // paint; in direct mode, it is copied from the offscreen to the window at the host's offset.
  while (SmackToBufferRect(movie_, 0)) {
    const OMRect changed(movie_->LastRectx, movie_->LastRecty,
                         movie_->LastRectx + movie_->LastRectw,
                         movie_->LastRecty + movie_->LastRecth);
    if (parked_) {
      OMRect onHost = changed;
      onHost.offset(x(), y());
      addDirtyArea(OMRegion(onHost));
    } else if (!wholeShown && host->canvas()) {
      host->canvas()->copyBits(host->offscreen(), changed.left(), changed.top(), changed.width(),
                               changed.height(), changed.left() - host->offsetX(),
                               changed.top() - host->offsetY(), SRCCOPY, nullptr);
    }
  }

  const DWORD frame = movie_->FrameNum;
  // The last frame ends playback without advancing: with 100 frames, frame 99 is shown and then
  // stop is called.
  if (frame + 1 >= movie_->Frames) {
    stop();
    return;
  }
  // Signals below the frame, left behind by a jump, are passed over without being raised.
  while (signalCursor_ < signals_.size() && signals_[signalCursor_] < static_cast<int>(frame))
    ++signalCursor_;
  // The cursor moves past the signal before the event is raised, so each listed frame raises it
  // once per pass.
  if (signalCursor_ < signals_.size() && signals_[signalCursor_] == static_cast<int>(frame)) {
    ++signalCursor_;
    raise("signal");
    // The handler may have deleted, closed, stopped or moved the movie.
    if (isDropped() || !movie_ || movie_->FrameNum != frame) return;
  }
  SmackNextFrame(movie_);
}

// The library reports a frame's palette once that frame is decoded. The host clears its
// canvas when the colours change, so the decoded movie is kept across the change and the
// whole canvas goes to the window.
bool RSmackerMovie::takeNewPalette(OMMemCanvas& target)
{
  OMTrinketWindow* host = window();
  // Acts only when the decoded frame brought a new palette, the movie uses palettes and is in
  // direct mode, and both the screen and the target are 8-bit.
  if (!usePalette_ || !movie_->NewPalette || parked_ || !host || getScreenDepth() != 8 ||
      target.depth() != 8)
    return false;
  OMRGBColor colors[OMCanvas::paletteSize];
  convertPalette(movie_->Palette, movie_->PalType, colors);
  // Only the part of the movie's rectangle inside the canvas is saved, row by row through the
  // pitch.
  const OMRect kept = rect().intersection(OMRect(0, 0, target.width(), target.height()));
  void* pixels = nullptr;
  int pitch = 0;
  std::vector<std::uint8_t> rows;
  if (!kept.isEmpty() && target.lockBits(&pixels, &pitch)) {
    for (int row = kept.top(); row < kept.bottom(); ++row) {
      const auto* from = static_cast<std::uint8_t*>(pixels) + std::size_t(row) * pitch;
      rows.insert(rows.end(), from + kept.left(), from + kept.right());
    }
    target.unlockBits();
  }
  host->setPalette(colors, 1);
  if (!rows.empty() && target.lockBits(&pixels, &pitch)) {
    const std::size_t width = static_cast<std::size_t>(kept.width());
    for (int row = kept.top(); row < kept.bottom(); ++row) {
      auto* to = static_cast<std::uint8_t*>(pixels) + std::size_t(row) * pitch;
      std::memcpy(to + kept.left(), rows.data() + std::size_t(row - kept.top()) * width, width);
    }
    target.unlockBits();
  }
  // The whole target goes to the window, moved by the host's offset.
  if (host->canvas()) {
    host->canvas()->copyBits(&target, 0, 0, target.width(), target.height(), -host->offsetX(),
                             -host->offsetY(), SRCCOPY, nullptr);
  }
  return true;
}

// Fills every palette entry with 16-bit channels. Bit 0x4 of type puts entries 4 values apart
// instead of 3, and with 0x8 set as well the colours begin one value in; 0x1 reads 16-bit values,
// and 0x2 takes the channels in reverse order.
void RSmackerMovie::convertPalette(const BYTE* bytes, DWORD type, OMRGBColor* colors)
{
  const int stride = (type & 0x4) ? 4 : 3;
  const BYTE* p = bytes + (((type & 0xC) == 0xC) ? 1 : 0);
  const bool words = (type & 0x1) != 0;
  const bool reversed = (type & 0x2) != 0;
  for (int i = 0; i < OMCanvas::paletteSize; ++i) {
    std::uint16_t c[3];
    for (int k = 0; k < 3; ++k) {
      if (words) {
        std::uint16_t word;
        // With 16-bit values, the offsets count in pairs of bytes; memcpy reads them whatever
        // their alignment.
        std::memcpy(&word, p + (std::size_t(i) * stride + k) * 2, 2);
        c[k] = word;
      } else {
        const std::uint16_t byte = p[std::size_t(i) * stride + k];
        // A byte channel is widened by repeating it: 0xFF gives 0xFFFF and 0x80 gives 0x8080, so
        // full intensity stays full.
        c[k] = static_cast<std::uint16_t>(byte << 8 | byte);
      }
    }
    colors[i] = reversed ? OMRGBColor(c[2], c[1], c[0]) : OMRGBColor(c[0], c[1], c[2]);
    colors[i].index = -1;
  }
}

// Maps a summary row to a word of the library's summary. Rows 0 to 15 are words 0 to 15, rows 16
// and 17 have none, and rows 18 to 20 are words 16 to 18; anything else gives −1.
int RSmackerMovie::summaryWord(int index)
{
  if (index < 0 || index > 20 || index == 16 || index == 17) return -1;
  return index < 16 ? index : index - 2;
}

std::string RSmackerMovie::summaryText(int index)
{
  if (index < 0 || index >= summaryRows || !*summaryTexts[index]) return {};
  std::string text = summaryTexts[index];
  // In assessment, every caption except row 5 ends with a full stop.
  if (OMEdition::isAssessment() && index != 5) text += '.';
  return text;
}

// Runs only on the first summary read, while summaryIndex_ is −1. Both cursors begin at row 0, and
// in assessment the statistics are taken at that moment and kept.
void RSmackerMovie::startSummary()
{
  if (summaryIndex_ != -1) return;
  summaryIndex_ = 0;
  summaryTextIndex_ = 0;
  if (OMEdition::isAssessment()) {
    if (!summary_) summary_ = std::make_unique<SmackSum>();
    if (movie_) SmackSummary(movie_, summary_.get());
  }
}

OMWord RSmackerMovie::getSummary(OMWord buffer)
{
  const char* argument = popScriptArg();
  startSummary();
  // A non-empty argument moves the cursor; an empty one reads the next row.
  if (*argument) summaryIndex_ = readDecimalInteger(argument);
  if (!summary_) summary_ = std::make_unique<SmackSum>();
  // Outside assessment, the statistics are taken fresh on every read, or zeroed when no movie is
  // open.
  if (!OMEdition::isAssessment()) {
    if (movie_) {
      SmackSummary(movie_, summary_.get());
    } else {
      *summary_ = SmackSum{};
    }
  }
  const int word = summaryWord(summaryIndex_);
  DWORD words[19];
  // The summary is read as its first 19 words, which summaryWord indexes.
  std::memcpy(words, summary_.get(), sizeof words);
  // Rows without a statistic read 0; the cursor advances either way.
  writeUnsigned(buffer, word < 0 ? 0 : words[word]);
  summaryIndex_ = nextRow(summaryIndex_);
  return 1;
}

OMWord RSmackerMovie::getSummaryText(OMWord buffer)
{
  const char* argument = popScriptArg();
  startSummary();
  if (*argument) summaryTextIndex_ = readDecimalInteger(argument);
  const std::string text = summaryText(summaryTextIndex_);
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s", text.c_str());
  summaryTextIndex_ = nextRow(summaryTextIndex_);
  return 1;
}

OMWord RSmackerMovie::getFrame(OMWord buffer)
{
  // Frames are reported counting from 1; 0 means there is no movie.
  return writeUnsigned(buffer, movie_ ? movie_->FrameNum + 1 : 0);
}

OMWord RSmackerMovie::setFrame(OMWord text)
{
  if (!movie_) return 1;
  // After the jump, the signal cursor is placed again for the new frame, so signals before it are
  // not raised.
  SmackGoto(movie_, static_cast<DWORD>(readDecimalInteger(reinterpret_cast<const char*>(text))));
  placeSignalCursor();
  return 1;
}

OMWord RSmackerMovie::getFrames(OMWord buffer)
{
  return writeUnsigned(buffer, movie_ ? movie_->Frames : 0);
}

OMWord RSmackerMovie::getRate(OMWord buffer)
{
  // Computes 100000 divided by MSPerFrame: a value of 6666 gives 15, and zero reads as 0.
  return writeUnsigned(buffer, movie_ && movie_->MSPerFrame ? 100000 / movie_->MSPerFrame : 0);
}

OMWord RSmackerMovie::getHeight(OMWord buffer)
{
  return writeUnsigned(buffer, movie_ ? movie_->Height : 0);
}

OMWord RSmackerMovie::getWidth(OMWord buffer)
{
  return writeUnsigned(buffer, movie_ ? movie_->Width : 0);
}

OMWord RSmackerMovie::getCollecting(OMWord buffer)
{
  return writeNumber(buffer, parked_);
}

OMWord RSmackerMovie::setCollecting(OMWord text)
{
  if (readDecimalInteger(reinterpret_cast<const char*>(text))) {
    park();
  } else {
    unpark();
  }
  return 1;
}

OMWord RSmackerMovie::startMember()
{
  start();
  return 1;
}

OMWord RSmackerMovie::stopMember()
{
  stop();
  return 1;
}

OMWord RSmackerMovie::releaseMember()
{
  release();
  return 1;
}

OMWord RSmackerMovie::addSignalsMember()
{
  // Arguments are read until an empty one.
  for (const char* argument = popScriptArg(); *argument; argument = popScriptArg()) {
    const int value = readDecimalInteger(argument);
    // −1 replaces the list with every frame of the movie and ends the arguments.
    if (value == -1) {
      const int frames = movie_ ? static_cast<int>(movie_->Frames) : 0;
      signals_.clear();
      for (int frame = 0; frame < frames; ++frame)
        signals_.push_back(frame);
      break;
    }
    // Frame numbers count from 1; every number below reads as the first frame.
    const int frame = value > 1 ? value - 1 : 0;
    // signals_ stays sorted and free of repeats, which the searches in placeSignalCursor and
    // frameStep rely on. Example: "1" and "0" both give frame 0, which is stored once.
    const auto at = std::lower_bound(signals_.begin(), signals_.end(), frame);
    if (at == signals_.end() || *at != frame) signals_.insert(at, frame);
  }
  // The cursor is placed again, since an insert before it moves the later signals.
  placeSignalCursor();
  return 1;
}

OMWord RSmackerMovie::removeSignalsMember()
{
  for (const char* argument = popScriptArg(); *argument; argument = popScriptArg()) {
    const int value = readDecimalInteger(argument);
    // −1 clears every signal and ends the arguments.
    if (value == -1) {
      signals_.clear();
      break;
    }
    const int frame = value > 1 ? value - 1 : 0;
    const auto at = std::lower_bound(signals_.begin(), signals_.end(), frame);
    if (at != signals_.end() && *at == frame) signals_.erase(at);
  }
  placeSignalCursor();
  return 1;
}
