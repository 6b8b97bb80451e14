/*
 * Makes an empty new file beside the destination when constructed, under the first free name of
 * the form destination plus ".~" plus a number, for the caller to write through path(). commit
 * then moves it over the destination with replace and write-through, and the destructor deletes it
 * unless a commit succeeded. Each failure stores a reason a user can act on in whyNot_, taken from
 * the Windows error code by reasonOf.
 */
#include "framework/OMFileReplacement.h"

#include <windows.h>

namespace {

// The suffixes tried: for "a.sav" the names run from "a.sav.~0" to "a.sav.~99".
constexpr int newFileNames = 100;

std::string reasonOf(DWORD error)
{
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "a folder or a read-only file is in the way";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return "its folder does not exist";
    case ERROR_DISK_FULL:
      return "the disk is full";
    default:
      return "the disk refused it (error " + std::to_string(error) + ")";
  }
}

}  // namespace

OMFileReplacement::OMFileReplacement(std::string destination) : destination_(std::move(destination))
{
  makeNewFile();
}

OMFileReplacement::~OMFileReplacement()
{
  removeNewFile();
}

void OMFileReplacement::makeNewFile()
{
  if (destination_.empty()) {
    whyNot_ = "it has no name";
    return;
  }
  for (int n = 0; n < newFileNames; ++n) {
    const std::string candidate = destination_ + ".~" + std::to_string(n);
    HANDLE made = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
      CloseHandle(made);
      path_ = candidate;
      return;
    }
    // A name taken (by an earlier copy that was cut off) is passed over; any other refusal
    // holds for every name.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  whyNot_ = reasonOf(GetLastError());
}

bool OMFileReplacement::isDestinationRefused()
{
  // Opened for writing as it is, not emptied: a file there that cannot be is in the way.
  HANDLE existing = CreateFileA(destination_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    CloseHandle(existing);
    return false;
  }
  const DWORD error = GetLastError();
  // Only a denied open counts: a missing destination is not in the way, since the move creates it.
  if (error != ERROR_ACCESS_DENIED) return false;
  whyNot_ = reasonOf(error);
  return true;
}

bool OMFileReplacement::commit()
{
  if (path_.empty()) return false;
  if (MoveFileExA(path_.c_str(), destination_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Cleared so the destructor does not delete what is now the destination.
    path_.clear();
    return true;
  }
  whyNot_ = reasonOf(GetLastError());
  // A failed move leaves no stray new file beside the destination.
  removeNewFile();
  return false;
}

void OMFileReplacement::removeNewFile()
{
  if (path_.empty()) return;
  DeleteFileA(path_.c_str());
  path_.clear();
}
