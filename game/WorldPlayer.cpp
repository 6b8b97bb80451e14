/*
 * Holds one player's game state and moves it between scripts and the data file. Numbers live in
 * raw blocks: one for world 1, one each for worlds 3 and 7, a visit counter for world 5 and the
 * current world. Named values live in list A, built by buildSchema with template clones after it,
 * and in list B, whose world-bound fields pop a world word and sometimes a level word from the
 * script argument stack. write puts the raw blocks, then name and value lines of saved A fields
 * and kept pairs, then PLAYER_END. read reverses this by matching names, and reports whether the
 * record was complete, damaged or named.
 */
#include "game/WorldPlayer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "game/WorldDataFile.h"
#include "game/WorldIntField.h"
#include "game/WorldLink.h"
#include "game/WorldStringField.h"
#include "trinkets/src/OMSParameter.h"

namespace {

struct WorldName {
  std::int32_t id;
  char name[12];
};

// The row with id 0 ends the table for worldIdFromName, so a name it does not list gives 0.
const WorldName worldNames[] = {{11, "SIGNIN"}, {12, "END"}, {0, ""}};

// One row of levelling parameters {A, B, X, Y} per levelling world: only world 1 levels.
constexpr int levellingWorld = 1;
// Starts as four zeros; levellingRowOf hands out this array writable, so its values are whatever
// was stored in it before autoLevel reads them.
std::int32_t levellingRow[4] = {};

// Indices of the blocks of worlds 3 and 7.
constexpr int enabledIndex = 0;
// Datasets of levels 1 to 4 stand at indices 1 to 4 and level statuses at 7 to 10, so level n is
// found at base + n - 1.
constexpr int datasetBase = 1;
constexpr int levelIndex = 5;
constexpr int visitedIndex = 6;
constexpr int statusBase = 7;

// Indices of the block of world 1.
constexpr int historyBase = 1;  // entries 1 to 20
constexpr int historyLimit = 20;
constexpr int correctCountIndex = 21;
// In world 1 index 0 is also the enabled flag (enabledIndex), and each per-level group holds four
// entries: datasets 22 to 25, entry counts 28 to 31, correct answers 33 to 36, answers 37 to 40,
// statuses 42 to 45.
constexpr int w1DatasetBase = 22;
constexpr int answerCountIndex = 26;
constexpr int w1LevelIndex = 27;
constexpr int entryCountBase = 28;
constexpr int historyLengthIndex = 32;
constexpr int levelCorrectBase = 33;
constexpr int levelAnswersBase = 37;
constexpr int w1VisitedIndex = 41;
constexpr int w1StatusBase = 42;

// Values of a level status; 0, as initNew leaves it, means the level was neither passed nor
// failed.
constexpr int passed = 1;
constexpr int failed = 2;

// The names of field list A after "playerName", in order; the level statuses and the MA1
// datasets follow their patterns.
const char* const leadingNames[] = {"seenChooseActivity",
                                    "seenProgressLevels",
                                    "seenTindlexInGame",
                                    "seenTindlexInPractice",
                                    "isBackgroundMusicOff",
                                    "beenLeveled",
                                    "areBackgroundAnimationsOff",
                                    "isClosedCaptioningOn",
                                    "seenMap",
                                    "currentLocation",
                                    "gameCompleted",
                                    "poweredMode",
                                    "introMoviePlayed",
                                    "seenCut1",
                                    "seenCut2",
                                    "seenCut3",
                                    "seenCut4",
                                    "seenCut5",
                                    "latestActivity",
                                    "bpKeyCount",
                                    "WS1KeysInBPCount",
                                    "WS2KeysInBPCount",
                                    "WS3KeysInBPCount",
                                    "WS4KeysInBPCount",
                                    "WS1KeyCount",
                                    "WS2KeyCount",
                                    "WS3KeyCount",
                                    "WS4KeyCount",
                                    "WS1EntryCount",
                                    "WS1FirstPowerEntry",
                                    "WS2EntryCount",
                                    "WS3EntryCount",
                                    "WS4EntryCount",
                                    "BA1EntryCount",
                                    "BA2EntryCount",
                                    "BA3-1EntryCount",
                                    "BA3-2EntryCount",
                                    "BA3-3EntryCount",
                                    "BA3-4EntryCount",
                                    "MA1EntryCount",
                                    "MA2EntryCount",
                                    "Clue1EntryCount",
                                    "Clue2EntryCount",
                                    "Clue2FirstPowerEntry",
                                    "Clue3EntryCount",
                                    "Clue3FirstPowerEntry",
                                    "Clue4EntryCount",
                                    "Clue4FirstPowerEntry",
                                    "Clue5EntryCount",
                                    "Clue6EntryCount",
                                    "WS1Level",
                                    "WS2Level",
                                    "WS3Level",
                                    "WS4Level",
                                    "BA1Level",
                                    "BA2Level",
                                    "BA3Level",
                                    "MA1Level",
                                    "MA2Level",
                                    "WS1AutoLevelOn",
                                    "WS2AutoLevelOn",
                                    "WS3AutoLevelOn",
                                    "WS4AutoLevelOn",
                                    "BA1AutoLevelOn",
                                    "BA2AutoLevelOn",
                                    "BA3AutoLevelOn",
                                    "MA1AutoLevelOn",
                                    "MA2AutoLevelOn",
                                    "WS1CorrectGuessInARowCount",
                                    "WS1IncorrectGuessInARowCount",
                                    "WS2CorrectInARow",
                                    "WS2IncorrectInARow",
                                    "WS3CorrectGuessInARowCount",
                                    "WS3IncorrectGuessInARowCount",
                                    "WS3LevelTracked",
                                    "WS4ResetsInARow",
                                    "WS4CorrectInARow",
                                    "WS4IncorrectInARow",
                                    "BA2IncorrectInARow",
                                    "BA3IncorrectCount",
                                    "BA3TotalCompleted",
                                    "BA3CompletedAtLevel",
                                    "MA1CorrectGuessInARowCount",
                                    "MA1IncorrectGuessInARowCount",
                                    "MA1LevelTracked"};
const char* const statusPrefixes[] = {"WS1", "WS2", "WS3", "WS4", "BA1",
                                      "BA2", "BA3", "MA1", "MA2"};
const char* const middleNames[] = {"WS2Set",       "WS3Dataset.1",  "WS3Dataset.2", "WS3Dataset.3",
                                   "WS3Dataset.4", "WS4CurrentSet", "BA3currentSet"};
const char* const trailingNames[] = {"MA2CurrentSet",
                                     "WS1Solved",
                                     "WS2State",
                                     "WS4State",
                                     "BA1Layout",
                                     "BA1PanelClick",
                                     "BA3LocationNum",
                                     "BA3-1FirstPuzzle",
                                     "BA3-2FirstPuzzle",
                                     "BA3-3FirstPuzzle",
                                     "BA3-4FirstPuzzle",
                                     "BA3-1State",
                                     "BA3-2State",
                                     "BA3-3State",
                                     "BA3-4State",
                                     "BA3Direction",
                                     "BA3MirelClicks",
                                     "BA3TarnClicks",
                                     "BA3UpPuzzleCompleted",
                                     "BA3DownPuzzleCompleted",
                                     "BA3ARadioClicks",
                                     "BA3BRadioClicks",
                                     "BA3CRadioClicks",
                                     "MA1.1Completed",
                                     "MA1.2Completed",
                                     "MA1.3Completed",
                                     "MA1.4Completed",
                                     "MA2Completed",
                                     "Clue1PictureFound"};
const char currentLocationName[] = "currentLocation";

// 2 is readWrite in WorldField's modes, so every schema value field gets both links; savedFlag
// makes write store it.
constexpr int fieldMode = 2;
constexpr int savedFlag = 1;

void addValueField(OMList<WorldField>& fields, const std::string& name)
{
  // currentLocation is the one schema name that holds text; every other value field holds a
  // number.
  if (name == currentLocationName)
    fields.add(new WorldStringField(name.c_str(), savedFlag, fieldMode));
  else
    fields.add(new WorldIntField(name.c_str(), savedFlag, fieldMode));
}

// Answers for the world-bound getters.
void writeNumber(OMWord buffer, std::int32_t value)
{
  // snprintf never writes past textSize bytes, the size every field buffer has.
  std::snprintf(reinterpret_cast<char*>(buffer), WorldField::textSize, "%d", value);
}
void writeText(OMWord buffer, const char* text)
{
  copyFieldText(reinterpret_cast<char*>(buffer), text);
}
int numberOf(OMWord text)
{
  return decimalValueOf(reinterpret_cast<const char*>(text));
}

// A missing slot answers the fallback text, so getters always return 1; setSlot instead answers 0
// when there is no slot.
OMWord getSlot(OMWord buffer, const std::int32_t* slot, const char* fallback)
{
  if (slot)
    writeNumber(buffer, *slot);
  else
    writeText(buffer, fallback);
  return 1;
}

OMWord setSlot(std::int32_t* slot, std::int32_t value)
{
  if (!slot) return 0;
  *slot = value;
  return 1;
}

bool isLevel(int level)
{
  // Only levels 1 to 4 exist; callers turn any other value into 0, which means no level.
  return level >= 1 && level <= 4;
}

void encodeBlock(unsigned char*& at, const std::int32_t* values, int count)
{
  // at moves 4 bytes per value, so successive calls lay the blocks end to end in the order they
  // are made.
  for (int i = 0; i < count; ++i, at += 4)
    putLittleEndian(at, values[i]);
}

// Reads one block; the integers a short read does not reach keep their values.
void readBlock(FILE* file, std::int32_t* values, int count)
{
  // Sized for the largest block, so count must not exceed world1Size.
  unsigned char bytes[4 * WorldPlayer::world1Size];
  const std::size_t got = std::fread(bytes, 1, static_cast<std::size_t>(4 * count), file);
  // Only whole 4-byte groups are decoded: reading 12 bytes that gives only 10 sets two values and
  // leaves the third as it was.
  for (std::size_t i = 0; i + 4 <= got; i += 4)
    values[i / 4] = getLittleEndian(bytes + i);
}

const char playerEnd[] = "PLAYER_END";
const char playerNameField[] = "playerName";

}  // namespace

