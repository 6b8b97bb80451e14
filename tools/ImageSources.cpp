/*
 * Turns PNG data into engine resources. convertPngSource reads one PNG and, going by a
 * case-insensitive type name, builds a one-image ASEQ animation, an RRGB colour table or a BK16
 * background. animationFromPngs builds one ASEQ from several palette PNGs. Every path decodes with
 * pngfile::readPng, checks what the type needs, and then hands the data to AnimationWriter,
 * writeColorTable or writeBackground. A failure returns false with error set.
 */
#include "tools/ImageSources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "tools/AnimationWriter.h"
#include "tools/BackgroundWriter.h"
#include "tools/ColorTableWriter.h"
#include "tools/PngFile.h"

namespace {

// Type names are compared in upper case, so "aseq" and "Aseq" match as well.
std::string upper(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

// The ending a name stands for ("once", "loop" or "hold"); false for another name.
bool animationEnding(const std::string& name, AnimationWriter::Ending& ending)
{
  static constexpr std::pair<const char*, AnimationWriter::Ending> names[] = {
      {"once", AnimationWriter::Ending::once},
      {"loop", AnimationWriter::Ending::loop},
      {"hold", AnimationWriter::Ending::hold}};
  for (const auto& [text, value] : names)
    if (name == text) {
      ending = value;
      return true;
    }
  return false;
}

}  // namespace

bool isImageSourceType(const std::string& type)
{
  const std::string name = upper(type);
  return name == "ASEQ" || name == "BK16" || name == "RRGB";
}

bool convertPngSource(const std::string& type, const std::vector<std::uint8_t>& png,
                      std::vector<std::uint8_t>& resource, std::string& error)
{
  pngfile::Image image;
  if (!pngfile::readPng(png, image, error)) return false;
  const std::string name = upper(type);
  // ASEQ uses the palette indices and RRGB the palette itself; of the three types, only BK16 also
  // takes a true-colour PNG.
  if ((name == "ASEQ" || name == "RRGB") && !image.indexed) {
    error = name + " needs a palette PNG";
    return false;
  }
  if (name == "ASEQ") {
    AnimationWriter writer;
    writer.addImage(AnimationWriter::Image::fromPixels(image.width, image.height, image.indices,
                                                       image.transparentIndex));
    // A still picture holds its image, as the engine's own one-image resources do: played
    // once it would hide itself after its first step (a cursor would vanish).
    writer.addSequence({{AnimationWriter::Entry{0, 0, AnimationWriter::hold, 0},
                         AnimationWriter::Entry{0, 0, 0, 0},
                         AnimationWriter::Entry{0, 0, AnimationWriter::loop, 0}},
                        true});
    // addSequence appends an end after the loop, so the entries are hold, image 0, loop, end.
    if (writer.build(resource)) return true;
    error = writer.error();
    return false;
  }
  if (name == "RRGB") {
    resource = writeColorTable(image.palette);
    return true;
  }
  if (name == "BK16") {
    std::vector<std::uint16_t> pixels;
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    for (std::size_t i = 0; i < count; ++i) {
      // An indexed PNG looks up three bytes per palette entry. Other PNGs are read four bytes per
      // pixel from rgba, and their alpha is not used.
      const std::uint8_t* rgb =
          image.indexed ? &image.palette[3 * std::size_t(image.indices[i])] : &image.rgba[4 * i];
      pixels.push_back(pixel555(rgb[0], rgb[1], rgb[2]));
    }
    resource = writeBackground(image.width, image.height, pixels);
    // writeBackground signals failure with an empty result.
    if (!resource.empty()) return true;
    error = "the background cannot be packed";
    return false;
  }
  error = "no PNG conversion for " + type;
  return false;
}

bool animationFromPngs(const std::string& ending,
                       const std::vector<std::vector<std::uint8_t>>& pngs,
                       std::vector<std::uint8_t>& resource, std::string& error)
{
  AnimationWriter::Ending kind;
  if (!animationEnding(ending, kind)) {
    error = "the ending is once, loop or hold, not \"" + ending + "\"";
    return false;
  }
  if (pngs.empty()) {
    error = "an animation needs at least one frame";
    return false;
  }
  AnimationWriter writer;
  writer.setFrameRate(8);
  std::vector<int> images;
  // Filled from the first frame. Every frame, the first included, is then compared with it byte
  // for byte.
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    pngfile::Image image;
    if (!pngfile::readPng(pngs[i], image, error)) return false;
    // Frames are numbered from 1 in messages.
    const std::string frame = "frame " + std::to_string(i + 1);
    if (!image.indexed) {
      error = frame + ": ASEQ needs a palette PNG";
      return false;
    }
    if (i == 0) palette = image.palette;
    if (image.palette != palette) {
      error = frame + ": its palette is not the first frame's";
      return false;
    }
    // Frames may differ in size, since each image keeps its own width and height; the index
    // returned equals i.
    images.push_back(writer.addImage(AnimationWriter::Image::fromPixels(
        image.width, image.height, image.indices, image.transparentIndex)));
  }
  // framesSequence gives the entries for the chosen ending, and addSequence closes them with an
  // end.
  writer.addSequence(AnimationWriter::framesSequence(images, kind));
  if (writer.build(resource)) return true;
  error = writer.error();
  return false;
}
