/*
 * Keeps a fixed number of named text variables for scripts and stores them in a data file laid out
 * as a four-byte little-endian record count followed by fixed-size records. Loading reads as much
 * of a damaged file as it can, keeps a copy of the damaged file and marks the table damaged.
 * Saving first rereads the file, and if another object has saved since, this object's changes are
 * merged over that version. Every live object is listed for saveAll, and registerUser picks the
 * one that registered() returns. loadMRData and writeMRData copy values between the variables,
 * record 0 of the progress file and the sound flags.
 */
#include "assessment/src/RDatFile.h"

#include <io.h>
#include <omcrt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>

#include "assessment/src/AppMain.h"
#include "assessment/src/DescriptorFile.h"
#include "assessment/src/FileReport.h"
#include "assessment/src/ProgressFile.h"
#include "assessment/src/SoundFlags.h"
#include "framework/OMFileReplacement.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMSafeSave.h"
#include "framework/OMSystem.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// Lets scripts create the class by this name; create then pops its arguments.
TrinketRecord record("RDatFile", &RDatFile::create, TrinketRecord::assessmentEditionOnly);

// Bytes of the record count at the start of a data file.
constexpr std::size_t countSize = 4;
// Cells per array row: each row variable holds this many characters, one per index.
constexpr int arrayRow = 30;
// Bit of the prize flags that marks the bonus ticket; the ticket count uses the low 8 bits.
constexpr int bonusTicketBit = 0x4000;

// Each object from construction until release, so saveAll can reach every open table.
std::vector<OMRef<RDatFile>>& liveFiles()
{
  static std::vector<OMRef<RDatFile>> files;
  return files;
}

