/*
 * Streams a named file from one of three sources, chosen at construction: the file cache's loaded
 * bytes handed out in place; in the assessment edition, the background loader's bytes; or else an
 * OMAsyncFile acquired on the first load. Both memory sources set fromCache_ and load at once, so
 * unload keeps their buffer and loaded state and only resets the position. Cache entries and
 * loaded files are referenced and held by an OMKeepAlive, so their bytes outlive an uncache. The
 * destructor gives these back and clears the shared queried-file record once no one else uses the
 * name.
 */
#include "framework/OMIStreamFile.h"

#include <algorithm>

#include "framework/OMAsyncFile.h"
#include "framework/OMCachedFile.h"
#include "framework/OMEdition.h"
#include "framework/OMLoadedFile.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMQueriedFile.h"

const OMClassDescriptor OMIStreamFile::classDescriptor = {"OMIStreamFile"};

OMIStreamFile::OMIStreamFile(const char* fileName, std::int32_t blockSize, void* buffer)
    : requestedBlockSize_(blockSize)
{
  if (!fileName || !*fileName || blockSize < -1) return;
  fileName_ = fileName;
  // A negative queried size is read as 0.
  size_ = std::max(queryFile(fileName).size, 0);
  cacheEntry_ = findCachedFile(fileName);
  if (cacheEntry_) {
    // Paired with releaseCachedFile in the destructor.
    cacheEntry_->addReference();
    cacheHold_ = std::make_unique<OMKeepAlive>(cacheEntry_);
  }
  if (cacheEntry_ && cacheEntry_->loadedData()) {
    // Cached content is handed out in place, whole, whatever was asked.
    fromCache_ = true;
    // -1 is wholeContent: the whole cached content is one block.
    recordBuffer(-1, nullptr);
    callerBuffer_ = false;
    buffer_ = const_cast<std::uint8_t*>(cacheEntry_->loadedData());
    // The cached length replaces the queried one.
    size_ = cacheEntry_->loadedSize();
    loaded_ = true;
    load(0);
    return;
  }
  // A successful hold has already loaded; otherwise the file is read from disk.
  if (OMEdition::isAssessment() && holdLoadedFile()) return;
  recordBuffer(blockSize, buffer);
}

bool OMIStreamFile::holdLoadedFile()
{
  OMLoadedFile* held = findLoadedFile(fileName_.c_str());
  if (!held || !held->data()) return false;
  // The entry stays while the stream reads from it.
  heldFile_ = held;
  heldFileHold_ = std::make_unique<OMKeepAlive>(held);
  heldFile_->addUse();
  fromCache_ = true;
  recordBuffer(-1, nullptr);
  callerBuffer_ = false;
  buffer_ = const_cast<std::uint8_t*>(held->data());
  size_ = static_cast<std::int32_t>(held->size());
  loaded_ = true;
  load(0);
  return true;
}

OMIStreamFile::~OMIStreamFile()
{
  unload();
  // dropUse is called only while the loader's entry has not been dropped.
  if (heldFile_ && !heldFileHold_->dropped()) heldFile_->dropUse();
  OMQueriedFile& record = OMQueriedFile::record();
  OMCachedFile* const entry = cacheEntry();
  // Checked before the release, which lowers the count: a count of 1 means this stream is the last
  // user.
  const bool lastReference = !entry || entry->refCount() <= 1;
  if (entry) releaseCachedFile(entry);
  if (!fileName_.empty() && lastReference && record.isFor(fileName_.c_str())) record.clear();
}

OMCachedFile* OMIStreamFile::cacheEntry() const
{
  return cacheHold_ && !cacheHold_->dropped() ? cacheEntry_ : nullptr;
}

bool OMIStreamFile::isLoading() const
{
  return worker_ && worker_->isBusy();
}

void OMIStreamFile::acquireWorker()
{
  OMQueriedFile& record = OMQueriedFile::record();
  // A whole-content stream borrows the record's open file; a block stream takes it over, so the
  // record no longer serves it.
  if (record.fileFor(fileName_.c_str())) {
    if (whole_) {
      worker_ = record.fileFor(fileName_.c_str());
    } else {
      ownWorker_ = record.takeFile(fileName_.c_str());
      worker_ = ownWorker_.get();
    }
  } else {
    const std::string path = readPathOf(fileName_.c_str(), cacheEntry()).value_or("");
    ownWorker_ = std::make_unique<OMAsyncFile>(path.c_str(), 0, 0, false);
    worker_ = ownWorker_.get();
  }
  if (blockSize_ == 0) blockSize_ = defaultBlockSize;
  // For example, -1 becomes 0xFFFFFFFF and then the file size: a 10000-byte file gets a 10000-byte
  // buffer.
  if (blockSize_ == wholeContent) blockSize_ = std::uint32_t(size_);
  ensureBuffer(blockSize_);
}

std::int32_t OMIStreamFile::load(int async)
{
  if (fileName_.empty() || failed_) return 0;
  if (loaded_ && !fromCache_) {
    // A later load first waits for the previous asynchronous read to end.
    if (worker_) worker_->waitDone();
  } else if (!loaded_) {
    acquireWorker();
  }
  loaded_ = true;
  return loadThroughWorker(0, async);
}

void OMIStreamFile::unload()
{
  ownWorker_.reset();
  worker_ = nullptr;
  if (!fromCache_) {
    if (!callerBuffer_) freeOwnBuffer();
    // A buffer the caller gave stays the caller's.
    if (!callerBuffer_) buffer_ = nullptr;
    loaded_ = false;
    failed_ = false;
  }
  data_ = nullptr;
  blockOffset_ = 0;
  nextOffset_ = 0;
}

std::unique_ptr<OMIStream> OMIStreamFile::clone() const
{
  auto copy = std::make_unique<OMIStreamFile>(fileName_.empty() ? nullptr : fileName_.c_str(),
                                              requestedBlockSize_, nullptr);
  // The copy starts at this stream's current block; an unloaded source gives an unloaded copy.
  if (loaded_) {
    copy->setPosition(blockOffset_);
    copy->load(0);
  }
  return copy;
}
