/*
 * Holds the one in-memory copy of the progress records and moves it to and from its file. read()
 * and readOtherUsers() both go through readImage(), which loads at most fileSize bytes and hands
 * them to parse(). parse() fills a heap copy that is copied back only when a file was there.
 * write() builds the whole image, appends what the old file held past the records, and saves it
 * through a temporary file beside it.
 */
#include "assessment/src/ProgressFile.h"

#include <omcrt.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "assessment/src/FileReport.h"
#include "assessment/src/SoundFlags.h"
#include "framework/OMSafeSave.h"

namespace {

constexpr SoundFlag headerFlags[] = {SoundFlag::effects, SoundFlag::music, SoundFlag::voice};

std::string besideProgressFile(const char* name)
{
  const std::string path = ProgressFile::path();
  // Cuts the 9 characters of tovik.dat off path() and appends name, so both files share one
  // folder.
  return path.substr(0, path.size() - std::strlen("tovik.dat")) + name;
}

// The file as far as the header and the 40 records go, or nothing when it does not open.
bool readFileStart(const std::string& path, std::vector<unsigned char>& bytes)
{
  std::FILE* file = om_fopen(path.c_str(), "rb");
  if (!file) return false;
  // Reads at most fileSize (7284) bytes, then shrinks the vector to what was read, so a short file
  // gives a short image.
  bytes.resize(ProgressFile::fileSize);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return true;
}

// What the file holds past the 40 records: another version's, kept as it is.
std::vector<unsigned char> bytesPastRecords(const std::string& path)
{
  std::vector<unsigned char> bytes;
  std::FILE* file = om_fopen(path.c_str(), "rb");
  if (!file) return bytes;
  // A file no longer than the records yields nothing to keep.
  if (std::fseek(file, static_cast<long>(ProgressFile::fileSize), SEEK_SET) == 0) {
    unsigned char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
      bytes.insert(bytes.end(), block, block + got);
  }
  std::fclose(file);
  return bytes;
}

}  // namespace

ProgressFile& ProgressFile::instance()
{
  static ProgressFile records;
  return records;
}

void ProgressFile::reset()
{
  resetSoundFlags();
  totalUsers_ = 0;
  records_ = {};
  readThisRun_ = false;
}

std::string ProgressFile::path()
{
  char folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  // GetWindowsDirectoryA answers 0 on failure and the needed size when the buffer is too small.
  // Either case leaves path empty, so the file is looked for at \tovik.dat.
  std::string path(folder, length < sizeof folder ? length : 0);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + "tovik.dat";
}

int ProgressFile::parse(const unsigned char* bytes, std::size_t size,
                        std::array<std::uint8_t, 3>& flags,
                        std::array<Record, recordCount>& records)
{
  for (std::size_t i = 0; i < flags.size() && i < size; ++i)
    flags[i] = bytes[i];
  if (size > headerSize) {
    // Only whole two-byte fields are read, capped at 40 × 91. For example, a 9-byte file gives (9
    // - 4) / 2 = 2 fields, the first two of record 0, and its odd last byte is ignored.
    const std::size_t fields =
        std::min<std::size_t>((size - headerSize) / 2, recordCount * std::size_t(fieldCount));
    const unsigned char* field = bytes + headerSize;
    for (std::size_t f = 0; f < fields; ++f, field += 2)
      records[f / fieldCount][f % fieldCount] = static_cast<std::int16_t>(field[0] | field[1] << 8);
  }
  // Counts the header bytes held, 0 to 4; read() applies only the flags among them.
  return static_cast<int>(std::min(size, headerSize));
}

int ProgressFile::readImage(std::array<std::uint8_t, 3>& flags,
                            std::array<Record, recordCount>& records)
{
  std::vector<unsigned char> bytes;
  if (!readFileStart(path(), bytes)) return -1;
  return parse(bytes.data(), bytes.size(), flags, records);
}

ProgressFile::ReadResult ProgressFile::read()
{
  std::array<std::uint8_t, 3> flags{};
  // The copy is seeded from the current records, so what the file lacks keeps its present value;
  // records_ changes only once a file was read.
  auto records = std::make_unique<std::array<Record, recordCount>>(records_);
  const int header = readImage(flags, *records);
  if (header < 0) return ReadResult::missing;
  for (std::size_t i = 0; i < flags.size() && static_cast<int>(i) < header; ++i)
    setSoundFlag(headerFlags[i], flags[i]);
  records_ = *records;
  readThisRun_ = true;
  return ReadResult::read;
}

