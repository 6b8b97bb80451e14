/*
 * Keeps the registry in one host text file and answers the Reg*A calls from it. Each Registry
 * method takes the mutex and reads the file only when its path differs from the one last loaded.
 * Keys are held in a map under their case-folded path and values under their folded name, while
 * the spellings given at creation are kept for saving. Every change rewrites the whole file at
 * once through serialise and writeFileAtomically. Handles other than the four roots are numbers
 * from openHandle, each tied to a key path. Lines the parser cannot use are written back where
 * they stood.
 */
#include "platform/src/kernel/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/src/kernel/AtomicFile.h"
#include "platform/src/kernel/Codepage.h"
#include "platform/src/kernel/WindowsPaths.h"

namespace omwin {
namespace {

// The map key: every byte goes through foldCp1252, so names that fold alike reach the same entry.
std::string folded(std::string_view text)
{
  std::string result(text);
  for (char& c : result)
    c = foldCp1252(c);
  return result;
}

// Only the predefined roots are named here; any other handle must be one that openHandle issued.
std::optional<std::string> rootName(HKEY key)
{
  switch (reinterpret_cast<std::uintptr_t>(key)) {
    case 0x80000000u:
      return "HKEY_CLASSES_ROOT";
    case 0x80000001u:
      return "HKEY_CURRENT_USER";
    case 0x80000002u:
      return "HKEY_LOCAL_MACHINE";
    case 0x80000003u:
      return "HKEY_USERS";
    default:
      return std::nullopt;
  }
}

// Joins key names, dropping empty components ("a\\\\b\\" is "a\\b").
std::string joinKey(const std::string& base, const char* subKey)
{
  // Example: base "HKEY_CURRENT_USER" with "Software\\\\App\\" gives
  // "HKEY_CURRENT_USER\\Software\\App"; a null or empty subKey gives base unchanged.
  std::string result = base;
  std::string part;
  auto flush = [&] {
    if (!part.empty()) result += "\\" + part;
    part.clear();
  };
  for (const char* c = subKey ? subKey : ""; *c; ++c) {
    if (*c == '\\')
      flush();
    else
      part += *c;
  }
  flush();
  return result;
}

// Works on the UTF-8 form: a backslash or quote gets a backslash before it and a newline becomes
// \n, so every value stays on one line. Example: a"b is written "a\"b".
std::string quoted(const std::string& text)
{
  std::string result = "\"";
  for (char c : cp1252ToUtf8(text)) {
    if (c == '\\' || c == '"') result += '\\';
    if (c == '\n') {
      result += "\\n";
      continue;
    }
    result += c;
  }
  return result + "\"";
}

// Reads a quoted text at position (just after the opening quote); null when unterminated.
std::optional<std::string> unquote(const std::string& line, std::size_t& position)
{
  // A backslash followed by n is a newline, and any other escaped character stands for itself. On
  // return, position is just past the closing quote, so the caller can read on from there.
  std::string result;
  while (position < line.size()) {
    const char c = line[position++];
    if (c == '"') return utf8ToCp1252(result);
    if (c == '\\' && position < line.size()) {
      const char escaped = line[position++];
      result += escaped == 'n' ? '\n' : escaped;
    } else {
      result += c;
    }
  }
  return std::nullopt;
}

std::string hexBytes(const std::string& bytes)
{
  // Two lowercase digits per byte, separated by commas: bytes 0x01 and 0xAB give "01,ab", and no
  // bytes give "".
  std::string result;
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i) result += ',';
    result += digits;
  }
  return result;
}

