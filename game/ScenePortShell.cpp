/*
 * Keeps the scene ports' shared state in one function-local static: the stage window, the global
 * timers and the task that steps them. It turns timer, mouse, key and app events into named events
 * raised on every port. A framework task calls stepTimers on each pass, and stage mouse presses
 * and releases hold and release every timer. Background clicks reach the ports through a press
 * link on the stage's background layer. That link is set once both a port and the layer exist,
 * whichever comes second. shutdownScenePort drops the task before the timers it steps.
 */
#include "game/ScenePortShell.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/OMApp.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMSystem.h"
#include "framework/OMTask.h"
#include "game/BackgroundMusic.h"
#include "game/GlobalTimer.h"
#include "game/OMStageWindow.h"
#include "game/RScenePort.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/rthread/YScriptEngine.h"

namespace {

// The key code sceneKeyPressed compares against; 32 is the space character's code.
constexpr std::uint32_t spaceKey = 32;
// Turns the seconds given to addGlobalTimer into the milliseconds of timeGetTime's clock.
constexpr std::uint32_t millisecondsPerSecond = 1000;

struct ScenePortState {
  OMRef<OMStageWindow> stage;
  std::vector<std::unique_ptr<GlobalTimer>> timers;
  std::unique_ptr<OMTask> timerTask;
};

ScenePortState& state()
{
  // Built on the first call, so every function here shares one state.
  static ScenePortState theState;
  return theState;
}

OMWord stepTimers(OMWord)
{
  const std::uint32_t now = timeGetTime();
  // A handler may add timers: they wait for the next pass.
  const std::size_t count = state().timers.size();
  // The second bound keeps the index inside the list should a handler shrink it.
  for (std::size_t i = 0; i < count && i < state().timers.size(); ++i) {
    // Only a timer whose step answers true raises its event on this pass.
    if (!state().timers[i]->step(now)) continue;
    const std::string event = state().timers[i]->eventName();
    RScenePort::raiseOnEveryPort(event.c_str());
  }
  return 0;
}

OMWord onStageMouse(OMWord word)
{
  const auto* record = reinterpret_cast<const OMTrinketWindow::EventRecord*>(word);
  if (!record) return 0;
  // Kinds 1 and 4 count as a press and 2 as a release; any other kind changes no timer.
  const bool press = record->kind == 1 || record->kind == 4;
  const bool release = record->kind == 2;
  for (const auto& timer : state().timers) {
    if (press) timer->holdForPress();
    if (release) timer->releaseFromPress();
  }
  return 0;
}

OMWord onBackgroundPress(OMWord)
{
  RScenePort::raiseOnEveryPort("backgroundClicked");
  return 0;
}

// The stage made its layer after the first port: it hears background clicks too.
OMWord onLayerMade(OMWord)
{
  if (!RScenePort::ports().empty()) installBackgroundClickLink();
  return 0;
}

}  // namespace

void installScenePortTask()
{
  ScenePortState& s = state();
  const OMLinkToFct step(&stepTimers);
  s.timerTask = std::make_unique<OMTask>(&step, 0);
  // Without an app the task exists but is never added, so no timer steps.
  if (OMApp* app = OMApp::instance()) app->addTask(s.timerTask.get());
}

void installStageMouseListener(OMStageWindow* stage)
{
  ScenePortState& s = state();
  // The old stage stops calling into this state before it is let go.
  if (s.stage) {
    s.stage->setInputListener(nullptr);
    s.stage->setLayerMadeLink(nullptr);
  }
  s.stage = OMRef<OMStageWindow>(stage);
  // A null stage leaves none held, with no listener installed.
  if (!stage) return;
  const OMLinkToFct listener(&onStageMouse), layerMade(&onLayerMade);
  stage->setInputListener(&listener);
  stage->setLayerMadeLink(&layerMade);
  // Ports made before the stage get the background link now; a layer made later gets it through
  // onLayerMade.
  if (!RScenePort::ports().empty()) installBackgroundClickLink();
}

void raiseAppClose()
{
  RScenePort::raiseOnEveryPort("appClose");
}

bool scriptsCanAnswerClose()
{
  // The scripts can answer a close only while a script thread runs and some port connects
  // "appClose".
  return anyScriptThreadRuns() && RScenePort::anyPortConnects("appClose");
}

int sceneKeyPressed(std::uint32_t key)
{
  if (key == spaceKey) {
    RScenePort::raiseOnEveryPort("spacebarPressed");
    // Answers 1 for a key turned into an event, 0 otherwise.
    return 1;
  }
  if (key == omkey::enter) {
    RScenePort::raiseOnEveryPort("returnPressed");
    return 1;
  }
  return 0;
}

void shutdownScenePort()
{
  ScenePortState& s = state();
  shutdownBackgroundMusic();
  s.timerTask.reset();
  s.timers.clear();
}

OMStageWindow* scenePortStage()
{
  return state().stage.get();
}

void addGlobalTimer(std::uint32_t periodSeconds, std::uint32_t retrySeconds, const char* name,
                    std::uint32_t flags)
{
  // Widened to 64 bits before multiplying, so 5,000,000 seconds gives 5,000,000,000 ms without
  // 32-bit overflow.
  auto timer = std::make_unique<GlobalTimer>(std::uint64_t(periodSeconds) * millisecondsPerSecond,
                                             std::uint64_t(retrySeconds) * millisecondsPerSecond,
                                             name, flags, timeGetTime());
  const std::string event = timer->eventName();
  state().timers.push_back(std::move(timer));
  // Every port that exists now learns the timer's event as its own.
  for (const OMRef<RScenePort>& port : RScenePort::ports())
    port->addOwnEvent(event.c_str());
}

GlobalTimer* findGlobalTimer(const char* name)
{
  // A null name matches a timer whose name is empty.
  for (const auto& timer : state().timers)
    if (timer->name() == (name ? name : "")) return timer.get();
  return nullptr;
}

GlobalTimer* globalTimer(int index)
{
  const auto& timers = state().timers;
  // A negative or too large index gives null.
  return index >= 0 && index < static_cast<int>(timers.size()) ? timers[index].get() : nullptr;
}

void installBackgroundClickLink()
{
  OMStageWindow* stage = state().stage.get();
  // Without a stage or a background layer nothing is linked; onLayerMade tries again when the
  // layer appears.
  if (!stage || !stage->background()) return;
  const OMLinkToFct press(&onBackgroundPress);
  stage->background()->setLink(OMDrawLayer::pressLink, &press);
}

void clearBackgroundClickLink()
{
  OMStageWindow* stage = state().stage.get();
  if (stage && stage->background()) stage->background()->setLink(OMDrawLayer::pressLink, nullptr);
}
