/*
 * Sets up, runs and tears down the assessment program around one shared Program record that holds
 * the descriptor, the application, the centred 640×480 stage window, its two cursors and the
 * script thread. appMain calls setUpProgram, which checks the start, reads the descriptor, builds
 * the app, menus, stage and cursors, installs the resource loader hooks and starts the first
 * script chosen from a hand-off file. The app's run loop follows only when that succeeds, and
 * tearDownProgram runs afterwards either way, undoing the set-up. Accessors give other files the
 * app, stage, thread and hand-off values, and runPreExit is the single guarded pre-exit call
 * shared by the program end and broken assertions.
 */
#include "assessment/src/AppMain.h"

#include <omcrt.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "assessment/src/AssessmentApp.h"
#include "assessment/src/AssessmentMenus.h"
#include "assessment/src/DeletionRegistry.h"
#include "assessment/src/DescriptorFile.h"
#include "assessment/src/FileReport.h"
#include "assessment/src/GlobalCommands.h"
#include "assessment/src/ProgramFiles.h"
#include "assessment/src/RDatFile.h"
#include "assessment/src/RKbdInp.h"
#include "assessment/src/StartupChecks.h"
#include "framework/OMApp.h"
#include "framework/OMCursor.h"
#include "framework/OMEditionAssert.h"
#include "framework/OMFontManager.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMLoadedFile.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMNEFile.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"
#include "framework/OMSystem.h"
#include "framework/OMWndCanvas.h"
#include "trinkets/lib/RAnimation.h"
#include "trinkets/lib/RAnswer.h"
#include "trinkets/lib/RCharacter.h"
#include "trinkets/lib/RPButton.h"
#include "trinkets/lib/RSmackerMovie.h"
#include "trinkets/src/AnimAction.h"
#include "trinkets/src/OMAnimation.h"
#include "trinkets/src/OMTrinket.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/SoundAction.h"
#include "trinkets/src/rthread/YThread.h"

