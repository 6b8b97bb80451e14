/*
 * Loads whole files into memory or copies them to a destination, either at once on the calling
 * thread or in the background with one worker thread per entry. One registry owns every entry and
 * keeps those with background work in a list ordered by priority; a task, present only while that
 * list is non-empty, steps the first unsuspended entry on each run. Each step sets the entry's
 * next state on the caller's side, then wakes the worker through go_ to do one piece of file work
 * (open, read a chunk, write it, close), which it reports through done_. Callers find entries by
 * name without regard to case and count uses with unload.
 */
#include "framework/OMLoadedFile.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/OMApp.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMTask.h"

namespace {

constexpr std::uint32_t immediatePiece = 65536;
constexpr std::uint32_t pageSize = 4096;
// waitLoaded raises smaller chunk sizes to this while it blocks, then puts the old size back.
constexpr int waitingChunkSize = 65536;

// entries owns every entry, and an entry leaves it only through OMLoaderAccess::forget.
struct Loader {
  std::vector<std::unique_ptr<OMLoadedFile>> entries;
  // Entries with background work, lowest priority value first.
  std::vector<OMLoadedFile*> work;
  // Runs service; enterWork makes it and leaveWork drops it once work is empty.
  std::unique_ptr<OMTask> task;
  // While set, service steps nothing, but waitLoaded still drives its entry to the end.
  bool servicePaused = false;
};

Loader& loader()
{
  static Loader state;
  return state;
}

// Workers open their files one at a time.
std::mutex& openLock()
{
  static std::mutex lock;
  return lock;
}

// Rounds up to a multiple of unit: roundUp(10000, 512) is 10240.
std::uint32_t roundUp(std::uint32_t value, std::uint32_t unit)
{
  return (value + unit - 1) / unit * unit;
}

bool hasName(const char* name)
{
  return name && *name;
}

void closeHandle(HANDLE& handle)
{
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// Size of the file as reopened from disk; nullopt when it cannot be opened, which placeCopy treats
// as a size mismatch.
std::optional<std::uint32_t> fileSizeOf(const std::string& path)
{
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size;
}

}  // namespace

// What the module's free functions do to the entries.
struct OMLoaderAccess {
  // An entry the registry no longer holds is left alone; otherwise it is destroyed when owned goes
  // out of scope, which stops its worker and deletes a destination it placed.
  static void forget(OMLoadedFile* entry)
  {
    auto& entries = loader().entries;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [entry](const auto& kept) { return kept.get() == entry; });
    if (found == entries.end()) return;
    // Out of the registry first: its destructor may not find itself there again.
    std::unique_ptr<OMLoadedFile> owned = std::move(*found);
    entries.erase(found);
  }

  static OMLoadedFile* add(std::unique_ptr<OMLoadedFile> entry)
  {
    loader().entries.push_back(std::move(entry));
    return loader().entries.back().get();
  }

  // Inserts before the first entry with a larger priority value, so equal priorities keep their
  // arrival order; the first entry with work also creates the task and adds it to the app.
  static void enterWork(OMLoadedFile* entry)
  {
    Loader& l = loader();
    const auto after = std::find_if(l.work.begin(), l.work.end(), [entry](OMLoadedFile* kept) {
      return kept->priority_ > entry->priority_;
    });
    l.work.insert(after, entry);
    if (!l.task) {
      const OMLinkToFct link(&service);
      l.task = std::make_unique<OMTask>(&link, 0);
      if (OMApp* app = OMApp::instance()) app->addTask(l.task.get());
    }
  }

  // The task goes with the last entry that has work, so an idle loader runs nothing.
  static void leaveWork(OMLoadedFile* entry)
  {
    Loader& l = loader();
    std::erase(l.work, entry);
    if (l.work.empty() && l.task) {
      if (OMApp* app = OMApp::instance()) app->removeTask(l.task.get());
      l.task.reset();
    }
  }

