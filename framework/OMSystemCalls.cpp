/*
 * Thin wrappers over the Windows C runtime and Win32 calls, so that callers get one set of calls
 * for files, listings, events, threads and module resources. Most path calls refuse a null or
 * empty path before reaching the system. Failures come back as -1, false or null. The one value
 * handed between functions is the heap start block of startThread, which runThread takes over and
 * frees.
 */
#include "framework/OMSystemCalls.h"

#include <io.h>
#include <process.h>
#include <windows.h>

#include <cstdio>

namespace omsys {

int openFile(const char* path, int flags, int permission)
{
  // A null or empty path gives -1 without calling _open.
  if (!path || !*path) return -1;
  return _open(path, flags, permission);
}

int readFileAt(int handle, std::int64_t offset, void* buffer, unsigned length)
{
  // _lseek takes a 32-bit long, so offsets above 0x7FFFFFFF are refused. For example, 0x80000000
  // gives -1. A seek that does not land on the offset fails too.
  if (offset < 0 || offset > 0x7FFFFFFF || _lseek(handle, long(offset), SEEK_SET) != offset)
    return -1;
  return _read(handle, buffer, length);
}

int writeFileAt(int handle, std::int64_t offset, const void* buffer, unsigned length)
{
  if (offset < 0 || offset > 0x7FFFFFFF || _lseek(handle, long(offset), SEEK_SET) != offset)
    return -1;
  return _write(handle, buffer, length);
}

int closeFile(int handle)
{
  return _close(handle);
}

std::int64_t fileSize(int handle)
{
  struct _stat status = {};
  if (_fstat(handle, &status) != 0) return -1;
  return status.st_size;
}

bool statPath(const char* path, PathStatus& status)
{
  // Reset first, so a failed call leaves zeros and false.
  status = PathStatus();
  if (!path || !*path) return false;
  struct _stat host = {};
  if (_stat(path, &host) != 0) return false;
  status.size = host.st_size;
  // Masking with _S_IFMT compares the whole type field, not just a single bit.
  status.directory = (host.st_mode & _S_IFMT) == _S_IFDIR;
  status.modified = host.st_mtim.tv_sec;
  return true;
}

bool removeFile(const char* path)
{
  return path && *path && om_remove(path) == 0;
}

namespace {

bool identityOf(const char* path, BY_HANDLE_FILE_INFORMATION& identity)
{
  // Access 0 opens the file only to query it. The share flags let a file held open elsewhere still
  // be queried.
  HANDLE file =
      CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &identity) != FALSE;
  CloseHandle(file);
  return known;
}

}  // namespace

bool isSameFile(const char* a, const char* b)
{
  if (!a || !*a || !b || !*b) return false;
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  // Volume serial and file index together name one file, whatever path reached it. If the first
  // path cannot be opened, the second is never tried.
  return identityOf(a, first) && identityOf(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool listDirectory(const char* pattern, std::vector<DirectoryEntry>& entries)
{
  entries.clear();
  if (!pattern) return false;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    // Only the low 32 bits of the size are kept. Entries such as "." and ".." are kept as the
    // system returns them.
    entries.push_back({found.cFileName, found.nFileSizeLow, found.dwFileAttributes});
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return true;
}

std::FILE* openStdioFile(const char* path, const char* mode)
{
  if (!path || !*path) return nullptr;
  return om_fopen(path, mode);
}

int compareNoCase(const char* a, const char* b)
{
  return _stricmp(a, b);
}

Event createEvent(bool manualReset, bool initiallySet)
{
  return CreateEventA(nullptr, manualReset, initiallySet, nullptr);
}

void setEvent(Event event)
{
  SetEvent(event);
}

void resetEvent(Event event)
{
  ResetEvent(event);
}

bool waitEvent(Event event, bool poll)
{
  // Polling waits 0 ms. A timeout or a failed wait answers false.
  return WaitForSingleObject(event, poll ? 0 : INFINITE) == WAIT_OBJECT_0;
}

void closeEvent(Event event)
{
  CloseHandle(event);
}

namespace {

struct ThreadStart {
  void (*function)(void*);
  void* argument;
};

unsigned runThread(void* start)
{
  // The start block is copied and freed before the function runs, so it is freed even if the
  // function never returns.
  const ThreadStart call = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  call.function(call.argument);
  return 0;
}

}  // namespace

Thread startThread(void (*function)(void*), void* argument)
{
  auto* start = new ThreadStart{function, argument};
  const std::uintptr_t started = _beginthreadex(nullptr, 0, &runThread, start, 0, nullptr);
  // When no thread started, nothing will free the block, so it is freed here.
  if (!started) delete start;
  return reinterpret_cast<Thread>(started);
}

void joinThread(Thread thread)
{
  if (!thread) return;
  // The handle is closed after the wait, so each thread must be joined once only.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

HRSRC findResource(HMODULE module, int resourceId, const char* type)
{
  // MAKEINTRESOURCEA turns the integer id into the pointer form the resource calls take.
  return FindResourceA(module, MAKEINTRESOURCEA(resourceId), type);
}

HGLOBAL loadResource(HMODULE module, HRSRC resource)
{
  return LoadResource(module, resource);
}

const void* lockResource(HGLOBAL loaded)
{
  return LockResource(loaded);
}

std::uint32_t sizeofResource(HMODULE module, HRSRC resource)
{
  return SizeofResource(module, resource);
}

void freeResource(HGLOBAL loaded)
{
  FreeResource(loaded);
}

}  // namespace omsys
