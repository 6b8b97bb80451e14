#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace omwin {

// Windows keeps "read-only" as an attribute of the file itself, which an administrator sees as
// well; the host's nearest is the owner's write permission, read from the file's mode rather
// than asked of the caller's rights (root may write anything). A folder counts as read-only
// when no file can be made in it.
inline bool isReadOnlyOnHost(const std::string& hostPath, const struct stat& status)
{
  if (S_ISDIR(status.st_mode)) return ::access(hostPath.c_str(), W_OK) != 0;
  return (status.st_mode & S_IWUSR) == 0;
}

}  // namespace omwin
