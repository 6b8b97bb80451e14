// The packer turns PNG sources into animations, backgrounds and colour tables that the
// engine reads back from the resource file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/OMFileServices.h"
#include "framework/OMIStream.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMResFile.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/CanvasPixels.h"
#include "tests/support/TempFolder.h"
#include "tools/BackgroundWriter.h"
#include "tools/NEResourceWriter.h"
#include "tools/PngFile.h"
#include "tools/ResourceManifest.h"
#include "trinkets/src/OMAnimationFormat.h"
#include "trinkets/src/OMColorTable.h"
#include "trinkets/src/OMFrameDecoder.h"
#include "trinkets/src/OMTBackground.h"

namespace {

// Reads one pixel of a memory canvas through the test support helper; the checks compare it with
// palette indices at 8 bits and 5-5-5 values at 16 bits.
std::uint32_t pixel(OMMemCanvas& canvas, int x, int y)
{
  return omtest::canvasPixel(canvas, x, y);
}

// Packs a manifest with the external packer, then reads each resource back through engine calls:
// the indexed PNG as animation and colour table (id 100), the RGB PNG as background (id 200), and
// the two damaged files (ids 300 and 301).
TEST(ImageSources, PngSourcesBecomeResourcesTheEngineDraws)
{
  omtest::TestApp session;
  terminateFileServices();
  TempFolder dir;
  constexpr int width = 11, height = 6;
  pngfile::Image indexed;
  indexed.indexed = true;
  indexed.width = width;
  indexed.height = height;
  // Index 4 is transparent; the first three columns use it, so the canvas background shows through
  // there.
  indexed.transparentIndex = 4;
  for (int i = 0; i < 256; ++i) {
    // Palette entry i is (i, 255 - i, i * 7 kept to a byte); for i = 128 that is (128, 127, 128),
    // since 896 wraps to 128.
    indexed.palette[3 * i] = std::uint8_t(i);
    indexed.palette[3 * i + 1] = std::uint8_t(255 - i);
    indexed.palette[3 * i + 2] = std::uint8_t(i * 7);
  }
  pngfile::Bytes rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Columns 0 to 2 take index 4, columns 3 to 6 take index 9, and columns 7 to 10 take x * 16
      // + y, at most 165 at x = 10, y = 5.
      indexed.indices.push_back(std::uint8_t(x < 3 ? 4 : x < 7 ? 9 : x * 16 + y));
      // Each channel stays within a byte: x * 23 reaches 230 and y * 40 reaches 200.
      rgb.insert(rgb.end(), {std::uint8_t(x * 23), std::uint8_t(y * 40), 255});
    }
  ASSERT_TRUE(pngfile::writeIndexedPng(dir.file("sprite.png"), indexed));
  ASSERT_TRUE(pngfile::writeRgbPng(dir.file("scene.png"), width, height, rgb));
  // Damaged ones beside them: a background cut in its packed data, an animation whose
  // sequence has no end.
  auto cut = writeBackground(width, height, std::vector<std::uint16_t>(width * height, 0x1234));
  // Drops the last two bytes, so the background's packed data ends early.
  cut.resize(cut.size() - 2);
  dir.write("cut.bk16", cut);
  dir.write("open.aseq", std::vector<unsigned char>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Each manifest line gives a type, an id and a source; sprite.png feeds both the animation and
  // the colour table under id 100.
  dir.write("m.txt",
            "ASEQ 100 sprite.png\nRRGB 100 sprite.png\nBK16 200 scene.png\n"
            "BK16 300 cut.bk16\nASEQ 301 open.aseq\n");
  const std::string command =
      std::string(RSCPACK_PATH) + " --output " + dir.file("a.rsc") + " " + dir.file("m.txt");
  // The packer runs through the shell, and a non-zero exit status stops the test before any
  // resource is read.
  ASSERT_EQ(std::system(command.c_str()), 0);
  openResFile(dir.file("a.rsc").c_str(), 1);

  // The animation's pixels, with the PNG's transparent index skipped.
  OMMemCanvas eight(width + 2, height, 8, 0);
  // The canvas is two columns wider than the image, so those columns and the transparent pixels
  // both keep background index 1.
  eight.setBackground(OMRGBColor::fromIndex(1));
  ASSERT_TRUE(drawFirstImage(&eight, openResourceStream(100, "ASEQ", -1).release()));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width + 2; ++x) {
      // The expected index is 1 past the image's width or where the PNG has index 4, and otherwise
      // the PNG's own index, e.g. 9 at x = 5.
      const int index = x >= width ? 1 : indexed.indices[std::size_t(y * width + x)];
      ASSERT_EQ(pixel(eight, x, y), std::uint32_t(index == 4 ? 1 : index)) << x << "," << y;
    }