  // One step of one entry per run: the first in priority order that is not suspended. A failed
  // entry is removed at once; a loaded one has its completion called.
  static OMWord service(OMWord)
  {
    Loader& l = loader();
    if (l.servicePaused) return 0;
    const auto ready = std::find_if(l.work.begin(), l.work.end(),
                                    [](OMLoadedFile* entry) { return entry->suspendCount_ <= 0; });
    if (ready == l.work.end()) return 0;
    OMLoadedFile* entry = *ready;
    entry->step();
    if (entry->failed_) {
      forget(entry);
    } else if (entry->loaded_) {
      entry->callCompletion();
    }
    return 0;
  }

  // Works on the calling thread; the entry starts with one use, and a failed one is removed so the
  // caller gets null.
  static OMLoadedFile* startNow(const char* name, const char* destination)
  {
    auto made = std::make_unique<OMLoadedFile>(name, destination, nullptr, 0);
    OMLoadedFile* entry = add(std::move(made));
    if (entry->isCopy())
      entry->copyAtOnce();
    else
      entry->loadAtOnce();
    if (entry->failed_) {
      forget(entry);
      return nullptr;
    }
    entry->useCount_ = 1;
    return entry;
  }

  // Counts a use, then blocks until the entry ends; if it fails, waitLoaded removes it and the
  // caller gets null.
  static OMLoadedFile* existingNow(OMLoadedFile* entry)
  {
    ++entry->useCount_;
    return OMLoadedFile::waitLoaded(entry) ? entry : nullptr;
  }

  // With start set, the first step wakes the worker to open the files and the wait blocks until it
  // has; done_ is set again since the wait took it, so the next step still passes. A failed open
  // is stepped once more so the worker leaves and is joined before the entry goes.
  static OMLoadedFile* startInBackground(const char* name, const char* destination,
                                         const OMLink* done, int priority, int start)
  {
    OMLoadedFile* entry = add(std::make_unique<OMLoadedFile>(name, destination, done, priority));
    if (!entry->startWorker()) {
      forget(entry);
      return nullptr;
    }
    enterWork(entry);
    if (start) {
      entry->step();
      omsys::waitEvent(entry->done_, false);
      omsys::setEvent(entry->done_);
      if (entry->state_ == OMLoadedFile::failed) {
        entry->step();
        forget(entry);
        return nullptr;
      }
    }
    return entry;
  }

  // Suspending raises every count; resuming lowers only counts above zero, so an entry added after
  // a suspend stays at zero rather than going negative.
  static void changeSuspension(int delta)
  {
    for (const auto& entry : loader().entries)
      if (delta > 0 || entry->suspendCount_ > 0) entry->suspendCount_ += delta;
  }

  // The entry goes only when no use and nothing pending is left; an extra unload leaves the count
  // at zero.
  static void unload(OMLoadedFile* entry)
  {
    if (entry->useCount_ > 0) --entry->useCount_;
    if (entry->useCount_ == 0 && entry->pendingCount_ == 0) forget(entry);
  }

  // An entry without background work just keeps the new value; one with work moves to its new
  // place in the list.
  static void reprioritise(OMLoadedFile* entry, int priority)
  {
    entry->priority_ = priority;
    Loader& l = loader();
    if (std::find(l.work.begin(), l.work.end(), entry) == l.work.end()) return;
    std::erase(l.work, entry);
    enterWork(entry);
  }
};

OMLoadedFile::OMLoadedFile(const char* name, const char* destination, const OMLink* done,
                           int priority)
    : completion_(cloneLink(done)),
      priority_(priority),
      name_(name ? name : ""),
      destination_(destination ? destination : "")
{
}

OMLoadedFile::~OMLoadedFile()
{
  letGoOfFiles();
}

void OMLoadedFile::dropWhileHeld()
{
  // Its worker and files go at once; its bytes stay for the streams that read them.
  letGoOfFiles();
}

// The worker is stopped before the handles it uses are closed; a destination this entry placed is
// deleted.
void OMLoadedFile::letGoOfFiles()
{
  stopWorker();
  closeFiles();
  replacement_.reset();
  if (madeDestination_) DeleteFileA(destination_.c_str());
  madeDestination_ = false;
}