std::optional<std::string> parseHexBytes(const std::string& text)
{
  // Each item must be a single hex number of at most FF, and blanks may follow it. An empty item,
  // as in "01,,02", fails the whole text.
  std::string bytes;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const unsigned long byte = std::strtoul(item.c_str(), &end, 16);
    while (end && (*end == ' ' || *end == '\t'))
      ++end;
    if (end == item.c_str() || *end != '\0' || byte > 0xFF) return std::nullopt;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

std::string textOf(const Registry::Value& value)
{
  // Drops the terminators that stored texts carry, so the file holds only the text; parseValueLine
  // adds one back.
  std::string text = value.bytes;
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

// "name"=... or @=...; a line that does not parse is skipped, never trusted.
std::optional<Registry::Value> parseValueLine(const std::string& line)
{
  // The caller has checked that line is not empty and starts with a quote or @; @ is the unnamed
  // default value.
  Registry::Value value;
  std::size_t position = 0;
  if (line[0] == '@') {
    position = 1;
  } else {
    position = 1;
    auto name = unquote(line, position);
    if (!name) return std::nullopt;
    value.name = *name;
  }
  if (position >= line.size() || line[position] != '=') return std::nullopt;
  const std::string data = line.substr(position + 1);
  if (!data.empty() && data[0] == '"') {
    std::size_t at = 1;
    auto text = unquote(data, at);
    if (!text) return std::nullopt;
    value.type = REG_SZ;
    value.bytes = *text;
  } else if (data.rfind("dword:", 0) == 0) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(data.c_str() + 6, &end, 16);
    if (end == data.c_str() + 6 || number > 0xFFFFFFFFul) return std::nullopt;
    const auto word = static_cast<DWORD>(number);
    value.type = REG_DWORD;
    value.bytes.assign(reinterpret_cast<const char*>(&word), sizeof word);
  } else if (data.rfind("hex(", 0) == 0) {
    const auto close = data.find("):");
    if (close == std::string::npos) return std::nullopt;
    value.type = static_cast<DWORD>(std::strtoul(data.c_str() + 4, nullptr, 16));
    auto bytes = parseHexBytes(data.substr(close + 2));
    if (!bytes) return std::nullopt;
    value.bytes = *bytes;
  } else {
    return std::nullopt;
  }
  // A text, quoted or in bytes, ends at its first terminator, as a program's text is stored,
  // so that a save keeps it.
  if (value.type == REG_SZ) value.bytes = std::string(value.bytes.c_str()) + '\0';
  return value;
}

}  // namespace

Registry& Registry::instance()
{
  static Registry* const registry = new Registry;  // handles may be closed during exit
  return *registry;
}

std::string Registry::filePath()
{
  // The variable counts only when it holds an absolute path. Otherwise the file sits beside the
  // Windows folder: "/w/c/windows" gives "/w/c/registry.txt".
  const char* configured = std::getenv("OM_REGISTRY");
  if (configured && configured[0] == '/') return configured;
  const std::string windows = windowsDirectoryHost();
  return windows.substr(0, windows.rfind('/')) + "/registry.txt";
}

void Registry::loadIfNeeded()
{
  // Every caller holds mutex_. When the file cannot be read, the table stays empty, and the first
  // save writes the file at this path.
  const std::string path = filePath();
  if (path == loadedFrom_) return;
  keys_.clear();
  head_.clear();
  loadedFrom_ = path;
  if (const auto text = readWholeHostFile(path)) parse(*text);
}

namespace {

// Written first by serialise and skipped by parse, so the heading never piles up in head_.
const char fileHeading[] = "; Registry of the platform layer: one block per key, one value a line.";

}  // namespace

void Registry::parse(const std::string& text)
{
  std::stringstream in(text);
  std::string line;
  Key* current = nullptr;
  // Lines that hold no value of a key (comments, lines that do not parse, values under a key
  // line that does not) are kept where they stand: at the head, or with the block above them.
  std::vector<std::string>* kept = &head_;
  // A key line given twice merges into one entry, whose spelling is the later one.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and the heading are the file's own layout, written afresh.
    if (line.empty() || line == fileHeading) continue;
    if (line[0] == '[' && line.back() == ']') {
      const std::string path = utf8ToCp1252(line.substr(1, line.size() - 2));
      current = &keys_[folded(path)];
      current->path = path;
      kept = &current->kept;
      continue;
    }
    // A line that starts with '[' but lacks the ']' ends the current key. It and the lines after
    // it join the block above, and deleteValue counts on this.
    if (line[0] == '[') current = nullptr;
    std::optional<Value> value;
    // Value lines are parsed only under a key that parsed; elsewhere they are kept as they are.
    if (current && (line[0] == '"' || line[0] == '@')) value = parseValueLine(line);
    // A second value of one name (a key line lost or damaged ran two blocks together) leaves
    // the first its value and is kept as a line.
    if (value && current->values.emplace(folded(value->name), *value).second) continue;
    kept->push_back(line);
  }
}

