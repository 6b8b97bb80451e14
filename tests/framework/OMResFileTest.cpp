/*
 * Tests reading resources out of NE resource files: each test packs resources with
 * NEResourceWriter into a temporary folder, then reads them back through OMIStreamDLL16, either
 * whole or in blocks, and compares the bytes. Other tests cover the file registry (opening,
 * pinning, unpinning and closing files), background loads, the whole-file cache, the type and id
 * listings, paths on mapped drives, and files that are cut short or damaged. The file services
 * keep global state: the registry, the caches, the info cache and the one current file behind
 * OMNEFile::current(). Each test therefore starts and ends with terminateFileServices, and
 * rewrites of a file are followed by a reset or giveUp so that the new bytes are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "framework/OMBackgroundJob.h"
#include "framework/OMCachedFile.h"
#include "framework/OMFileServices.h"
#include "framework/OMIStreamDLL16.h"
#include "framework/OMIStreamDLL16InfoCache.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMNEFile.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMQueriedFile.h"
#include "framework/OMResFile.h"
#include "framework/OMResourceReport.h"
#include "tests/framework/StreamDrain.h"
#include "tests/support/TempFolder.h"
#include "tools/NEResourceWriter.h"

namespace {

using Bytes = NEResourceWriter::Bytes;

Bytes bytesOf(const std::string& text)
{
  return Bytes(text.begin(), text.end());
}

// Deterministic filler with no short repeat. The i / 97 term bumps the value every 97 bytes, so
// the 256-byte cycle of i * 31 does not recur exactly. With seed 1, byte 0 is 1, byte 1 is 32, and
// byte 97 is (3007 + 1 + 1) mod 256 = 193.
std::string pattern(std::size_t length, int seed)
{
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = char(i * 31 + seed + i / 97);
  return bytes;
}

// The bytes a stream hands out, without the padding to the alignment unit.
std::string content(OMIStream& stream, std::size_t length)
{
  return omtest::drain(stream).substr(0, length);
}

void resetResources()
{
  // Shuts down every file service (see TerminationClosesEverything), so no registered file, cache
  // entry or current file carries over between tests or loop passes.
  terminateFileServices();
}

class ResFiles : public ::testing::Test {
 protected:
  void SetUp() override { resetResources(); }
  void TearDown() override { resetResources(); }

  // Packs resources {type, id, bytes} into a file in the test folder.
  std::string pack(const std::string& name, const std::vector<std::array<std::string, 3>>& items,
                   int shift, bool nameTable)
  {
    // Uses EXPECT rather than ASSERT so that a failed add or build is reported while the test
    // still goes on. The file lands in the test folder under the given name, and its full path is
    // returned.
    NEResourceWriter writer;
    writer.setAlignShift(shift);
    writer.setNameTable(nameTable);
    for (const auto& item : items)
      EXPECT_TRUE(writer.add(item[0], item[1], bytesOf(item[2]))) << writer.error();
    Bytes file;
    EXPECT_TRUE(writer.build(file)) << writer.error();
    dir.write(name, file);
    return dir.file(name);
  }

  TempFolder dir;
};

}  // namespace

TEST_F(ResFiles, PackedFilesReadBackByteForByte)
{
  const std::string big = pattern(70000, 1), small = pattern(33, 2), wave = pattern(5000, 3);
  // Packs the same resources at four alignment shifts, with and without a name table. The
  // 70000-byte BK16 resource is packed only when the shift is nonzero.
  for (int shift : {0, 1, 4, 9}) {
    for (bool nameTable : {false, true}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + (nameTable ? " with" : " without") +
                   " name table");
      // Each pass rewrites t.rsc, so state left from the previous pass has to be dropped first.
      resetResources();
      std::vector<std::array<std::string, 3>> items = {
          {"ASEQ", "100", small}, {"CURSOR", "5", wave}, {"WAVE", "7", wave}, {"TEXT", "x", small}};
      if (shift > 0) items.push_back({"BK16", "1", big});
      const std::string path = pack("t.rsc", items, shift, nameTable);
      for (const auto& item : items) {
        // The "x" id is a name, not a number, so std::stoi cannot parse it. That entry is only
        // packed, never read.
        if (item[1] == "x") continue;
        const int id = std::stoi(item[1]);
        // Block size -1 reads the resource whole and 1000 reads it in blocks. Both must give the
        // same leading bytes.
        OMIStreamDLL16 whole(id, item[0].c_str(), path.c_str(), -1, nullptr);
        // The size may exceed the packed length because of padding to the alignment unit. With
        // shift 4 the unit is 16 bytes, so 33 bytes can take up to 48.
        ASSERT_GE(whole.size(), std::int32_t(item[2].size())) << item[0];
        EXPECT_TRUE(content(whole, item[2].size()) == item[2]) << item[0];
        OMIStreamDLL16 blocks(id, item[0].c_str(), path.c_str(), 1000, nullptr);
        EXPECT_TRUE(content(blocks, item[2].size()) == item[2]) << item[0];
      }
      // Id 101 was never packed: the stream reports size 0, and load(0) returns 0.
      OMIStreamDLL16 absent(101, "ASEQ", path.c_str(), -1, nullptr);
      EXPECT_EQ(absent.size(), 0);
      EXPECT_EQ(absent.load(0), 0);
    }
  }
}

TEST_F(ResFiles, CMakeBuiltFilesHoldTheirSources)
{
  // Both directories are compile-time macros set by the build, where demo.rsc and second.rsc are
  // made from the data files.
  const std::string rsc = OM_TEST_RSC_DIR, data = OM_TEST_DATA_DIR;
  const std::string demo = rsc + "/demo.rsc", second = rsc + "/second.rsc";
  const std::pair<const char*, const char*> expected[] = {
      {"ASEQ", "walk.aseq"}, {"WAVE", "hello.wav"}, {"CURSOR", "cursor.cur"}};
  const int ids[] = {100, 7, 5};
  for (int i = 0; i < 3; ++i) {
    const std::string source = omtest::readHostFile(data + "/" + expected[i].second);
    OMIStreamDLL16 stream(ids[i], expected[i].first, demo.c_str(), -1, nullptr);
    EXPECT_EQ(content(stream, source.size()), source) << expected[i].first;
  }
  // A block size of 0 also reads through. NFNT id 3 in second.rsc is expected to hold the bytes of
  // walk.aseq.
  OMIStreamDLL16 font(3, "NFNT", second.c_str(), 0, nullptr);
  const std::string walk = omtest::readHostFile(data + "/walk.aseq");
  EXPECT_EQ(content(font, walk.size()), walk);
}

TEST_F(ResFiles, BackgroundLoadAndCacheGiveTheSameBytes)
{
  const std::string big = pattern(40000, 4);
  const std::string path = pack("bg.rsc", {{"BK16", "9", big}, {"ASEQ", "1", "a"}}, 4, false);

  // Static so that the captureless lambda below can use it. It is reset by hand because a static
  // outlives a single run.
  static int doneCalls;
  doneCalls = 0;
  OMLinkToFct done([](OMWord) -> OMWord { return ++doneCalls; });
  OMIStreamDLL16 stream(9, "BK16", path.c_str(), -1, nullptr);
  stream.loadAsync(&done);
  EXPECT_TRUE(stream.isLoading());
  // Steps the background jobs until the load ends, with a pass cap so that a load that never ends
  // cannot hang the test.
  for (long pass = 0; stream.isLoading() && pass < 100000000; ++pass) {
    stepBackgroundJobs();
    std::this_thread::yield();
  }
  // The completion link fires exactly once, and the load ends with status 0.
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(stream.loadStatus(), 0);
  EXPECT_TRUE(content(stream, big.size()) == big);
  // A clone of a loaded stream gives the same bytes.
  std::unique_ptr<OMIStream> clone = stream.clone();
  EXPECT_TRUE(content(*clone, big.size()) == big);

  OMIStreamDLL16 waited(9, "BK16", path.c_str(), -1, nullptr);
  waited.loadAsync(&done);
  ASSERT_NE(waited.pendingJob(), nullptr);
  // requeueStreamRead replaces the priority that setPriority set (7 becomes 3).
  setPriority(waited.pendingJob(), 7);
  EXPECT_EQ(waited.pendingJob()->priority(), 7);
  requeueStreamRead(&waited, 3);
  EXPECT_EQ(waited.pendingJob()->priority(), 3);
  // waitLoaded finishes the pending job in the caller. It also fires the link (second call) and
  // clears pendingJob.
  EXPECT_EQ(waited.waitLoaded(), 0);
  EXPECT_EQ(doneCalls, 2);
  EXPECT_EQ(waited.pendingJob(), nullptr);
  EXPECT_TRUE(content(waited, big.size()) == big);

  // With the whole file in the cache, the bytes are handed out in place.
  OMCachedFile* cached = cacheFile(path.c_str());
  // Waits until the whole file is in memory before streams are opened from it.
  ASSERT_EQ(cached->waitLoaded(), 0);
  // Drops the current NE file, so the next stream opens the file again and finds it in the cache.
  OMNEFile::current().giveUp();
  {
    OMIStreamDLL16 fromCache(9, "BK16", path.c_str(), 4096, nullptr);
    EXPECT_TRUE(fromCache.isFromCache());
    // The stream's data points into the cached buffer at its data offset, not into a separate
    // copy.
    EXPECT_EQ(fromCache.data(), cached->loadedData() + fromCache.dataOffset());
    fromCache.setPosition(0);
    EXPECT_TRUE(content(fromCache, big.size()) == big);
    EXPECT_NE(OMNEFile::current().image(), nullptr);
    // The stream's reference keeps the entry.
    uncacheFile(path.c_str());
    EXPECT_TRUE(isFileCached(path.c_str()));
    // Uncached by name once more, the entry goes; the stream's bytes stay until it goes.
    uncacheFile(path.c_str());
    EXPECT_FALSE(isFileCached(path.c_str()));
    fromCache.setPosition(0);
    EXPECT_TRUE(content(fromCache, big.size()) == big);
  }
  // The cached bytes are gone with the last reference; the file is read from disk again.
  EXPECT_FALSE(isFileCached(path.c_str()));
  // Once the last reference is gone, the current file no longer holds an image.
  EXPECT_EQ(OMNEFile::current().image(), nullptr);
  OMIStreamDLL16 fromDisk(9, "BK16", path.c_str(), -1, nullptr);
  EXPECT_FALSE(fromDisk.isFromCache());
  EXPECT_TRUE(content(fromDisk, big.size()) == big);
}

TEST_F(ResFiles, LaterIndexedFileWinsUntilUnpinned)
{
  const std::string first =
      pack("first.rsc", {{"ASEQ", "100", "first"}, {"WAVE", "1", "w"}}, 0, false);
  const std::string second = pack("second.rsc", {{"ASEQ", "100", "second"}}, 0, true);
  const std::string never = pack("never.rsc", {{"ASEQ", "200", "never"}}, 0, false);
  // Both files are opened with flag 1; never.rsc is opened with flag 0.
  openResFile(first.c_str(), 1);
  openResFile(second.c_str(), 1);
  openResFile(never.c_str(), 0);

  // first.rsc and second.rsc both hold ASEQ 100. The one opened later answers.
  EXPECT_EQ(resourceFileOf(100, "ASEQ").value(), second);
  std::unique_ptr<OMIStream> stream = openResourceStream(100, "ASEQ", -1);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(content(*stream, 6), "second");

  // The same in the background.
  std::unique_ptr<OMIStream> background = openResourceStream(100, "ASEQ", -1);
  ASSERT_TRUE(background->is(OMIStreamDLL16::classDescriptor));
  auto* resource = static_cast<OMIStreamDLL16*>(background.get());
  resource->loadAsync(nullptr);
  EXPECT_TRUE(resource->isLoading());
  EXPECT_EQ(resource->waitLoaded(), 0);
  EXPECT_FALSE(resource->isLoading());
  EXPECT_EQ(content(*resource, 6), "second");

  // After second.rsc is unpinned, the lookup falls back to first.rsc.
  unpinResFile(second.c_str());
  EXPECT_EQ(resourceFileOf(100, "ASEQ").value(), first);
  stream = openResourceStream(100, "ASEQ", -1);
  EXPECT_EQ(content(*stream, 5), "first");

  // Registered but never activated: no answers.
  EXPECT_EQ(openResourceStream(200, "ASEQ", -1), nullptr);
  // Pinning activates never.rsc, so ASEQ 200 is then found.
  pinResFile(never.c_str());
  EXPECT_NE(openResourceStream(200, "ASEQ", -1), nullptr);

  // Id 0, an empty type and an unknown type all give no stream. An id that no file holds gives an
  // empty optional.
  EXPECT_EQ(openResourceStream(0, "ASEQ", -1), nullptr);
  EXPECT_EQ(openResourceStream(100, "", -1), nullptr);
  EXPECT_EQ(openResourceStream(100, "NONE", -1), nullptr);
  EXPECT_FALSE(resourceFileOf(999, "ASEQ"));
}

TEST_F(ResFiles, CloseKeepsAFileThatIsStillRegistered)
{
  const std::string path = pack("a.rsc", {{"ASEQ", "100", "a"}}, 0, false);
  // Opened twice, so the first close leaves the file registered and its resources still found.
  openResFile(path.c_str(), 1);
  openResFile(path.c_str(), 1);
  // A bare upper-case file name, rather than the path the file was opened with, finds nothing.
  EXPECT_EQ(findResFile("A.RSC") == nullptr, true);
  closeResFile(path.c_str(), 1);
  ASSERT_NE(findResFile(path.c_str()), nullptr);
  EXPECT_NE(findResourceFile(100, "ASEQ"), nullptr);
  closeResFile(path.c_str(), 1);
  EXPECT_EQ(findResFile(path.c_str()), nullptr);
  EXPECT_EQ(findResourceFile(100, "ASEQ"), nullptr);

  // A caller's index instead of the file's table.
  const OMResIndexRecord records[] = {{100, "ASEQ"}, {7, "WAVE"}};
  // a.rsc holds only ASEQ 100, yet WAVE 7 is found. The registry takes the given records as the
  // index without checking them against the file.
  openResFileWithIndex(path.c_str(), records, 2, 1);
  EXPECT_NE(findResourceFile(7, "WAVE"), nullptr);
  std::unique_ptr<OMIStream> stream = openResourceStream(100, "ASEQ", -1);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(content(*stream, 1), "a");
}

TEST_F(ResFiles, TypeAndIdListingsFollowTheTables)
{
  const std::string plain =
      pack("p.rsc",
           {{"ASEQ", "100", "x"}, {"ASEQ", "named", "y"}, {"CURSOR", "3", "z"}, {"#300", "1", "q"}},
           0, false);
  // A file without a name table. The "#300" type and the id written as "named" do not show up in
  // the listings.
  OMResFile plainFile(plain.c_str());
  EXPECT_EQ(plainFile.resourceTypes(), (std::vector<std::string>{"ASEQ", "CURSOR"}));
  EXPECT_EQ(plainFile.resourceIds("ASEQ"), (std::vector<std::int16_t>{100}));
  // A longer name that begins with a stored name matches it.
  OMIStreamDLL16 prefix(100, "ASEQUENCE", plain.c_str(), -1, nullptr);
  EXPECT_GT(prefix.size(), 0);

  const std::string named =
      pack("n.rsc", {{"WAVE", "7", "w"}, {"WAVE", "intro", "i"}, {"BITMAP", "2", "b"}}, 0, true);
  OMResFile namedFile(named.c_str());
  EXPECT_EQ(namedFile.resourceTypes(), (std::vector<std::string>{"WAVE", "BITMAP"}));
  EXPECT_EQ(namedFile.resourceIds("WAVE"), (std::vector<std::int16_t>{7}));
  // With a name table, "WAVES" does not match the stored "WAVE".
  OMIStreamDLL16 noPrefix(7, "WAVES", named.c_str(), -1, nullptr);
  EXPECT_EQ(noPrefix.size(), 0);
}

TEST_F(ResFiles, OtherBlocksFollowTheNameTableEntryWhateverItsCount)
{
  const std::string path = pack(
      "c.rsc", {{"WAVE", "7", "seven"}, {"ASEQ", "intro", "i"}, {"BITMAP", "2", "b"}}, 0, true);
  Bytes file = bytesOf(omtest::readHostFile(path));
  // Reads a little-endian 16-bit value at a byte offset in the file.
  const auto word = [&file](std::size_t at) { return std::size_t(file[at] | (file[at + 1] << 8)); };
  // The 32-bit value at offsets 60 and 62 gives where the NE header starts. The word at header
  // offset 0x24 is added to it to find the table.
  const std::size_t neOffset = word(60) | (word(62) << 16);
  const std::size_t table = neOffset + word(neOffset + 0x24);
  // Checks that the table begins as the writer lays it out, so that offset table + 4 is the byte
  // meant to be overwritten.
  ASSERT_EQ(word(table + 2), 0x800Fu);
  for (std::uint8_t count : {0, 2, 0xFF}) {
    SCOPED_TRACE(int(count));
    // Overwrites the byte at table + 4 with 0, 2 and 0xFF in turn. The wave bytes and the full
    // type listing must stay the same.
    file[table + 4] = count;
    dir.write("c.rsc", file);
    // Needed because the file was rewritten in place; without it the earlier reading of the file
    // could be used.
    OMNEFile::current().giveUp();
    OMIStreamDLL16 wave(7, "WAVE", path.c_str(), -1, nullptr);
    EXPECT_EQ(content(wave, 5), "seven");
    OMResFile listed(path.c_str());
    EXPECT_EQ(listed.resourceTypes(), (std::vector<std::string>{"WAVE", "ASEQ", "BITMAP"}));
  }
}

TEST_F(ResFiles, AFileThatCouldNotBeOpenedIsTriedAgain)
{
  const std::string path = dir.file("late.rsc");
  // Stderr is captured only to keep the failure message out of the test output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(OMNEFile::current().makeCurrent(path.c_str()));
  OMIStreamDLL16 before(1, "ASEQ", path.c_str(), -1, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(before.size(), 0);
  // The file is created only after the failed attempt. The next stream must open it, so the
  // failure is not kept.
  pack("late.rsc", {{"ASEQ", "1", "late"}}, 0, false);
  OMIStreamDLL16 after(1, "ASEQ", path.c_str(), -1, nullptr);
  EXPECT_EQ(content(after, 4), "late");
}

TEST_F(ResFiles, CachedBytesShorterThanTheTableSaysAreNotHandedOut)
{
  const std::string path = pack("grown.rsc", {{"ASEQ", "1", pattern(3000, 1)}}, 0, false);
  // This read takes in the table of the 3000-byte file.
  OMIStreamDLL16 fromDisk(1, "ASEQ", path.c_str(), -1, nullptr);
  ASSERT_GE(fromDisk.size(), 3000);
  // The file shrinks while its table stays current; the cache then holds the short file.
  pack("grown.rsc", {{"ASEQ", "1", "tiny"}}, 0, false);
  // The file on disk is now the tiny one, so the cached bytes are shorter than the table says.
  OMCachedFile* cached = cacheFile(path.c_str());
  ASSERT_EQ(cached->waitLoaded(), 0);
  OMIStreamDLL16 stream(1, "ASEQ", path.c_str(), -1, nullptr);
  // The stream's range must lie within the cached bytes.
  EXPECT_LE(std::int64_t(stream.dataOffset()) + stream.size(), cached->loadedSize());
  omtest::drain(stream);
  uncacheFile(path.c_str());
}

TEST_F(ResFiles, InfoCacheKeepsTablesAcrossSwitches)
{
  const std::string a = pack("a.rsc", {{"ASEQ", "1", "aaa"}}, 0, false);
  const std::string b = pack("b.rsc", {{"ASEQ", "1", "bbb"}}, 0, false);
  // Added twice, so refCount is 2 and the entry is already filled with an open file.
  OMIStreamDLL16InfoCache::add(a.c_str(), 1);
  OMIStreamDLL16InfoCache::add(a.c_str(), 0);
  EXPECT_TRUE(OMIStreamDLL16InfoCache::isCached(a.c_str()));
  OMIStreamDLL16InfoCache* entry = OMIStreamDLL16InfoCache::find(a.c_str());
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->filled);
  EXPECT_EQ(entry->refCount, 2);
  EXPECT_NE(entry->file, nullptr);
  // Alternates between the cached file and an uncached one. Each read must still give its own
  // file's bytes.
  for (int i = 0; i < 3; ++i) {
    OMIStreamDLL16 fromA(1, "ASEQ", a.c_str(), -1, nullptr);
    EXPECT_EQ(content(fromA, 3), "aaa");
    OMIStreamDLL16 fromB(1, "ASEQ", b.c_str(), -1, nullptr);
    EXPECT_EQ(content(fromB, 3), "bbb");
  }
  // Only the second release removes the entry.
  OMIStreamDLL16InfoCache::release(a.c_str());
  EXPECT_TRUE(OMIStreamDLL16InfoCache::isCached(a.c_str()));
  OMIStreamDLL16InfoCache::release(a.c_str());
  EXPECT_FALSE(OMIStreamDLL16InfoCache::isCached(a.c_str()));
}

TEST_F(ResFiles, BrokenFilesAreRefusedCleanly)
{
  for (bool nameTable : {false, true}) {
    NEResourceWriter writer;
    writer.setAlignShift(2);
    writer.setNameTable(nameTable);
    writer.add("ASEQ", "100", bytesOf(pattern(300, 5)));
    writer.add("ASEQ", "101", bytesOf(pattern(20, 6)));
    writer.add("CURSOR", "5", bytesOf(pattern(50, 7)));
    writer.add("WAVE", "name", bytesOf(pattern(10, 8)));
    Bytes good;
    ASSERT_TRUE(writer.build(good));
    const std::string path = dir.file("broken.rsc");
    // WAVE "name" is left out because its id is a name, not a number.
    const std::pair<const char*, int> resources[] = {{"ASEQ", 100}, {"ASEQ", 101}, {"CURSOR", 5}};

    // Truncated anywhere: a cut table refuses the file, a cut resource only itself; the
    // resources still whole are read, through the registry too. Either is said in one line,
    // once a run however often the file is opened again. A file that lacks no more than the
    // last alignment unit's padding (3 bytes at most, with a shift of 2) keeps its last
    // resource, as far as it goes, and says nothing.
    const std::string other = dir.write("other.rsc", good);
    // Holds each resource's end offset and full bytes as read from the intact copy. firstData
    // becomes the smallest data offset.
    std::map<std::pair<std::string, int>, std::pair<std::int64_t, std::string>> whole;
    std::int64_t firstData = std::int64_t(good.size());
    for (const auto& [type, id] : resources) {
      OMIStreamDLL16 stream(id, type, other.c_str(), -1, nullptr);
      whole[{type, id}] = {stream.dataOffset() + stream.size(), omtest::drain(stream)};
      firstData = std::min<std::int64_t>(firstData, stream.dataOffset());
    }
    std::vector<std::size_t> lengths;
    // Cuts at every 7th length, plus the lengths 1, 2 and 3 bytes short of the whole. For a
    // 1000-byte file: 0, 7, …, 994, then 999, 998, 997.
    for (std::size_t length = 0; length < good.size(); length += 7)
      lengths.push_back(length);
    for (std::size_t lacking = 1; lacking <= 3; ++lacking)
      lengths.push_back(good.size() - lacking);
    for (const std::size_t length : lengths) {
      // With shift 2 the alignment unit is 4 bytes, so fewer than 4 missing bytes can only be
      // padding.
      const bool onlyPaddingLacks = good.size() - length < 4;
      dir.write("broken.rsc", Bytes(good.begin(), good.begin() + std::ptrdiff_t(length)));
      resetResources();
      // Clears the record of what was already reported, so that each cut length prints its own
      // message.
      forgetResourceReports();
      testing::internal::CaptureStderr();
      const bool current = OMNEFile::current().makeCurrent(path.c_str());
      const std::string message = testing::internal::GetCapturedStderr();
      // Only cuts that keep every table (reaching the first data) must still open. Shorter cuts
      // may be refused.
      if (std::int64_t(length) >= firstData) {
        EXPECT_TRUE(current) << length;
      }
      // A message naming the file appears, as exactly one line, whenever more than padding is
      // missing.
      EXPECT_EQ(message.find("NE resource file \"" + path + "\"") == std::string::npos,
                onlyPaddingLacks)
          << length;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), onlyPaddingLacks ? 0 : 1)
          << message;
      testing::internal::CaptureStderr();
      // The intact other.rsc always opens. The cut file opens again exactly when it opened the
      // first time.
      for (const std::string& again : {other, path})
        EXPECT_EQ(OMNEFile::current().makeCurrent(again.c_str()), again == other || current)
            << length;
      openResFile(path.c_str(), 1);
      for (const auto& [type, id] : resources) {
        const auto& [end, bytes] = whole[{type, id}];
        // For example, with a resource ending at 1000 and 300 bytes long (starting at 700): a cut
        // at 1000 expects all bytes, a cut at 998 expects the first 298, and a cut at 990 expects
        // nothing.
        const std::int64_t lacking = end - std::int64_t(length);
        const std::int64_t start = end - std::int64_t(bytes.size());
        const std::string expected = lacking <= 0 ? bytes
                                     : lacking < 4 && start < std::int64_t(length)
                                         ? bytes.substr(0, length - start)
                                         : "";
        OMIStreamDLL16 stream(id, type, path.c_str(), -1, nullptr);
        EXPECT_EQ(omtest::drain(stream), expected) << type << id << " cut at " << length;
        // Reads through the registry in 64-byte blocks and must match the direct read.
        std::unique_ptr<OMIStream> indexed = openResourceStream(id, type, 64);
        EXPECT_EQ(indexed ? omtest::drain(*indexed) : "", expected) << type << id << length;
      }
      // Nothing new is printed for a file already reported, however often it is opened again.
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << length;
    }

    // A resource-table offset that lands where the table ends at once (the header's zeros):
    // refused as a file without resources, not taken as an empty one.
    for (const NEResourceWriter::Field& field : writer.fields()) {
      if (std::string(field.what) != "resource-table offset") continue;
      Bytes broken = good;
      // Writes 2 little-endian into the two bytes of the offset field.
      broken[field.offset] = 2;
      broken[field.offset + 1] = 0;
      dir.write("broken.rsc", broken);
      // Clears the reports so the refusal message is printed again on each pass.
      forgetResourceReports();
      OMNEFile::current().giveUp();
      testing::internal::CaptureStderr();
      EXPECT_FALSE(OMNEFile::current().makeCurrent(path.c_str()));
      EXPECT_NE(testing::internal::GetCapturedStderr().find(
                    "refused: the resource table holds no resource"),
                std::string::npos);
    }

    // Every field set to 0, 0xFFFF and 0x7FFF: refused, or read within the file.
    for (const NEResourceWriter::Field& field : writer.fields()) {
      for (std::uint32_t value : {0u, 0xFFFFu, 0x7FFFu}) {
        Bytes broken = good;
        // Writes the value little-endian over the field's width. A 1-byte field takes only the low
        // byte.
        for (int byte = 0; byte < field.width; ++byte)
          broken[field.offset + std::size_t(byte)] = std::uint8_t(value >> (8 * byte));
        dir.write("broken.rsc", broken);
        resetResources();
        testing::internal::CaptureStderr();
        openResFile(path.c_str(), 1);
        for (const auto& [type, id] : resources) {
          OMIStreamDLL16 stream(id, type, path.c_str(), -1, nullptr);
          // Whatever the damage, a stream's range must stay inside the file. The whole read, the
          // 64-byte block read and the registry read must agree.
          EXPECT_LE(std::int64_t(stream.dataOffset()) + stream.size(), std::int64_t(broken.size()))
              << field.what;
          const std::string whole = omtest::drain(stream);
          EXPECT_EQ(whole.size(), std::size_t(stream.size())) << field.what;
          OMIStreamDLL16 blocks(id, type, path.c_str(), 64, nullptr);
          EXPECT_TRUE(omtest::drain(blocks) == whole) << field.what;
          std::unique_ptr<OMIStream> indexed = openResourceStream(id, type, 100);
          if (indexed) omtest::drain(*indexed);
        }
        testing::internal::GetCapturedStderr();
      }
    }
  }
}

TEST_F(ResFiles, TerminationClosesEverything)
{
  const std::string path = pack("t.rsc", {{"ASEQ", "1", "x"}}, 0, false);
  // Sets up one entry in each service before terminating: search path, registry, info cache,
  // queried file, cache and background job.
  addSearchPath(dir.path().c_str(), 0);
  openResFile(path.c_str(), 1);
  OMIStreamDLL16InfoCache::add(path.c_str(), 1);
  queryFile("t.rsc");
  cacheFile("t.rsc");
  OMBackgroundJob::start("t.rsc", nullptr, 0, -1, 0, nullptr);
  terminateFileServices();
  EXPECT_EQ(findResFile(path.c_str()), nullptr);
  EXPECT_FALSE(OMIStreamDLL16InfoCache::isCached(path.c_str()));
  EXPECT_FALSE(OMQueriedFile::record().valid);
  EXPECT_FALSE(isFileCached("t.rsc"));
  EXPECT_EQ(backgroundJobCount(), 0);
  EXPECT_FALSE(OMNEFile::current().isFile(path.c_str()));
  // The search path is gone too, so the bare name comes back unchanged rather than with the folder
  // in front.
  EXPECT_EQ(findFileOnSearchPath("t.rsc").value(), "t.rsc");
}

TEST_F(ResFiles, WindowsPathsReachTheFilesOnAMappedDrive)
{
  std::filesystem::create_directories(dir / "Rsc");
  std::filesystem::create_directories(dir / "Scripts");
  dir.write("Scripts/Startup.mps", std::string("start"));
  const std::string packed = pack("Rsc/Demo.rsc", {{"ASEQ", "100", "drive q"}}, 4, false);
  // Maps drive Q: to the test folder for the scope of this variable.
  ScopedEnv drive("OM_DRIVE_Q", dir.path());

  // "RSC\demo.rsc" reaches the file written as "Rsc/Demo.rsc", so case does not matter on the
  // mapped drive. The path is kept as given.
  openResFile("Q:\\RSC\\demo.rsc", 1);
  std::unique_ptr<OMIStream> stream = openResourceStream(100, "ASEQ", -1);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(content(*stream, 7), "drive q");
  EXPECT_EQ(resourceFileOf(100, "ASEQ").value(), "Q:\\RSC\\demo.rsc");

  addSearchPath("Q:\\scripts", 1);
  addSearchPath("Q:\\rsc", 0);
  // The result is the search entry joined to the name in the caller's spelling, not the case found
  // on disk.
  EXPECT_EQ(findFileOnSearchPath("startup.MPS").value(), "Q:\\scripts\\startup.MPS");
  EXPECT_EQ(findFileOnSearchPath("DEMO.RSC").value(), "Q:\\rsc\\DEMO.RSC");
  // Startup.mps holds "start", so its size is 5.
  EXPECT_EQ(queryFile("STARTUP.mps").size, 5);
}

TEST_F(ResFiles, RandomlyDamagedFilesAreReadWithinBounds)
{
  NEResourceWriter writer;
  writer.setAlignShift(1);
  writer.setNameTable(true);
  writer.add("ASEQ", "100", bytesOf(pattern(200, 1)));
  writer.add("WAVE", "7", bytesOf(pattern(90, 2)));
  writer.add("WAVE", "name", bytesOf(pattern(9, 3)));
  Bytes good;
  ASSERT_TRUE(writer.build(good));
  const std::string path = dir.file("damaged.rsc");
  // Damage lands in the headers and tables, where it matters.
  const std::size_t tableEnd = 128 + 80;
  // A fixed seed makes the 300 rounds of damage the same on every run.
  std::uint32_t seed = 99;
  testing::internal::CaptureStderr();
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = good;
    for (int change = 0; change < 3; ++change) {
      seed = seed * 1103515245 + 12345;
      // Three bytes per round: the bits above bit 8 choose the position, capped to the header and
      // table area, and the top byte gives the new value.
      damaged[(seed >> 8) % std::min(tableEnd, damaged.size())] = std::uint8_t(seed >> 24);
    }
    dir.write("damaged.rsc", damaged);
    OMNEFile::current().giveUp();
    for (const char* type : {"ASEQ", "WAVE"}) {
      for (int id : {100, 7}) {
        // Reads in 50-byte blocks. The range must stay within the damaged file, and draining must
        // not run past it.
        OMIStreamDLL16 stream(id, type, path.c_str(), 50, nullptr);
        EXPECT_LE(std::int64_t(stream.dataOffset()) + stream.size(), std::int64_t(damaged.size()));
        omtest::drain(stream);
      }
    }
    // Listing types and ids of a damaged file must also complete. The results are not checked.
    OMResFile file(path.c_str());
    for (const std::string& type : file.resourceTypes())
      file.resourceIds(type.c_str());
  }
  testing::internal::GetCapturedStderr();
}
