/*
 * Reads and checks the current NE resource file through one shared instance. makeCurrent gets the
 * file's bytes from the file cache's in-memory image or through an async file, reads the MZ and NE
 * headers and the resource table, and walks the table into blocks. It then checks the optional
 * name table, refusing the file at the first bound that is broken. Headers and tables kept in the
 * info cache are reused instead of read, and tables read fresh are stored there once the file
 * passes. Lookups (locate, resourceTypes, resourceIds) go through findBlock. findBlock matches a
 * type by number or by name: through the name table when the table's first block is one, and
 * through the resource table's own length-prefixed names otherwise.
 */
#include "framework/OMNEFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/OMAsyncFile.h"
#include "framework/OMCachedFile.h"
#include "framework/OMIStreamDLL16InfoCache.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMResourceReport.h"
#include "framework/OMResourceType.h"
#include "framework/OMSystemCalls.h"

namespace {

// Both headers are read as 64 bytes; the NE header's offset is taken from bytes 60 to 63 of the MZ
// header.
constexpr std::size_t headerSize = 64;
// Type word of a block that marks the name table, but only when it is the resource table's first
// block.
constexpr std::uint16_t nameTableType = 0x800F;
constexpr int maxShift = 15;
// Shared by all streams; it starts armed and only resetStreams clears it.
bool armed = true;

// Little-endian 16-bit read: bytes 0x34 then 0x12 give 0x1234. The caller keeps at + 1 within the
// vector.
std::uint16_t word(const OMNEFile::Bytes& bytes, std::size_t at)
{
  return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

// Little-endian 32-bit read, low word first.
std::uint32_t longWord(const OMNEFile::Bytes& bytes, std::size_t at)
{
  return word(bytes, at) | (std::uint32_t(word(bytes, at + 2)) << 16);
}

}  // namespace

OMNEFile& OMNEFile::current()
{
  // Allocated on first use and never destroyed, so calls made while the program exits still find
  // it.
  static OMNEFile& file = *new OMNEFile;
  return file;
}

void OMNEFile::resetStreams()
{
  // The current file is forgotten first, so no file stays held while the layer is disarmed.
  current().giveUp();
  armed = false;
}

void OMNEFile::armStreams()
{
  armed = true;
}

bool OMNEFile::streamsArmed()
{
  return armed;
}

bool OMNEFile::isFile(const char* fileName) const
{
  // Case-insensitive match; an empty name_ (no current file) matches nothing.
  return fileName && !name_.empty() && omsys::compareNoCase(name_.c_str(), fileName) == 0;
}

void OMNEFile::giveUp()
{
  // Returns every member to the no-current-file state; a handle owned by the info cache is only
  // unreferenced here, while ownFile_ is released.
  name_.clear();
  valid_ = false;
  file_ = nullptr;
  ownFile_.reset();
  info_ = nullptr;
  image_ = nullptr;
  fileSize_ = 0;
  oldHeader_.clear();
  neHeader_.clear();
  table_.clear();
  nameTable_.clear();
  blocks_.clear();
  cutResources_ = 0;
  hasNameTable_ = false;
  shift_ = 0;
}

bool OMNEFile::refuse(const std::string& reason)
{
  // name_ is kept, so a later makeCurrent of the same file returns false at once without reading
  // it again. The result is always false, so callers can return it directly.
  reportRefusedResourceFile(name_, reason);
  valid_ = false;
  blocks_.clear();
  return false;
}

bool OMNEFile::makeCurrent(const char* fileName)
{
  if (!fileName || !*fileName) return false;
  // The same file again: its earlier verdict stands, valid or refused, with no re-read.
  if (isFile(fileName)) return valid_;
  giveUp();
  name_ = fileName;
  // A file that could not be opened is not current: the next lookup tries again.
  if (!open()) {
    giveUp();
    return false;
  }
  // Each check runs only if the one before it passed; checkTable sets shift_ and blocks_, which
  // checkNameTable relies on.
  valid_ = readHeaders() && checkTable() && checkNameTable();
  // Cut resources leave the file valid: they are reported once here and fail later in locate.
  if (valid_ && cutResources_ > 0) reportCutResourceFile(name_, cutResources_);
  // Only a file that passed fills the info cache, so the next makeCurrent of it skips reading its
  // headers and tables.
  if (valid_ && info_ && !info_->filled) {
    info_->oldHeader = oldHeader_;
    info_->neHeader = neHeader_;
    info_->resourceTable = table_;
    info_->nameTable = nameTable_;
    info_->filled = true;
  }
  return valid_;
}

bool OMNEFile::open()
{
  // A file held whole by the file cache is read from memory, and info_ stays null on that path.
  OMCachedFile* cached = findCachedFile(name_.c_str());
  if (cached && cached->loadedData()) {
    image_ = cached->loadedData();
    fileSize_ = cached->loadedSize();
    return true;
  }
  info_ = OMIStreamDLL16InfoCache::find(name_.c_str());
  if (!file()) return refuse("the file cannot be opened");
  fileSize_ = file_->size;
  return true;
}

OMAsyncFile* OMNEFile::file()
{
  if (image_ || name_.empty()) return nullptr;
  if (file_) return file_;
  // Reuses the handle that an earlier makeCurrent of this file left in the info cache.
  if (info_ && info_->file) {
    file_ = info_->file.get();
    return file_;
  }
  const std::string path = readPathOf(name_.c_str(), findCachedFile(name_.c_str())).value_or("");
  auto opened = std::make_unique<OMAsyncFile>(path.c_str(), omsys::readOnly, 0, false);
  if (opened->status != OMAsyncFile::ok) return nullptr;
  file_ = opened.get();
  // The info cache owns the handle when it has an entry for the file, so the handle outlives
  // giveUp; otherwise this object owns it.
  if (info_)
    info_->file = std::move(opened);
  else
    ownFile_ = std::move(opened);
  return file_;
}

std::unique_ptr<OMAsyncFile> OMNEFile::takeFile()
{
  // Opens the file first if needed. Afterwards file_ is null, so the next file() call opens the
  // file again instead of using the handle given away.
  if (!file()) return nullptr;
  file_ = nullptr;
  if (ownFile_) return std::move(ownFile_);
  return info_ ? std::move(info_->file) : nullptr;
}

bool OMNEFile::readAt(std::int64_t offset, std::int64_t length, Bytes& out)
{
  out.clear();
  // The range must lie wholly within the file: offset 60 with length 8 in a 64-byte file is
  // refused.
  if (offset < 0 || length < 0 || offset + length > fileSize_) return false;
  out.resize(std::size_t(length));
  if (image_) {
    std::memcpy(out.data(), image_ + offset, std::size_t(length));
    return true;
  }
  OMAsyncFile* source = file();
  // A short read fails just as a failed read does, because count must equal length.
  std::int32_t count = -1;
  return source && source->seek(std::int32_t(offset), 0) &&
         source->read(out.data(), std::int32_t(length), &count, false) && count == length;
}

bool OMNEFile::readHeaders()
{
  // Tables restored from the cache still go through checkTable and checkNameTable, since
  // makeCurrent runs them after this.
  if (info_ && info_->filled) {
    oldHeader_ = info_->oldHeader;
    neHeader_ = info_->neHeader;
    table_ = info_->resourceTable;
    nameTable_ = info_->nameTable;
    return true;
  }
  if (!readAt(0, headerSize, oldHeader_)) return refuse("too short for an MZ header");
  if (oldHeader_[0] != 'M' || oldHeader_[1] != 'Z') return refuse("no \"MZ\" signature");
  if (word(oldHeader_, 24) < 0x40) return refuse("relocation-table offset below 64");
  const std::uint32_t neOffset = longWord(oldHeader_, 60);
  // The NE header lies at the 32-bit offset stored in the MZ header.
  if (!readAt(neOffset, headerSize, neHeader_)) return refuse("NE header past the end");
  if (neHeader_[0] != 'N' || neHeader_[1] != 'E') return refuse("no \"NE\" signature");
  const std::uint16_t tableOffset = word(neHeader_, 0x24);
  // The table's length is the gap between its offset and the offset word at 0x26; both offsets
  // count from the NE header, as the read below does.
  const std::uint16_t tableLength = std::uint16_t(word(neHeader_, 0x26) - tableOffset);
  if (tableLength < 4) return refuse("resource table too short");
  if (!readAt(std::int64_t(neOffset) + tableOffset, tableLength, table_))
    return refuse("resource table past the end");
  return true;
}

std::uint16_t OMNEFile::tableWord(std::size_t at) const
{
  return word(table_, at);
}

std::int64_t OMNEFile::lengthInFile(std::size_t entry) const
{
  // With shift 4 and a 1000-byte file, offset word 60 gives 960 and length word 3 gives 48. The
  // end is 1008, so 8 bytes are lacking; that is under 16, so 40 is returned. If 16 or more bytes
  // were lacking, or the offset were 1000 or more, the result would be -1.
  const std::int64_t offset = std::int64_t(tableWord(entry)) << shift_;
  const std::int64_t length = std::int64_t(tableWord(entry + 2)) << shift_;
  if (offset + length <= fileSize_) return length;
  // Lengths count whole alignment units: a file whose last unit was not padded out lacks
  // less than one unit, all of it padding, and its last resource is whole.
  const std::int64_t lacking = offset + length - fileSize_;
  return offset < fileSize_ && lacking < (std::int64_t(1) << shift_) ? fileSize_ - offset : -1;
}

bool OMNEFile::isWhole(std::size_t entry) const
{
  return lengthInFile(entry) >= 0;
}

bool OMNEFile::checkTable()
{
  if (table_.size() < 4) return false;
  // The first word is the alignment shift that applies to every offset and length word in the
  // entries.
  shift_ = tableWord(0);
  if (shift_ > maxShift) return refuse("alignment shift " + std::to_string(shift_) + " too large");
  blocks_.clear();
  cutResources_ = 0;
  // Each type block has a type word at +0 and a count at +2, followed from +8 by count entries of
  // 12 bytes; a zero type word ends the walk.
  std::size_t at = 2;
  for (;;) {
    if (at + 2 > table_.size()) return refuse("resource table never ends");
    const std::uint16_t typeWord = tableWord(at);
    if (typeWord == 0) break;
    if (at + 8 > table_.size()) return refuse("type block past the resource table");
    // The name table's block holds its one entry whatever its count says; the other blocks
    // begin right after it.
    const bool nameTableBlock = at == 2 && typeWord == nameTableType;
    const std::uint16_t count = nameTableBlock ? 1 : tableWord(at + 2);
    // A block at 2 with a count of 3 needs the table to reach byte 2 + 8 + 36 = 46.
    if (at + 8 + 12 * std::size_t(count) > table_.size())
      return refuse("resource entries past the resource table");
    // A resource cut off by the end of the file is refused on its own; the name table is
    // checked when it is read.
    if (!nameTableBlock)
      for (std::size_t entry = at + 8; entry < at + 8 + 12 * std::size_t(count); entry += 12)
        if (!isWhole(entry)) ++cutResources_;
    // Blocks keep their table position, so lookups need not walk the table again.
    blocks_.push_back({typeWord, at, count});
    at += 8 + 12 * std::size_t(count);
  }
  // A table that ends before its first block holds nothing: its offset is most likely wrong.
  if (blocks_.empty()) return refuse("the resource table holds no resource");
  hasNameTable_ = blocks_.front().typeWord == nameTableType;
  if (hasNameTable_) return true;
  for (const Block& block : blocks_) {
    // A type word with the high bit clear is a table offset to a length byte followed by that many
    // name characters, and the whole name must lie within the table.
    if (block.typeWord & 0x8000) continue;
    const std::size_t nameAt = block.typeWord;
    if (nameAt >= table_.size() || nameAt + 1 + table_[nameAt] > table_.size())
      return refuse("type name runs off the resource table");
  }
  return true;
}

bool OMNEFile::checkNameTable()
{
  if (!hasNameTable_) return true;
  const Block& block = blocks_.front();
  if (block.count < 1) return refuse("name-table block without an entry");
  // The name table is read from the file only when it was not restored from the info cache.
  if (nameTable_.empty()) {
    const std::int64_t offset = std::int64_t(tableWord(block.at + 8)) << shift_;
    const std::int64_t length = lengthInFile(block.at + 8);
    if (length < 0 || !readAt(offset, length, nameTable_)) return refuse("name table past the end");
  }
  // Each entry holds a length word, a type word at +2, an id word at +4, then a zero-terminated
  // name from +6. A zero length ends the walk, and any length below 7 leaves no room for the
  // terminator.
  for (std::size_t at = 0; at + 2 <= nameTable_.size();) {
    const std::uint16_t length = word(nameTable_, at);
    if (length == 0) break;
    if (length < 7 || at + length > nameTable_.size())
      return refuse("name-table entry runs off the name table");
    if (!std::memchr(&nameTable_[at + 6], 0, length - 6))
      return refuse("name-table name without terminator");
    at += length;
  }
  return true;
}

bool OMNEFile::nameTableTypeOf(const char* name, std::uint16_t& typeWord) const
{
  for (std::size_t at = 0; at + 2 <= nameTable_.size();) {
    const std::uint16_t length = word(nameTable_, at);
    if (length == 0) break;
    // strcmp stays inside the entry because checkNameTable found a terminator in every name.
    if (std::strcmp(reinterpret_cast<const char*>(&nameTable_[at + 6]), name) == 0) {
      typeWord = word(nameTable_, at + 2);
      return true;
    }
    at += length;
  }
  return false;
}

bool OMNEFile::nameTableHolds(std::uint16_t typeWord, std::uint16_t idWord) const
{
  for (std::size_t at = 0; at + 2 <= nameTable_.size();) {
    const std::uint16_t length = word(nameTable_, at);
    if (length == 0) break;
    // The type's high bit is ignored in the comparison, but the id must match exactly.
    if ((word(nameTable_, at + 2) | 0x8000) == (typeWord | 0x8000) &&
        word(nameTable_, at + 4) == idWord)
      return true;
    at += length;
  }
  return false;
}

const OMNEFile::Block* OMNEFile::findBlock(const char* typeName) const
{
  if (!valid_ || !typeName) return nullptr;
  const char* type = typeNumber(typeName);
  if (hasNameTable_) {
    std::uint16_t wanted = 0;
    // A numbered type is looked for as its number with the high bit set.
    if (isResourceNumber(type))
      wanted = numberOfResource(type) | 0x8000;
    else if (!nameTableTypeOf(type, wanted))
      return nullptr;
    // With a name table, the first block is the name table itself, so the search starts after it.
    for (std::size_t i = 1; i < blocks_.size(); ++i)
      if (blocks_[i].typeWord == wanted) return &blocks_[i];
    return nullptr;
  }
  for (const Block& block : blocks_) {
    if (isResourceNumber(type)) {
      if (block.typeWord == (numberOfResource(type) | 0x8000)) return &block;
      continue;
    }
    if (block.typeWord & 0x8000) continue;
    // A stored name matches the wanted name's first characters of its own length.
    const std::size_t length = table_[block.typeWord];
    // A stored "ABC" of length 3 matches a wanted "ABCD" but not "AB".
    if (std::strlen(type) >= length && std::memcmp(&table_[block.typeWord + 1], type, length) == 0)
      return &block;
  }
  return nullptr;
}

bool OMNEFile::locate(int resourceId, const char* typeName, Location& location) const
{
  const Block* block = findBlock(typeName);
  if (!block) return false;
  for (std::size_t i = 0; i < block->count; ++i) {
    const std::size_t entry = block->at + 8 + 12 * i;
    // Ids are compared without their high bit. Only the first entry with that id is considered: if
    // it is empty or cut off, the lookup fails without searching further.
    if ((tableWord(entry + 6) & 0x7FFF) != resourceId) continue;
    // Because shift_ is at most 15, 0xFFFF << 15 is 2147450880, which still fits the int32.
    location.dataOffset = std::int32_t(std::int64_t(tableWord(entry)) << shift_);
    location.size = std::int32_t(std::max<std::int64_t>(lengthInFile(entry), 0));
    return location.size > 0;
  }
  return false;
}

std::vector<std::string> OMNEFile::resourceTypes() const
{
  std::vector<std::string> names;
  if (!valid_) return names;
  for (const Block& block : blocks_) {
    // A type with a standard name yields that name. With a name table, a type without one takes
    // its name-table name, if any. Without a name table, a numbered type without a standard name
    // is left out.
    const OMResTypeName standard = typeNameOf(block.typeWord & 0x7FFF);
    if (hasNameTable_) {
      if (standard.found) {
        names.push_back(standard.name);
        continue;
      }
      for (std::size_t at = 0; at + 2 <= nameTable_.size();) {
        const std::uint16_t length = word(nameTable_, at);
        if (length == 0) break;
        if (word(nameTable_, at + 2) == block.typeWord) {
          names.push_back(reinterpret_cast<const char*>(&nameTable_[at + 6]));
          break;
        }
        at += length;
      }
    } else if (block.typeWord & 0x8000) {
      if (standard.found) names.push_back(standard.name);
    } else {
      // A length-prefixed name, taken without a terminator.
      names.emplace_back(reinterpret_cast<const char*>(&table_[block.typeWord + 1]),
                         table_[block.typeWord]);
    }
  }
  return names;
}

std::vector<std::int16_t> OMNEFile::resourceIds(const char* typeName) const
{
  std::vector<std::int16_t> ids;
  const Block* block = findBlock(typeName);
  if (!block) return ids;
  for (std::size_t i = 0; i < block->count; ++i) {
    const std::uint16_t idWord = tableWord(block->at + 8 + 12 * i + 6);
    if (hasNameTable_) {
      // With a name table, ids that the table lists under this type are left out. Without one,
      // only ids with the high bit set are returned.
      if (!nameTableHolds(block->typeWord, idWord)) ids.push_back(std::int16_t(idWord & 0x7FFF));
    } else if (idWord & 0x8000) {
      ids.push_back(std::int16_t(idWord & 0x7FFF));
    }
  }
  return ids;
}