int worldIdFromName(const char* name)
{
  if (!name) return 0;
  for (const WorldName* row = worldNames; row->id != 0; ++row) {
    if (std::strcmp(row->name, name) == 0) return row->id;
  }
  return 0;
}

std::int32_t* levellingRowOf(int world)
{
  // Only world 1 has a row; any other world gives null.
  return world == levellingWorld ? levellingRow : nullptr;
}

WorldPlayer::WorldPlayer() = default;

WorldPlayer::~WorldPlayer()
{
  emptyFields();
}

void WorldPlayer::emptyFields()
{
  // The index is cleared before the fields are deleted, so it keeps no pointers to deleted fields.
  indexA_.clear();
  kept_.clear();
  fieldsA_.deleteAll(1);
  fieldsB_.deleteAll(1);
}

// Builds list A in a fixed order: playerName, leadingNames, the 36 status fields from
// "WS1LevelStatus1" to "MA2LevelStatus4", middleNames, the 16 datasets from "MA1.1Dataset.1" to
// "MA1.4Dataset.4", then trailingNames. schemaFieldCount_ marks where this schema ends, so
// isChangedName looks only at these front fields and never at templates appended later.
void WorldPlayer::buildSchema()
{
  indexA_.clear();
  using Self = WorldLink<WorldPlayer>;
  // These links are locals; each WorldField keeps its own clones of them, so they may go out of
  // scope afterwards.
  const Self nameSetter(this, &WorldPlayer::setNameText);
  const Self nameGetter(this, &WorldPlayer::getName);
  fieldsA_.add(new WorldField(playerNameField, &nameSetter, &nameGetter, savedFlag));
  for (const char* name : leadingNames)
    addValueField(fieldsA_, name);
  for (const char* prefix : statusPrefixes) {
    for (int level = 1; level <= 4; ++level)
      addValueField(fieldsA_, std::string(prefix) + "LevelStatus" + std::to_string(level));
  }
  for (const char* name : middleNames)
    addValueField(fieldsA_, name);
  for (int part = 1; part <= 4; ++part) {
    for (int level = 1; level <= 4; ++level)
      addValueField(fieldsA_, "MA1." + std::to_string(part) + "Dataset." + std::to_string(level));
  }
  for (const char* name : trailingNames)
    addValueField(fieldsA_, name);
  schemaFieldCount_ = fieldsA_.count();

  // These go to list B, which fieldsANamed never indexes; their accessors read world and level
  // words from the script argument stack.
  struct Bound {
    const char* name;
    OMWord (WorldPlayer::*getter)(OMWord);
    OMWord (WorldPlayer::*setter)(OMWord);
  };
  const Bound bound[] = {
      {"isAutoLevelingEnabled", &WorldPlayer::getAutoLevelingEnabled,
       &WorldPlayer::setAutoLevelingEnabled},
      {"currentDataset", &WorldPlayer::getCurrentDataset, &WorldPlayer::setCurrentDataset},
      {"currentLevel", &WorldPlayer::getCurrentLevel, &WorldPlayer::setCurrentLevel},
      {"levelColor", &WorldPlayer::getLevelColor, &WorldPlayer::setLevelColor},
      {"visitedCount", &WorldPlayer::getVisitedCount, &WorldPlayer::setVisitedCount},
      {"wsCurrentLevelEntryCount", &WorldPlayer::getEntryCount, &WorldPlayer::setEntryCount},
      {"wsTotalCorrectGuessCount", &WorldPlayer::getTotalCorrect, &WorldPlayer::setTotalCorrect},
      {"wsTotalGuessCount", &WorldPlayer::getTotalGuesses, &WorldPlayer::setTotalGuesses},
  };
  for (const Bound& field : bound) {
    const Self setter(this, field.setter);
    const Self getter(this, field.getter);
    fieldsB_.add(new WorldField(field.name, &setter, &getter, savedFlag));
  }
}