// Smallest sector size times a power of two that reaches the chunk size: 512-byte sectors and a
// chunk size of 3000 give 4096; a chunk size of zero or less gives one sector.
std::uint32_t OMLoadedFile::workingChunk() const
{
  std::uint32_t chunk = sectorSize_;
  while (chunk < static_cast<std::uint32_t>(std::max(chunkSize_, 1)))
    chunk *= 2;
  return chunk;
}

bool OMLoadedFile::openFiles()
{
  const std::optional<std::string> path = findFileOnSearchPath(name_.c_str());
  // Only a full path with its drive letter is opened.
  if (path && path->size() >= 2 && std::isalpha(static_cast<unsigned char>((*path)[0])) &&
      (*path)[1] == ':')
    source_ = CreateFileA(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source_ == INVALID_HANDLE_VALUE) {
    // What was to be copied is not there: the destination stays as it is.
    if (isCopy()) dropCopy("it cannot be found or read");
    return false;
  }
  // The drive root, such as C:\, for the sector size query; if the query fails the sector size
  // stays as it was.
  const std::string root = path->substr(0, 2) + "\\";
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                        &clusters) &&
      bytesPerSector > 0)
    sectorSize_ = bytesPerSector;
  std::vector<std::uint8_t> sector(sectorSize_);
  DWORD got = 0;
  ReadFile(source_, sector.data(), sectorSize_, &got, nullptr);
  SetFilePointer(source_, 0, nullptr, FILE_BEGIN);
  size_ = GetFileSize(source_, nullptr);
  remaining_ = size_;
  if (!isCopy()) return true;
  // A copy onto its own source would empty what it copies.
  if (omsys::isSameFile(path->c_str(), destination_.c_str())) {
    std::fprintf(stderr, "\"%s\" is not copied onto itself (%s)\n", name_.c_str(),
                 destination_.c_str());
    return false;
  }
  // The copy is written to the replacement's path and reaches the destination only through
  // placeCopy.
  replacement_ = std::make_unique<OMFileReplacement>(destination_);
  if (replacement_->path().empty()) {
    dropCopy(replacement_->whyNot().c_str());
    return false;
  }
  target_ = CreateFileA(replacement_->path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return target_ != INVALID_HANDLE_VALUE;
}

// written says whether every piece went out whole; the copy is placed only when that holds and the
// file on disk has exactly the source's size. madeDestination_ then makes the destination this
// entry's, so letGoOfFiles deletes it.
bool OMLoadedFile::placeCopy(bool written)
{
  if (!written || !replacement_ || fileSizeOf(replacement_->path()) != size_) {
    dropCopy("the disk is full or refused it");
    return false;
  }
  madeDestination_ = replacement_->commit();
  if (!madeDestination_) dropCopy(replacement_->whyNot().c_str());
  replacement_.reset();
  return madeDestination_;
}

void OMLoadedFile::dropCopy(const char* why)
{
  std::fprintf(stderr, "\"%s\" could not be copied to %s: %s\n", name_.c_str(),
               destination_.c_str(), why);
  replacement_.reset();
}

void OMLoadedFile::closeFiles()
{
  closeHandle(source_);
  closeHandle(target_);
}

void OMLoadedFile::allocateBuffers()
{
  if (isCopy()) {
    chunkHeld_ = workingChunk();
    chunk_ = std::make_unique<std::uint8_t[]>(chunkHeld_);
  } else {
    // Whole sectors: the last read may ask for one beyond the file's end.
    blockSize_ = roundUp(std::max<std::uint32_t>(size_, 1), sectorSize_);
    block_ = std::make_unique<std::uint8_t[]>(blockSize_);
  }
}

