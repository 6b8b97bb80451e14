/*
 * Registers the program's script commands and implements them on a shared Commands record holding
 * a working palette, scratch and snapshot palettes, and seven stored file names. Commands pop
 * their arguments from the script, mostly as decimal integers, and act on the stage from
 * assessmentStage and the AOBackground picture layer behind it. They load scenes and palettes,
 * blacken and fade the stage in cells ordered by a 16-bit shift register, wait for a lesson file,
 * launch the main program and draw random numbers. resetGlobalCommands clears the record between
 * runs.
 */
#include "assessment/src/GlobalCommands.h"

#include <omcrt.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "assessment/src/AOBackground.h"
#include "assessment/src/AppMain.h"
#include "assessment/src/AssessmentMenus.h"
#include "assessment/src/DescriptorFile.h"
#include "assessment/src/ProgramFiles.h"
#include "assessment/src/RDatFile.h"
#include "framework/OMApp.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMNEFile.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMRegion.h"
#include "framework/OMSystem.h"
#include "framework/OMWaveSound.h"
#include "framework/OMWndCanvas.h"
#include "trinkets/src/OMColorTable.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinket.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

using Palette = std::array<OMRGBColor, OMCanvas::paletteSize>;

// Seven file-name slots of 32 bytes each, the last byte kept for the terminator.
constexpr int fileNameCount = 7;
constexpr std::size_t fileNameSize = 32;
// The shift register's starting value, which is also the mask XORed in on each odd step.
constexpr std::uint16_t fadeStart = 0x240;
// 32 columns of 20 pixels and 32 rows of 15 pixels cover exactly the 640×480 stage.
constexpr int cellWidth = 20;
constexpr int cellHeight = 15;
constexpr int gridColumns = 32;
constexpr int gridRows = 32;

// working is the palette last given to the stage; scratch takes the palettes copyPal picks from;
// snapshot holds entries 10 to 245 from takePaletteSnapshot.
struct Commands {
  Palette working{};
  Palette scratch{};
  Palette snapshot{};
  std::array<std::array<char, fileNameSize>, fileNameCount> fileNames{};
};

Commands& commands()
{
  static Commands state;
  return state;
}

int intArg()
{
  return readDecimalInteger(popScriptArg());
}

// Paints the whole stage again from its layer on the next pass.
void redrawStage(OMTrinketWindow* stage)
{
  stage->drawBackground();
}

// Loads the RRGB resource of that id into the palette; false when the resource is missing or the
// table fails to load, and callers do not check the result.
bool loadPalette(int id, Palette& palette)
{
  std::unique_ptr<OMIStream> stream = resourceById(id, "RRGB");
  return stream && loadColorTable(stream.release(), palette.data());
}

// Uses the low 16 bits of the key's descriptor value as the resource id for both the palette and
// the ASEQ picture; with a picture layer already on the stage it reloads that layer in place,
// otherwise it builds a new layer the offscreen's size, hands it to the stage and sets both canvas
// backgrounds.
OMWord sceneCommand(OMWord)
{
  OMTrinketWindow* stage = assessmentStage();
  const DescriptorFile* descriptor = DescriptorFile::current();
  // Popped before the checks so the argument is taken even when nothing is drawn.
  const std::string key = popScriptArg();
  if (!stage || !descriptor) return 0;
  const std::int32_t value = descriptor->intValue(key.c_str(), 1);
  // A missing key (-1) does nothing, as 0 does.
  if (value == -1 || (value & 0xFFFF) == 0) return 0;
  const int id = value & 0xFFFF;
  Palette& working = commands().working;
  if (AOBackground* layer = pictureLayer()) {
    loadPalette(id, working);
    stage->setPalette(working.data(), 0);
    layer->loadFromStream(resourceById(id, "ASEQ").release());
    redrawStage(stage);
    return 0;
  }
  OMMemCanvas* offscreen = stage->offscreen();
  auto layer = std::make_unique<AOBackground>(offscreen->width(), offscreen->height(),
                                              OMApp::offscreenDepth());
  layer->loadFromStream(resourceById(id, "ASEQ").release());
  stage->setBackground(layer.release());
  loadPalette(id, working);
  stage->setPalette(working.data(), 0);
  offscreen->setBackground(OMRGBColor::fromIndex(-2));
  if (OMWndCanvas* window = stage->canvas()) window->setBackground(OMRGBColor::fromIndex(248));
  redrawStage(stage);
  return 0;
}

