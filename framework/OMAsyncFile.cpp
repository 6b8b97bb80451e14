/*
 * Runs open, read and write requests on a file through the file system found for its path, either
 * at once on the caller's thread or on a worker thread started by the first asynchronous request.
 * A request is stored in request; perform runs it and complete turns the file system's results
 * into status and advances position. The done event is signalled whenever no request is in flight:
 * post resets it and the worker sets it again, so isBusy polls it and waitDone blocks on it. Read,
 * write, seek and info refuse with busyStatus while a request is still running.
 */
#include "framework/OMAsyncFile.h"

#include <cstdint>

#include "framework/OMFileSystem.h"
#include "framework/OMPlainFileSystem.h"
#include "framework/OMQueriedFile.h"

OMAsyncFile::OMAsyncFile(const char* path, int openFlags, int permission, bool async)
    : openFlags(openFlags), permission(permission)
{
  // A null or empty path, or one no file system claims, leaves the object without events, so
  // isBusy reports false and waitDone returns at once.
  if (!path || !*path) return;
  fileSystem = fileSystemFor(path);
  if (!fileSystem) return;
  this->path = path;
  notPlain = fileSystem != &OMPlainFileSystem::instance();
  doneEvent_ = omsys::createEvent(true, true);
  requestEvent_ = omsys::createEvent(false, false);
  request = requestOpen;
  if (async) {
    post();
    return;
  }
  // A synchronous open runs here, and complete sets status before the constructor returns.
  fileSystem->open(*this);
  complete();
}

OMAsyncFile::~OMAsyncFile()
{
  // First waits out any request in flight, then resets the done event so that the second wait
  // blocks until the worker has seen the quit request; without the reset it would return at once
  // and the join could wait on a running loop.
  if (thread_) {
    omsys::waitEvent(doneEvent_, false);
    omsys::resetEvent(doneEvent_);
    request = requestQuit;
    omsys::setEvent(requestEvent_);
    omsys::waitEvent(doneEvent_, false);
    omsys::joinThread(thread_);
  }
  if (doneEvent_) omsys::closeEvent(doneEvent_);
  if (requestEvent_) omsys::closeEvent(requestEvent_);
  // Closes only an opened file whose file system is still installed.
  if (handle != -1 && isFileSystemInstalled(fileSystem)) fileSystem->close(*this);
}

void OMAsyncFile::workerMain(void* file)
{
  auto* self = static_cast<OMAsyncFile*>(file);
  for (;;) {
    // Sleeps until post or the destructor sets the request event; request is read only after
    // waking.
    omsys::waitEvent(self->requestEvent_, false);
    if (self->request == requestQuit) {
      omsys::setEvent(self->doneEvent_);
      return;
    }
    self->perform();
    self->complete();
    omsys::setEvent(self->doneEvent_);
  }
}

void OMAsyncFile::perform()
{
  switch (request) {
    case requestOpen:
      fileSystem->open(*this);
      break;
    case requestRead:
      fileSystem->read(*this);
      break;
    case requestWrite:
      fileSystem->write(*this);
      break;
    default:
      break;
  }
}

void OMAsyncFile::complete()
{
  switch (request) {
    case requestOpen:
      // An open fails when either the handle or the size came back as -1.
      status = handle == -1 || size == -1 ? failed : ok;
      if (status == ok) {
        // The low two bits of openFlags: 0 or 3 give readable only, 1 writable only, 2 both.
        readable = (openFlags & 3) != 1;
        writable = (openFlags & 3) == 1 || (openFlags & 3) == 2;
      }
      break;
    case requestRead:
      status = lastRead == -1 ? failed : ok;
      // Position advances by the bytes actually moved, and only on success.
      if (status == ok) position += lastRead;
      break;
    case requestWrite:
      status = lastWritten == -1 ? failed : ok;
      if (status == ok) position += lastWritten;
      break;
    default:
      break;
  }
  // Cleared for every request, including unknown ones.
  busy = false;
}

void OMAsyncFile::post()
{
  // The worker starts with the first request it has to run: a file only ever used at once (a
  // query, a load from the cache) costs no thread, which a script's loop over files would
  // otherwise start and stop by the thousand.
  if (!thread_) thread_ = omsys::startThread(&OMAsyncFile::workerMain, this);
  // Without a worker the request is dropped and reported failed.
  if (!thread_) {
    status = failed;
    return;
  }
  busy = true;
  status = busyStatus;
  // The done event is reset before the worker is woken, so isBusy is already true when post
  // returns.
  omsys::resetEvent(doneEvent_);
  omsys::setEvent(requestEvent_);
}

bool OMAsyncFile::isBusy() const
{
  return doneEvent_ && !omsys::waitEvent(doneEvent_, true);
}

void OMAsyncFile::waitDone() const
{
  if (doneEvent_) omsys::waitEvent(doneEvent_, false);
}

bool OMAsyncFile::read(void* buffer, std::int32_t length, std::int32_t* count, bool async)
{
  if (isBusy()) {
    status = busyStatus;
    return false;
  }
  // The request and a lastRead of -1 are recorded before validation, so a refused read leaves no
  // stale count behind.
  request = requestRead;
  lastRead = -1;
  readBuffer = buffer;
  readLength = length;
  if (handle == -1 || !readable || length < 0) {
    status = failed;
    return false;
  }
  // An asynchronous read always returns false; the caller learns the result from status once
  // isBusy turns false.
  if (async) {
    post();
    return false;
  }
  fileSystem->read(*this);
  complete();
  if (count) *count = lastRead;
  return status == ok;
}

bool OMAsyncFile::write(const void* buffer, std::int32_t length, std::int32_t* count, bool async)
{
  if (isBusy()) {
    status = busyStatus;
    return false;
  }
  request = requestWrite;
  // Any cached query of this path is dropped before its contents change.
  forgetQueriedFile(path.c_str());
  lastWritten = -1;
  writeBuffer = buffer;
  writeLength = length;
  if (handle == -1 || !writable || length < 0) {
    status = failed;
    return false;
  }
  if (async) {
    post();
    return false;
  }
  fileSystem->write(*this);
  complete();
  if (count) *count = lastWritten;
  return status == ok;
}

bool OMAsyncFile::seek(std::int32_t offset, int whence)
{
  if (isBusy()) {
    status = busyStatus;
    return false;
  }
  if (handle == -1 || (whence != 0 && whence != 1)) {
    status = failed;
    return false;
  }
  // Whence 0 is absolute and 1 relative; the sum is taken in 64 bits so that, for example,
  // position 2147483647 plus 1 is refused rather than wrapping.
  const std::int64_t target = whence == 0 ? offset : std::int64_t(position) + offset;
  if (target < INT32_MIN || target > INT32_MAX) {
    status = failed;
    return false;
  }
  position = std::int32_t(target);
  status = ok;
  return true;
}

bool OMAsyncFile::info(Info& out)
{
  if (isBusy()) {
    status = busyStatus;
    return false;
  }
  if (handle == -1) {
    status = failed;
    return false;
  }
  // A snapshot of size, position and the last read and write counts.
  out = {size, position, lastRead, lastWritten};
  status = ok;
  return true;
}
