// CreateFileA and the calls on its handles. Sharing modes and caching hints are accepted and
// not enforced: the host has no equivalent, and the callers do not depend on refusals.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>

#include <windows.h>

#include "platform/host/HostActivity.h"
#include "platform/src/kernel/AtomicFile.h"
#include "platform/src/kernel/FileObject.h"
#include "platform/src/kernel/HandleTable.h"
#include "platform/src/kernel/LastError.h"
#include "platform/src/kernel/ReadOnlyFiles.h"
#include "platform/src/kernel/WindowsPaths.h"

namespace omwin {

FileObject::~FileObject()
{
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace omwin

namespace {

std::shared_ptr<omwin::FileObject> fileFor(HANDLE handle)
{
  auto file = omwin::HandleTable::instance().findAs<omwin::FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

int accessFlags(DWORD desiredAccess)
{
  const bool read = (desiredAccess & GENERIC_READ) != 0;
  const bool write = (desiredAccess & GENERIC_WRITE) != 0;
  if (read && write) return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

bool creationFlags(DWORD disposition, int& flags)
{
  switch (disposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      return true;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      return true;
    case OPEN_EXISTING:
      return true;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      return true;
    case TRUNCATE_EXISTING:
      flags |= O_TRUNC;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Each failure path sets the last error before returning INVALID_HANDLE_VALUE; the sharing mode,
// security attributes and template handle are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
  // O_CLOEXEC keeps the descriptor out of any program started by exec.
  int flags = accessFlags(desiredAccess) | O_CLOEXEC;
  if (!fileName || !creationFlags(creationDisposition, flags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // hostPathFor sets the last error itself when it fails, so the failure is returned as it is.
  const auto host = omwin::hostPathFor(fileName);
  if (!host) return INVALID_HANDLE_VALUE;
  // Truncating dispositions count as changes even without GENERIC_WRITE, so a read-only file
  // cannot be emptied through CREATE_ALWAYS.
  const bool changes = (desiredAccess & GENERIC_WRITE) != 0 ||
                       creationDisposition == CREATE_ALWAYS ||
                       creationDisposition == TRUNCATE_EXISTING;
  if (changes && omwin::isReadOnlyHostFile(*host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // This is checked before open, because O_CREAT would make the file exist and hide whether
  // ERROR_ALREADY_EXISTS is due.
  const bool existed = ::access(host->c_str(), F_OK) == 0;
  // The mode only matters when open creates the file, and the process umask can narrow it further.
  const mode_t permission = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  const int fd = ::open(host->c_str(), flags, permission);
  if (fd < 0) {
    omwin::setLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  struct stat status;
  // The host may open a folder read-only, but Windows gives no file handle for one, so the
  // descriptor is closed and access is denied.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // On success, CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS when the file was
  // already there. Every other success clears the last error.
  const bool reportsExisting =
      existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return omwin::HandleTable::instance().add(std::make_shared<omwin::FileObject>(fd));
}

// *bytesRead is zeroed first, so a failed call reports nothing read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED)
{
  if (bytesRead) *bytesRead = 0;
  const auto object = fileFor(file);
  if (!object) return FALSE;
  DWORD total = 0;
  auto* out = static_cast<char*>(buffer);
  // The loop keeps reading until the buffer is full or end of file, so a short host read does not
  // end the call early. Interrupted reads are retried.
  while (total < bytesToRead) {
    const ssize_t done = ::read(object->descriptor(), out + total, bytesToRead - total);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      omwin::setLastErrorFromErrno(errno);
      return FALSE;
    }
    if (done == 0) break;  // end of file: success with fewer bytes
    total += static_cast<DWORD>(done);
  }
  if (bytesRead) *bytesRead = total;
  // Activity is noted only after a successful read.
  omhost::noteActivity();
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED)
{
  if (bytesWritten) *bytesWritten = 0;
  const auto object = fileFor(file);
  if (!object) return FALSE;
  DWORD total = 0;
  const auto* in = static_cast<const char*>(buffer);
  // A write that returns 0 makes no progress and is reported as a full disk. The bytes already
  // written are still given back through *bytesWritten.
  while (total < bytesToWrite) {
    const ssize_t done = ::write(object->descriptor(), in + total, bytesToWrite - total);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      omwin::setLastErrorFromErrno(done < 0 ? errno : ENOSPC);
      if (bytesWritten) *bytesWritten = total;
      return FALSE;
    }
    total += static_cast<DWORD>(done);
  }
  if (bytesWritten) *bytesWritten = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod)
{
  const auto object = fileFor(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  // Without distanceHigh, the signed 32-bit distance is widened with its sign. With it, the two
  // halves are joined: low 0xFFFFFFFF with high 0 gives 4294967295, and with high -1 it gives -1.
  std::int64_t offset = distance;
  if (distanceHigh)
    offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(*distanceHigh) << 32) |
                                       static_cast<DWORD>(distance));
  const int whence = moveMethod == FILE_CURRENT ? SEEK_CUR
                     : moveMethod == FILE_END   ? SEEK_END
                                                : SEEK_SET;
  // moveMethod is checked after whence is chosen, so values above FILE_END never reach lseek.
  if (moveMethod > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // lseek refuses a target before the start of the file, for example FILE_BEGIN with -1.
  const off_t position = ::lseek(object->descriptor(), offset, whence);
  if (position < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a negative position, as Windows reports it
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
  // Success clears the last error, so a position whose low half equals INVALID_SET_FILE_POINTER
  // can be told apart from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
  const auto object = fileFor(file);
  struct stat status;
  if (!object || ::fstat(object->descriptor(), &status) != 0) return INVALID_FILE_SIZE;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  // Only the low 32 bits are returned; the high half goes through fileSizeHigh when it is given.
  return static_cast<DWORD>(size);
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
  const auto object = fileFor(file);
  struct stat status;
  if (!object || !information || ::fstat(object->descriptor(), &status) != 0) return FALSE;
  *information = BY_HANDLE_FILE_INFORMATION{};
  information->dwFileAttributes = omwin::isReadOnlyStatus(status)
                                      ? FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY
                                      : FILE_ATTRIBUTE_ARCHIVE;
  const auto device = static_cast<std::uint64_t>(status.st_dev);
  // The 64-bit device number is folded into 32 bits by XOR of its halves. Together with the inode
  // as the file index, two handles to one file give equal identifiers.
  information->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  const auto size = static_cast<std::uint64_t>(status.st_size);
  information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  information->nFileSizeLow = static_cast<DWORD>(size);
  information->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
  const auto index = static_cast<std::uint64_t>(status.st_ino);
  information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  information->nFileIndexLow = static_cast<DWORD>(index);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName)
{
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto host = omwin::hostPathFor(fileName);
  if (!host) return FALSE;
  struct stat status;
  // Folders and read-only files are refused before unlink. If stat fails, unlink runs anyway and
  // its errno becomes the last error.
  if (::stat(host->c_str(), &status) == 0 &&
      (S_ISDIR(status.st_mode) || omwin::isReadOnlyStatus(status))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host->c_str()) != 0) {
    omwin::setLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
  // Moves delayed until reboot cannot be served and are refused outright.
  if (!existingFileName || !newFileName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto source = omwin::hostPathFor(existingFileName);
  // The target is mapped only when the source mapped, so one check covers both. The last error
  // comes from whichever mapping failed.
  const auto target = source ? omwin::hostPathFor(newFileName) : std::nullopt;
  if (!target) return FALSE;
  struct stat sourceStatus;
  // lstat makes a symbolic link count as the thing moved, not the file it points to.
  if (::lstat(source->c_str(), &sourceStatus) != 0) {
    omwin::setLastErrorFromErrno(errno);
    return FALSE;
  }
  struct stat targetStatus;
  // When both names map to the same host path, the existence check is skipped and the rename goes
  // ahead.
  if (*source != *target && ::lstat(target->c_str(), &targetStatus) == 0) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // Only a file replaces a file, and not a read-only one.
    if (S_ISDIR(targetStatus.st_mode) || S_ISDIR(sourceStatus.st_mode) ||
        omwin::isReadOnlyStatus(targetStatus)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (std::rename(source->c_str(), target->c_str()) != 0) {
    // rename cannot cross filesystems, and no copy is tried, so EXDEV is reported as
    // ERROR_NOT_SAME_DEVICE.
    if (errno == EXDEV)
      SetLastError(ERROR_NOT_SAME_DEVICE);
    else
      omwin::setLastErrorFromErrno(errno);
    return FALSE;
  }
  // With write-through, syncFolderOf is called for the target's folder, and also for the source's
  // folder when it differs. folderOf keeps the text before the last '/': "/a/b/f" gives "/a/b".
  if (flags & MOVEFILE_WRITE_THROUGH) {
    omwin::syncFolderOf(*target);
    const auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    if (folderOf(*source) != folderOf(*target)) omwin::syncFolderOf(*source);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