// which selects one of the seven slots, 0 to 6 in the registered commands; snprintf cuts names
// longer than 31 characters.
OMWord storeFileName(OMWord which)
{
  std::array<char, fileNameSize>& name = commands().fileNames[static_cast<std::size_t>(which)];
  std::snprintf(name.data(), name.size(), "%s", popScriptArg());
  return 0;
}

// Fills the picture layer's 640×480 area and redraws the stage; an index from 1 to 255 picks that
// palette entry, while 0, negatives and values over 255 give RGB black.
void blackScreen(int index)
{
  OMTrinketWindow* stage = assessmentStage();
  AOBackground* layer = pictureLayer();
  if (!stage || !layer || !layer->canvas()) return;
  OMCanvas* canvas = layer->canvas();
  const bool paletteIndex = index != 0 && index >= 0 && index <= 255;
  canvas->setFillColor(paletteIndex ? OMRGBColor::fromIndex(index) : OMRGBColor(0, 0, 0));
  canvas->setFill(true);
  canvas->setFrame(false);
  canvas->drawRect(OMRect(0, 0, 640, 480));
  redrawStage(stage);
}

OMWord blackScreenCommand(OMWord)
{
  blackScreen(intArg());
  return 0;
}

OMWord helpCommand(OMWord)
{
  const std::string topic = popScriptArg();
  OMTrinketWindow* stage = assessmentStage();
  WinHelpA(stage ? stage->handle() : nullptr, "Tovik.HLP", HELP_KEY,
           reinterpret_cast<ULONG_PTR>(topic.c_str()));
  return 0;
}

OMWord nothingCommand(OMWord)
{
  return 0;
}

// Arguments are resource id, first and last source entry, and first target entry; example: 3, 10,
// 20, 100 copies entries 10 to 20 of palette 3 to 100 to 110, while target 250 copies only 10 to
// 15, to 250 to 255.
OMWord copyPalCommand(OMWord)
{
  const int id = intArg(), first = intArg(), last = intArg(), target = intArg();
  OMTrinketWindow* stage = assessmentStage();
  if (!stage || !pictureLayer()) return 0;
  Commands& c = commands();
  loadPalette(id, c.scratch);
  // Entries outside the table are passed over: the range is held to the table first, and
  // each entry's place is counted wide, so that no index runs past the ends of 32 bits.
  const long long shift = 0LL + target - first;
  for (long long k = std::max(first, 0); k <= std::min(last, 255); ++k) {
    const long long to = k + shift;
    if (to < 0 || to > 255) continue;
    c.working[static_cast<std::size_t>(to)] = c.scratch[static_cast<std::size_t>(k)];
  }
  stage->setPalette(c.working.data(), 0);
  redrawStage(stage);
  return 0;
}