namespace {

// The stage's fixed size in pixels; setUpProgram centres a rectangle of this size on the screen.
constexpr int stageWidth = 640;
constexpr int stageHeight = 480;
// Both cursor objects in createCursors are built from this same id.
constexpr int cursorId = 5;

// All run state lives in one record so set-up, tear-down and the accessors work on the same
// values; handOffMode and handOffLetter start at the defaults readHandOffFile restores, and
// preExitDone limits runPreExit's hook to one call per run.
struct Program {
  std::unique_ptr<DescriptorFile> descriptor;
  std::unique_ptr<AssessmentApp> app;
  std::unique_ptr<OMTrinketWindow> stage;
  std::unique_ptr<OMCursor> cursor;
  std::unique_ptr<OMCursor> stageCursor;
  // Owned through this raw pointer: tearDown deletes it and sets it back to null.
  YThread* thread = nullptr;
  int screenWidth = 0;
  int screenHeight = 0;
  std::int32_t handOffMode = 0;
  char handOffLetter = 'm';
  void (*preExitHook)() = nullptr;
  bool preExitDone = false;
};

// A function-local static, built on first use, so the record exists before any hook or accessor
// reaches it.
Program& program()
{
  static Program state;
  return state;
}

// Paint link of the stage: redraws its background while the stage exists and does nothing once
// tearDown has reset it.
OMWord redrawStage(OMWord)
{
  if (OMTrinketWindow* stage = program().stage.get()) stage->drawBackground();
  return 0;
}

// The four stream loaders differ only in signature; each fetches the resource of the given id and
// four-letter type, ASEQ for animations and WAVE for sounds.
std::unique_ptr<OMIStream> animationOpener(std::uint16_t id)
{
  return resourceById(id, "ASEQ");
}

std::unique_ptr<OMIStream> animationLoader(int id)
{
  return resourceById(id, "ASEQ");
}

std::unique_ptr<OMIStream> soundLoader(int id)
{
  return resourceById(id, "WAVE");
}

std::unique_ptr<OMIStream> soundOpener(std::uint16_t id, int)
{
  return resourceById(id, "WAVE");
}

// The font hook takes a raw pointer, so the stream is released out of its unique_ptr.
OMIStream* fontLoader(std::uint16_t id)
{
  return resourceById(id, "NFNT").release();
}

// Set by installLoaderHooks so sayRefusedResourceFile can tell the main thread from background
// loads; until then it holds a default id, which matches no running thread.
std::thread::id& mainThread()
{
  static std::thread::id id;
  return id;
}

// A resource file the engine refuses is named as the program names its files; a message box
// only from the main thread (background loads read resource files too).
void sayRefusedResourceFile(const std::string& fileName, ResourceFileFault fault,
                            const std::string& detail)
{
  // Example: a cut-short file with detail "3" gives "it is cut short: 3 of its resources run past
  // its end and are missing".
  const std::string problem =
      fault == ResourceFileFault::refused
          ? "it is not a resource file that can be read (" + detail + ")"
          : "it is cut short: " + detail + " of its resources run past its end and are missing";
  const char* advice = "Its pictures and sounds are missing; install the product again";
  if (std::this_thread::get_id() == mainThread())
    filereport::report(fileName, problem, advice);
  else
    std::fprintf(stderr, "%s\n", filereport::describe(fileName, problem, advice).c_str());
}

void installLoaderHooks()
{
  // Must come first: the reporter installed next compares against this id.
  mainThread() = std::this_thread::get_id();
  setRefusedResourceFileReporter(&sayRefusedResourceFile);
  // Movies look for their resource folder in the install folder too.
  char base[256];
  // The install folder is joined with a trailing backslash so movie file names can be appended to
  // it.
  baseDirectory(base);
  RSmackerMovie::setSecondBaseFolder((std::string(base) + "\\").c_str());
  RSmackerMovie::setLoaderHooks(&pauseFileService, &resumeFileService);
  AnimAction::setAnimationOpener(&animationOpener);
  OMAnimation::animationResolver = &animationLoader;
  OMAnimation::soundResolver = &soundLoader;
  AnimAction::setSoundOpener(&soundOpener);
  SoundAction::setSoundOpener(&soundOpener);
  setNFNTLoader(&fontLoader);
}

// Reverses installLoaderHooks, setting each hook back to null, and unloads all loaded files in
// between.
void removeLoaderHooks()
{
  setRefusedResourceFileReporter(nullptr);
  RSmackerMovie::setSecondBaseFolder(nullptr);
  RSmackerMovie::setLoaderHooks(nullptr, nullptr);
  unloadAllFiles();
  AnimAction::setAnimationOpener(nullptr);
  OMAnimation::animationResolver = nullptr;
  OMAnimation::soundResolver = nullptr;
  AnimAction::setSoundOpener(nullptr);
  SoundAction::setSoundOpener(nullptr);
  setNFNTLoader(nullptr);
}

// One cursor becomes the default for every trinket class listed; tearDown passes null to clear
// them before the cursor objects are destroyed.
void setClassCursors(OMCursor* cursor)
{
  OMTrinket::setDefaultCursor(cursor, 0);
  OMTrinket::setDefaultTrackingCursor(cursor);
  OMTrinket::setDefaultHoverCursor(cursor);
  RPButton::setDefaultTrackingCursor(cursor);
  RPButton::setDefaultHoverCursor(cursor);
  RAnimation::setDefaultTrackingCursor(cursor);
  RAnimation::setDefaultHoverCursor(cursor);
  RAnswer::setDefaultTrackingCursor(cursor);
  RAnswer::setDefaultHoverCursor(cursor);
  RCharacter::setDefaultTrackingCursor(cursor);
  RCharacter::setDefaultHoverCursor(cursor);
}

// Builds the stage in the given rectangle with black behind both its window canvas and its
// offscreen canvas, links its painting to redrawStage, then shows and activates it and makes it
// the window keyboard input listens to.
void createStage(const OMRect& rect)
{
  Program& p = program();
  // The deep-canvas flag stays off: the stage's canvas has 8 bits.
  p.stage = std::make_unique<OMTrinketWindow>(rect, nullptr, nullptr, 0);
  const OMRGBColor black = OMRGBColor::fromIndex(0);
  if (p.stage->canvas()) p.stage->canvas()->setBackground(black);
  if (p.stage->offscreen()) p.stage->offscreen()->setBackground(black);
  const OMLinkToFct paint(&redrawStage);
  p.stage->setPaintLink(&paint);
  // Windows are made hidden; the stage is what the user looks at and types into.
  ShowWindow(p.stage->handle(), SW_SHOW);
  p.stage->activate();
  RKbdInp::setListenWindow(p.stage.get());
}

// Two cursor objects come from one id: the first goes to the stage and to every class default,
// then the second replaces it on the stage, so the stage holds its own object; the first is set on
// the stage only when the stage has a window handle.
void createCursors()
{
  Program& p = program();
  p.cursor = std::make_unique<OMCursor>(cursorId, nullptr);
  if (p.stage && p.stage->handle()) p.stage->setCursor(p.cursor.get());
  setClassCursors(p.cursor.get());
  p.stageCursor = std::make_unique<OMCursor>(cursorId, nullptr);
  if (p.stage) p.stage->setCursor(p.stageCursor.get());
}

// A descriptor that cannot be read, or lacks what the program finds its files by, stops the
// start before anything is read or written.
bool descriptorAllowsTheStart(const DescriptorFile& descriptor)
{
  const std::string& name = descriptor.fileName();
  const char* advice = "Put back the PLSDescriptor.txt that came with the product";
  // Checks run in order and the first failure stops the start: an unreadable file, then missing
  // keys, then a product the registry does not show as installed; wrong values are only reported.
  if (!descriptor.isRead()) {
    filereport::reportAndStop(name, "it cannot be read: " + descriptor.readProblem(), advice);
    return false;
  }
  std::string key, problem;
  if (descriptor.lacksWhatTheProgramNeeds(key, problem)) {
    filereport::reportAndStop(name, problem, advice);
    return false;
  }
  descriptor.reportWrongValues();
  const std::string missing = missingInstallKey();
  if (!missing.empty()) {
    filereport::reportAndStop(name,
                              std::string("its \"WinExeNamePath\" \"") +
                                  descriptor.stringValue("WinExeNamePath", 1) +
                                  "\" names a product that is not installed: the registry has "
                                  "no key " +
                                  missing,
                              "Install the product again, or put back its own PLSDescriptor.txt");
    return false;
  }
  return true;
}

// The hand-off file is read and removed first, since the mode and letter it leaves choose the
// script the new thread starts with.
void startFirstScript()
{
  Program& p = program();
  readHandOffFile();
  p.thread = new YThread(firstScriptName(p.handOffMode, p.handOffLetter), &scriptPath);
  p.thread->start();
}

// Order matters: data files are saved before the thread is deleted, hooks are removed before the
// objects they reach go away, and cursors are cleared from every class and from the stage before
// the cursor objects are reset.
void tearDown()
{
  Program& p = program();
  RDatFile::saveAll();
  delete p.thread;
  p.thread = nullptr;
  removeDeletionHooks();
  removeLoaderHooks();
  // Puts the tick gate back to 1 from the -1 setUpProgram gave it.
  OMAnimation::animationTickGate = 1;
  setClassCursors(nullptr);
  if (p.stage) p.stage->setCursor(nullptr);
  p.cursor.reset();
  p.stageCursor.reset();
  RKbdInp::setListenWindow(nullptr);
  p.stage.reset();
  p.descriptor.reset();
  removeMenus();
  p.app.reset();
  resetResourceFileNames();
  resetGlobalCommands();
  // The resource file read last, or refused, is let go: the next run reads its files anew.
  OMNEFile::current().giveUp();
}

}  // namespace