void WorldPlayer::appendTemplates(OMList<WorldField>& templates)
{
  // New names invalidate the index, so it is emptied and rebuilt on the next lookup.
  indexA_.clear();
  templates.forEach([this](WorldField* field) { fieldsA_.add(field->clone().release()); });
}

const std::vector<WorldField*>* WorldPlayer::fieldsANamed(const char* name)
{
  // The index is built lazily from the whole list; each name's vector keeps list order, so
  // duplicate names are found in the order they were added.
  if (indexA_.empty()) {
    fieldsA_.forEach([this](WorldField* field) { indexA_[field->name()].push_back(field); });
  }
  const auto found = indexA_.find(name);
  return found == indexA_.end() ? nullptr : &found->second;
}

WorldField* WorldPlayer::fieldANamed(const char* name)
{
  const std::vector<WorldField*>* fields = fieldsANamed(name);
  // A vector exists only after a push_back, so front is never taken on an empty one.
  return fields ? fields->front() : nullptr;
}

void WorldPlayer::initNew()
{
  // Worlds 3 and 7 start with levelling enabled at level 1 and everything else zero; world 1
  // likewise gets enabled at index 0 and level 1. currentWorld and visited5 are not touched.
  for (std::int32_t* block : {world3, world7}) {
    std::fill(block, block + blockSize, 0);
    block[enabledIndex] = 1;
    block[levelIndex] = 1;
  }
  std::fill(world1, world1 + world1Size, 0);
  world1[0] = 1;
  world1[w1LevelIndex] = 1;
}