bool fileOpens(const std::string& path)
{
  std::FILE* file = om_fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Whether the lesson's resource file opens, asking for its CD until it does; false when the
// user cancels.
bool findLessonFile(int lesson)
{
  // The lesson file is looked for under rsc first; otherwise on the CD path, where the CD asked
  // for is 2 when lesson 12's file opens and 1 when it does not.
  char name[64];
  std::snprintf(name, sizeof name, "rsc\\lsn%03d.rsc", lesson);
  if (fileOpens(name)) return true;
  const int cd = fileOpens("lessons\\lsn012\\lsn012.rsc") ? 2 : 1;
  std::snprintf(name, sizeof name, "lessons\\lsn%03d\\lsn%03d.rsc", lesson, lesson);
  char prompt[96];
  std::snprintf(prompt, sizeof prompt, "Please insert the Gradewell for the SAT/ACT CD #%d.", cd);
  // The prompt repeats until the file opens or the user picks Cancel.
  while (!fileOpens(name))
    if (alertBox(prompt, 0x3001, "Alert") == IDCANCEL) return false;
  return true;
}

OMWord checkCDCommand(OMWord)
{
  const int lesson = intArg();
  // The CD may change: the resource file kept open must not be read again.
  OMNEFile::resetStreams();
  if (!findLessonFile(lesson)) {
    // Nothing more of the script runs; the main loop ends after this pass.
    if (YThread* thread = assessmentThread()) thread->stop();
    OMProgramEnd::request(1);
    return 0;
  }
  // Streams are armed again only once the file has been found.
  OMNEFile::armStreams();
  return 0;
}

OMWord execCommand(OMWord)
{
  const std::string argument = popScriptArg();
  execMainProgram(argument.c_str());
  return 0;
}

OMWord fadeToBlackCommand(OMWord)
{
  fadeToBlack(intArg());
  return 0;
}

OMWord fadeFromBlackCommand(OMWord)
{
  fadeFromBlack();
  return 0;
}

OMWord setMenuCommand(OMWord)
{
  setMenuState(intArg());
  return 0;
}

OMWord exitTovikCommand(OMWord)
{
  showExitDialog();
  return 0;
}

// Returns a number between a and b inclusive, in either order; when the third argument names the
// value drawn, the next one up is given, wrapping to the low end. Example: 1, 3, "2" draws r from
// 0 to 2, and r 1 becomes 2, so the result is 1 or 3.
OMWord randomNumberCommand(OMWord)
{
  const int a = intArg(), b = intArg();
  const std::string excluded = popScriptArg();
  if (a == b) {
    setScriptResultInt(a);
    return 0;
  }
  const long long lo = std::min(a, b);
  const long long span = static_cast<long long>(std::max(a, b)) - lo + 1;
  long long r = std::rand() % span;
  if (!excluded.empty() && r == readDecimalInteger(excluded.c_str()) - lo) r = (r + 1) % span;
  setScriptResultInt(static_cast<std::int32_t>(lo + r));
  return 0;
}

// The engine's one switch, which the game's command of the same name sets too.
OMWord corralCommand(OMWord)
{
  OMTrinket::setConfineDrags(intArg());
  return 0;
}

// The cells of the fade, in the register's order; the cells of 0 and 576 are not visited. A
// fade runs within one command, with no frame shown between its cells: only which cells it
// covers can be seen, so the cells are given as the few rectangles they make together (runs
// of cells in a row, and rows with the same runs one below the other) rather than one by one.
std::vector<OMRect> fadeAreasOfTheRegister()
{
  // Walks the register from fadeStart through each value it reaches until it returns there,
  // treating each value as a cell index with row value / 32; values whose row lies outside the
  // grid are skipped.
  std::array<bool, gridColumns * gridRows> visited{};
  for (std::uint16_t r = nextFadeStep(fadeStart); r != fadeStart; r = nextFadeStep(r)) {
    const int row = r / gridColumns;
    if (row < gridRows && row * cellHeight + cellHeight <= 480) visited[r] = true;
  }
  using Runs = std::vector<std::pair<int, int>>;  // first and past-the-last column
  const auto runsOf = [&visited](int row) {
    Runs runs;
    const auto cells = std::span(visited).subspan(std::size_t(row) * gridColumns, gridColumns);
    for (int column = 0; column < gridColumns;) {
      if (!cells[column]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < gridColumns && cells[end]) ++end;
      runs.emplace_back(column, end);
      column = end;
    }
    return runs;
  };
  std::vector<OMRect> areas;
  // Rows with identical runs merge into one band; example: if rows 0 and 1 both hold the single
  // run 0 to 32, one rectangle 0,0 to 640,30 results.
  for (int row = 0; row < gridRows;) {
    const Runs runs = runsOf(row);
    int below = row + 1;
    while (below < gridRows && runsOf(below) == runs) ++below;
    for (const auto& [first, past] : runs)
      areas.emplace_back(first * cellWidth, row * cellHeight, past * cellWidth, below * cellHeight);
    row = below;
  }
  return areas;
}

const std::vector<OMRect>& fadeAreas()
{
  // Built once on first use; the register and grid never change, so every fade reuses these
  // rectangles.
  static const std::vector<OMRect> areas = fadeAreasOfTheRegister();
  return areas;
}

// The cells filled as drawRect fills them with the canvas's fill colour and no frame (its pen
// of the fill colour covers the cell's edge), through one context and one brush.
void blackenFadeCells(OMCanvas& window)
{
  // Nothing is drawn when the canvas cannot begin drawing; the brush is made once and deleted
  // before endDraw.
  if (!window.beginDraw()) return;
  const HDC dc = window.deviceContext();
  const HBRUSH brush = CreateSolidBrush(window.deviceColor(window.fillColor()));
  for (const OMRect& cells : fadeAreas()) {
    const RECT area{cells.left(), cells.top(), cells.right(), cells.bottom()};
    FillRect(dc, &area, brush);
  }
  DeleteObject(brush);
  window.endDraw();
}

}  // namespace