ProgressFile::ReadResult ProgressFile::readOtherUsers(Record* first)
{
  std::array<std::uint8_t, 3> flags{};
  auto records = std::make_unique<std::array<Record, recordCount>>(records_);
  // Seeding with *first lets a short file leave it as it was; records_[0] is never touched.
  if (first) records->front() = *first;
  if (readImage(flags, *records) < 0) return ReadResult::missing;
  std::copy(records->begin() + 1, records->end(), records_.begin() + 1);
  if (first) *first = records->front();
  readThisRun_ = true;
  return ReadResult::read;
}

bool ProgressFile::write()
{
  std::vector<unsigned char> bytes(fileSize);
  for (std::size_t i = 0; i < 3; ++i)
    bytes[i] = static_cast<unsigned char>(soundFlag(headerFlags[i]));
  // Only the low byte of the count fits; for example, 300 is written as 44.
  bytes[3] = static_cast<unsigned char>(totalUsers_);
  unsigned char* field = bytes.data() + headerSize;
  for (const Record& record : records_) {
    for (const std::int16_t value : record) {
      field[0] = static_cast<unsigned char>(value);
      // Going through uint16 keeps negatives as two's complement: -2 becomes FE, then FF.
      field[1] = static_cast<unsigned char>(static_cast<std::uint16_t>(value) >> 8);
      field += 2;
    }
  }
  // This is read from the old file before it is replaced, so whatever it holds past the records
  // survives the rewrite.
  const std::vector<unsigned char> past = bytesPastRecords(path());
  bytes.insert(bytes.end(), past.begin(), past.end());
  std::string whyNot;
  const bool saved = saveFileSafely(path(), besideProgressFile("TOVIK.TMP"), [&](std::FILE* out) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  }, &whyNot);
  if (!saved)
    filereport::report(path(),
                       "it could not be saved (" + whyNot +
                           "), so it keeps its previous contents, without this session's "
                           "progress",
                       "Make room on the disk or make the Windows folder writable; the program "
                       "saves it again when the progress is next written");
  return saved;
}

std::string ProgressFile::fieldVariable(int field)
{
  static const char* const fixed[] = {"uHippoFlag1",   "uHippoFlag2", "uHippoFlag3", "uHippoFlag4",
                                      "uSealFlag1",    "uSealFlag2",  "uSealFlag3",  "uSealFlag4",
                                      "uBalloonFlags", "uPrizeFlags"};
  // Fields 0-9 have fixed names. Fields 10-81 alternate between level and prize, numbered in
  // pairs: 10 gives uPrizeAnimLevel1, 11 gives uPrizeAnimPrize1, and 81 gives uPrizeAnimPrize36.
  if (field >= 0 && field < 10) return fixed[field];
  if (field >= 10 && field < nameField) {
    char name[32];
    std::snprintf(name, sizeof name, field % 2 == 0 ? "uPrizeAnimLevel%d" : "uPrizeAnimPrize%d",
                  (field - 10) / 2 + 1);
    return name;
  }
  if (field == 89) return "uNumSeen";
  if (field == 90) return "uSayHooray";
  return "";
}

std::string ProgressFile::nameOf(const Record& record)
{
  char name[nameSize];
  for (std::size_t i = 0; i < nameSize; i += 2) {
    // Each field holds two characters, low byte first; the forced NUL at byte 13 caps the name at
    // 13 characters.
    const auto value = static_cast<std::uint16_t>(record[nameField + i / 2]);
    name[i] = static_cast<char>(value & 0xFF);
    name[i + 1] = static_cast<char>(value >> 8);
  }
  name[nameSize - 1] = '\0';
  return name;
}

void ProgressFile::setName(Record& record, const char* name)
{
  unsigned char bytes[nameSize] = {};
  const std::size_t length = name ? std::strlen(name) : 0;
  // The zero fill pads a short name and leaves byte 13 a NUL. For example, "ab" makes field 82
  // equal 'a' | 'b' << 8 and fields 83-88 zero.
  std::memcpy(bytes, name, std::min(length, nameSize - 1));
  for (std::size_t i = 0; i < nameSize; i += 2)
    record[nameField + i / 2] = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
}