// Loads read whole chunks while at least one is left, then single sectors: a 10000-byte file with
// 512-byte sectors and 4096-byte chunks reads 4096, 4096, then four sectors, the last bringing 272
// bytes, all inside a 10240-byte block. Copies always ask for a full chunk into chunk_ and count
// down in writeChunk.
void OMLoadedFile::readChunk()
{
  const std::uint32_t chunk = workingChunk();
  std::uint8_t* into = isCopy() ? chunk_.get() : block_.get() + cursor_;
  const std::uint32_t ask = isCopy() || remaining_ >= chunk ? chunk : sectorSize_;
  const std::uint32_t wanted = std::min(ask, remaining_);
  DWORD got = 0;
  // A short read must reach the file's end, or the entry fails.
  if (!ReadFile(source_, into, ask, &got, nullptr) || got < wanted) {
    closeFiles();
    state_ = failed;
    return;
  }
  if (!isCopy()) {
    cursor_ += wanted;
    remaining_ -= wanted;
  }
  state_ = readDone;
}

// Writes what the last read brought: a full chunk, or the rest of the file when less is left.
void OMLoadedFile::writeChunk()
{
  const std::uint32_t count = std::min(remaining_, chunkHeld_);
  DWORD wrote = 0;
  if (!WriteFile(target_, chunk_.get(), count, &wrote, nullptr) || wrote != count) {
    closeFiles();
    dropCopy("the disk is full or refused it");
    state_ = failed;
    return;
  }
  remaining_ -= count;
  state_ = writeDone;
}

// A load only closes its source; a copy closes both files and is verified only once placed.
void OMLoadedFile::closeStep()
{
  if (!isCopy()) {
    closeHandle(source_);
    state_ = verified;
    return;
  }
  chunk_.reset();
  closeFiles();
  state_ = placeCopy(true) ? verified : failed;
}

void OMLoadedFile::work()
{
  switch (state_) {
    case openPending: {
      const std::lock_guard<std::mutex> hold(openLock());
      if (openFiles()) {
        allocateBuffers();
        state_ = opened;
      } else {
        closeFiles();
        state_ = failed;
      }
      break;
    }
    case readPending:
      readChunk();
      break;
    case writePending:
      writeChunk();
      break;
    case closePending:
      closeStep();
      break;
    default:
      break;
  }
}

// Waits for go_, does one piece, signals done_; a failed or finished state makes it signal done_ a
// last time and return.
void OMLoadedFile::workerMain(void* argument)
{
  auto* self = static_cast<OMLoadedFile*>(argument);
  for (;;) {
    omsys::waitEvent(self->go_, false);
    if (self->state_ == failed || self->state_ == finished) {
      omsys::setEvent(self->done_);
      return;
    }
    self->work();
    omsys::setEvent(self->done_);
  }
}

// If either event or the thread cannot be made, whatever was made is closed and the entry is
// marked failed.
bool OMLoadedFile::startWorker()
{
  go_ = omsys::createEvent(false, false);
  done_ = omsys::createEvent(false, true);
  if (go_ && done_) worker_ = omsys::startThread(&OMLoadedFile::workerMain, this);
  if (worker_) return true;
  if (go_) omsys::closeEvent(go_);
  if (done_) omsys::closeEvent(done_);
  go_ = done_ = nullptr;
  failed_ = true;
  return false;
}

// Goes on only when the wait on done_ succeeds, that is once the worker has finished its last
// piece. opened leads to a read; a read leads to a write for a copy, or to another read or the
// close for a load; a write to a read or the close; verified to finished.
void OMLoadedFile::step()
{
  if (!worker_ || !omsys::waitEvent(done_, true)) return;
  const bool moreBytes = remaining_ > 0;
  switch (state_) {
    case opened:
      state_ = readPending;
      break;
    case readDone:
      state_ = isCopy() ? writePending : (moreBytes ? readPending : closePending);
      break;
    case writeDone:
      state_ = moreBytes ? readPending : closePending;
      break;
    case verified:
      state_ = finished;
      break;
    default:
      break;
  }
  // Decided before the worker is woken: from then on the state is the worker's.
  const bool ending = state_ == failed || state_ == finished;
  omsys::setEvent(go_);
  // A failed or finished state wakes the worker only so it leaves its loop; finishStep then joins
  // it.
  if (ending) finishStep();
}