AOBackground* pictureLayer()
{
  OMTrinketWindow* stage = assessmentStage();
  // Null when there is no stage or its background is not an AOBackground.
  return stage ? dynamic_cast<AOBackground*>(stage->background()) : nullptr;
}

// One step of a right-shifting register: an odd value shifts and XORs with fadeStart, an even
// value only shifts; example: 0x240 is even and becomes 0x120.
std::uint16_t nextFadeStep(std::uint16_t value)
{
  return (value & 1) ? static_cast<std::uint16_t>((value >> 1) ^ fadeStart)
                     : static_cast<std::uint16_t>(value >> 1);
}

// Blackens the window cell area by cell area, then has blackScreen fill the picture layer with the
// colour the index picks and redraw the stage.
void fadeToBlack(int index)
{
  OMTrinketWindow* stage = assessmentStage();
  if (stage && stage->canvas()) {
    OMCanvas* window = stage->canvas();
    window->setFillColor(OMRGBColor(0, 0, 0));
    window->setFill(true);
    window->setFrame(false);
    blackenFadeCells(*window);
  }
  blackScreen(index);
}

void blackenStageWindow()
{
  OMTrinketWindow* stage = assessmentStage();
  OMCanvas* window = stage ? stage->canvas() : nullptr;
  if (!window) return;
  window->setFillColor(OMRGBColor(0, 0, 0));
  window->setFill(true);
  window->setFrame(false);
  window->drawRect(OMRect(0, 0, window->width(), window->height()));
}

// Redraws the whole offscreen from the background, then copies the picture layer to the window one
// fade area at a time; without a picture layer only the redraw happens.
void fadeFromBlack()
{
  OMTrinketWindow* stage = assessmentStage();
  if (!stage || !stage->canvas()) return;
  stage->redrawBackground(
      OMRegion(OMRect(0, 0, stage->offscreen()->width(), stage->offscreen()->height())));
  AOBackground* layer = pictureLayer();
  OMCanvas* source = layer ? layer->canvas() : nullptr;
  if (!source) return;
  OMCanvas* window = stage->canvas();
  for (const OMRect& cells : fadeAreas())
    window->copyBits(source, cells.left(), cells.top(), cells.width(), cells.height(),
                     cells.left(), cells.top(), SRCCOPY, nullptr);
}