std::string Registry::serialise() const
{
  // Keys come out in order of folded path and values in order of folded name. Each block is
  // written as its key line, its values, then its kept lines, so a reload puts each line back in
  // its own block.
  std::string text = std::string(fileHeading) + "\n";
  for (const std::string& line : head_)
    text += line + '\n';
  for (const auto& [folded, key] : keys_) {
    text += "\n[" + cp1252ToUtf8(key.path) + "]\n";
    for (const auto& [name, value] : key.values) {
      text += value.name.empty() ? "@" : quoted(value.name);
      text += '=';
      if (value.type == REG_SZ) {
        text += quoted(textOf(value));
      } else if (value.type == REG_DWORD && value.bytes.size() == sizeof(DWORD)) {
        DWORD word;
        std::memcpy(&word, value.bytes.data(), sizeof word);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", word);
        text += digits;
      } else {
        char type[24];
        std::snprintf(type, sizeof type, "hex(%x):", value.type);
        text += type + hexBytes(value.bytes);
      }
      text += '\n';
    }
    for (const std::string& line : key.kept)
      text += line + '\n';
  }
  return text;
}

bool Registry::save()
{
  // Writes to the path last loaded, so the table and its file stay paired.
  return writeFileAtomically(loadedFrom_, serialise());
}

std::optional<std::string> Registry::keyPath(HKEY key, const char* subKey)
{
  // Roots need no lock; an unknown handle gives null, which callers report as
  // ERROR_INVALID_HANDLE.
  std::string base;
  if (auto root = rootName(key)) {
    base = *root;
  } else {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(reinterpret_cast<std::uintptr_t>(key));
    if (found == handles_.end()) return std::nullopt;
    base = found->second;
  }
  return joinKey(base, subKey);
}

bool Registry::keyExists(const std::string& path)
{
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  const std::string wanted = folded(path);
  // keyPath always begins with a root name, so a path without a backslash is a root.
  if (wanted.find('\\') == std::string::npos) return true;  // a root
  // A key exists when it was made, or when one below it was.
  for (auto it = keys_.lower_bound(wanted);
       it != keys_.end() && it->first.compare(0, wanted.size(), wanted) == 0; ++it) {
    // Keys that start with wanted follow one another in the map. This test rejects a sibling such
    // as "...\\apple" when "...\\app" is wanted.
    if (it->first.size() == wanted.size() || it->first[wanted.size()] == '\\') return true;
  }
  return false;
}

std::pair<bool, bool> Registry::createKey(const std::string& path)
{
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  const std::string wanted = folded(path);
  // The pair is {made, saved}; an existing key is reported as saved and nothing is written.
  if (keys_.count(wanted)) return {false, true};
  keys_[wanted].path = path;
  return {true, save()};
}

std::optional<Registry::Value> Registry::value(const std::string& path, const std::string& name)
{
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  const auto key = keys_.find(folded(path));
  if (key == keys_.end()) return std::nullopt;
  const auto found = key->second.values.find(folded(name));
  if (found == key->second.values.end()) return std::nullopt;
  // Returns a copy, so RegQueryValueExA can add a terminator without changing the stored value.
  return found->second;
}

bool Registry::setValue(const std::string& path, const Value& value)
{
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  // Makes the key if it is missing and keeps an existing key's spelling. When the save fails, the
  // change still stays in memory.
  Key& key = keys_[folded(path)];
  if (key.path.empty()) key.path = path;
  key.values[folded(value.name)] = value;
  return save();
}

