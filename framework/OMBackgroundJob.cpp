/*
 * Keeps every background job in one process-wide list ordered by priority and steps them from a
 * single task registered with the application, one job per main-loop pass. A job moves from
 * starting to opening to nextChunk and reading (plus writing for a copy), posting one asynchronous
 * file request per step and checking its result on a later step. A read job gathers its bytes into
 * data_; a copy writes into an OMFileReplacement that is committed only once every byte is
 * written. A job that ends is unlinked, its done link called, then deleted; cancel removes it
 * without the call.
 */
#include "framework/OMBackgroundJob.h"

#include <algorithm>
#include <list>

#include "framework/OMApp.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMQueriedFile.h"
#include "framework/OMTask.h"

namespace {

// Octal permission for the copy's new file: read and write for the owner only.
constexpr int ownerReadWrite = 0600;
// Chunk size used by finish for copies; reads take all that remains in one request.
constexpr std::int32_t finishCopyChunk = 65536;

struct Jobs {
  std::list<std::unique_ptr<OMBackgroundJob>> list;
  bool suspended = false;
  // Made by the first job ever started; it steps the jobs once per main-loop pass.
  std::unique_ptr<OMTask> task;
};

Jobs& jobs()
{
  // Allocated once and never destroyed, so the list and task stay usable even from code run during
  // static destruction.
  static Jobs& all = *new Jobs;
  return all;
}

OMWord stepJobsTask(OMWord)
{
  stepBackgroundJobs();
  return 0;
}

// The jobs task, made once and registered with the application (again when a new
// application object has come since).
void registerJobsTask()
{
  Jobs& all = jobs();
  if (!all.task) {
    const OMLinkToFct link(&stepJobsTask);
    all.task = std::make_unique<OMTask>(&link, 0);
  }
  // Brings the task in line with a suspend or resume that may have come before the task existed.
  if (all.suspended)
    all.task->suspend();
  else
    all.task->resume();
  OMApp* app = OMApp::instance();
  // Added only when absent, so every start after the first registers nothing new.
  if (app && !app->taskList().contains(all.task.get())) app->addTask(all.task.get());
}

// Takes a job out of the list; the caller owns it.
std::unique_ptr<OMBackgroundJob> unlink(OMBackgroundJob* job)
{
  auto& list = jobs().list;
  auto it =
      std::find_if(list.begin(), list.end(), [job](const auto& each) { return each.get() == job; });
  // An unknown or null job yields null, so cancel and setPriority then do nothing.
  if (it == list.end()) return nullptr;
  std::unique_ptr<OMBackgroundJob> owned = std::move(*it);
  list.erase(it);
  return owned;
}

// Before the first job of equal or lower priority.
void enlist(std::unique_ptr<OMBackgroundJob> job)
{
  auto& list = jobs().list;
  auto it = std::find_if(list.begin(), list.end(),
                         [&job](const auto& each) { return each->priority() <= job->priority(); });
  list.insert(it, std::move(job));
}

// Calls the done link, then deletes the job.
void endJob(std::unique_ptr<OMBackgroundJob> job)
{
  // The job is deleted when owned goes out of scope, after its link has run.
  if (job) job->callDoneLink();
}

}  // namespace

OMBackgroundJob* OMBackgroundJob::start(const char* sourceName, const char* destinationPath,
                                        std::int32_t offset, std::int32_t length, int priority,
                                        const OMLink* doneLink)
{
  // Rejects a negative offset and any length below -1.
  if (!sourceName || !*sourceName || offset < 0 || length < -1) return nullptr;
  std::unique_ptr<OMBackgroundJob> job(new OMBackgroundJob);
  job->sourceName_ = sourceName;
  if (destinationPath) job->destinationPath_ = destinationPath;
  job->offset_ = offset;
  job->length_ = length;
  job->priority_ = priority;
  job->doneLink_ = cloneLink(doneLink);
  OMBackgroundJob* started = job.get();
  // The task is registered before the job is listed, so the job is stepped from the next pass on.
  registerJobsTask();
  enlist(std::move(job));
  return started;
}

void OMBackgroundJob::cancel(OMBackgroundJob* job)
{
  unlink(job);
}

OMBackgroundJob::~OMBackgroundJob()
{
  // A cancelled job may still have a read in flight into its buffers: the files wait for
  // their workers before the buffers go.
  source_.reset();
  destination_.reset();
}

