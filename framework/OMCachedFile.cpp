/*
 * Keeps a process-wide list of cached files, shared by case-insensitive name and kept alive by
 * reference and pin counts. cacheFile adds an entry and starts a background job that either reads
 * the whole file into memory or copies it to a destination path. jobEnded records the status, the
 * size and any bytes, then calls the entry's done link. The waiting accessors finish a running job
 * under an OMKeepAlive, because that completion may uncache the entry. releaseCachedFile takes the
 * entry out of the list, and the destructor cancels its job and deletes a finished copy.
 */
#include "framework/OMCachedFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/OMBackgroundJob.h"
#include "framework/OMFileSystem.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMNEFile.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMQueriedFile.h"
#include "framework/OMSystemCalls.h"

namespace {

std::vector<std::unique_ptr<OMCachedFile>>& cache()
{
  // The list is allocated once and never freed, so it is never destroyed at program exit.
  static auto& entries = *new std::vector<std::unique_ptr<OMCachedFile>>;
  return entries;
}

}  // namespace

OMCachedFile::~OMCachedFile()
{
  endJobAndCopy();
  // The current resource file may be read from these bytes.
  OMNEFile& current = OMNEFile::current();
  // If the current resource file reads its image from these bytes, it is told to give up before
  // data_ frees them.
  if (data_ && current.image() == data_.get()) current.giveUp();
}

void OMCachedFile::dropWhileHeld()
{
  // data_ is left alone here, so bytes a stream still holds stay valid until the entry is
  // destroyed.
  endJobAndCopy();
}

void OMCachedFile::endJobAndCopy()
{
  // Only a copy made whole here is removed: a copy cut off took no one's place.
  const bool wholeCopy = hasCopy();
  // hasCopy is read before this because it requires job_ to be null, and clearing job_ would make
  // a cut-off copy with status 0 look whole.
  if (job_) OMBackgroundJob::cancel(job_);
  job_ = nullptr;
  if (wholeCopy) {
    forgetQueriedFile(copyPath_.c_str());
    fileSystemRemove(copyPath_.c_str());
  }
  copyPath_.clear();
}

OMWord OMCachedFile::jobEnded(OMWord word)
{
  // The word is the finished job itself.
  auto* job = reinterpret_cast<OMBackgroundJob*>(word);
  status_ = job->isFailed() ? 1 : 0;
  if (job->isFailed() && job->isCopy()) {
    // Its streams read it where it lies.
    std::fprintf(stderr, "\"%s\" could not be copied to %s: %s\n", name_.c_str(), copyPath_.c_str(),
                 job->whyNot().c_str());
    // With the path cleared, hasCopy is false, so readPathOf falls back to the search path.
    copyPath_.clear();
  }
  // A read hands its bytes over to the entry; a copy records only its length and leaves data_
  // null.
  if (!job->isFailed() && !job->isCopy()) {
    size_ = job->length();
    data_ = job->takeData();
  } else if (!job->isFailed()) {
    size_ = job->length();
  }
  // job_ is cleared before the link runs, so the link sees isLoading false and, for a whole copy,
  // hasCopy true; the link may release the entry, so nothing after it touches the entry's state.
  job_ = nullptr;
  if (loadedLink_) loadedLink_->call(reinterpret_cast<OMWord>(this));
  return 0;
}

// The waits run the load's completion, which may uncache the file: what it held is then gone.

const std::uint8_t* OMCachedFile::data()
{
  const OMKeepAlive alive(this);
  if (job_) finish(job_);
  return alive.dropped() ? nullptr : data_.get();
}

std::int32_t OMCachedFile::sizeOf()
{
  const OMKeepAlive alive(this);
  if (job_) finish(job_);
  return alive.dropped() ? 0 : size_;
}

int OMCachedFile::waitLoaded()
{
  const OMKeepAlive alive(this);
  if (job_) finish(job_);
  // An entry dropped during the wait reports 1, the same as a failed load.
  return alive.dropped() ? 1 : status_;
}