// Stops sounds and the script first; the argument "false" only quits the app, otherwise the main
// program is launched and the app quits only when WinExec returns above 32, its success threshold,
// while a failure shows an alert and the app keeps running.
void execMainProgram(const char* argument)
{
  detachAllSounds();
  closeWaveOut();
  if (YThread* thread = assessmentThread()) thread->stop();
  OMApp* app = assessmentApp();
  if (argument && std::strcmp(argument, "false") == 0) {
    if (app) app->quit();
    return;
  }
  char commandLine[256];
  mainExePath(commandLine);
  // The main program reads the data files as soon as it starts.
  RDatFile::saveAll();
  if (WinExec(commandLine, SW_SHOW) > 32) {
    if (app) app->quit();
    return;
  }
  alertBox("Unable to launch Application.", 0x3000, "Alert");
}

// Only entries 10 to 245 are copied; the first and last ten snapshot entries keep what they held.
void takePaletteSnapshot()
{
  OMTrinketWindow* stage = assessmentStage();
  if (!stage || !stage->offscreen()) return;
  Palette colors{};
  stage->offscreen()->getPalette(colors.data());
  std::copy(colors.begin() + 10, colors.begin() + 246, commands().snapshot.begin() + 10);
}

// Compares against the top byte of each 16-bit channel, so 0xFF00 counts as 255; returns the first
// entry within a distance of 10, otherwise the closest, with ties going to the lower index.
int nearestSnapshotEntry(int red, int green, int blue)
{
  const Palette& snapshot = commands().snapshot;
  int best = 10, bestDistance = -1;
  for (int i = 10; i <= 245; ++i) {
    const OMRGBColor& entry = snapshot[static_cast<std::size_t>(i)];
    const int distance = std::abs(red - entry.red / 256) + std::abs(green - entry.green / 256) +
                         std::abs(blue - entry.blue / 256);
    if (distance < 10) return i;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

const OMRGBColor* workingPalette()
{
  return commands().working.data();
}

const char* storedFileName(int which)
{
  // An index outside the seven slots gives an empty string.
  if (which < 0 || which >= fileNameCount) return "";
  return commands().fileNames[static_cast<std::size_t>(which)].data();
}

// Zeroes every palette and every stored file name.
void resetGlobalCommands()
{
  commands() = Commands{};
}

void registerGlobalCommands()
{
  struct Entry {
    const char* name;
    OMLinkToFct::Function function;
    OMWord bound;
  };
  // The file-name commands store in this order: AOFile, WAVFile, SFXFile, VOCFile, RRGBFile,
  // MUSFile, TXTFile.
  const Entry entries[] = {
      {"Scene", &sceneCommand, 0},
      {"AOFile", &storeFileName, 0},
      {"WAVFile", &storeFileName, 1},
      {"SFXFile", &storeFileName, 2},
      {"VOCFile", &storeFileName, 3},
      {"MUSFile", &storeFileName, 5},
      {"RRGBFile", &storeFileName, 4},
      {"TXTFile", &storeFileName, 6},
      {"BlackScreen", &blackScreenCommand, 0},
      {"Help", &helpCommand, 0},
      {"HelpFile", &nothingCommand, 0},
      {"copyPal", &copyPalCommand, 0},
      {"checkCD", &checkCDCommand, 0},
      {"exec", &execCommand, 0},
      {"fadeToBlack", &fadeToBlackCommand, 0},
      {"fadeFromBlack", &fadeFromBlackCommand, 0},
      {"setMenu", &setMenuCommand, 0},
      {"exitTovik", &exitTovikCommand, 0},
      {"RandomNumber", &randomNumberCommand, 0},
      {"SetCorralTrinketNormalization", &corralCommand, 0},
  };
  for (const Entry& entry : entries) {
    const OMLinkToFct link(entry.function, entry.bound);
    registerScriptFunction(entry.name, &link);
  }
}