void WorldPlayer::newGame()
{
  // A new game resets the visit counts, the answer history, world 1's entry counts and the current
  // world. Levels, statuses, datasets and answer totals are kept.
  world1[w1VisitedIndex] = 0;
  world3[visitedIndex] = 0;
  visited5 = 0;
  world7[visitedIndex] = 0;
  emptyHistory();
  for (int level = 0; level < 4; ++level)
    world1[entryCountBase + level] = 0;
  currentWorld = 0;
}

OMWord WorldPlayer::newGameMethod(OMWord)
{
  newGame();
  return 1;
}

void WorldPlayer::setProperty(const char* name, const char* text)
{
  if (!name) return;
  // List A is searched first, so a name present in both lists sets only the A field.
  if (WorldField* field = fieldANamed(name)) {
    field->fromText(text);
  } else if (WorldField* bound = findWorldField(fieldsB_, name)) {
    // These read a world word from the argument stack: none here means the current world.
    clearScriptArgs();
    bound->fromText(text);
  }
}

// An empty or null word means the current world. Any other word goes through worldIdFromName,
// which gives 11, 12 or 0, and blockOf has no block for any of these.
int WorldPlayer::worldOf(const char* word) const
{
  return word && *word ? worldIdFromName(word) : currentWorld;
}

std::int32_t* WorldPlayer::blockOf(int world)
{
  switch (world) {
    case 1:
      return world1;
    case 3:
      return world3;
    case 7:
      return world7;
    default:
      return nullptr;
  }
}

