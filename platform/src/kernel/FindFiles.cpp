// Directory listings: FindFirstFileA/FindNextFileA/FindClose. A listing is taken whole when
// the search starts, sorted by name so that it is the same every time.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/src/kernel/Codepage.h"
#include "platform/src/kernel/HandleTable.h"
#include "platform/src/kernel/ReadOnlyFiles.h"
#include "platform/src/kernel/WindowsPaths.h"

namespace omwin {
namespace {

class FindObject : public KernelObject {
 public:
  // Holds a finished listing and a cursor; each entry is handed out once, in order.
  explicit FindObject(std::vector<WIN32_FIND_DATAA> entries) : entries_(std::move(entries)) {}
  bool next(WIN32_FIND_DATAA& data)
  {
    // Once every entry is handed out, the call answers false and leaves the data unchanged.
    if (position_ >= entries_.size()) return false;
    data = entries_[position_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAA> entries_;
  std::size_t position_ = 0;
};

// "*" any run, "?" one character, without regard to case.
bool globMatches(const char* pattern, const char* name)
{
  while (*pattern) {
    if (*pattern == '*') {
      // A run of stars acts as one. A trailing star matches any rest. Otherwise every suffix of
      // the name, the empty one last, is tried against the rest of the pattern, so "a*c" matches
      // "abc" by trying "bc" and then "c".
      while (*pattern == '*')
        ++pattern;
      if (!*pattern) return true;
      for (const char* rest = name; *rest; ++rest) {
        if (globMatches(pattern, rest)) return true;
      }
      return globMatches(pattern, "");
    }
    if (!*name) return false;
    // "?" takes any one character; other characters compare after case folding through the code
    // page.
    if (*pattern != '?' && foldCp1252(*pattern) != foldCp1252(*name)) return false;
    ++pattern;
    ++name;
  }
  // The pattern is used up, so only an ended name matches: "ab" does not match "abc".
  return *name == '\0';
}

// As Windows reads patterns: "*.*" is everything, and "name.*" also finds "name".
bool patternMatches(const std::string& pattern, const std::string& name)
{
  if (pattern == "*.*" || globMatches(pattern.c_str(), name.c_str())) return true;
  // A trailing ".*" may also match names without an extension, so "readme.*" finds "readme".
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return globMatches(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

FILETIME fileTimeOf(const timespec& time)
{
  constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
  // FILETIME counts 100-nanosecond ticks from 1601. The Unix seconds are moved by the 1601 offset
  // and scaled, and the nanoseconds are added in ticks; second 0 of 1970 becomes
  // 116444736000000000.
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
      static_cast<std::uint64_t>(time.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The entry is described through stat, which follows links, and false is returned if it is gone.
// Only non-folders get a size, and the creation time is taken from st_ctim.
bool describe(const std::string& folder, const std::string& hostName, const std::string& name,
              WIN32_FIND_DATAA& data)
{
  const std::string path = folder + "/" + hostName;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  std::memset(&data, 0, sizeof data);
  if (S_ISDIR(status.st_mode)) {
    data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    data.nFileSizeLow = static_cast<DWORD>(size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  }
  if (isReadOnlyOnHost(path, status)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  data.ftCreationTime = fileTimeOf(status.st_ctim);
  data.ftLastAccessTime = fileTimeOf(status.st_atim);
  data.ftLastWriteTime = fileTimeOf(status.st_mtim);
  // Copies the terminator too; listMatches keeps only names shorter than MAX_PATH, so this fits
  // cFileName.
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
  return true;
}

std::vector<WIN32_FIND_DATAA> listMatches(const std::string& folder, const std::string& pattern,
                                          bool isDriveRoot)
{
  std::vector<std::string> hostNames;
  // A folder that cannot be opened gives an empty listing.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      hostNames.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  // Sorted by the host's UTF-8 bytes, before the names are converted, so the order is
  // case-sensitive.
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<WIN32_FIND_DATAA> entries;
  for (const auto& hostName : hostNames) {
    // At a drive root "." and ".." are dropped; in other folders they are listed like any name.
    if (isDriveRoot && (hostName == "." || hostName == "..")) continue;
    const auto name = utf8ToCp1252Exact(hostName);  // names the engine could not open are left out
    if (!name || name->size() >= MAX_PATH || !patternMatches(pattern, *name)) continue;
    WIN32_FIND_DATAA data;
    if (describe(folder, hostName, *name, data)) entries.push_back(data);
  }
  return entries;
}

}  // namespace
}  // namespace omwin

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto [folder, name] = omwin::splitFolderAndName(pattern);
  // A pattern ending in a separator names nothing to find.
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A bare pattern such as "*.txt" searches the current folder.
  const auto host = omwin::hostPathFor(folder.empty() ? "." : folder);
  struct stat status;
  if (!host || ::stat(host->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    // When the path cannot be mapped, the error already set is kept; a mapped path that is not a
    // folder gives ERROR_PATH_NOT_FOUND.
    SetLastError(host ? ERROR_PATH_NOT_FOUND : GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  // A Windows path of three characters, such as "C:\", marks a drive root.
  const bool isDriveRoot = omwin::windowsPathFor(*host).size() == 3;
  auto entries = omwin::listMatches(*host, name, isDriveRoot);
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto object = std::make_shared<omwin::FindObject>(std::move(entries));
  // The first match is handed out at once; the handle keeps the rest for FindNextFileA.
  object->next(*data);
  return omwin::HandleTable::instance().add(std::move(object));
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
  const auto object = omwin::HandleTable::instance().findAs<omwin::FindObject>(find);
  if (!object || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->next(*data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find)
{
  // Only find handles are closed here; other handles are refused.
  if (!omwin::HandleTable::instance().findAs<omwin::FindObject>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}