// The object chosen by registerUser; release clears it when that object goes.
OMRef<RDatFile>& registeredFile()
{
  static OMRef<RDatFile> file;
  return file;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Little-endian: the first byte is the lowest, so bytes 01 00 00 00 read as 1.
std::int32_t readInt32(const unsigned char* bytes)
{
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | bytes[1] << 8 |
                                   bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Stores value little-endian, the reverse of readInt32.
void writeInt32(unsigned char* bytes, std::int32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> 8 * i);
}

// Names the row variable that holds cells row*30 to row*30+29, for example "score" and row 2 give
// "score60to89".
std::string arrayVariable(const char* name, int row)
{
  // The last rows of the index range end past what 32 bits hold.
  const long long first = static_cast<long long>(row) * arrayRow;
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%lldto%lld", first, first + arrayRow - 1);
  return std::string(name) + suffix;
}

// How many whole, named records follow one another from a place in a file's bytes.
int wholeRecordsFrom(const unsigned char* bytes, std::size_t size, std::size_t at)
{
  // Stops at the first record that is not read whole or has an empty name, or where less than a
  // full record remains.
  int count = 0;
  for (RData record; at + RData::recordSize <= size; at += RData::recordSize, ++count) {
    if (record.readFrom(bytes + at) != RData::Reading::whole || record.name()[0] == '\0') break;
  }
  return count;
}

// Where the records of a file go on after a damaged one at a place out of step with the end
// of the file: bytes lost or added there put the next record at the first place in step with
// the end, when more whole records follow from it than in the old step. 0 when they go on in
// their step.
std::size_t recordsResumeAt(const unsigned char* bytes, std::size_t size, std::size_t at)
{
  // Bytes left over when the rest of the file is cut into records: with 5 bytes inserted at `at`,
  // this is 5, and at+5 is back in step with the end.
  const std::size_t offset = (size - at) % RData::recordSize;
  if (offset == 0) return 0;
  // Compares the records that follow the usual next place with those that follow the realigned
  // place, and takes the realigned one only when more follow from there.
  const int inStep = wholeRecordsFrom(bytes, size, at + RData::recordSize);
  return wholeRecordsFrom(bytes, size, at + offset) > inStep ? at + offset : 0;
}

// Where the first record lies: after the count, or at the start of a file that lost its count.
std::size_t firstRecordAt(const unsigned char* bytes, std::size_t size)
{
  // The count looks lost when the file is a whole number of records long, but its length less the
  // count is not.
  const bool countLost =
      (size - countSize) % RData::recordSize != 0 && size % RData::recordSize == 0;
  // Even then the file is read from its first byte only if more whole records follow from there
  // than from after the count.
  return countLost && wholeRecordsFrom(bytes, size, 0) > wholeRecordsFrom(bytes, size, countSize)
             ? 0
             : countSize;
}

int textNumber(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

// A data file's bytes, as many as any table can have had written (twice over: damage may have
// doubled them); false when it cannot be opened.
bool readFileBytes(const std::string& name, std::vector<unsigned char>& bytes)
{
  // A file that cannot be opened, missing or unreadable, gives false; load tells the two cases
  // apart.
  File file(om_fopen(name.c_str(), "rb"));
  if (!file) return false;
  // Reads at most this many bytes; anything past them is never seen.
  bytes.resize(2 * (countSize + RDatFile::maxSlots * RData::recordSize) + 1);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return true;
}

// Two records are the same when their written bytes match in every byte, name, value and time
// included.
bool sameRecord(const RData& a, const RData& b)
{
  unsigned char first[RData::recordSize];
  unsigned char second[RData::recordSize];
  a.writeTo(first);
  b.writeTo(second);
  return std::memcmp(first, second, sizeof first) == 0;
}

// Every record of a data file's bytes, read as far as it can be, past a wrong count, a damaged
// record or bytes lost or added before it; false when they are damaged: anything a save cannot
// have written.
bool readRecords(const unsigned char* bytes, std::size_t size, std::vector<RData>& records)
{
  // Parsing starts after the count, or at the first byte when firstRecordAt finds the count lost,
  // and that alone marks the file damaged.
  records.clear();
  if (size < countSize) return false;
  std::size_t at = firstRecordAt(bytes, size);
  bool whole = at == countSize;
  std::int64_t read = 0;
  while (at < size) {
    RData data;
    const RData::Reading reading = data.readFrom(bytes + at, size - at);
    // A record not read whole makes the file damaged; if the next records are out of step, reading
    // moves to where they resume without keeping this one.
    if (reading != RData::Reading::whole) {
      whole = false;
      if (const std::size_t resumed = recordsResumeAt(bytes, size, at)) {
        at = resumed;
        continue;
      }
    }
    // A record that is damaged but still readable is kept; an unreadable one is skipped, yet both
    // count towards the total checked against the stored count.
    if (reading != RData::Reading::unreadable) records.push_back(data);
    ++read;
    at += RData::recordSize;
  }
  // Whole only if no damage was seen, the last record ends exactly at the end of the file and the
  // count matches the records passed.
  return whole && at == size && read == readInt32(bytes);
}

const char* textOf(OMWord text)
{
  // A null script value reads as an empty text.
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

RDatFile::RDatFile(int slotCount, const char* fileName)
    : slots_(static_cast<std::size_t>(std::clamp(slotCount, 0, maxSlots)))
{
  // The stored name is upper-cased, so siblingName finds ".DAT" whatever case the script used.
  for (const char* c = fileName ? fileName : ""; *c; ++c)
    fileName_ += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  // The file is loaded before the object joins liveFiles, so saveAll never reaches a table that
  // has not loaded yet.
  load();
  liveFiles().emplace_back(this);
}

RDatFile::~RDatFile()
{
  // The destructor and dropWhileHeld both call release, and its guard makes the second call do
  // nothing.
  release();
}

void RDatFile::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  release();
}

void RDatFile::release()
{
  if (released_) return;
  released_ = true;
  // Saving happens while the object is still listed; afterwards it is removed from liveFiles and
  // from registeredFile.
  save();
  std::erase_if(liveFiles(),
                [this](const OMRef<RDatFile>& file) { return file.address() == this; });
  if (registeredFile().address() == this) registeredFile() = OMRef<RDatFile>();
}

std::unique_ptr<OMScriptableObject> RDatFile::create()
{
  // Arguments are popped in order: the slot count as a decimal text, then the file name.
  const int slotCount = readDecimalInteger(popScriptArg());
  const std::string fileName = popScriptArg();
  return std::make_unique<RDatFile>(slotCount, fileName.c_str());
}

void RDatFile::registerMembers()
{
  using Link = OMLinkToObj<RDatFile>;
  using X = RDatFile;
  // A missing setter or getter is passed as null, so newVar can only be written and the times and
  // sound flags can only be read.
  const auto property = [this](const char* name, Link::MemberFnWithArg set,
                               Link::MemberFnWithArg get) {
    const Link setter(this, set, 0), getter(this, get, 0);
    addProperty(name, set ? &setter : nullptr, get ? &getter : nullptr);
  };
  property("var", &X::setVar, &X::getVar);
  property("newVar", &X::setNewVar, nullptr);
  property("subVar", &X::putSubVar, &X::getSubVar);
  property("arrayVar", &X::putArrayVar, &X::getArrayVar);
  property("varTime", nullptr, &X::getVarTime);
  property("deltaTime", nullptr, &X::getDeltaTime);
  property("tickets", &X::setTickets, &X::getTickets);
  property("bonusTicket", &X::setBonusTicket, &X::getBonusTicket);
  property("sfxFlag", nullptr, &X::getSfxFlag);
  property("musicFlag", nullptr, &X::getMusicFlag);
  property("voiceFlag", nullptr, &X::getVoiceFlag);
  addMethod("dump", Link(this, &X::dumpMember));
  addMethod("incSubVar", Link(this, &X::incSubVarMember));
  addMethod("decSubVar", Link(this, &X::decSubVarMember));
  addMethod("createArray", Link(this, &X::createArrayMember));
  addMethod("loadMRData", Link(this, &X::loadMRDataMember));
  addMethod("writeMRData", Link(this, &X::writeMRDataMember));
  addMethod("registerUser", Link(this, &X::registerUserMember));
}

int RDatFile::lookup(const char* name)
{
  // As a side effect, firstFree_ is left at the first free slot for newVar to use, or -1 when the
  // table is full.
  firstFree_ = -1;
  int passed = 0;
  // Stops once every used slot has been passed, so slots after the last used one are not scanned
  // here.
  for (int i = 0; i < slotCount() && passed < usedCount_; ++i) {
    const RData& data = slots_[static_cast<std::size_t>(i)];
    if (data.isFree()) {
      if (firstFree_ < 0) firstFree_ = i;
      continue;
    }
    if (std::strcmp(data.name(), name) == 0) return i;
    ++passed;
  }
  // When the scan met no free slot before stopping, the first free slot anywhere is looked for.
  if (firstFree_ < 0) firstFree_ = findFreeSlotFrom(0);
  return -1;
}

int RDatFile::findFreeSlotFrom(int start) const
{
  for (int i = std::max(start, 0); i < slotCount(); ++i)
    if (slots_[static_cast<std::size_t>(i)].isFree()) return i;
  return -1;
}

RData* RDatFile::variable(const char* name)
{
  // A null name is never looked up and gives null.
  const int index = name ? lookup(name) : -1;
  return index < 0 ? nullptr : &slots_[static_cast<std::size_t>(index)];
}

const char* RDatFile::get(const char* name)
{
  const RData* data = variable(name);
  // A missing variable reads as the text "empty", which getSubVar and getArrayVar also return.
  return data ? data->value() : "empty";
}

bool RDatFile::set(const char* name, const char* value)
{
  // An existing variable gets the new value in place; otherwise a new slot is taken, so the table
  // may be full and the result false.
  if (RData* data = variable(name)) {
    data->setValue(value);
    return true;
  }
  return newVar(name, value);
}

bool RDatFile::newVar(const char* name, const char* value)
{
  // A name that does not fit, or one that reads as a free slot, is never stored.
  if (!name || std::strlen(name) >= RData::textSize || std::strcmp(name, "empty") == 0)
    return false;
  // Starts from the hint left by the last lookup; a hint of -1 starts at slot 0. newVar does not
  // look the name up, so setNewVar can give a name a second slot, and lookup then finds whichever
  // comes first in slot order.
  int index = findFreeSlotFrom(firstFree_);
  if (index < 0) index = findFreeSlotFrom(0);
  if (index < 0) {
    std::fprintf(stderr, "%s: all %d variables are used; \"%s\" is not stored\n",
                 fileName_.empty() ? "RDatFile" : fileName_.c_str(), slotCount(), name);
    return false;
  }
  RData& data = slots_[static_cast<std::size_t>(index)];
  data.setName(name);
  data.setValue(value);
  ++usedCount_;
  // The slot at index is now used, so this finds the next free slot after it.
  firstFree_ = findFreeSlotFrom(index);
  return true;
}

bool RDatFile::remove(const char* name)
{
  RData* data = variable(name);
  if (!data) return false;
  data->clear();
  --usedCount_;
  return true;
}

const char* RDatFile::subVar(const char* name, int position)
{
  const RData* data = variable(name);
  // Reads up to the last byte of the text; the pointer is into character_ and holds only until the
  // next call.
  if (!data || position < 0 || position >= static_cast<int>(RData::textSize)) return nullptr;
  character_[0] = data->characterAt(static_cast<std::size_t>(position));
  character_[1] = '\0';
  return character_;
}

void RDatFile::setSubVar(const char* name, int position, char c)
{
  RData* data = variable(name);
  // Writes one position less than subVar can read.
  if (!data || position < 0 || position >= static_cast<int>(RData::textSize) - 1) return;
  // A value shorter than the position is blank-padded first, so a write beyond the end of a short
  // value leaves blanks before it.
  if (std::strlen(data->value()) < static_cast<std::size_t>(position)) data->padWithBlanks();
  data->setCharacterAt(static_cast<std::size_t>(position), c);
}

void RDatFile::stepSubVar(const char* name, int position, int delta)
{
  if (position < 0 || position >= static_cast<int>(RData::textSize) - 1) return;
  RData* data = variable(name);
  // A missing variable is created empty and blank-padded, so the first step at a position starts
  // from a blank.
  if (!data) {
    if (!set(name, "")) return;
    data = variable(name);
    data->padWithBlanks();
  }
  const auto at = static_cast<std::size_t>(position);
  // Steps the character code: 'A' stepped by 1 becomes 'B'.
  setSubVar(name, position, static_cast<char>(data->characterAt(at) + delta));
}

void RDatFile::createArray(const char* name, int size, char fill)
{
  const std::string value(arrayRow, fill);
  // Rows 0 to size/30 inclusive: a size of 30 makes two rows, 60 cells.
  for (int row = 0; row <= std::max(size, 0) / arrayRow; ++row) {
    const std::string rowName = arrayVariable(name, row);
    // A row refused (the table full, the name too long) leaves no room for the ones after it.
    if (lookup(rowName.c_str()) < 0 && !newVar(rowName.c_str(), value.c_str())) return;
  }
}

std::string RDatFile::siblingName(const char* extension) const
{
  std::string name = fileName_;
  // Only the first ".DAT" is replaced: "SAVE.DAT" with ".TXT" becomes "SAVE.TXT"; a name without
  // it gets the extension added.
  const std::size_t at = name.find(".DAT");
  if (at == std::string::npos) return name + extension;
  return name.replace(at, 4, extension);
}

void RDatFile::dumpSlot(std::FILE* file, int index) const
{
  const RData& data = slots_[static_cast<std::size_t>(index)];
  const std::time_t modified = data.modified();
  // A time that localtime cannot convert prints as an empty line end.
  char when[64] = "\n";
  if (const std::tm* local = std::localtime(&modified))
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y\n", local);
  // Every slot is listed, free ones included, with its index, name, value and time.
  std::fprintf(file, " %3d) %-32s", index, data.name());
  std::fprintf(file, " = %-32s", data.value());
  std::fprintf(file, " modified %s", when);
}

bool RDatFile::dump()
{
  // Written beside the dump and put in its place whole: a full disk keeps the previous one.
  const std::string name = siblingName(".TXT");
  OMFileReplacement replacement(name);
  // Text mode, as the Windows C library writes it: the lines end CR LF.
  File file(replacement.path().empty() || replacement.isDestinationRefused()
                ? nullptr
                : om_fopen_text(replacement.path().c_str(), "wt"));
  if (!file) {
    alertBox("Unable to open dump file", 0x3000, "Alert");
    // The program ends with status 0 through its main loop: nothing more of the script runs.
    if (YThread* thread = assessmentThread()) thread->stop();
    OMProgramEnd::request(0);
    return false;
  }
  std::fprintf(file.get(), "# of used variables = %4d \n", usedCount_);
  for (int i = 0; i < slotCount(); ++i)
    dumpSlot(file.get(), i);
  // errno is cleared so the error kept afterwards comes from this flush or close.
  errno = 0;
  bool written = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  // The file is closed even when the flush failed, and both results count towards written.
  written = std::fclose(file.release()) == 0 && written;
  const int error = errno;
  if (written && replacement.commit()) return true;
  filereport::report(name,
                     "it could not be written (" +
                         (written ? replacement.whyNot() : filereport::reasonOf(error)) +
                         "), so it keeps the previous dump",
                     "Make room on the disk or make the file and its folder writable");
  return false;
}

void RDatFile::setNumber(const char* name, int value)
{
  char text[16];
  // Stores the number as decimal text, for example -3 as "-3".
  std::snprintf(text, sizeof text, "%d", value);
  set(name, text);
}

void RDatFile::loadMRData()
{
  ProgressFile& progress = ProgressFile::instance();
  // Only a progress file that was read fills the variables; otherwise they stay as they are.
  if (progress.read() != ProgressFile::ReadResult::read) return;
  setNumber("sfxFlag", soundFlag(SoundFlag::effects));
  setNumber("musicFlag", soundFlag(SoundFlag::music));
  setNumber("voiceFlag", soundFlag(SoundFlag::voice));
  setNumber("totalUsers", progress.totalUsers());
  const ProgressFile::Record& record = progress.record(0);
  for (int field = 0; field < ProgressFile::fieldCount; ++field) {
    const std::string name = ProgressFile::fieldVariable(field);
    // Fields with no variable name are left out.
    if (!name.empty()) setNumber(name.c_str(), record[static_cast<std::size_t>(field)]);
  }
  set("uName", ProgressFile::nameOf(record).c_str());
}

bool RDatFile::writeMRData()
{
  ProgressFile& progress = ProgressFile::instance();
  ProgressFile::Record& record = progress.record(0);
  // Records of the other users come from the file, never as zeros over it; so does what of
  // record 0 no variable gives.
  if (!progress.readThisRun()) progress.readOtherUsers(&record);
  setNumber("sfxFlag", soundFlag(SoundFlag::effects));
  setNumber("musicFlag", soundFlag(SoundFlag::music));
  setNumber("voiceFlag", soundFlag(SoundFlag::voice));
  for (int field = 0; field < ProgressFile::fieldCount; ++field) {
    const std::string name = ProgressFile::fieldVariable(field);
    // Every field with a variable name takes that variable's value back into record 0.
    if (!name.empty()) readFieldBack(name.c_str(), record[static_cast<std::size_t>(field)]);
  }
  // On a damaged table with uName lost, the record keeps its stored name rather than getting
  // "empty".
  if (variable("uName") || !damaged_) ProgressFile::setName(record, get("uName"));
  // Seeded from the current flags, so a variable lost from a damaged table leaves its flag
  // unchanged.
  std::int16_t flags[] = {soundFlag(SoundFlag::effects), soundFlag(SoundFlag::music),
                          soundFlag(SoundFlag::voice)};
  readFieldBack("sfxFlag", flags[0]);
  readFieldBack("musicFlag", flags[1]);
  readFieldBack("voiceFlag", flags[2]);
  setSoundFlag(SoundFlag::effects, flags[0]);
  setSoundFlag(SoundFlag::music, flags[1]);
  setSoundFlag(SoundFlag::voice, flags[2]);
  std::int16_t users = progress.totalUsers();
  readFieldBack("totalUsers", users);
  progress.setTotalUsers(users);
  return progress.write();
}

void RDatFile::readFieldBack(const char* name, std::int16_t& field)
{
  const RData* data = variable(name);
  if (!data) {
    // A damaged file may have lost the variable: the field keeps what it holds.
    if (!damaged_) field = 0;
    return;
  }
  // The field takes the low 16 bits.
  field = static_cast<std::int16_t>(DescriptorFile::toInt(data->value()));
}

void RDatFile::storePrizeFlags(int value)
{
  // The value goes into record 0's prize flags and is mirrored as the variable uPrizeFlags.
  std::int16_t& flags = ProgressFile::instance().record(0)[ProgressFile::prizeFlagsField];
  // Only the low 16 bits are kept: 0x14005 is stored as 0x4005.
  flags = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  setNumber("uPrizeFlags", flags);
}

bool RDatFile::readImage(const unsigned char* bytes, std::size_t size)
{
  std::vector<RData> records;
  const bool whole = readRecords(bytes, size, records);
  // Records beyond the slot count go into beyond_; damaged_ and base_ are set from what was read.
  takeRecords(std::move(records));
  damaged_ = !whole;
  // base_ holds the records as loaded, for mergedOver to compare changes against.
  base_ = usedRecords();
  return whole;
}

void RDatFile::load()
{
  if (fileName_.empty()) return;
  std::vector<unsigned char> bytes;
  // A missing file leaves the table empty and saves normally later; one that exists but cannot be
  // opened is never saved over.
  if (!readFileBytes(fileName_, bytes)) {
    struct _stat status;
    if (_stat(fileName_.c_str(), &status) == 0) {
      filereport::report(fileName_,
                         "it cannot be read, so it is not used and nothing is saved over it",
                         "Make it a file the program may read, then start the program again");
      saveRefused_ = true;
    }
    return;
  }
  // The bytes as read, kept so save can tell whether the file has changed since.
  synced_ = bytes;
  if (!readImage(bytes.data(), bytes.size())) keepDamagedFile();
}

void RDatFile::keepDamagedFile()
{
  damaged_ = true;
  // The copy is made at most once for each object, however often damage is found.
  if (fileName_.empty() || damageKept_) return;
  damageKept_ = true;
  std::string whyNot, dropped;
  const std::string kept = keepDamagedCopy(fileName_, siblingName(".BAD"), &whyNot, &dropped);
  if (!kept.empty()) {
    filereport::report(fileName_,
                       "it is damaged; what could be read of it is used, and the file as it "
                       "was is kept as " +
                           filereport::named(kept) + droppedCopyNote(dropped),
                       "Keep that copy: it holds whatever is missing");
    return;
  }
  // Without a copy, nothing is saved over the damaged file, since that would lose what could not
  // be read.
  saveRefused_ = true;
  filereport::report(fileName_,
                     "it is damaged, and no copy of it could be kept (" + whyNot +
                         "); what could be read of it is used, and nothing is saved over it "
                         "until the program starts again",
                     "Make room on the disk or make its folder writable, then start the "
                     "program again");
}

void RDatFile::removeSlot(int index)
{
  RData& data = slots_[static_cast<std::size_t>(index)];
  // A free slot is left alone, so usedCount_ drops only for a slot that was used.
  if (data.isFree()) return;
  data.clear();
  --usedCount_;
}

void RDatFile::renameSlot(int index, const char* name)
{
  RData& data = slots_[static_cast<std::size_t>(index)];
  // The value is copied first, so it stays the same under the new name.
  const std::string value = data.value();
  data.setName(name);
  data.setValue(value.c_str());
  // A name under which the slot reads as free takes it out of the count of used slots.
  if (data.isFree()) --usedCount_;
}

std::vector<RData> RDatFile::usedRecords() const
{
  std::vector<RData> records;
  std::copy_if(slots_.begin(), slots_.end(), std::back_inserter(records),
               [](const RData& data) { return !data.isFree(); });
  return records;
}

void RDatFile::takeRecords(std::vector<RData> records)
{
  // Every slot is cleared first, so the records fill slots from 0 in their order.
  std::fill(slots_.begin(), slots_.end(), RData());
  const std::size_t held = std::min(records.size(), slots_.size());
  std::copy_n(records.begin(), held, slots_.begin());
  usedCount_ = static_cast<int>(held);
  firstFree_ = -1;
  // Records past the slot count are kept unchanged, and save writes them back after the slots.
  beyond_.assign(records.begin() + static_cast<std::ptrdiff_t>(held), records.end());
}

std::vector<RData> RDatFile::mergedOver(std::vector<RData> theirs) const
{
  // A record is known by its name and how many records of that name come before it.
  using Key = std::pair<std::string, int>;
  // The nth record of a name gets key (name, n), so duplicate names are matched by their order.
  const auto keyed = [](const std::vector<RData>& records) {
    std::map<Key, std::size_t> keys;
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < records.size(); ++i)
      keys.emplace(Key(records[i].name(), seen[records[i].name()]++), i);
    return keys;
  };
  const std::vector<RData> mine = usedRecords();
  const std::map<Key, std::size_t> baseKeys = keyed(base_);
  const std::map<Key, std::size_t> mineKeys = keyed(mine);
  const std::map<Key, std::size_t> theirKeys = keyed(theirs);
  std::vector<bool> removed(theirs.size(), false);
  // A record in base_ that this object has dropped is taken out of theirs, even if the other
  // object changed it.
  for (const auto& [key, at] : baseKeys) {
    const auto there = theirKeys.find(key);
    if (!mineKeys.count(key) && there != theirKeys.end()) removed[there->second] = true;
  }
  std::vector<RData> added;
  for (const auto& [key, at] : mineKeys) {
    const auto was = baseKeys.find(key);
    // A record unchanged since base_ leaves theirs as it stands: the other object's edit wins.
    if (was != baseKeys.end() && sameRecord(base_[was->second], mine[at])) continue;
    const auto there = theirKeys.find(key);
    // Changed or new records replace theirs with the same key, or are appended after theirs when
    // theirs has none; for example base {a,b}, mine {a,b2}, theirs {a} gives {a,b2}.
    if (there == theirKeys.end()) {
      added.push_back(mine[at]);
    } else {
      theirs[there->second] = mine[at];
      removed[there->second] = false;
    }
  }
  std::vector<RData> merged;
  for (std::size_t i = 0; i < theirs.size(); ++i)
    if (!removed[i]) merged.push_back(theirs[i]);
  merged.insert(merged.end(), added.begin(), added.end());
  return merged;
}

bool RDatFile::save()
{
  // No name, or a file that must not be overwritten, saves nothing and returns false.
  if (fileName_.empty() || saveRefused_) return false;
  // Another object on the same file may have saved since this one read it: its changes stay,
  // and this object's own changes since then are laid over them.
  std::vector<unsigned char> now;
  // A file that cannot be read back, or is unchanged since the last sync, is written from this
  // object's records alone.
  const bool mergedIn = readFileBytes(fileName_, now) && now != synced_;
  std::vector<RData> records;
  if (mergedIn) {
    std::vector<RData> theirs;
    // The other version is used as far as it can be read, damaged or not.
    readRecords(now.data(), now.size(), theirs);
    records = mergedOver(std::move(theirs));
  } else {
    records = usedRecords();
    records.insert(records.end(), beyond_.begin(), beyond_.end());
  }
  std::vector<unsigned char> bytes(countSize);
  writeInt32(bytes.data(), static_cast<std::int32_t>(records.size()));
  for (const RData& data : records) {
    unsigned char record[RData::recordSize];
    data.writeTo(record);
    bytes.insert(bytes.end(), record, record + sizeof record);
  }
  std::string whyNot;
  // Written through the .TMP sibling, so a failure leaves the previous file in place.
  const bool saved = saveFileSafely(
      fileName_, siblingName(".TMP"),
      [&](std::FILE* out) {
        return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
      },
      &whyNot);
  if (!saved) {
    filereport::report(fileName_,
                       "it could not be saved (" + whyNot +
                           "), so it keeps its previous contents, without what changed since",
                       "Make room on the disk or make the file and its folder writable; the "
                       "program saves it again at its next change and when it ends");
    // synced_ and base_ stay as they were, so the next save still finds this object's changes.
    return false;
  }
  synced_ = std::move(bytes);
  // After a merge the slots take the merged records, so this object now sees the other's changes.
  if (mergedIn) takeRecords(std::move(records));
  base_ = usedRecords();
  return true;
}

void RDatFile::saveAll()
{
  // References whose object has gone are skipped.
  for (const OMRef<RDatFile>& file : liveFiles())
    if (file) file->save();
}

RDatFile* RDatFile::registered()
{
  // Null when no object has registered, or the registered one has been released.
  return registeredFile().get();
}

OMWord RDatFile::getVar(OMWord buffer)
{
  return writeText(buffer, get(popScriptArg()));
}

OMWord RDatFile::setVar(OMWord text)
{
  const std::string name = popScriptArg();
  // The value comes with the property and the name is popped; the script gets 1 when stored and 0
  // when refused.
  return set(name.c_str(), textOf(text)) ? 1 : 0;
}

OMWord RDatFile::setNewVar(OMWord text)
{
  const std::string name = popScriptArg();
  return newVar(name.c_str(), textOf(text)) ? 1 : 0;
}

OMWord RDatFile::getSubVar(OMWord buffer)
{
  const std::string name = popScriptArg();
  // The name is popped before the position; a missing variable or a position out of range reads as
  // "empty".
  const char* c = subVar(name.c_str(), readDecimalInteger(popScriptArg()));
  return writeText(buffer, c ? c : "empty");
}

OMWord RDatFile::putSubVar(OMWord text)
{
  const std::string name = popScriptArg();
  // Only the first character of the text is written; a missing variable is not created.
  setSubVar(name.c_str(), readDecimalInteger(popScriptArg()), textOf(text)[0]);
  return 1;
}

OMWord RDatFile::getArrayVar(OMWord buffer)
{
  const std::string name = popScriptArg();
  const int index = readDecimalInteger(popScriptArg());
  // Index 65 reads cell 5 of row 2, the variable name60to89; a negative index reads as "empty".
  const char* c =
      index < 0 ? nullptr
                : subVar(arrayVariable(name.c_str(), index / arrayRow).c_str(), index % arrayRow);
  return writeText(buffer, c ? c : "empty");
}

OMWord RDatFile::putArrayVar(OMWord text)
{
  const std::string name = popScriptArg();
  const int index = readDecimalInteger(popScriptArg());
  // The row must already exist, for example made by createArray, or nothing is written.
  if (index >= 0)
    setSubVar(arrayVariable(name.c_str(), index / arrayRow).c_str(), index % arrayRow,
              textOf(text)[0]);
  return 1;
}

OMWord RDatFile::getVarTime(OMWord buffer)
{
  const RData* data = variable(popScriptArg());
  if (!data) return writeText(buffer, "");
  const std::time_t modified = data->modified();
  const std::tm* local = std::localtime(&modified);
  char text[16] = "";
  // Month and day with no leading zeros, such as "3/14"; a missing variable or unconvertible time
  // gives "".
  if (local) std::snprintf(text, sizeof text, "%d/%d", local->tm_mon + 1, local->tm_mday);
  return writeText(buffer, text);
}

OMWord RDatFile::getDeltaTime(OMWord buffer)
{
  const RData* data = variable(popScriptArg());
  // Seconds since the variable last changed; a missing variable gives 0.
  return writeNumber(buffer, data ? static_cast<int>(om_time(nullptr) - data->modified()) : 0);
}

OMWord RDatFile::getTickets(OMWord buffer)
{
  // Only the low 8 bits of the prize flags count as tickets.
  return writeNumber(buffer,
                     ProgressFile::instance().record(0)[ProgressFile::prizeFlagsField] & 0xFF);
}

OMWord RDatFile::setTickets(OMWord text)
{
  const int flags = ProgressFile::instance().record(0)[ProgressFile::prizeFlagsField];
  // The bits above the ticket count are kept: flags 0x4005 with "7" become 0x4007.
  storePrizeFlags((flags & ~0xFF) | (textNumber(text) & 0xFF));
  return 1;
}

OMWord RDatFile::getBonusTicket(OMWord buffer)
{
  // Gives 0x4000, that is 16384, when the bonus ticket is set, and 0 otherwise.
  return writeNumber(
      buffer, ProgressFile::instance().record(0)[ProgressFile::prizeFlagsField] & bonusTicketBit);
}

OMWord RDatFile::setBonusTicket(OMWord)
{
  // Any written value sets the bit, and no member here clears it.
  storePrizeFlags(ProgressFile::instance().record(0)[ProgressFile::prizeFlagsField] |
                  bonusTicketBit);
  return 1;
}

OMWord RDatFile::getSfxFlag(OMWord buffer)
{
  return writeNumber(buffer, soundFlag(SoundFlag::effects));
}

OMWord RDatFile::getMusicFlag(OMWord buffer)
{
  return writeNumber(buffer, soundFlag(SoundFlag::music));
}

OMWord RDatFile::getVoiceFlag(OMWord buffer)
{
  return writeNumber(buffer, soundFlag(SoundFlag::voice));
}

OMWord RDatFile::dumpMember()
{
  dump();
  return 1;
}

OMWord RDatFile::incSubVarMember()
{
  const std::string name = popScriptArg();
  stepSubVar(name.c_str(), readDecimalInteger(popScriptArg()), 1);
  return 1;
}

OMWord RDatFile::decSubVarMember()
{
  const std::string name = popScriptArg();
  stepSubVar(name.c_str(), readDecimalInteger(popScriptArg()), -1);
  return 1;
}

OMWord RDatFile::createArrayMember()
{
  const std::string name = popScriptArg();
  const int size = readDecimalInteger(popScriptArg());
  // Pops the name, the size and then the fill text, of which only the first character is used.
  createArray(name.c_str(), size, popScriptArg()[0]);
  return 1;
}

OMWord RDatFile::loadMRDataMember()
{
  loadMRData();
  return 1;
}

OMWord RDatFile::writeMRDataMember()
{
  writeMRData();
  return 1;
}

OMWord RDatFile::registerUserMember()
{
  // A later registerUser call replaces the earlier choice.
  registeredFile() = OMRef<RDatFile>(this);
  return 1;
}