int WorldPlayer::currentLevelOf(int world)
{
  std::int32_t* block = blockOf(world);
  if (!block) return 0;
  // World 1 keeps its level at index 27, the other blocks at 5; an out-of-range stored level reads
  // as 0.
  const int level = block[world == 1 ? w1LevelIndex : levelIndex];
  return isLevel(level) ? level : 0;
}

int WorldPlayer::levelOf(int world, const char* word)
{
  // A given word is read as a number whatever the world, so "3" gives 3 and "7" gives 0.
  if (!word || !*word) return currentLevelOf(world);
  const int level = decimalValueOf(word);
  return isLevel(level) ? level : 0;
}

void WorldPlayer::emptyHistory()
{
  for (int i = 0; i < historyLimit; ++i)
    world1[historyBase + i] = 0;
  world1[historyLengthIndex] = 0;
}

// Keeps the last 20 answers, oldest first, with 1 for correct and 0 for incorrect.
void WorldPlayer::appendAnswer(int correct)
{
  std::int32_t& length = world1[historyLengthIndex];
  if (length < 0 || length > historyLimit) length = 0;  // a damaged length starts over
  if (length < historyLimit) {
    world1[historyBase + length] = correct;
    ++length;
    return;
  }
  // When the history is full the oldest entry drops: entries 2 to 20 move to 1 to 19, the new
  // answer goes to 20, and the length stays 20.
  for (int i = 1; i < historyLimit; ++i)
    world1[historyBase + i - 1] = world1[historyBase + i];
  world1[historyBase + historyLimit - 1] = correct;
}

OMWord WorldPlayer::autoLevel(OMWord)
{
  // Worlds 3 and 7 pass their current level at once and move up if enabled. World 1 is judged from
  // its answer history with the levelling row.
  const int world = worldOf(popScriptArg());
  std::int32_t* block = blockOf(world);
  const int level = currentLevelOf(world);
  if (!block || !level) return 1;
  if (world != 1) {
    block[statusBase + level - 1] = passed;
    if (block[enabledIndex] && level < 4) block[levelIndex] = level + 1;
    return 1;
  }
  const std::int32_t* row = levellingRowOf(1);
  const int needPaired = row[0], needCorrect = row[1], failBelow = row[2], window = row[3];
  int length = world1[historyLengthIndex];
  if (length < 0 || length > historyLimit) length = 0;
  int correct = 0, paired = 0, examined = 0;
  // Walks from the newest answer back. It stops once needCorrect correct answers are found or
  // window answers have been examined. A correct answer counts as paired when the answer before it
  // was also correct, or when it is the oldest.
  for (int entry = length; entry >= 1; --entry) {
    if (correct >= needCorrect || examined >= window) break;
    if (world1[historyBase + entry - 1] == 1) {
      ++correct;
      if (entry == 1 || world1[historyBase + entry - 2] == 1) ++paired;
    }
    ++examined;
  }
  // With row {2, 3, 1, 5} and history 1,0,1,1,1, entries 5, 4 and 3 give 3 correct and 2 paired,
  // so level 2 passes and becomes 3 when enabled. Either outcome empties the history, so the next
  // level is judged only by its own answers.
  if (correct == needCorrect && paired >= needPaired) {
    world1[w1StatusBase + level - 1] = passed;
    if (world1[enabledIndex] && level < 4) world1[w1LevelIndex] = level + 1;
    emptyHistory();
  } else if (examined == window && correct < failBelow) {
    world1[w1StatusBase + level - 1] = failed;
    if (world1[enabledIndex] && level > 1) world1[w1LevelIndex] = level - 1;
    emptyHistory();
  }
  return 1;
}

OMWord WorldPlayer::correctGuess(OMWord)
{
  // Only world 1 keeps answer counts; any other world is ignored, though its argument is still
  // popped.
  if (worldOf(popScriptArg()) != 1) return 1;
  ++world1[correctCountIndex];
  ++world1[answerCountIndex];
  // The overall totals always grow; the per-level totals grow only while the current level is
  // valid.
  if (const int level = currentLevelOf(1)) {
    ++world1[levelCorrectBase + level - 1];
    ++world1[levelAnswersBase + level - 1];
  }
  appendAnswer(1);
  return 1;
}