// Returns false, with the descriptor released, when the startup checks or the descriptor stop the
// start; the app is built only after both pass.
bool setUpProgram()
{
  Program& p = program();
  // Cleared so a second run in the same process makes its pre-exit call again; forgetReports
  // likewise lets the same file messages show again.
  p.preExitDone = false;
  filereport::forgetReports();
  if (!passStartupChecks()) return false;
  // Example: on a 1024×768 screen the stage spans 192,144 to 832,624.
  const OMRect screen = startupFacts().screenRect();
  const int left = screen.width() / 2 - stageWidth / 2;
  const int top = screen.height() / 2 - stageHeight / 2;
  const OMRect stageRect(left, top, left + stageWidth, top + stageHeight);

  p.descriptor = std::make_unique<DescriptorFile>("PLSDescriptor.txt");
  if (!descriptorAllowsTheStart(*p.descriptor)) {
    p.descriptor.reset();
    return false;
  }
  p.app = std::make_unique<AssessmentApp>(screen, getScreenDepth(0));
  OMNEFile::armStreams();
  // A fatal script error ends through the main loop's own end; it and a broken assertion
  // both make the one pre-exit call first.
  OMProgramEnd::setPreExitCall(&runPreExit);
  setAssertionExitHook(&runPreExit);
  registerGlobalCommands();
  installMenus(p.app.get());
  // The size stored here is what checkScreenChange compares against.
  p.screenHeight = screen.height();
  p.screenWidth = screen.width();
  createStage(stageRect);
  createCursors();
  installDeletionHooks();
  // Hooks go in after the stage and cursors exist and before the first script starts.
  installLoaderHooks();
  // Each animation follows its own rate: nothing here beats a common step, and one step a
  // pass of the main loop would play them at the loop's speed.
  OMAnimation::animationTickGate = -1;
  startFirstScript();
  return true;
}

