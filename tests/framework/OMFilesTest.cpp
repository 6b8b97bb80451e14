/*
 * Tests the file layer: OMAsyncFile opened from disk or through a handler slot, with reads and
 * writes done at once or posted to a worker; search paths that resolve names without regard to
 * letter case; background jobs that read or copy files in priority order and report through an
 * OMLinkToFct callback; cache entries shared by reference count and pin; and the query record. The
 * Files fixture clears the search paths and the query record before and after each test, so no
 * test sees another's. Tests that use handler slot 5 set it and clear it themselves, and tests
 * that count job results reset the shared counters first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/OMAsyncFile.h"
#include "framework/OMBackgroundJob.h"
#include "framework/OMCachedFile.h"
#include "framework/OMFileSystem.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMPrintParameters.h"
#include "framework/OMQueriedFile.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Fills the string with lowercase letters, where the i / 251 term shifts the sequence after every
// 251 bytes: i = 251 gives (1757 + 1) % 26 = 16, which is 'q', where 7 * i alone would give 'p'. A
// slice taken 26 bytes off its place therefore does not match by chance.
std::string pattern(std::size_t length)
{
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = char('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

// A handler whose reads wait until the test lets them go, so that "busy" can be seen
// without timing.
class GatedFileSystem : public OMFileSystem {
 public:
  // Opens any name under the slot without touching the disk, always with 100 bytes.
  void open(OMAsyncFile& file) override
  {
    file.handle = 1;
    file.size = 100;
  }
  // Blocks until the test calls gate.set_value(), then fills the whole request with 'g'.
  // get_future may be called only once per promise, so each GatedFileSystem serves a single read.
  void read(OMAsyncFile& file) override
  {
    gate.get_future().wait();
    std::memset(file.readBuffer, 'g', std::size_t(file.readLength));
    file.lastRead = file.readLength;
  }
  // Writes report -1 bytes, and find, stat and remove find nothing, so only open, read and close
  // are usable through this handler.
  void write(OMAsyncFile& file) override { file.lastWritten = -1; }
  void close(OMAsyncFile& file) override { file.handle = -1; }
  bool find(const char*, const OMFindEntry*&, int&) override { return false; }
  bool stat(const char*, OMFileStatus&) override { return false; }
  bool remove(const char*) override { return false; }

  std::promise<void> gate;
};

// Each test gets its own TempFolder, and the search paths and query record are emptied on both
// sides of the test.
class Files : public ::testing::Test {
 protected:
  void SetUp() override
  {
    clearSearchPaths();
    OMQueriedFile::record().clear();
  }
  void TearDown() override
  {
    clearSearchPaths();
    OMQueriedFile::record().clear();
  }
  TempFolder dir;
};

// Written by rememberJob; tests that read them reset endedJobs and failedJobs first, while
// lastReadData is simply overwritten by the next finished read job.
std::vector<OMWord> endedJobs;
int failedJobs = 0;
std::string lastReadData;
// Callback for finished jobs: the word is the job pointer. It counts failures and keeps the bytes
// of a finished read job, skipping copy jobs, whose data stays on disk.
OMWord rememberJob(OMWord word)
{
  endedJobs.push_back(word);
  auto* job = reinterpret_cast<OMBackgroundJob*>(word);
  if (job->isFailed()) ++failedJobs;
  if (job->isFinished() && !job->isCopy())
    lastReadData.assign(reinterpret_cast<const char*>(job->data()), std::size_t(job->length()));
  return 0;
}

// Steps until no job is left; the pass limit ends the loop even if a job never finishes.
void runJobs()
{
  // Passes while a worker is busy do nothing; yield so that the worker runs.
  for (long pass = 0; pass < 100000000 && backgroundJobCount() > 0; ++pass) {
    stepBackgroundJobs();
    std::this_thread::yield();
  }
}

}  // namespace

TEST_F(Files, AsyncFileReadsWritesAndSeeks)
{
  const std::string bytes = pattern(5000);
  dir.write("data.bin", bytes);
  OMAsyncFile file(dir.file("data.bin").c_str(), 0, 0, false);
  ASSERT_EQ(file.status, OMAsyncFile::ok);
  EXPECT_EQ(file.size, 5000);
  EXPECT_TRUE(file.readable);
  EXPECT_FALSE(file.writable);

  std::string buffer(100, '\0');
  std::int32_t count = 0;
  // A seek with whence 0 counts from the start, so a 100-byte read at 4950 of 5000 bytes returns
  // only the last 50.
  ASSERT_TRUE(file.seek(4950, 0));
  EXPECT_TRUE(file.read(buffer.data(), 100, &count, false));
  EXPECT_EQ(count, 50);
  EXPECT_EQ(buffer.substr(0, 50), bytes.substr(4950));

  // The test expects this seek to fail and leave the status failed. The next write is refused
  // because the file was opened read-only.
  EXPECT_FALSE(file.seek(0, 2));
  EXPECT_EQ(file.status, OMAsyncFile::failed);
  EXPECT_FALSE(file.write("x", 1, &count, false));

  ASSERT_TRUE(file.seek(10, 0));
  // With the last argument true the read is posted to the worker and returns false; after
  // waitDone, info shows 20 bytes read and the position at 10 + 20 = 30.
  EXPECT_FALSE(file.read(buffer.data(), 20, nullptr, true));
  file.waitDone();
  OMAsyncFile::Info info;
  ASSERT_TRUE(file.info(info));
  EXPECT_EQ(info.lastRead, 20);
  EXPECT_EQ(info.position, 30);
  EXPECT_EQ(buffer.substr(0, 20), bytes.substr(10, 20));

  // The last argument true opens on the worker, so status is checked only after waitDone.
  OMAsyncFile written(dir.file("out.bin").c_str(), 1 | 0x100, 0600, true);
  written.waitDone();
  ASSERT_EQ(written.status, OMAsyncFile::ok);
  EXPECT_TRUE(written.write("hello", 5, &count, false));
  EXPECT_EQ(dir.read("out.bin"), "hello");
}

// A file used only at once holds no thread: a script that opens files by the thousand would
// otherwise start and stop as many. The worker comes with the first request posted to it.
TEST_F(Files, OnlyAPostedRequestStartsAWorker)
{
  // Counts this process's threads through /proc/self/task.
  const auto threads = [] {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks));
  };
  dir.write("data.bin", pattern(64));
  const auto before = threads();
  std::vector<std::unique_ptr<OMAsyncFile>> files;
  for (int i = 0; i < 24; ++i) {
    files.push_back(std::make_unique<OMAsyncFile>(dir.file("data.bin").c_str(), 0, 0, false));
    ASSERT_EQ(files.back()->status, OMAsyncFile::ok);
    char byte = 0;
    // Synchronous one-byte reads on 24 files must not start a thread.
    ASSERT_TRUE(files.back()->read(&byte, 1, nullptr, false));
  }
  // Workers of earlier tests may still be ending, never starting.
  EXPECT_LE(threads(), before);
  char buffer[8] = {};
  // The first posted read starts a worker; after the earlier one-byte read the position is 1, so
  // the buffer holds bytes 1 onward.
  EXPECT_FALSE(files[0]->read(buffer, 8, nullptr, true));
  files[0]->waitDone();
  EXPECT_EQ(files[0]->status, OMAsyncFile::ok);
  EXPECT_EQ(std::string(buffer, 7), pattern(64).substr(1, 7));
}

TEST_F(Files, AsyncFileRefusesWhatCannotBeOpened)
{
  OMAsyncFile missing(dir.file("none.bin").c_str(), 0, 0, false);
  EXPECT_EQ(missing.status, OMAsyncFile::failed);
  char byte;
  EXPECT_FALSE(missing.read(&byte, 1, nullptr, false));
  OMAsyncFile::Info info;
  EXPECT_FALSE(missing.info(info));

  // An empty name fails, and so does a slot prefix with no handler registered in that slot.
  OMAsyncFile empty("", 0, 0, false);
  EXPECT_EQ(empty.status, OMAsyncFile::failed);
  OMAsyncFile noHandler("3:file", 0, 0, false);
  EXPECT_EQ(noHandler.status, OMAsyncFile::failed);
}

TEST_F(Files, BusyFileRefusesRequestsUntilTheWorkerIsDone)
{
  GatedFileSystem gated;
  setFileSystemSlot(5, &gated);
  {
    // The "5:" prefix routes the name to the handler in slot 5, which marks the file notPlain.
    OMAsyncFile file("5:anything", 0, 0, false);
    ASSERT_EQ(file.status, OMAsyncFile::ok);
    EXPECT_TRUE(file.notPlain);
    char buffer[10] = {};
    // The read blocks in the gate, so the file stays busy until set_value. Meanwhile seek, info
    // and a second read are refused, and status shows busyStatus.
    EXPECT_FALSE(file.read(buffer, 10, nullptr, true));
    EXPECT_TRUE(file.isBusy());
    EXPECT_FALSE(file.seek(0, 0));
    EXPECT_EQ(file.status, OMAsyncFile::busyStatus);
    OMAsyncFile::Info info;
    EXPECT_FALSE(file.info(info));
    EXPECT_FALSE(file.read(buffer, 10, nullptr, false));
    gated.gate.set_value();
    file.waitDone();
    EXPECT_FALSE(file.isBusy());
    ASSERT_TRUE(file.info(info));
    EXPECT_EQ(info.lastRead, 10);
    EXPECT_EQ(buffer[9], 'g');
  }
  // The braces close the file while its handler is still registered, and only then is the slot
  // emptied.
  setFileSystemSlot(5, nullptr);
}

// A job cancelled while its worker still reads into the job's buffer: the cancel waits for
// the read, so nothing is written into freed memory (the sanitizer build sees it).
TEST_F(Files, ACancelledJobWaitsForTheReadInFlight)
{
  GatedFileSystem gated;
  setFileSystemSlot(5, &gated);
  // The arguments are the source, a copy destination or nullptr, an offset, a length where -1
  // means to the end, a priority and a callback.
  OMBackgroundJob* job = OMBackgroundJob::start("5:anything", nullptr, 0, -1, 0, nullptr);
  ASSERT_NE(job, nullptr);
  // The open runs on the worker too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The open also runs on the worker, so the test steps until the job reaches reading, giving up
  // after 20 seconds.
  while (job->state() != OMBackgroundJob::reading && std::chrono::steady_clock::now() < deadline) {
    stepBackgroundJobs();
    std::this_thread::yield();
  }
  EXPECT_EQ(job->state(), OMBackgroundJob::reading);
  // Releases the gate 50 ms later, so cancel is called while the read is still blocked and must
  // wait for it.
  std::thread opener([&gated] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gated.gate.set_value();
  });
  OMBackgroundJob::cancel(job);
  opener.join();
  EXPECT_EQ(backgroundJobCount(), 0);
  setFileSystemSlot(5, nullptr);
}

TEST_F(Files, WorkerHandshakeKeepsEveryRead)
{
  const std::string bytes = pattern(4096);
  dir.write("data.bin", bytes);
  OMAsyncFile file(dir.file("data.bin").c_str(), 0, 0, true);
  file.waitDone();
  ASSERT_EQ(file.status, OMAsyncFile::ok);
  char buffer[64];
  // Offsets run as (i * 61) % 4000, for example i = 100 gives 2100. The largest is 3999, and 3999
  // + 64 stays inside 4096, so every read is a full 64 bytes. Spinning on isBusy, with no
  // waitDone, checks that each result is visible once the worker is done.
  for (int i = 0; i < 2000; ++i) {
    const int offset = (i * 61) % 4000;
    ASSERT_TRUE(file.seek(offset, 0));
    file.read(buffer, 64, nullptr, true);
    while (file.isBusy()) {
    }
    ASSERT_EQ(file.lastRead, 64);
    ASSERT_EQ(std::string(buffer, 64), bytes.substr(std::size_t(offset), 64));
  }
}

TEST_F(Files, SearchPathsResolveNames)
{
  std::filesystem::create_directory(dir / "A");
  std::filesystem::create_directory(dir / "B");
  dir.write("B/x.txt", std::string("x"));
  dir.write("A/only.txt", std::string("a"));
  // B keeps a trailing backslash while A has none, so the resolved names show the separator being
  // added only where it is missing.
  const std::string a = dir.file("A"), b = dir.file("B") + "\\";
  addSearchPath(a.c_str(), 0);
  addSearchPath(b.c_str(), 1);
  addSearchPath("", 1);

  // Resolved names keep the caller's spelling even when the file on disk is lowercase.
  EXPECT_EQ(findFileOnSearchPath("X.TXT").value(), b + "X.TXT");
  EXPECT_EQ(findFileOnSearchPath("only.txt").value(), a + "\\only.txt");
  // Without a listing, too, the letter case of a name does not matter.
  const std::string upper = findFileOnSearchPath("ONLY.Txt").value();
  EXPECT_EQ(upper, a + "\\ONLY.Txt");
  OMAsyncFile opened(upper.c_str(), 0, 0, false);
  EXPECT_EQ(opened.status, OMAsyncFile::ok);
  // A name found in no directory resolves under B; after setSearchPathStrict(1) it does not
  // resolve, while an existing file still does.
  EXPECT_EQ(findFileOnSearchPath("y.txt").value(), b + "y.txt");
  // A name with a drive letter or a directory part comes back unchanged.
  EXPECT_EQ(findFileOnSearchPath("D:\\RSC\\demo.rsc").value(), "D:\\RSC\\demo.rsc");
  EXPECT_EQ(findFileOnSearchPath("scripts\\Startup.mps").value(), "scripts\\Startup.mps");
  EXPECT_FALSE(findFileOnSearchPath(""));
  setSearchPathStrict(1);
  EXPECT_FALSE(findFileOnSearchPath("y.txt"));
  EXPECT_TRUE(findFileOnSearchPath("x.txt"));
}

TEST_F(Files, BackgroundJobsReadAndCopyInPriorityOrder)
{
  const std::string bytes = pattern(30000);
  dir.write("src.bin", bytes);
  addSearchPath(dir.path().c_str(), 0);
  endedJobs.clear();
  failedJobs = 0;
  OMLinkToFct done(&rememberJob);

  // Priorities 1, 5 and 3: one step starts only the copy job (5), and raising the read job to 9
  // makes it next. Of the three that end, only the missing file fails.
  OMBackgroundJob* read = OMBackgroundJob::start("src.bin", nullptr, 100, 20000, 1, &done);
  OMBackgroundJob* copy =
      OMBackgroundJob::start("src.bin", dir.file("copy.bin").c_str(), 0, -1, 5, &done);
  OMBackgroundJob* missing = OMBackgroundJob::start("none.bin", nullptr, 0, -1, 3, &done);
  ASSERT_NE(read, nullptr);
  // An empty name yields no job and is not counted among the ended jobs.
  EXPECT_EQ(OMBackgroundJob::start("", nullptr, 0, -1, 0, &done), nullptr);
  stepBackgroundJobs();
  // The highest priority goes first.
  EXPECT_NE(copy->state(), OMBackgroundJob::starting);
  EXPECT_EQ(read->state(), OMBackgroundJob::starting);
  EXPECT_EQ(missing->state(), OMBackgroundJob::starting);
  setPriority(read, 9);
  stepBackgroundJobs();
  EXPECT_NE(read->state(), OMBackgroundJob::starting);
  runJobs();
  ASSERT_EQ(endedJobs.size(), 3u);
  EXPECT_EQ(failedJobs, 1);
  // The read job delivers bytes 100 to 20099, taken from offset 100 with a length of 20000.
  EXPECT_EQ(lastReadData, bytes.substr(100, 20000));
  EXPECT_EQ(dir.read("copy.bin"), bytes);
}

TEST_F(Files, FinishRunsAJobAtOnceAndSuspendHoldsTheTask)
{
  const std::string bytes = pattern(100000);
  dir.write("src.bin", bytes);
  addSearchPath(dir.path().c_str(), 0);
  endedJobs.clear();
  failedJobs = 0;
  OMLinkToFct done(&rememberJob);
  OMBackgroundJob* job = OMBackgroundJob::start("src.bin", nullptr, 0, -1, 0, &done);
  // While reads are suspended a step leaves the job in starting; finish then runs it to the end at
  // once.
  suspendBackgroundReads();
  stepBackgroundJobs();
  EXPECT_EQ(job->state(), OMBackgroundJob::starting);
  resumeBackgroundReads();
  EXPECT_TRUE(finish(job));
  EXPECT_EQ(backgroundJobCount(), 0);
  EXPECT_EQ(lastReadData, bytes);

  // Offset 99990 plus length 100 passes the end of the 100000-byte file, so finish returns false
  // and the job counts as failed.
  OMBackgroundJob* beyond = OMBackgroundJob::start("src.bin", nullptr, 99990, 100, 0, &done);
  EXPECT_FALSE(finish(beyond));
  EXPECT_EQ(failedJobs, 1);
}

TEST_F(Files, CacheSharesEntriesAndAnswersQueries)
{
  const std::string bytes = pattern(12345);
  dir.write("cached.bin", bytes);
  addSearchPath(dir.path().c_str(), 1);

  OMCachedFile* entry = cacheFile("cached.bin");
  ASSERT_NE(entry, nullptr);
  // A second request, in other letter case, shares the entry and raises its reference count to 2;
  // the load runs as one background job.
  EXPECT_EQ(cacheFile("CACHED.BIN"), entry);
  EXPECT_EQ(entry->refCount(), 2);
  EXPECT_EQ(backgroundJobCount(), 1);
  EXPECT_EQ(entry->sizeOf(), 12345);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data()), 12345), bytes);
  // waitLoaded gives 0 after a successful load and 1 after a failed one.
  EXPECT_EQ(entry->waitLoaded(), 0);

  // A cached file answers without a record.
  OMFileQuery query = queryFile("cached.bin");
  EXPECT_EQ(query.exists, 1);
  EXPECT_EQ(query.size, 12345);
  EXPECT_FALSE(OMQueriedFile::record().valid);

  // Each uncache drops one reference, so the entry stays until the second call.
  uncacheFile("cached.bin");
  EXPECT_TRUE(isFileCached("cached.bin"));
  uncacheFile("cached.bin");
  EXPECT_FALSE(isFileCached("cached.bin"));
  EXPECT_FALSE(isFileCached(""));

  // A copy entry keeps the bytes on disk and removes them when it goes.
  const std::string copyPath = dir.file("local.bin");
  // A copy entry keeps no bytes in memory; it writes them to copyPath and deletes that file when
  // its last reference goes.
  OMCachedFile* copy = cacheFile("cached.bin", nullptr, copyPath.c_str());
  EXPECT_EQ(copy->waitLoaded(), 0);
  EXPECT_EQ(copy->data(), nullptr);
  EXPECT_EQ(dir.read("local.bin"), bytes);
  uncacheFile("cached.bin");
  EXPECT_FALSE(std::filesystem::exists(copyPath));

  // A missing file still gets an entry, which reports failure and must be uncached like any other.
  OMCachedFile* missing = cacheFile("missing.bin");
  EXPECT_EQ(missing->waitLoaded(), 1);
  uncacheFile("missing.bin");
}

TEST_F(Files, NamedCacheFormsCopyAndCallBack)
{
  const std::string bytes = pattern(5000);
  dir.write("named.bin", bytes);
  addSearchPath(dir.path().c_str(), 0);
  // calledWith is static, so the lambda captures nothing.
  static OMWord calledWith;
  calledWith = 0;
  OMLinkToFct done([](OMWord entry) -> OMWord { return calledWith = entry; });

  OMCachedFile* background = cacheFileInBackground("named.bin", &done, 4, 0);
  ASSERT_NE(background, nullptr);
  // The callback runs only once loading is done, and it receives the entry pointer.
  EXPECT_EQ(calledWith, 0u);
  EXPECT_EQ(background->waitLoaded(), 0);
  EXPECT_EQ(calledWith, reinterpret_cast<OMWord>(background));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(background->data()), 5000), bytes);
  uncacheFile("named.bin");

  const std::string copyPath = dir.file("named-copy.bin");
  OMCachedFile* copy = cacheFileAsCopyInBackground("named.bin", copyPath.c_str(), &done, 2, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->waitLoaded(), 0);
  EXPECT_EQ(calledWith, reinterpret_cast<OMWord>(copy));
  EXPECT_EQ(dir.read("named-copy.bin"), bytes);
  // The same name in other letter case shares the copy entry, so two uncache calls are needed.
  EXPECT_EQ(cacheFileAsCopy("NAMED.bin", copyPath.c_str()), copy);
  EXPECT_EQ(copy->refCount(), 2);
  uncacheFile("named.bin");
  uncacheFile("named.bin");

  OMCachedFile* plainCopy = cacheFileAsCopy("named.bin", copyPath.c_str());
  EXPECT_EQ(plainCopy->copyPath(), copyPath);
  EXPECT_EQ(plainCopy->waitLoaded(), 0);
  EXPECT_EQ(plainCopy->data(), nullptr);
  uncacheFile("named.bin");
}

TEST_F(Files, QueryRecordKeepsTheFileUntilItChanges)
{
  dir.write("q.bin", std::string("12345"));
  addSearchPath(dir.path().c_str(), 0);
  OMFileQuery query = queryFile("q.bin");
  EXPECT_EQ(query.exists, 1);
  EXPECT_EQ(query.size, 5);
  OMQueriedFile& record = OMQueriedFile::record();
  ASSERT_TRUE(record.valid);
  ASSERT_NE(record.fileFor("Q.BIN"), nullptr);

  // Answered from the record even though the file grew.
  dir.write("q.bin", std::string("1234567"));
  EXPECT_EQ(queryFile("q.bin").size, 5);
  // Written through the engine: the record is forgotten.
  const std::string path = dir.path() + "\\q.bin";
  // Writing through OMAsyncFile, and removing through fileSystemRemove, each drop the record, so
  // the next query reads the disk again.
  OMAsyncFile writer(path.c_str(), 1, 0, false);
  writer.write("x", 1, nullptr, false);
  EXPECT_FALSE(record.valid);
  EXPECT_EQ(queryFile("q.bin").size, 7);
  EXPECT_TRUE(fileSystemRemove(path.c_str()));
  EXPECT_FALSE(record.valid);
  EXPECT_EQ(queryFile("q.bin").exists, 0);
}

TEST(PrintParameters, StoreReplacesEverything)
{
  EXPECT_TRUE(printParameters().source.isEmpty());
  EXPECT_TRUE(printParameters().page.isEmpty());
  // Every field is replaced by the call and read back; flag reads false after it.
  setPrintParameters(2, OMRect(0, 0, 640, 480), 1, 3, OMRect(10, 10, 600, 800));
  EXPECT_EQ(printParameters().mode, 2);
  EXPECT_EQ(printParameters().source.right(), 640);
  EXPECT_EQ(printParameters().secondWord, 3);
  EXPECT_EQ(printParameters().page.bottom(), 800);
  EXPECT_FALSE(printParameters().flag);
}

TEST_F(Files, TheJobsTaskStepsJobsOnTheApplicationsPassesAndAPinKeepsAnEntry)
{
  // With an application session, the background jobs run as one task in its task list, stepped on
  // the application's passes.
  omtest::TestApp session;
  const std::string bytes = pattern(20000);
  dir.write("src.bin", bytes);
  addSearchPath(dir.path().c_str(), 0);
  endedJobs.clear();
  failedJobs = 0;
  OMLinkToFct done(&rememberJob);
  suspendBackgroundReads();
  ASSERT_NE(OMBackgroundJob::start("src.bin", nullptr, 0, -1, 0, &done), nullptr);
  ASSERT_EQ(session.app().taskList().count(), 1);
  EXPECT_TRUE(session.app().taskList().first()->isSuspended());
  // The task is suspended, so five passes end no job.
  omtest::runPasses(5);
  EXPECT_TRUE(endedJobs.empty());
  resumeBackgroundReads();
  for (long pass = 0; pass < 100000000 && backgroundJobCount() > 0; ++pass) {
    omtest::runPasses(1);
    std::this_thread::yield();
  }
  ASSERT_EQ(endedJobs.size(), 1u);
  EXPECT_EQ(lastReadData, bytes);

  OMCachedFile* entry = cacheFile("src.bin");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->waitLoaded(), 0);
  entry->unpin();  // not below 0: the next pin still holds
  EXPECT_EQ(entry->pinCount(), 0);
  // The pin keeps the entry cached after uncache drops its last reference; the entry leaves only
  // when the pin is released.
  entry->pin();
  uncacheFile("src.bin");
  EXPECT_EQ(findCachedFile("src.bin"), entry);
  entry->unpin();
  EXPECT_EQ(findCachedFile("src.bin"), nullptr);
}
