// Every reader of a resource format, given its content in each way the programs deliver it: a
// plain file, a resource of a resource file (with and without a name table, without the
// padding of its last alignment unit), and either file from the file cache, whole in memory or
// as a local copy. Each reads what it reads from the plain file; a resource cut short by the
// end of its file is refused, and its reader reads nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/OMCachedFile.h"
#include "framework/OMFileServices.h"
#include "framework/OMIStreamDLL16.h"
#include "framework/OMIStreamFile.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMNFNTFont.h"
#include "framework/OMRGBColor.h"
#include "framework/OMResourceReport.h"
#include "framework/OMWaveSound.h"
#include "framework/OMXMLDocument.h"
#include "tests/support/AnimationBuilder.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/CanvasPixels.h"
#include "tests/support/TempFolder.h"
#include "tools/BackgroundWriter.h"
#include "tools/ColorTableWriter.h"
#include "tools/NEResourceWriter.h"
#include "tools/NFNTWriter.h"
#include "tools/WaveWriter.h"
#include "trinkets/src/OMColorTable.h"
#include "trinkets/src/OMFrameDecoder.h"
#include "trinkets/src/OMTBackground.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What a canvas shows, as text.
std::string pixelsOf(OMMemCanvas& canvas)
{
  std::string pixels;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      pixels += std::to_string(omtest::canvasPixel(canvas, x, y)) + " ";
  return pixels;
}

struct Reader {
  const char* what;
  const char* type;
  Bytes content;
  // What the reader makes of a stream (null: none was found), as text.
  std::function<std::string(std::unique_ptr<OMIStream>)> read;
};

std::vector<Reader> readers()
{
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<MAZE>\n<Level_1 SIZE=\"3\"><ROW>1 0 1</ROW></Level_1>\n"
      "<Level_2/>\n</MAZE>\n";
  omtest::AnimationBuilder animation;
  animation.addImage(6, 5, 3, 1);
  animation.addSequence({OMFrameEntry{0, 0, 0, 0}, OMFrameEntry{0, 0, OMFrameEntry::hold, 0}});
  std::array<std::uint8_t, 768> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = std::uint8_t(i * 7);
  std::vector<std::uint16_t> picture(7 * 3);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = pixel555(int(i) * 11, 255 - int(i) * 9, 40);
  const auto readSound = [](std::unique_ptr<OMIStream> stream) {
    OMWaveSound sound(stream.get(), 1);
    return std::to_string(sound.isLoaded()) + " " + std::to_string(sound.length()) + " " +
           std::to_string(sound.sampleRate());
  };
  // Header variants: a sound resource as long as its standard header and three samples, and
  // WAVE_FORMAT_EXTENSIBLE naming 8-bit PCM by its subformat.
  return {
      {"sound", "WAVE", wavewriter::waveImage(11025, wavewriter::tone(11025, 440, 1001)),
       readSound},
      {"sound of three samples", "WAVE", wavewriter::soundResource(1, false, 11025, {200, 60, 220}),
       readSound},
      {"sound of an extensible format", "WAVE",
       wavewriter::riffImage({{"fmt ", wavewriter::extensibleFormatChunk(1, 11025)},
                              {"data", wavewriter::tone(11025, 440, 333)}}),
       readSound},
      {"XML document", "XML", Bytes(xml.begin(), xml.end()),
       [](std::unique_ptr<OMIStream> stream) {
         OMXMLDocument document(stream.get(), 0);
         char* text = nullptr;
         std::size_t length = 0;
         std::FILE* out = open_memstream(&text, &length);
         document.write(out);
         std::fclose(out);
         const std::string written(text, length);
         std::free(text);
         return written;
       }},
      {"bitmap font", "NFNT", nfntwriter::write(nfntwriter::pixelFont()),
       [](std::unique_ptr<OMIStream> stream) {
         OMNFNTFont font(stream.get());
         return std::to_string(font.isValid()) + " " + std::to_string(font.ascent()) + " " +
                std::to_string(font.textWidth("Kept whole"));
       }},
      {"palette", "RRGB", writeColorTable(rgb),
       [](std::unique_ptr<OMIStream> stream) {
         OMRGBColor colors[256];
         // These readers take the stream over.
         if (!stream || !loadColorTable(stream.release(), colors)) return std::string("none");
         std::string text;
         for (const OMRGBColor& c : colors)
           text += std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                   std::to_string(c.blue) + " ";
         return text;
       }},
      {"animation", "ASEQ", animation.build(),
       [](std::unique_ptr<OMIStream> stream) {
         OMMemCanvas canvas(8, 8, 16, 1);
         const bool drawn = stream && drawFirstImage(&canvas, stream.release());
         return std::to_string(drawn) + " " + pixelsOf(canvas);
       }},
      {"background", "BK16", writeBackground(7, 3, picture),
       [](std::unique_ptr<OMIStream> stream) {
         if (!stream) return std::string("none");
         OMTBackground background(OMRect(0, 0, 7, 3), stream.release());
         return pixelsOf(static_cast<OMMemCanvas&>(*background.canvas()));
       }},
  };
}