// Takes the entry off the work list and joins the worker, then turns the state into failed_ or
// loaded_.
void OMLoadedFile::finishStep()
{
  OMLoaderAccess::leaveWork(this);
  joinWorker();
  if (state_ == failed)
    failed_ = true;
  else
    loaded_ = true;
}

// Off the work list first so the task no longer steps it; then waits for the current piece, sets
// finished and wakes the worker so it leaves.
void OMLoadedFile::stopWorker()
{
  OMLoaderAccess::leaveWork(this);
  if (!worker_) return;
  omsys::waitEvent(done_, false);
  state_ = finished;
  omsys::setEvent(go_);
  joinWorker();
}

void OMLoadedFile::joinWorker()
{
  // The worker's last word: it has left its loop.
  omsys::waitEvent(done_, false);
  omsys::joinThread(worker_);
  worker_ = nullptr;
  omsys::closeEvent(go_);
  omsys::closeEvent(done_);
  go_ = done_ = nullptr;
}

// Reads the whole file in one call into a block rounded up to pages; it counts as loaded only if
// exactly size_ bytes came. The completion runs on failure too.
void OMLoadedFile::loadAtOnce()
{
  {
    const std::lock_guard<std::mutex> hold(openLock());
    if (!openFiles()) {
      closeFiles();
      failed_ = true;
      callCompletion();
      return;
    }
  }
  blockSize_ = roundUp(std::max<std::uint32_t>(size_, 1), pageSize);
  block_ = std::make_unique<std::uint8_t[]>(blockSize_);
  DWORD got = 0;
  const bool read = ReadFile(source_, block_.get(), blockSize_, &got, nullptr) && got == size_;
  loaded_ = read;
  failed_ = !read;
  closeFiles();
  callCompletion();
}

// Copies in fixed pieces until a read returns no bytes, then places the copy only if the files
// opened and every write was whole.
void OMLoadedFile::copyAtOnce()
{
  bool opened = false;
  {
    const std::lock_guard<std::mutex> hold(openLock());
    opened = openFiles();
  }
  bool copied = opened;
  if (opened) {
    std::vector<std::uint8_t> piece(immediatePiece);
    for (;;) {
      DWORD got = 0, wrote = 0;
      if (!ReadFile(source_, piece.data(), immediatePiece, &got, nullptr)) {
        copied = false;
        break;
      }
      if (got == 0) break;
      if (!WriteFile(target_, piece.data(), got, &wrote, nullptr) || wrote != got) {
        copied = false;
        break;
      }
    }
  }
  closeFiles();
  copied = opened && placeCopy(copied);
  loaded_ = copied;
  failed_ = !copied;
  callCompletion();
}

// With no running worker only the value changes. Otherwise it waits for the current piece, runs a
// pending open so the buffers exist, and writes out a chunk already read before chunk_ is made
// anew, so no read bytes are lost; then done_ is set again and step moves on.
void OMLoadedFile::setChunkSize(int bytes)
{
  if (loaded_ || failed_ || !worker_) {
    chunkSize_ = bytes;
    return;
  }
  omsys::waitEvent(done_, false);
  if (state_ == openPending) {
    omsys::setEvent(go_);
    omsys::waitEvent(done_, false);
  }
  if (isCopy() && state_ == readDone) {
    state_ = writePending;
    omsys::setEvent(go_);
    omsys::waitEvent(done_, false);
  }
  chunkSize_ = bytes;
  if (isCopy() && chunk_) {
    chunkHeld_ = workingChunk();
    chunk_ = std::make_unique<std::uint8_t[]>(chunkHeld_);
  }
  omsys::setEvent(done_);
  step();
}

void OMLoadedFile::callCompletion()
{
  if (completion_) completion_->call(reinterpret_cast<OMWord>(this));
}