// Both exit hooks are cleared first so nothing calls runPreExit while tearDown dismantles the
// program.
void tearDownProgram()
{
  OMProgramEnd::setPreExitCall(nullptr);
  setAssertionExitHook(nullptr);
  tearDown();
}

// The status is whatever the program end recorded, for a start that was refused and for a normal
// run alike.
int appMain()
{
  if (setUpProgram()) program().app->run();
  tearDownProgram();
  return assessmentExitStatus();
}

OMApp* assessmentApp()
{
  return program().app.get();
}

OMTrinketWindow* assessmentStage()
{
  return program().stage.get();
}

YThread* assessmentThread()
{
  return program().thread;
}

std::int32_t handOffMode()
{
  return program().handOffMode;
}

char handOffLetter()
{
  return program().handOffLetter;
}

// Resets mode and letter to their defaults, then reads a 4-byte little-endian mode and a 1-byte
// letter and deletes the file, so each hand-off is read once; example: bytes 01 00 00 00 'x' give
// mode 1 and letter 'x'.
void readHandOffFile()
{
  Program& p = program();
  p.handOffMode = 0;
  p.handOffLetter = 'm';
  errno = 0;
  std::FILE* file = om_fopen("users\\tovik.dat", "rb+");
  if (!file) {
    // None is the common case; one in the way is said.
    if (errno != ENOENT)
      filereport::report("users\\tovik.dat",
                         "the hand-off file cannot be read (" + filereport::reasonOf(errno) +
                             "), so the program starts as it does without one",
                         "Make the file writable, or remove what stands in its place");
    return;
  }
  // A file cut short gives the bytes it holds; what it lacks keeps its default.
  unsigned char mode[4] = {};
  const std::size_t got = std::fread(mode, 1, sizeof mode, file);
  // Bytes are assembled lowest first, with the top byte made unsigned before its 24-bit shift so
  // values of 0x80 and above do not shift into the sign bit of int; a short read leaves the
  // missing bytes zero, so 03 00 alone gives mode 3.
  p.handOffMode = static_cast<std::int32_t>(mode[0] | mode[1] << 8 | mode[2] << 16 |
                                            static_cast<std::uint32_t>(mode[3]) << 24);
  char letter = 0;
  // The letter is taken only after a full 4-byte mode; otherwise it stays 'm'.
  if (got == sizeof mode && std::fread(&letter, 1, 1, file) == 1) p.handOffLetter = letter;
  std::fclose(file);
  errno = 0;
  // A failed delete is reported, but the values already read are kept.
  if (om_remove("users\\tovik.dat") != 0)
    filereport::report("users\\tovik.dat",
                       "the hand-off file could not be deleted (" + filereport::reasonOf(errno) +
                           "), so the next start reads it again",
                       "Delete the file by hand");
}

// Example: mode 1 with letter 'm' gives rtnsm.mps and with any other letter rtnmm.mps; mode 0,
// which is what no hand-off file leaves, or any unlisted mode, gives mthRacer.mps.
const char* firstScriptName(std::int32_t mode, char letter)
{
  switch (mode) {
    case 1:
      return letter == 'm' ? "rtnsm.mps" : "rtnmm.mps";
    case 2:
      return "exit.mps";
    case 3:
      return "rtnsi.mps";
    default:
      return "mthRacer.mps";
  }
}

int assessmentExitStatus()
{
  return OMProgramEnd::exitStatus();
}

void setPreExitHook(void (*hook)())
{
  program().preExitHook = hook;
}

// Data files are saved on every call; the rest runs once per run: open dialogs end, then the hook
// from setPreExitHook is called if one is set.
void runPreExit()
{
  // The data files first: nothing after this may be reached.
  RDatFile::saveAll();
  Program& p = program();
  if (p.preExitDone) return;
  p.preExitDone = true;
  endOpenDialogs();
  if (p.preExitHook) p.preExitHook();
}

// Recentres the stage when the screen size changes, skipping while there is no app or stage or the
// frame window is minimised; the new size is stored so one change moves the stage once.
void checkScreenChange()
{
  Program& p = program();
  OMApp* app = p.app.get();
  if (!app || !p.stage || IsIconic(app->frameWindow())) return;
  const OMRect screen = getScreenRect(0);
  if (screen.height() == p.screenHeight && screen.width() == p.screenWidth) return;
  p.screenHeight = screen.height();
  p.screenWidth = screen.width();
  // The horizontal offset comes from the width: the two were once given the other way round.
  SetWindowPos(p.stage->handle(), nullptr, (p.screenWidth - stageWidth) / 2,
               (p.screenHeight - 500) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