  // The palette, each channel c kept as c << 8 | c, and its 5-5-5 pixels.
  OMRGBColor colours[256];
  ASSERT_TRUE(loadColorTable(openResourceStream(100, "RRGB", -1).release(), colours));
  OMMemCanvas sixteen(width, height, 16, 0);
  std::uint32_t table[256];
  makePixelTable(colours, sixteen, table);
  for (int i : {0, 1, 128, 255}) {
    // For i = 255 the expected colour is (0xFFFF, 0, 249 * 0x101), since 1785 kept to a byte is
    // 249.
    EXPECT_EQ(colours[i], OMRGBColor(std::uint16_t(i * 0x101), std::uint16_t((255 - i) * 0x101),
                                     std::uint16_t((i * 7 & 255) * 0x101)));
    EXPECT_EQ(table[i], pixel555(i, 255 - i, i * 7 & 255));
  }
  // A background resource is not accepted as a colour table.
  EXPECT_FALSE(loadColorTable(openResourceStream(200, "BK16", -1).release(), colours));

  // The background, 8-bit channels narrowed to five bits.
  OMTBackground background(OMRect(0, 0, width, height),
                           openResourceStream(200, "BK16", -1).release());
  auto& canvas = *static_cast<OMMemCanvas*>(background.canvas());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(pixel(canvas, x, y), pixel555(x * 23, y * 40, 255));
  // Damaged resources draw nothing and say so, naming class, type and id, under OM_TRACE.
  {
    // OM_TRACE is set only inside this block, and stderr is captured while both damaged resources
    // are used.
    ScopedEnv trace("OM_TRACE", "1");
    testing::internal::CaptureStderr();
    OMTBackground damaged(OMRect(0, 0, width, height),
                          openResourceStream(300, "BK16", -1).release());
    EXPECT_FALSE(drawFirstImage(&eight, openResourceStream(301, "ASEQ", -1).release()));
    const std::string said = testing::internal::GetCapturedStderr();
    // Each message starts with the class, the resource type and the manifest id; the text after
    // that is not checked.
    EXPECT_NE(said.find("om: OMTBackground: damaged BK16 resource 300: "), std::string::npos)
        << said;
    EXPECT_NE(said.find("om: OMDrawLayer: damaged ASEQ resource 301: "), std::string::npos);
    // The damaged background was filled with 0x1234, so a different pixel shows that none of its
    // data was drawn.
    EXPECT_NE(pixel(*static_cast<OMMemCanvas*>(damaged.canvas()), 3, 3), 0x1234u);
  }
  closeResFile(dir.file("a.rsc").c_str(), 1);
  terminateFileServices();

  // A PNG that is no palette image makes no animation: the packer says which line.
  dir.write("bad.txt", "ASEQ 5 scene.png\n");
  // The packer's error output is discarded; only its non-zero exit status is checked.
  const std::string refused = std::string(RSCPACK_PATH) + " --output " + dir.file("b.rsc") + " " +
                              dir.file("bad.txt") + " 2>/dev/null";
  EXPECT_NE(std::system(refused.c_str()), 0);
}