void OMBackgroundJob::callDoneLink()
{
  // The link receives the job's own address as its argument.
  if (doneLink_) doneLink_->call(reinterpret_cast<OMWord>(this));
}

bool OMBackgroundJob::isWaiting() const
{
  return (source_ && source_->isBusy()) || (destination_ && destination_->isBusy());
}

bool OMBackgroundJob::step()
{
  // An ended job counts as stepped, so callers do not wait on it.
  if (finished_ || failed_) return true;
  if (isWaiting()) return false;
  if (isCopy())
    stepCopy();
  else
    stepRead();
  return true;
}

void OMBackgroundJob::openSource()
{
  std::optional<std::string> path = findFileOnSearchPath(sourceName_.c_str());
  if (!path) {
    whyNot_ = "it cannot be found";
    end(failedState);
    return;
  }
  sourcePath_ = *path;
  // Opened asynchronously; the opening state checks the result on a later step, once the job no
  // longer waits.
  source_ = std::make_unique<OMAsyncFile>(sourcePath_.c_str(), omsys::readOnly, 0, true);
  state_ = opening;
}

bool OMBackgroundJob::takeOpenedLength()
{
  // With size 1000 and offset 200, length -1 becomes 800; offset 1200, or length 900, fails
  // instead.
  if (!source_ || source_->status != OMAsyncFile::ok) return false;
  if (offset_ > source_->size) return false;
  if (length_ == -1) length_ = source_->size - offset_;
  if (length_ > source_->size - offset_) return false;
  if (!source_->seek(offset_, 0)) return false;
  remaining_ = length_;
  return true;
}

void OMBackgroundJob::recomputeChunk()
{
  if (!chunkChanged_) return;
  // Runs at first use and after each setChunkSize; -1 takes all that remains, and a result of 0 or
  // less falls back to 8192.
  chunk_ = chunkSize_ == -1 ? remaining_ : chunkSize_;
  if (chunk_ <= 0) chunk_ = defaultChunkSize;
  chunkChanged_ = false;
}

void OMBackgroundJob::stepRead()
{
  switch (state_) {
    case starting:
      openSource();
      return;
    case opening:
      if (!takeOpenedLength()) return end(failedState);
      // Holds length_ plus one byte; chunks fill it in order through writePointer_.
      data_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(length_) + 1);
      writePointer_ = data_.get();
      state_ = nextChunk;
      return;
    case nextChunk: {
      if (remaining_ == 0) return end(finishedState);
      recomputeChunk();
      const std::int32_t bytes = std::min(remaining_, chunk_);
      source_->read(writePointer_, bytes, nullptr, true);
      if (source_->hasFailed()) return end(failedState);
      state_ = reading;
      return;
    }
    case reading:
      // A file that shrank under us reads 0 bytes; that is a failure, not a loop.
      if (source_->status != OMAsyncFile::ok || source_->lastRead <= 0) return end(failedState);
      // A short read advances the pointer and goes round nextChunk again for the rest.
      remaining_ -= source_->lastRead;
      writePointer_ += source_->lastRead;
      state_ = remaining_ > 0 ? nextChunk : finishedState;
      if (state_ == finishedState) end(finishedState);
      return;
    default:
      return;
  }
}

void OMBackgroundJob::stepCopy()
{
  switch (state_) {
    case starting:
      openSource();
      return;
    case opening:
      // Nothing is written before the source is known to be there.
      if (!takeOpenedLength()) {
        whyNot_ = "it cannot be read";
        return end(failedState);
      }
      if (!openDestination()) return end(failedState);
      state_ = nextChunk;
      return;
    case nextChunk: {
      if (remaining_ == 0) return end(finishedState);
      recomputeChunk();
      // A fresh buffer each chunk, sized to chunk_ so that a changed chunk size takes effect.
      buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(chunk_));
      source_->read(buffer_.get(), std::min(remaining_, chunk_), nullptr, true);
      if (source_->hasFailed()) return end(failedState);
      state_ = reading;
      return;
    }
    case reading:
      if (source_->status != OMAsyncFile::ok || source_->lastRead <= 0) {
        whyNot_ = "it cannot be read";
        return end(failedState);
      }
      // Writes exactly the bytes the last read returned.
      destination_->write(buffer_.get(), source_->lastRead, nullptr, true);
      if (destination_->hasFailed()) return end(failedState);
      state_ = writing;
      return;
    case writing:
      // A write cut short (a full disk) is a failure too: the rest of the chunk is not written.
      if (destination_->status != OMAsyncFile::ok ||
          destination_->lastWritten != source_->lastRead) {
        whyNot_ = "the disk is full or refused it";
        return end(failedState);
      }
      remaining_ -= destination_->lastWritten;
      state_ = remaining_ > 0 ? nextChunk : finishedState;
      if (state_ == finishedState) end(finishedState);
      return;
    default:
      return;
  }
}

