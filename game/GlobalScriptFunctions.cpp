/*
 * Registers every script-callable function of the shell, starts the thread that runs the start-up
 * script, and tears down the scripts' shared state at the end. registerGlobalScriptFunctions walks
 * the name-to-function table, then the answers' and sound functions. Only after that does it
 * create and start the thread, whose file loader is openScriptFile. The thread pointer is module
 * state: stopStartupThread deletes and clears it, and startupThread hands it out until then.
 */
#include "game/GlobalScriptFunctions.h"

#include <sstream>
#include <string>
#include <vector>

#include "framework/OMIStreamFile.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMSystem.h"
#include "game/EverythingPause.h"
#include "game/GlobalSoundFunctions.h"
#include "game/NumberFunctions.h"
#include "game/PathFinder.h"
#include "game/PointerFunctions.h"
#include "game/ScreenFunctions.h"
#include "game/ScriptFileFunctions.h"
#include "game/SettingFunctions.h"
#include "game/TransitionSound.h"
#include "trinkets/lib/RAnswer.h"
#include "trinkets/src/OMStreamBytes.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rthread/YScriptEngine.h"
#include "trinkets/src/rthread/YThread.h"

namespace {

// Owned here: made by registerGlobalScriptFunctions and deleted by stopStartupThread; null before
// the first and after the second.
YThread* theStartupThread = nullptr;

struct GlobalFunction {
  const char* name;
  OMLinkToFct::Function function;
};

// The shell's own functions, in the order of their registration; the path finder's three
// follow "OR".
constexpr GlobalFunction shellFunctions[] = {
    {"CloseFile", &scriptfn::closeFile},
    {"DisplayScreen", &scriptfn::displayScreen},
    {"EndTransition", &scriptfn::endTransition},
    {"FreezeScreen", &scriptfn::freezeScreen},
    {"GoToBlack", &scriptfn::goToBlack},
    {"IntersectTest", &scriptfn::intersectTest},
    {"MessageBox", &scriptfn::messageBox},
    {"OpenFile", &scriptfn::openFile},
    {"DeleteFile", &scriptfn::deleteFile},
    {"RandomNumber", &scriptfn::randomNumber},
    {"randomList", &scriptfn::randomList},
    {"RestorePalette", &scriptfn::restorePalette},
    {"Scene", &scriptfn::scene},
    {"SetCorralTrinketNormalization", &scriptfn::setCorralTrinketNormalization},
    {"SetDoubleClicksEnabled", &scriptfn::setDoubleClicksEnabled},
    {"SetUseEmbeddedAnimationCoordinates", &scriptfn::setUseEmbeddedAnimationCoordinates},
    {"StartTransition", &scriptfn::startTransition},
    {"WriteToFile", &scriptfn::writeToFile},
    {"PageTurn", &scriptfn::pageTurn},
    {"PlayTransitionSound", &scriptfn::playTransitionSound},
    {"StopTransitionSound", &scriptfn::stopTransitionSound},
    {"PauseEverything", &scriptfn::pauseEverything},
    {"ResumeEverything", &scriptfn::resumeEverything},
    {"PrintScreen", &scriptfn::printScreen},
    {"CursorHide", &scriptfn::cursorHide},
    {"CursorShow", &scriptfn::cursorShow},
    {"GetCursorX", &scriptfn::getCursorX},
    {"GetCursorY", &scriptfn::getCursorY},
    {"ReadPLSData", &scriptfn::readPLSData},
    {"SubstituteFont", &scriptfn::substituteFont},
    {"readINI", &scriptfn::readINI},
    {"isMouseDown", &scriptfn::isMouseDown},
    {"AND", &scriptfn::bitwiseAnd},
    {"OR", &scriptfn::bitwiseOr},
    {"isTileValid", &scriptfn::isTileValid},
    {"pathFinderInit", &scriptfn::pathFinderInit},
    {"pathFinder", &scriptfn::pathFinder},
};

// Input given before the scripts run (clicks on the black screen of start-up) is dropped.
OMWord flushInputOnStart(OMWord)
{
  flushInputMessages();
  return 0;
}

}  // namespace

// Loads a whole script file into memory and returns it as a string stream; a null name, a file
// missing from the search path, or a failed read each give null.
std::unique_ptr<std::istream> openScriptFile(const char* name)
{
  if (name == nullptr) return nullptr;
  const std::optional<std::string> path = findFileOnSearchPath(name);
  if (!path) return nullptr;
  OMIStreamFile file(path->c_str(), -1, nullptr);
  std::vector<std::uint8_t> bytes;
  if (!readStreamBytes(file, bytes)) return nullptr;
  // The bytes are copied as they are, with no text conversion.
  return std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end()));
}

void registerShellFunctions()
{
  for (const GlobalFunction& function : shellFunctions) {
    const OMLinkToFct link(function.function);
    registerScriptFunction(function.name, &link);
  }
}

void registerGlobalScriptFunctions()
{
  registerShellFunctions();
  // The answers' functions come before the sound functions.
  RAnswer::registerGlobalFunctions();
  registerSoundFunctions();
  setScriptStepMode(1);
  theStartupThread = new YThread("Startup.mps", &openScriptFile);
  const OMLinkToFct flush(&flushInputOnStart);
  // The hook is set before start, so input queued before the scripts run is flushed once the
  // thread has started.
  theStartupThread->setStartedHook(&flush);
  theStartupThread->start();
}

void stopStartupThread()
{
  // Deleting null does nothing, so a second call, or a call without a thread, is harmless.
  delete theStartupThread;
  theStartupThread = nullptr;
}

void shutdownGlobalScriptFunctions()
{
  // A text file the scripts left open takes its file's place.
  scriptfn::closeFile(0);
  shutdownTransitionSound();
  deleteRandomList();
}

YThread* startupThread()
{
  // Null unless registerGlobalScriptFunctions ran and stopStartupThread has not.
  return theStartupThread;
}
