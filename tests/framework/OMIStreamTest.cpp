/*
 * Tests file and resource streams, the file cache and queried-file record, resource modules and
 * handles, and bitmaps read from resources. The Streams fixture writes 10000 patterned bytes to
 * data.bin in a temporary folder and puts that folder on the search path, so streams open the file
 * by its bare name. Search paths and the OMQueriedFile record are global, so they are cleared
 * before and after each fixture test. Tests that touch the program's own module end with
 * releaseDefaultModule, so later tests start without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/OMBitmap.h"
#include "framework/OMCachedFile.h"
#include "framework/OMIStreamFile.h"
#include "framework/OMIStreamRes.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMQueriedFile.h"
#include "framework/OMResHandle.h"
#include "framework/OMResModule.h"
#include "framework/OMResourceType.h"
#include "tests/framework/StreamDrain.h"
#include "tests/support/TempFolder.h"

namespace {

// Each byte depends on its index, so a stream that hands out bytes from the wrong offset fails the
// comparison with a substring of the same pattern.
std::string pattern(std::size_t length)
{
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = char(i * 13 + i / 256);
  return bytes;
}

using omtest::drain;

class Streams : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Clears search paths and queried-file state left by other tests, since both are global.
    clearSearchPaths();
    OMQueriedFile::record().clear();
    bytes = pattern(10000);
    dir.write("data.bin", bytes);
    // Added after the file is written, so every stream in the test resolves "data.bin" to this
    // folder.
    addSearchPath(dir.path().c_str(), 0);
  }
  void TearDown() override
  {
    clearSearchPaths();
    OMQueriedFile::record().clear();
  }
  TempFolder dir;
  std::string bytes;
};

}  // namespace

TEST(ResourceTypes, StandardNamesMapToNumbers)
{
  // Standard names map to numbers (CURSOR 12, ICON 14, RCDATA 10). An unknown name comes back as
  // the same pointer, and matching is case-sensitive, so "cursor" stays a string. Number 3 has no
  // name.
  EXPECT_TRUE(isResourceNumber(typeNumber("CURSOR")));
  EXPECT_EQ(numberOfResource(typeNumber("CURSOR")), 12);
  EXPECT_EQ(numberOfResource(typeNumber("ICON")), 14);
  EXPECT_EQ(numberOfResource(typeNumber("RCDATA")), 10);
  const char* aseq = "ASEQ";
  EXPECT_EQ(typeNumber(aseq), aseq);
  EXPECT_EQ(typeNumber("cursor"), std::string("cursor"));
  EXPECT_EQ(typeNameOf(2).found, 1);
  EXPECT_STREQ(typeNameOf(2).name, "BITMAP");
  EXPECT_EQ(typeNameOf(3).found, 0);
}

TEST_F(Streams, WholeStreamHandsOutTheRestAtOnce)
{
  // Size -1 means the whole file. A negative position clamps to 0. From 400 one load hands out the
  // remaining 10000 - 400 = 9600 bytes, and the next load returns 0 at the end.
  OMIStreamFile stream("data.bin", -1, nullptr);
  EXPECT_EQ(stream.size(), 10000);
  EXPECT_TRUE(stream.is(OMIStreamFile::classDescriptor));
  EXPECT_STREQ(stream.descriptor().className, "OMIStreamFile");
  EXPECT_EQ(stream.setPosition(-5), 0);
  EXPECT_EQ(stream.setPosition(400), 400);
  ASSERT_EQ(stream.load(0), 9600);
  EXPECT_EQ(stream.blockOffset(), 400);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data()), 9600), bytes.substr(400));
  EXPECT_EQ(stream.load(0), 0);
  stream.setPosition(0);
  EXPECT_EQ(drain(stream), bytes);
  stream.unload();
  // After unload the next offset is back at 0, so draining again reads the file from the start.
  EXPECT_EQ(stream.nextOffset(), 0);
  EXPECT_EQ(drain(stream), bytes);
}

TEST_F(Streams, BlockStreamsReadInBlocks)
{
  // Block size 0 takes the default of 4096, and a position past the end clamps to the size, 10000.
  OMIStreamFile defaults("data.bin", 0, nullptr);
  ASSERT_EQ(defaults.load(0), 4096);
  EXPECT_EQ(defaults.setPosition(20000), 10000);
  EXPECT_EQ(defaults.load(0), 0);

  char caller[300];
  // With a caller buffer the stream loads each 300-byte block into it, and data() points there.
  OMIStreamFile stream("data.bin", 300, caller);
  EXPECT_EQ(drain(stream), bytes);
  EXPECT_EQ(stream.data(), reinterpret_cast<std::uint8_t*>(caller));

  OMIStreamFile async("data.bin", 1000, nullptr);
  async.setPosition(5000);
  // Argument 1 starts the load asynchronously. The data is read only after isLoading turns false.
  EXPECT_EQ(async.load(1), 1000);
  while (async.isLoading()) {
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(async.data()), 1000),
            bytes.substr(5000, 1000));
  // The clone starts at the original's block offset and block, then reads on to the end by itself.
  std::unique_ptr<OMIStream> clone = async.clone();
  EXPECT_EQ(clone->blockOffset(), 5000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(clone->data()), 1000),
            bytes.substr(5000, 1000));
  EXPECT_EQ(drain(*clone), bytes.substr(5000));
}

TEST_F(Streams, EmptyStreamsLoadNothing)
{
  // Size -2, an absent file and a null name each give an empty stream rather than an error.
  OMIStreamFile negative("data.bin", -2, nullptr);
  EXPECT_EQ(negative.size(), 0);
  EXPECT_EQ(negative.load(0), 0);
  OMIStreamFile missing("none.bin", -1, nullptr);
  EXPECT_EQ(missing.size(), 0);
  EXPECT_EQ(missing.load(0), 0);
  OMIStreamFile unnamed(nullptr, -1, nullptr);
  EXPECT_EQ(unnamed.load(0), 0);
}

TEST_F(Streams, CachedFileIsHandedOutInPlace)
{
  OMCachedFile* entry = cacheFile("data.bin");
  // 0 means the cached load succeeded. A stream opened afterwards hands out the cache entry's
  // bytes in place, ignoring the caller buffer.
  ASSERT_EQ(entry->waitLoaded(), 0);
  char caller[4096];
  {
    OMIStreamFile stream("data.bin", 4096, caller);
    EXPECT_TRUE(stream.isFromCache());
    EXPECT_TRUE(stream.isWhole());
    EXPECT_EQ(stream.data(), entry->loadedData());
    // One reference belongs to the cache and one to the open stream, and the stream gives its
    // reference back when destroyed.
    EXPECT_EQ(entry->refCount(), 2);
    stream.setPosition(0);
    EXPECT_EQ(drain(stream), bytes);
  }
  EXPECT_EQ(entry->refCount(), 1);
  // Uncached by name as often as streams took it and more, the entry goes at once; a stream
  // that reads it keeps its bytes until the stream goes.
  ASSERT_EQ(cacheFile("data.bin"), entry);
  {
    OMIStreamFile stream("data.bin", -1, nullptr);
    uncacheFile("data.bin");
    uncacheFile("data.bin");
    uncacheFile("data.bin");
    EXPECT_FALSE(isFileCached("data.bin"));
    stream.setPosition(0);
    EXPECT_EQ(drain(stream), bytes);
  }
  EXPECT_FALSE(isFileCached("data.bin"));
}

TEST_F(Streams, QueryThenStreamOpensTheFileOnce)
{
  // queryFile leaves the opened file in the record. A block stream on the same name takes that
  // file over, the record stays valid but empty, and the record is invalid once the stream is
  // gone.
  EXPECT_EQ(queryFile("data.bin").size, 10000);
  OMQueriedFile& record = OMQueriedFile::record();
  ASSERT_NE(record.fileFor("data.bin"), nullptr);
  {
    OMIStreamFile block("data.bin", 100, nullptr);
    EXPECT_EQ(block.load(0), 100);
    // Block mode took the file over.
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(record.file, nullptr);
  }
  EXPECT_FALSE(record.valid);
}

TEST(ResourceModules, MissingLibrariesAndResourcesAreReportedNotRaised)
{
  // Leaves no search path, so the library name can't be resolved through another test's folder.
  clearSearchPaths();
  {
    OMResModule missing("no_such_library.dll");
    EXPECT_EQ(missing.error(), OMResModule::notFound);
    EXPECT_EQ(missing.moduleHandle(), nullptr);
    EXPECT_TRUE(missing.fileName().empty());
    // A module that failed to load still stands in the global module list, and each handle made on
    // it stands in its handles.
    EXPECT_NE(std::find(OMResModule::modules().begin(), OMResModule::modules().end(), &missing),
              OMResModule::modules().end());
    OMResHandle handle(5, "CURSOR", &missing);
    EXPECT_EQ(handle.status(), OMResHandle::notFound);
    EXPECT_EQ(missing.handles().size(), 1u);
    const void* data = &handle;
    // A failed lock writes null through the pointer, which was set to a non-null value beforehand
    // to show this.
    EXPECT_EQ(handle.lock(&data), OMResHandle::lockFailed);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(handle.unlock(), OMResHandle::notLocked);
    EXPECT_EQ(handle.lockCount(), 0);
    handle.release();
    EXPECT_TRUE(missing.handles().empty());
    EXPECT_EQ(resourceSize(5, "CURSOR", &missing).found, 0);
  }
  OMResModule& own = OMResModule::defaultModule();
  // defaultModule returns the same instance on each call until it is released.
  EXPECT_EQ(own.error(), 0);
  EXPECT_EQ(&OMResModule::defaultModule(), &own);

  // An id the module lacks, size -2 and id 0 each give an empty resource stream.
  OMIStreamRes absent(4711, "TEXT", nullptr, -1, nullptr);
  EXPECT_EQ(absent.size(), 0);
  EXPECT_EQ(absent.load(0), 0);
  EXPECT_STREQ(absent.descriptor().className, "OMIStreamRes");
  OMIStreamRes negative(1, "TEXT", nullptr, -2, nullptr);
  EXPECT_EQ(negative.load(0), 0);
  OMIStreamRes noId(0, "TEXT", nullptr, -1, nullptr);
  EXPECT_EQ(noId.size(), 0);
  OMResModule::releaseDefaultModule();
}

TEST(ResourceStreams, ProgramResourcesReadWholeAndInBlocks)
{
  // The resource size counts the terminating zero: 34 characters plus 1 gives 35 bytes.
  const std::string text = std::string("Hello from the program's resources") + '\0';
  const OMResourceSize size = resourceSize(1001, "TEXT", nullptr);
  ASSERT_EQ(size.found, 1);
  EXPECT_EQ(size.size, text.size());

  OMIStreamRes whole(1001, "TEXT", nullptr, -1, nullptr);
  EXPECT_EQ(whole.size(), std::int32_t(text.size()));
  ASSERT_EQ(whole.load(0), std::int32_t(text.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data()), text.size()), text);
  EXPECT_EQ(whole.load(0), 0);

  // Blocks of 5 take seven loads for 35 bytes. From position 6, draining gives the last 29.
  OMIStreamRes blocks(1001, "TEXT", nullptr, 5, nullptr);
  EXPECT_EQ(drain(blocks), text);
  blocks.unload();
  blocks.setPosition(6);
  EXPECT_EQ(drain(blocks), text.substr(6));

  char caller[64];
  // 64 bytes is enough for the 35-byte resource, which load copies into the caller buffer.
  OMIStreamRes copied(1001, "TEXT", nullptr, -1, caller);
  ASSERT_EQ(copied.load(0), std::int32_t(text.size()));
  EXPECT_EQ(copied.data(), reinterpret_cast<std::uint8_t*>(caller));
  std::unique_ptr<OMIStream> clone = copied.clone();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(clone->data()), text.size()), text);

  // RCDATA is a standard type: it is found by its number.
  OMIStreamRes data(7, "RCDATA", nullptr, 0, nullptr);
  EXPECT_EQ(drain(data), std::string("\x01\x02\xFF"
                                     "ab",
                                     5));
  OMIStreamRes named(50, "ASEQ", nullptr, -1, nullptr);
  // sizeof counts the literal's terminating zero, so 1 is taken off to get the text length.
  EXPECT_EQ(named.size(), std::int32_t(sizeof "first animation sequence bytes\n" - 1));
  OMResModule::releaseDefaultModule();
}

TEST(ResourceStreams, HandleLockCounts)
{
  {
    OMResHandle handle(1001, "TEXT", nullptr);
    ASSERT_EQ(handle.status(), OMResHandle::ok);
    EXPECT_GT(handle.size(), 0u);
    EXPECT_EQ(handle.unlock(), OMResHandle::notLocked);
    // The count is -1 while unlocked, becomes 0 after the first lock, and a second lock still
    // succeeds.
    EXPECT_EQ(handle.lockCount(), -1);
    const void* data = nullptr;
    EXPECT_EQ(handle.lock(&data), OMResHandle::ok);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(handle.lockCount(), 0);
    EXPECT_EQ(handle.lock(&data), OMResHandle::ok);
    EXPECT_EQ(handle.unlock(), OMResHandle::ok);
    handle.release();
    // release takes the handle off its module's handle list.
    EXPECT_TRUE(OMResModule::defaultModule().handles().empty());
  }
  OMResHandle absent(999, "TEXT", nullptr);
  EXPECT_EQ(absent.status(), OMResHandle::notFound);
  // A handle that outlives its module lets go of it.
  OMResModule::releaseDefaultModule();
  EXPECT_EQ(absent.module(), nullptr);
}

TEST(ResourceStreams, ModulesListTheirTypesAndNames)
{
  const OMResModule& own = OMResModule::defaultModule();
  bool text = false, rcdata = false;
  // TEXT is listed by name and RCDATA by its number 10.
  for (const OMResModule::ResourceName& type : own.resourceTypes()) {
    text = text || type.name == "TEXT";
    rcdata = rcdata || type.number == 10;
  }
  EXPECT_TRUE(text);
  EXPECT_TRUE(rcdata);
  const std::vector<OMResModule::ResourceName> names = own.resourceNames("TEXT");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].number, 1001);
  EXPECT_EQ(own.resourceNames("RCDATA").size(), 1u);
  OMResModule missing("nowhere.dll");
  EXPECT_TRUE(missing.resourceTypes().empty());
  OMResModule::releaseDefaultModule();
}

TEST(Bitmaps, ReadFromBitmapResources)
{
  // Resource 300 is a 5x2 image with 8 bits per pixel.
  OMBitmap eight(300, nullptr);
  ASSERT_TRUE(eight.hasBits());
  EXPECT_EQ(eight.width(), 5);
  EXPECT_EQ(eight.height(), 2);
  EXPECT_EQ(eight.bitCount(), 8);
  // A colour count of 0 means 256 for 8-bit images, in the kept header too.
  EXPECT_EQ(eight.colorCount(), 256);
  // Bytes 32 and 33 of the kept info header form the little-endian colours-used field.
  EXPECT_EQ(eight.info()[32] | (eight.info()[33] << 8), 256);
  EXPECT_EQ(eight.colorTable()[4 * 100], 100);
  EXPECT_EQ(eight.bits()[1], 252);
  EXPECT_EQ(eight.transparentIndex(), 252);
  // Each mask row takes one bit per pixel, padded to 4 bytes, so 2 rows give 8 bytes. The row's
  // first pixel is the highest bit.
  const std::vector<std::uint8_t> mask8 = eight.makeMask();
  ASSERT_EQ(mask8.size(), 8u);
  EXPECT_EQ(mask8[0], 0x50);  // pixels 1 and 3 of the first row
  EXPECT_EQ(mask8[4], 0x88);  // pixels 0 and 4 of the second

  OMBitmap deep(301, nullptr);
  ASSERT_TRUE(deep.hasBits());
  EXPECT_EQ(deep.bitCount(), 24);
  // At 24 bits there is no colour table, so there is no transparent index.
  EXPECT_EQ(deep.transparentIndex(), -1);
  const std::vector<std::uint8_t> mask24 = deep.makeMask();
  ASSERT_EQ(mask24.size(), 8u);
  EXPECT_EQ(mask24[0], 0x80);
  EXPECT_EQ(mask24[4], 0x40);

  // Resources 302 and 303 load no bits. 999 is absent, and its mask is empty.
  EXPECT_FALSE(OMBitmap(302, nullptr).hasBits());
  EXPECT_FALSE(OMBitmap(303, nullptr).hasBits());
  EXPECT_FALSE(OMBitmap(999, nullptr).hasBits());
  EXPECT_TRUE(OMBitmap(999, nullptr).makeMask().empty());
  OMResModule::releaseDefaultModule();
}