OMCachedFile* cacheFile(const char* name, const OMLink* doneLink, const char* destination,
                        int priority)
{
  // An existing entry keeps its own link, destination and priority, and its link is not called
  // again; a null or empty name matches nothing here and returns nullptr below.
  if (OMCachedFile* existing = findCachedFile(name)) {
    existing->addReference();
    return existing;
  }
  if (!name || !*name) return nullptr;
  std::unique_ptr<OMCachedFile> entry(new OMCachedFile);
  // The caller holds the first reference.
  entry->refCount_ = 1;
  entry->name_ = name;
  if (destination) entry->copyPath_ = destination;
  entry->loadedLink_ = cloneLink(doneLink);
  OMCachedFile* cached = entry.get();
  // The entry is listed before its job starts, so any lookup by name from then on shares it.
  cache().push_back(std::move(entry));
  OMLinkToObj<OMCachedFile> ended(cached, &OMCachedFile::jobEnded, 0);
  cached->job_ = OMBackgroundJob::start(name, destination, 0, -1, priority, &ended);
  // A job that cannot start fails at once: the link is called immediately, and if it released the
  // entry the caller gets nullptr.
  if (!cached->job_) {
    cached->status_ = 1;
    const OMKeepAlive alive(cached);
    if (cached->loadedLink_) cached->loadedLink_->call(reinterpret_cast<OMWord>(cached));
    if (alive.dropped()) return nullptr;
  }
  return cached;
}

OMCachedFile* cacheFileAsCopy(const char* name, const char* path)
{
  return cacheFile(name, nullptr, path);
}

OMCachedFile* cacheFileInBackground(const char* name, const OMLink* doneLink, int priority, int)
{
  return cacheFile(name, doneLink, nullptr, priority);
}

OMCachedFile* cacheFileAsCopyInBackground(const char* name, const char* path,
                                          const OMLink* doneLink, int priority, int)
{
  return cacheFile(name, doneLink, path, priority);
}

OMCachedFile* findCachedFile(const char* name)
{
  if (!name || !*name) return nullptr;
  // The scan is linear, and the first entry whose name matches without regard to case wins.
  for (const auto& entry : cache())
    if (omsys::compareNoCase(entry->name().c_str(), name) == 0) return entry.get();
  return nullptr;
}

bool isFileCached(const char* name)
{
  return findCachedFile(name) != nullptr;
}

void releaseCachedFile(OMCachedFile* entry)
{
  if (!entry) return;
  if (entry->refCount_ > 0) --entry->refCount_;
  // The entry stays listed while it has references or pins; the reference count never goes below
  // 0.
  if (entry->refCount_ > 0 || entry->pinCount_ > 0) return;
  auto& entries = cache();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [entry](const auto& each) { return each.get() == entry; });
  if (it == entries.end()) return;
  // The entry is moved out before it is erased, so its destructor runs at the end of this
  // function, once the list no longer holds it.
  std::unique_ptr<OMCachedFile> owned = std::move(*it);
  entries.erase(it);
}

void OMCachedFile::unpin()
{
  if (pinCount_ > 0) --pinCount_;
  if (pinCount_ == 0 && refCount_ == 0) {
    // The reference count is raised to 1 so that releaseCachedFile's decrement brings it to 0 and
    // deletes the entry; for example, pin 1 and ref 0, after unpin, become pin 0 and ref 1, and
    // then ref 0, which erases the entry.
    ++refCount_;
    releaseCachedFile(this);
  }
}

void uncacheFile(const char* name)
{
  releaseCachedFile(findCachedFile(name));
}

void uncacheAllFiles()
{
  // Entries delete their local copies; each may remove itself from the list while it goes.
  std::vector<std::unique_ptr<OMCachedFile>> entries = std::move(cache());
  // The moved-from list is cleared so that it is left definitely empty.
  cache().clear();
}

std::optional<std::string> readPathOf(const char* name, const OMCachedFile* cached)
{
  // Only a whole copy is used; a loading or failed copy sends the lookup to the search path.
  if (cached && cached->hasCopy()) return cached->copyPath();
  return findFileOnSearchPath(name);
}