// Several palette PNGs become the images of one animation, in order, with the ending asked
// for; frames that cannot share one colour table are refused.
TEST(ImageSources, FramesBecomeOneAnimationWithItsEnding)
{
  TempFolder dir;
  constexpr int width = 5, height = 4;
  pngfile::Image frame;
  frame.indexed = true;
  frame.width = width;
  frame.height = height;
  frame.transparentIndex = 0;
  // Only the red channel of each entry is set, with entry i getting red i.
  for (int i = 0; i < 256; ++i)
    frame.palette[3 * i] = std::uint8_t(i);
  // Index 0, which is transparent, where x + y + f is a multiple of 4, and otherwise 10 * (f + 1)
  // + x + y; f = 2, x = 1, y = 0 gives 33.
  auto colourOf = [](int f, int x, int y) { return (x + y + f) % 4 == 0 ? 0 : 10 * (f + 1) + x + y; };
  for (int f = 0; f < 3; ++f) {
    frame.indices.clear();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        frame.indices.push_back(std::uint8_t(colourOf(f, x, y)));
    ASSERT_TRUE(pngfile::writeIndexedPng(dir.file("f" + std::to_string(f) + ".png"), frame));
  }
  // Entry 1's red becomes 99, so other.png, which holds frame 2's indices, no longer shares the
  // frames' palette.
  frame.palette[3] = 99;
  ASSERT_TRUE(pngfile::writeIndexedPng(dir.file("other.png"), frame));
  ASSERT_TRUE(pngfile::writeRgbPng(dir.file("rgb.png"), 1, 1, {1, 2, 3}));

  using Entry = std::vector<int>;
  const int end = OMFrameEntry::end, loop = OMFrameEntry::loop, hold = OMFrameEntry::hold;
  // Each case lists the expected image fields, with end closing all three; the hold case puts a
  // hold code before each image.
  const struct {
    const char* source;
    std::vector<int> images;  // the sequence's entries, control codes included
  } made[] = {
      {"!aseq loop f0.png f1.png f2.png", {0, 1, 2, loop, end}},
      {"!aseq hold f0.png f1.png", {hold, 0, hold, 1, end}},
      {"!aseq once f2.png", {0, end}},
  };
  for (const auto& m : made) {
    SCOPED_TRACE(m.source);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Builds the animation bytes from the source line, reading the frame files from the folder; on
    // failure, error holds the reason.
    ASSERT_TRUE(makeGeneratedContent(m.source, dir.path(), bytes, error)) << error;
    OMAnimationHeader header;
    ASSERT_TRUE(parseAnimationHeader(bytes.data(), bytes.size(), header));
    EXPECT_EQ(header.frameRate, 8);
    ASSERT_EQ(header.sequenceCount, 1);
    Entry images;
    for (int i = 0; i < header.sequenceLengths[0]; ++i)
      images.push_back(header.sequenceTable[0][i].image);
    EXPECT_EQ(images, m.images);
    // Each image holds its frame's pixels, index 0 left transparent.
    const int frames = header.imageCount;
    for (int i = 0; i < frames; ++i) {
      // With a single image that image comes from f2.png, so its pixels are frame 2's; otherwise
      // image i comes from frame i.
      const int f = frames == 1 ? 2 : i;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const int expected = colourOf(f, x, y);
          // Transparent index 0 reads back as -1; for frame 0 at x = 1, y = 0 the index is 11.
          ASSERT_EQ(imageColorAt(header.image(i), 0, x, y), expected == 0 ? -1 : expected)
              << i << ": " << x << "," << y;
        }
    }
  }
  // Refused in turn: an unknown ending, no frames, frames with different palettes, an RGB frame,
  // and a missing file; each must also fill error.
  for (const char* refused : {"!aseq spin f0.png", "!aseq loop", "!aseq loop f0.png other.png",
                              "!aseq hold rgb.png", "!aseq once f0.png missing.png"}) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(makeGeneratedContent(refused, dir.path(), bytes, error)) << refused;
    EXPECT_FALSE(error.empty()) << refused;
  }
  // In a manifest the frames' names are not taken for one PNG source.
  dir.write("m.txt", "ASEQ 3 !aseq loop f0.png f1.png\n");
  // The manifest is only read into this writer, and no resource file is written.
  NEResourceWriter writer;
  std::string error;
  EXPECT_TRUE(readResourceManifest(dir.file("m.txt"), writer, error)) << error;
}

}  // namespace
