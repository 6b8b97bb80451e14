#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace omwin {

// Windows keeps one read-only attribute per file; here a file is read-only when no one has
// the permission to write it. Windows then refuses to open it for writing, to empty it, to
// delete it and to put another file in its place, whoever asks; so does this layer, even for
// a user whom the host would let through.
inline bool isReadOnlyStatus(const struct stat& status)
{
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

inline bool isReadOnlyHostFile(const std::string& hostPath)
{
  struct stat status;
  return ::stat(hostPath.c_str(), &status) == 0 && isReadOnlyStatus(status);
}

// The attribute as listings and status calls report it: a file no one may write, or anything
// this user cannot write (a folder in which no file can be made).
inline bool isReadOnlyOnHost(const std::string& hostPath, const struct stat& status)
{
  return isReadOnlyStatus(status) || ::access(hostPath.c_str(), W_OK) != 0;
}

// What the Windows C library's remove and _unlink refuse with EACCES: a folder (they delete
// files only) and a read-only file.
inline bool refusesRemoval(const std::string& hostPath)
{
  struct stat status;
  return ::stat(hostPath.c_str(), &status) == 0 &&
         (S_ISDIR(status.st_mode) || isReadOnlyStatus(status));
}

}  // namespace omwin