// Blocks until the entry ends, stepping it directly between waits on done_, so it finishes even
// while the task is paused or the entry suspended. Returns false when the entry failed and was
// removed, or when its completion dropped it.
bool OMLoadedFile::waitLoaded(OMLoadedFile* entry)
{
  if (!entry) return false;
  // The completion may unload the entry: the caller then has nothing to read.
  const OMKeepAlive alive(entry);
  const int kept = entry->chunkSize_;
  if (kept < waitingChunkSize) entry->setChunkSize(waitingChunkSize);
  while (!entry->loaded_ && !entry->failed_) {
    omsys::waitEvent(entry->done_, false);
    omsys::setEvent(entry->done_);
    entry->step();
  }
  entry->chunkSize_ = kept;
  if (entry->failed_) {
    OMLoaderAccess::forget(entry);
    return false;
  }
  entry->callCompletion();
  return !alive.dropped();
}

// A null or empty name finds nothing.
OMLoadedFile* findLoadedFile(const char* name)
{
  if (!hasName(name)) return nullptr;
  for (const auto& entry : loader().entries)
    if (omsys::compareNoCase(entry->name().c_str(), name) == 0) return entry.get();
  return nullptr;
}

OMLoadedFile* loadFileNow(const char* name)
{
  if (!hasName(name)) return nullptr;
  if (OMLoadedFile* entry = findLoadedFile(name)) return OMLoaderAccess::existingNow(entry);
  return OMLoaderAccess::startNow(name, nullptr);
}

// An existing entry is found by source name alone; its destination is not compared.
OMLoadedFile* copyFileNow(const char* name, const char* destination)
{
  if (!hasName(name) || !hasName(destination)) return nullptr;
  if (OMLoadedFile* entry = findLoadedFile(name)) return OMLoaderAccess::existingNow(entry);
  return OMLoaderAccess::startNow(name, destination);
}

// An existing entry is returned as it is, with its use count, priority and completion unchanged.
OMLoadedFile* loadFileInBackground(const char* name, const OMLink* done, int priority, int start)
{
  if (!hasName(name)) return nullptr;
  if (OMLoadedFile* entry = findLoadedFile(name)) return entry;
  return OMLoaderAccess::startInBackground(name, nullptr, done, priority, start);
}

OMLoadedFile* copyFileInBackground(const char* name, const char* destination, const OMLink* done,
                                   int priority, int start)
{
  if (!hasName(name) || !hasName(destination)) return nullptr;
  if (OMLoadedFile* entry = findLoadedFile(name)) return entry;
  return OMLoaderAccess::startInBackground(name, destination, done, priority, start);
}

bool isFileLoaded(const char* name)
{
  return findLoadedFile(name) != nullptr;
}

int loadedFileChunkSize(const char* name)
{
  const OMLoadedFile* entry = findLoadedFile(name);
  return entry ? entry->chunkSize() : 0;
}

void setLoadedFileChunkSize(const char* name, int bytes)
{
  if (OMLoadedFile* entry = findLoadedFile(name)) entry->setChunkSize(bytes);
}

void unloadFile(const char* name)
{
  if (OMLoadedFile* entry = findLoadedFile(name)) OMLoaderAccess::unload(entry);
}

void suspendLoadedFiles()
{
  OMLoaderAccess::changeSuspension(1);
}

void resumeLoadedFiles()
{
  OMLoaderAccess::changeSuspension(-1);
}

void pauseFileService()
{
  loader().servicePaused = true;
}

void resumeFileService()
{
  loader().servicePaused = false;
}

void setLoadedFilePriority(OMLoadedFile* entry, int priority)
{
  if (entry) OMLoaderAccess::reprioritise(entry, priority);
}

// Removes from the back until none are left; each removal stops that entry's worker.
void unloadAllFiles()
{
  Loader& l = loader();
  while (!l.entries.empty())
    OMLoaderAccess::forget(l.entries.back().get());
  l.servicePaused = false;
}

int loadedFileCount()
{
  return static_cast<int>(loader().entries.size());
}

int backgroundFileCount()
{
  return static_cast<int>(loader().work.size());
}