enum class Delivery {
  plainFile,
  plainFileCached,
  resourceFile,
  nameTable,
  withoutLastPadding,
  resourceFileCached,
  resourceFileCopied,
  resourceCutShort,
};

struct Way {
  Delivery delivery;
  const char* what;
};

constexpr Way ways[] = {
    {Delivery::plainFileCached, "a plain file in the file cache"},
    {Delivery::resourceFile, "a resource file"},
    {Delivery::nameTable, "a resource file with a name table"},
    {Delivery::withoutLastPadding, "a resource file without its last padding"},
    {Delivery::resourceFileCached, "a resource file in the file cache"},
    {Delivery::resourceFileCopied, "a resource file copied by the file cache"},
    {Delivery::resourceCutShort, "a resource cut short"},
};

constexpr int resourceId = 77;
constexpr int alignShift = 4;

class Readers : public ::testing::Test {
 protected:
  Readers()
  {
    omtest::startAppSession();
    terminateFileServices();
  }
  ~Readers() override { terminateFileServices(); }

  // The stream a delivery hands the reader; the file it reads is named for the cell.
  std::unique_ptr<OMIStream> streamOf(const Reader& reader, Delivery delivery,
                                      const std::string& name)
  {
    const std::string plain = work.write(name, reader.content);
    switch (delivery) {
      case Delivery::plainFile:
        return std::make_unique<OMIStreamFile>(plain.c_str(), -1, nullptr);
      case Delivery::plainFileCached:
        cacheFile(plain.c_str())->waitLoaded();
        return std::make_unique<OMIStreamFile>(plain.c_str(), -1, nullptr);
      default:
        break;
    }
    NEResourceWriter writer;
    writer.setAlignShift(alignShift);
    writer.setNameTable(delivery == Delivery::nameTable);
    // Its only resource is the last thing in the file.
    writer.add(reader.type, std::to_string(resourceId), reader.content);
    NEResourceWriter::Bytes file;
    EXPECT_TRUE(writer.build(file)) << writer.error();
    const std::size_t unit = std::size_t(1) << alignShift;
    const std::size_t padding = (unit - reader.content.size() % unit) % unit;
    if (delivery == Delivery::withoutLastPadding) file.resize(file.size() - padding);
    // A whole unit of data gone: nothing tells it from a resource that is whole.
    if (delivery == Delivery::resourceCutShort) file.resize(file.size() - padding - unit);
    const std::string path = work.write(name + ".rsc", std::string(file.begin(), file.end()));
    if (delivery == Delivery::resourceFileCached) cacheFile(path.c_str())->waitLoaded();
    if (delivery == Delivery::resourceFileCopied)
      cacheFileAsCopy(path.c_str(), (work / (name + ".copy")).c_str())->waitLoaded();
    auto stream =
        std::make_unique<OMIStreamDLL16>(resourceId, reader.type, path.c_str(), -1, nullptr);
    if (stream->size() <= 0) return nullptr;
    return stream;
  }

  TempFolder work;
};

TEST_F(Readers, EachReadsTheSameWhereverItsContentLies)
{
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.what);
    const std::string expected = reader.read(streamOf(reader, Delivery::plainFile, "plain"));
    ASSERT_NE(expected, reader.read(nullptr)) << "the reader reads nothing";
    for (const Way& way : ways) {
      SCOPED_TRACE(way.what);
      terminateFileServices();
      forgetResourceReports();
      testing::internal::CaptureStderr();
      const std::string name = std::string(reader.type) + std::to_string(int(way.delivery));
      const std::string got = reader.read(streamOf(reader, way.delivery, name));
      const std::string said = testing::internal::GetCapturedStderr();
      const bool cut = way.delivery == Delivery::resourceCutShort;
      EXPECT_EQ(got, cut ? reader.read(nullptr) : expected);
      // A cut resource is said; nothing else is.
      EXPECT_EQ(said.find("cut short") != std::string::npos, cut) << said;
    }
  }
}

}  // namespace