bool Registry::deleteValue(const std::string& path, const std::string& name)
{
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  const auto key = keys_.find(folded(path));
  if (key == keys_.end() || key->second.values.erase(folded(name)) == 0) return false;
  // A second value of the name, kept as a line, would read back as the value once this one is
  // gone. Lines after a damaged key line are another key's.
  std::vector<std::string>& kept = key->second.kept;
  // Parse skips blank lines, so every kept line has a first character.
  const auto ownLinesEnd = std::find_if(kept.begin(), kept.end(),
                                        [](const std::string& line) { return line[0] == '['; });
  kept.erase(std::remove_if(kept.begin(), ownLinesEnd,
                            [&name](const std::string& line) {
                              if (line[0] != '"' && line[0] != '@') return false;
                              const auto value = parseValueLine(line);
                              return value && folded(value->name) == folded(name);
                            }),
             ownLinesEnd);
  return save();
}

HKEY Registry::openHandle(const std::string& path)
{
  std::lock_guard lock(mutex_);
  // Each open gets a fresh number, even for a path already open, and numbers are never reused.
  const std::uintptr_t handle = nextHandle_;
  nextHandle_ += 4;
  handles_[handle] = path;
  return reinterpret_cast<HKEY>(handle);
}

bool Registry::closeHandle(HKEY key)
{
  if (rootName(key)) return true;
  std::lock_guard lock(mutex_);
  return handles_.erase(reinterpret_cast<std::uintptr_t>(key)) > 0;
}

}  // namespace omwin

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
  // The result is cleared first, so every failure leaves the caller with a null handle.
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto& registry = omwin::Registry::instance();
  const auto path = registry.keyPath(key, subKey);
  if (!path) return ERROR_INVALID_HANDLE;
  if (!registry.keyExists(*path)) return ERROR_FILE_NOT_FOUND;
  *result = registry.openHandle(*path);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition)
{
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto& registry = omwin::Registry::instance();
  const auto path = registry.keyPath(key, subKey);
  if (!path) return ERROR_INVALID_HANDLE;
  // Existence is checked before any creation, so disposition can tell an opened key from a new
  // one.
  const bool existed = registry.keyExists(*path);
  if (!existed && !registry.createKey(*path).second) return ERROR_WRITE_FAULT;
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = registry.openHandle(*path);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize)
{
  auto& registry = omwin::Registry::instance();
  // An empty subKey makes keyPath return the handle's own path; a null value name means the
  // default value "".
  const auto path = registry.keyPath(key, "");
  if (!path) return ERROR_INVALID_HANDLE;
  auto value = registry.value(*path, valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Texts always answer with their terminator.
  if ((value->type == REG_SZ || value->type == REG_EXPAND_SZ) &&
      (value->bytes.empty() || value->bytes.back() != '\0'))
    value->bytes += '\0';
  if (type) *type = value->type;
  const auto size = static_cast<DWORD>(value->bytes.size());
  if (!data) {
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
  }
  if (!dataSize) return ERROR_INVALID_PARAMETER;
  // Example: a stored "abc" with its terminator is 4 bytes, so a 3-byte buffer gets nothing,
  // *dataSize becomes 4 and the answer is ERROR_MORE_DATA.
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, value->bytes.data(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
  auto& registry = omwin::Registry::instance();
  const auto path = registry.keyPath(key, "");
  if (!path) return ERROR_INVALID_HANDLE;
  // Null data with a size of zero stores no bytes; for REG_SZ that becomes a single terminator.
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  omwin::Registry::Value value;
  value.name = valueName ? valueName : "";
  value.type = type;
  value.bytes.assign(reinterpret_cast<const char*>(data), data ? dataSize : 0);
  // Example: "ab", a terminator, then "cd" is stored as "ab" with one terminator.
  if (type == REG_SZ) {
    // Stored up to the first terminator: the file holds text.
    value.bytes = std::string(value.bytes.c_str()) + '\0';
  }
  return registry.setValue(*path, value) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
  auto& registry = omwin::Registry::instance();
  const auto path = registry.keyPath(key, "");
  if (!path) return ERROR_INVALID_HANDLE;
  // A missing key and a missing value both answer ERROR_FILE_NOT_FOUND.
  return registry.deleteValue(*path, valueName ? valueName : "") ? ERROR_SUCCESS
                                                                 : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY key)
{
  // Closing a root always succeeds; closing a handle that is unknown or already closed answers
  // ERROR_INVALID_HANDLE.
  return omwin::Registry::instance().closeHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