OMWord WorldPlayer::incorrectGuess(OMWord)
{
  if (worldOf(popScriptArg()) != 1) return 1;
  ++world1[answerCountIndex];
  if (const int level = currentLevelOf(1)) ++world1[levelAnswersBase + level - 1];
  appendAnswer(0);
  return 1;
}

// ---- world-bound fields ----------------------------------------------------------------------

OMWord WorldPlayer::getName(OMWord buffer)
{
  writeText(buffer, name_.c_str());
  return 1;
}

OMWord WorldPlayer::setNameText(OMWord text)
{
  // Cut to maxTextLength bytes, so the name written back stays one line.
  name_ = fieldTextOf(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord WorldPlayer::getAutoLevelingEnabled(OMWord buffer)
{
  std::int32_t* block = blockOf(worldOf(popScriptArg()));
  return getSlot(buffer, block ? &block[enabledIndex] : nullptr, "");
}

OMWord WorldPlayer::setAutoLevelingEnabled(OMWord text)
{
  std::int32_t* block = blockOf(worldOf(popScriptArg()));
  return setSlot(block ? &block[enabledIndex] : nullptr, numberOf(text));
}

std::int32_t* WorldPlayer::datasetSlot()
{
  const int world = worldOf(popScriptArg());
  std::int32_t* block = blockOf(world);
  // Pops the world word first, then the level word; an empty level word means that world's current
  // level.
  const int level = levelOf(world, popScriptArg());
  if (!block || !level) return nullptr;
  return &block[(world == 1 ? w1DatasetBase : datasetBase) + level - 1];
}

OMWord WorldPlayer::getCurrentDataset(OMWord buffer)
{
  return getSlot(buffer, datasetSlot(), "");
}

OMWord WorldPlayer::setCurrentDataset(OMWord text)
{
  return setSlot(datasetSlot(), numberOf(text));
}

OMWord WorldPlayer::getCurrentLevel(OMWord buffer)
{
  const int world = worldOf(popScriptArg());
  std::int32_t* block = blockOf(world);
  if (!block) return getSlot(buffer, nullptr, "0");
  const int level = currentLevelOf(world);
  if (!level) return getSlot(buffer, nullptr, "");
  writeNumber(buffer, level);
  return 1;
}

OMWord WorldPlayer::setCurrentLevel(OMWord text)
{
  const int world = worldOf(popScriptArg());
  std::int32_t* block = blockOf(world);
  // Only the low 8 bits count, as a signed byte: 257 becomes 1 and sets level 1, while 5 is
  // refused with 0.
  const int level = static_cast<std::int8_t>(numberOf(text));
  if (!block || !isLevel(level)) return 0;
  std::int32_t& current = block[world == 1 ? w1LevelIndex : levelIndex];
  // Changing world 1's level empties its history, so autoLevel never judges a level by answers
  // given at another.
  if (world == 1 && current != level) emptyHistory();
  current = level;
  return 1;
}

std::int32_t* WorldPlayer::levelColorSlot()
{
  const char* word = popScriptArg();
  // Here the level word comes before the world word, and an empty level word gives no slot.
  // levelOf with world 0 only reads the word as a number.
  const int level = *word ? levelOf(0, word) : 0;
  const int world = worldOf(popScriptArg());
  std::int32_t* block = blockOf(world);
  if (!block || !level) return nullptr;
  return &block[(world == 1 ? w1StatusBase : statusBase) + level - 1];
}

OMWord WorldPlayer::getLevelColor(OMWord buffer)
{
  return getSlot(buffer, levelColorSlot(), "");
}

OMWord WorldPlayer::setLevelColor(OMWord text)
{
  return setSlot(levelColorSlot(), numberOf(text));
}

std::int32_t* WorldPlayer::visitedSlot()
{
  const int world = worldOf(popScriptArg());
  // World 5 has only this visit counter, kept outside the blocks.
  if (world == 5) return &visited5;
  std::int32_t* block = blockOf(world);
  if (!block) return nullptr;
  // World 1's visit count is at 41, the other blocks' at 6.
  return &block[world == 1 ? w1VisitedIndex : visitedIndex];
}

OMWord WorldPlayer::getVisitedCount(OMWord buffer)
{
  return getSlot(buffer, visitedSlot(), "0");
}

OMWord WorldPlayer::setVisitedCount(OMWord text)
{
  return setSlot(visitedSlot(), numberOf(text));
}

std::int32_t* WorldPlayer::entryCountSlot()
{
  // Only world 1 counts entries, and only at its current level; there is no level word to pop.
  if (worldOf(popScriptArg()) != 1) return nullptr;
  const int level = currentLevelOf(1);
  return level ? &world1[entryCountBase + level - 1] : nullptr;
}

OMWord WorldPlayer::getEntryCount(OMWord buffer)
{
  return getSlot(buffer, entryCountSlot(), "");
}

OMWord WorldPlayer::setEntryCount(OMWord text)
{
  return setSlot(entryCountSlot(), numberOf(text));
}

std::int32_t* WorldPlayer::levelTotalSlot(int base)
{
  if (worldOf(popScriptArg()) != 1) return nullptr;
  // Pops world then level; an empty level word means world 1's current level.
  const int level = levelOf(1, popScriptArg());
  return level ? &world1[base + level - 1] : nullptr;
}

OMWord WorldPlayer::getTotalCorrect(OMWord buffer)
{
  return getSlot(buffer, levelTotalSlot(levelCorrectBase), "");
}

OMWord WorldPlayer::setTotalCorrect(OMWord text)
{
  // Cut to a signed 16-bit value before storing: 70000 is stored as 4464.
  return setSlot(levelTotalSlot(levelCorrectBase), static_cast<std::int16_t>(numberOf(text)));
}

OMWord WorldPlayer::getTotalGuesses(OMWord buffer)
{
  return getSlot(buffer, levelTotalSlot(levelAnswersBase), "");
}

OMWord WorldPlayer::setTotalGuesses(OMWord text)
{
  return setSlot(levelTotalSlot(levelAnswersBase), static_cast<std::int16_t>(numberOf(text)));
}

// ---- the data-file record ---------------------------------------------------------------------

bool WorldPlayer::write(FILE* file)
{
  // The raw order, current world, world 3, world 5's count, world 7 and then world 1, must match
  // read's order byte for byte.
  unsigned char raw[rawSize];
  unsigned char* at = raw;
  encodeBlock(at, &currentWorld, 1);
  encodeBlock(at, world3, blockSize);
  encodeBlock(at, &visited5, 1);
  encodeBlock(at, world7, blockSize);
  encodeBlock(at, world1, world1Size);
  bool written = std::fwrite(raw, 1, sizeof raw, file) == sizeof raw;
  char value[WorldField::textSize];
  fieldsA_.forEach([&](WorldField* field) {
    if (!field->saved()) return;
    // A field without a getter leaves the buffer empty, so its value line is written empty.
    value[0] = '\0';
    field->toText(value);
    // written keeps any earlier failure while later fields are still written; a failed name line
    // skips its value line.
    written = writeLine(file, field->name()) && writeLine(file, value) && written;
  });
  for (const auto& [name, text] : kept_)
    written = writeLine(file, name.c_str()) && writeLine(file, text.c_str()) && written;
  return writeLine(file, playerEnd) && written;
}

namespace {

// recordBeginsAt and readPairLines assume records begin with exactly this many raw bytes.
static_assert(WorldPlayer::rawSize == recordBlockBytes);

bool oneByteApart(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  std::size_t differ = 0;
  // Counting stops at the second difference: "WS1Level" and "WS2Level" are one byte apart, equal
  // texts are not, and texts of different lengths never are.
  for (std::size_t i = 0; i < a.size() && differ < 2; ++i)
    differ += a[i] != b[i];
  return differ == 1;
}

}  // namespace

WorldPlayer::ReadResult WorldPlayer::read(FILE* file)
{
  ReadResult result;
  readBlock(file, &currentWorld, 1);
  readBlock(file, world3, blockSize);
  readBlock(file, &visited5, 1);
  readBlock(file, world7, blockSize);
  readBlock(file, world1, world1Size);
  kept_.clear();
  // Fields are taken by name, in whatever order they stand; a field the record lacks keeps its
  // value (a file written before the field existed). Pairs that name no field of the record
  // (a field that scripts add later in the run, or that another version of them added) are
  // kept as they are, for the record as written again. A name that stands twice (a script's
  // field named as one of the schema) gives its values to its fields in order, and keeps what
  // is left over. Lines that ran out of step (a line lost or doubled) are put back in step
  // without the one line that does not fit; the record ends at its marker or where the next
  // record begins, whatever its lines hold.
  const PairLines block = readPairLines(file, playerEnd);
  bool dropped = false;
  // Names are judged against list A alone, so pairsOf can put lines back in step around the schema
  // and the templates.
  const std::vector<DataPair> pairs = pairsOf(
      block, [this](const std::string& name) { return kindOf(fieldANamed(name.c_str())); },
      &dropped);
  result.complete = block.ended;
  result.damaged = dropped || !block.inStep || block.markerLost;
  std::unordered_map<std::string_view, std::size_t> given;  // values given, by field name
  std::vector<const DataPair*> strays;  // pairs that found no field of their own
  for (const DataPair& pair : pairs) {
    result.damaged = result.damaged || !pair.nameWhole || !pair.valueWhole;
    const std::vector<WorldField*>* fields = fieldsANamed(pair.name.c_str());
    // A name line that held a NUL byte names a field only where raw bytes ran into the name.
    if (!pair.nameWhole && !fields) continue;
    // use counts values already given under this name. With two fields named x, the first pair
    // goes to field 0, the second to field 1, and a third becomes a stray that is kept.
    const std::size_t use = fields ? given[fields->front()->name()]++ : 0;
    if (fields && use < fields->size()) {
      (*fields)[use]->fromText(pair.value.c_str());
    } else if (!fields && findWorldField(fieldsB_, pair.name.c_str())) {
      // Never written as lines, but a record made by hand may hold them.
      setProperty(pair.name.c_str(), pair.value.c_str());
    } else {
      strays.push_back(&pair);
    }
  }
  // Counting, not reading, given: operator[] would add the name.
  const bool nameGiven = given.count(playerNameField) > 0;
  // A name of a field of the schema changed by a byte (the field it lacks; the name may then be
  // another field's) lost that value: the file is damaged, and the changed pair is not kept.
  for (const DataPair* stray : strays) {
    // The end marker in a name's place, from lines put back in step, would end the record.
    if (isChangedName(stray->name, given) || stray->name == playerEnd)
      result.damaged = true;
    else
      kept_.emplace_back(fieldTextOf(stray->name.c_str()), fieldTextOf(stray->value.c_str()));
  }
  // A record without its name lost a value: the file is damaged, and the next record is read
  // all the same.
  if (result.complete && !nameGiven) result.damaged = true;
  result.named = nameGiven;
  return result;
}

bool WorldPlayer::isChangedName(const std::string& stray,
                                const std::unordered_map<std::string_view, std::size_t>& given)
{
  // Only the schema's fields are in every record this game writes; a field that scripts add
  // may have had another name in another version of them.
  int position = 0;
  const auto lackedAndNear = [&](WorldField* field) {
    // position advances on every call, so it counts list places and stops matching once it passes
    // the schema fields. A stray "WS1Levek" is a changed name only while WS1Level was given no
    // value.
    return position++ < schemaFieldCount_ && given.count(field->name()) == 0 &&
           oneByteApart(field->name(), stray);
  };
  return fieldsA_.firstThat(lackedAndNear) != nullptr;
}

// Raw state and kept pairs are copied directly. Field values go through text, matched by name and
// by how often that name has come up, as read does.
void WorldPlayer::copyStateFrom(WorldPlayer& other)
{
  currentWorld = other.currentWorld;
  std::copy(other.world3, other.world3 + blockSize, world3);
  visited5 = other.visited5;
  std::copy(other.world7, other.world7 + blockSize, world7);
  std::copy(other.world1, other.world1 + world1Size, world1);
  kept_ = other.kept_;
  // Fields of one name take the values of the other's fields of that name in order.
  std::unordered_map<std::string_view, std::size_t> taken;
  char value[WorldField::textSize];
  other.fieldsA_.forEach([&](WorldField* field) {
    const std::vector<WorldField*>* own = fieldsANamed(field->name());
    const std::size_t use = own ? taken[own->front()->name()]++ : 0;
    // A field of the other player whose name this player lacks, or has fewer times, is skipped.
    if (!own || use >= own->size()) return;
    value[0] = '\0';
    field->toText(value);
    (*own)[use]->fromText(value);
  });
}

void WorldPlayer::clearFieldValues()
{
  // Every A field gets an empty text, the name included. Emptying kept pairs means a following
  // write holds only the fields; the raw blocks keep their values.
  fieldsA_.forEach([](WorldField* field) { field->fromText(""); });
  kept_.clear();
}