bool OMBackgroundJob::openDestination()
{
  // A copy onto its own source would empty what it copies.
  if (omsys::isSameFile(sourcePath_.c_str(), destinationPath_.c_str())) {
    whyNot_ = "it would be copied onto itself";
    return false;
  }
  replacement_ = std::make_unique<OMFileReplacement>(destinationPath_);
  // An empty path means the new file could not be prepared; the replacement says why.
  if (replacement_->path().empty()) {
    whyNot_ = replacement_->whyNot();
    return false;
  }
  // Opened synchronously, so its status is known before the first chunk is read.
  destination_ = std::make_unique<OMAsyncFile>(replacement_->path().c_str(), omsys::writeOnly,
                                               ownerReadWrite, false);
  if (destination_->status == OMAsyncFile::ok) return true;
  whyNot_ = "the copy cannot be written";
  return false;
}

void OMBackgroundJob::end(State state)
{
  // Files are closed first; their destructors wait for any worker still running.
  source_.reset();
  destination_.reset();
  // Only a finished copy is committed; a failed one drops the replacement without touching the
  // destination.
  if (state == finishedState && replacement_) {
    // The destination may be held open by the last query of its name.
    forgetQueriedFile(destinationPath_.c_str());
    if (!replacement_->commit()) {
      whyNot_ = replacement_->whyNot();
      state = failedState;
    }
  }
  replacement_.reset();
  state_ = state;
  buffer_.reset();
  finished_ = state == finishedState;
  failed_ = state == failedState;
  status_ = failed_ ? 1 : 0;
  // A failed read drops its partial bytes; a finished read keeps them for takeData.
  if (failed_) data_.reset();
}

void setPriority(OMBackgroundJob* job, int priority)
{
  // Taken out and listed again, so the job moves to its place for the new priority.
  std::unique_ptr<OMBackgroundJob> owned = unlink(job);
  if (!owned) return;
  owned->priority_ = priority;
  enlist(std::move(owned));
}

void setChunkSize(OMBackgroundJob* job, std::int32_t bytes)
{
  // Zero and negatives other than -1 are ignored.
  if (!job || (bytes <= 0 && bytes != -1)) return;
  job->chunkSize_ = bytes;
  job->chunkChanged_ = true;
}

bool finish(OMBackgroundJob* job)
{
  // Unlinked first so the jobs task no longer steps it; each loop waits out both files' requests,
  // then steps once.
  std::unique_ptr<OMBackgroundJob> owned = unlink(job);
  if (!owned) return false;
  setChunkSize(job, job->isCopy() ? finishCopyChunk : -1);
  while (!job->finished_ && !job->failed_) {
    if (job->source_) job->source_->waitDone();
    if (job->destination_) job->destination_->waitDone();
    job->step();
  }
  const bool finished = job->finished_;
  endJob(std::move(owned));
  return finished;
}

void suspendBackgroundReads()
{
  jobs().suspended = true;
  if (jobs().task) jobs().task->suspend();
}

void resumeBackgroundReads()
{
  jobs().suspended = false;
  if (jobs().task) jobs().task->resume();
}

bool backgroundReadsSuspended()
{
  return jobs().suspended;
}

int backgroundJobCount()
{
  return int(jobs().list.size());
}

void stepBackgroundJobs()
{
  if (jobs().suspended) return;
  auto& list = jobs().list;
  // Only the first job not waiting is stepped, so a job blocked on its files lets lower-priority
  // ones proceed.
  auto it =
      std::find_if(list.begin(), list.end(), [](const auto& job) { return !job->isWaiting(); });
  if (it == list.end()) return;
  OMBackgroundJob* job = it->get();
  job->step();
  if (!job->isFinished() && !job->isFailed()) return;
  // Ends the job only when this step finished or failed it.
  endJob(unlink(job));
}

void cancelAllBackgroundJobs()
{
  // Clearing the list deletes every job; no done link is called.
  jobs().list.clear();
}
