/*
 * Lays out an animation resource in memory. fromPixels turns 8-bit pixel rows into skip, fill and
 * literal codes, while addImage and addSequence collect the images and frame lists. build encodes
 * every image into a separate buffer first, so each image's offset is known. It then writes the
 * header, the offset table, the placement records and the sequences, and appends the image data
 * last. Output writes each word and dword in the byte order chosen with setBigEndian.
 */
#include "tools/AnimationWriter.h"

namespace {

// A skip or fill keeps its count in one byte, so longer runs are split: 300 transparent pixels
// become a skip of 255 and then a skip of 45.
constexpr int longestRun = 255;
// A literal starts with its length byte, which must differ from the 0 that starts a skip and the
// 255 that starts a fill, so one literal holds 1 to 254 colours.
constexpr int longestLiteral = 254;

class Output {
 public:
  Output(AnimationWriter::Bytes& out, bool bigEndian) : out_(out), bigEndian_(bigEndian) {}
  void word(int value)
  {
    // Only the low 16 bits are kept, so control codes go out in two's complement: word(-2) in
    // little-endian order gives the bytes FE FF.
    const auto v = std::uint16_t(value);
    if (bigEndian_) {
      out_.push_back(std::uint8_t(v >> 8));
      out_.push_back(std::uint8_t(v));
    } else {
      out_.push_back(std::uint8_t(v));
      out_.push_back(std::uint8_t(v >> 8));
    }
  }
  void dword(std::uint32_t value)
  {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
      out_.push_back(std::uint8_t(value >> shift));
    }
  }
  void byte(int value) { out_.push_back(std::uint8_t(value)); }

 private:
  AnimationWriter::Bytes& out_;
  bool bigEndian_;
};

// For example -5 gives 2053, that is 0x805: bit 11 set and 5 in the lower bits.
int twelveBits(int value)
{
  // Up to 2048 as it stands; negative values v as 2048 - v.
  return (value >= 0 ? value : 2048 - value) & 0xFFF;
}

}  // namespace

AnimationWriter::Image AnimationWriter::Image::fromPixels(int width, int height,
                                                          const Bytes& pixels, int transparent)
{
  Image image;
  image.width = width;
  image.height = height;
  for (int r = 0; r < height; ++r) {
    // Assumes pixels holds width * height bytes, row after row.
    const std::uint8_t* row = pixels.data() + std::size_t(r) * std::size_t(width);
    std::vector<Code> codes;
    for (int c = 0; c < width;) {
      int same = 1;
      while (c + same < width && row[c + same] == row[c])
        ++same;
      // row[c] is 0 to 255, so a transparent of -1 never matches and no skips are made.
      if (row[c] == transparent) {
        const int n = std::min(same, longestRun);
        codes.push_back({Code::skip, n, 0, {}});
        c += n;
      } else if (same >= 3) {
        const int n = std::min(same, longestRun);
        codes.push_back({Code::fill, n, row[c], {}});
        c += n;
      } else {
        // A new literal starts after a skip or fill, or when the current literal already holds 254
        // colours.
        if (codes.empty() || codes.back().kind != Code::literal ||
            codes.back().count == longestLiteral)
          codes.push_back({Code::literal, 0, 0, {}});
        codes.back().colours.push_back(row[c]);
        ++codes.back().count;
        ++c;
      }
    }
    image.rows.push_back(std::move(codes));
  }
  return image;
}

void AnimationWriter::setPlacement(int x, int y, int z)
{
  x_ = x;
  y_ = y;
  z_ = z;
}

int AnimationWriter::addImage(Image image)
{
  images_.push_back(std::move(image));
  return int(images_.size()) - 1;
}

AnimationWriter::Sequence AnimationWriter::framesSequence(const std::vector<int>& images,
                                                          Ending ending)
{
  Sequence sequence;
  for (const int image : images) {
    // A hold ahead of each frame: a new animation rests on its first one, and each later
    // frame is reached by its number, never played through.
    if (ending == Ending::hold) sequence.entries.push_back({0, 0, hold, 0});
    sequence.entries.push_back({0, 0, std::int16_t(image), 0});
  }
  // A once ending adds nothing here; addSequence closes it. Images {3,4} give 3,4,end for once,
  // 3,4,loop,end for loop, and hold,3,hold,4,end for hold.
  if (ending == Ending::loop) sequence.entries.push_back({0, 0, loop, 0});
  return sequence;
}

void AnimationWriter::addSequence(Sequence sequence)
{
  if (sequence.closed && (sequence.entries.empty() || sequence.entries.back().image != end))
    sequence.entries.push_back(Entry{0, 0, end, 0});
  sequences_.push_back(std::move(sequence));
}

bool AnimationWriter::encodeRows(const Image& image, Bytes& out, std::string& error)
{
  if (int(image.rows.size()) != image.height) {
    error = "the image has " + std::to_string(image.rows.size()) + " rows, not " +
            std::to_string(image.height);
    return false;
  }
  for (const auto& row : image.rows) {
    int covered = 0;
    for (const Code& code : row) {
      switch (code.kind) {
        case Code::skip:
        case Code::fill:
          if (code.count < 0 || code.count > longestRun) {
            error = "a skip or fill of " + std::to_string(code.count) + " pixels";
            return false;
          }
          // The marker byte is 0 for a skip and 255 for a fill; a fill then gives its colour
          // before the count.
          out.push_back(code.kind == Code::skip ? 0 : 255);
          if (code.kind == Code::fill) out.push_back(code.colour);
          out.push_back(std::uint8_t(code.count));
          covered += code.count;
          break;
        case Code::literal:
          if (code.colours.empty() || code.colours.size() > std::size_t(longestLiteral)) {
            error = "a literal of " + std::to_string(code.colours.size()) + " colours";
            return false;
          }
          out.push_back(std::uint8_t(code.colours.size()));
          out.insert(out.end(), code.colours.begin(), code.colours.end());
          covered += int(code.colours.size());
          break;
      }
    }
    // Each row must cover exactly the image's width, so hand-built codes are checked the same way
    // as codes from fromPixels.
    if (covered != image.width) {
      error = "a row covers " + std::to_string(covered) + " of " + std::to_string(image.width) +
              " pixels";
      return false;
    }
  }
  return true;
}

bool AnimationWriter::build(Bytes& out)
{
  out.clear();
  error_.clear();
  if (sequences_.size() > 32767 || images_.size() > 32767) {
    error_ = "too many sequences or images";
    return false;
  }
  // The images first, to know their offsets.
  Bytes imageData;
  // Offsets count from the start of the image data, not of the whole resource. The first image is
  // at 0; the next is at 6 header bytes plus the first image's encoded rows.
  std::vector<std::uint32_t> offsets;
  for (const Image& image : images_) {
    if (image.width < 0 || image.width > 32767 || image.height < 0 || image.height > 32767) {
      error_ = "an image of " + std::to_string(image.width) + " by " + std::to_string(image.height);
      return false;
    }
    offsets.push_back(std::uint32_t(imageData.size()));
    Output header(imageData, bigEndian_);
    header.word(image.reserved);
    header.word(image.width);
    header.word(image.height);
    if (!encodeRows(image, imageData, error_)) return false;
  }
  Output o(out, bigEndian_);
  // The header is 10 bytes: the two counts, the frame rate, a byte-order flag and two zero words.
  // One offset dword per image follows it.
  o.word(int(sequences_.size()));
  o.word(int(images_.size()));
  o.byte(frameRate_);
  o.byte(bigEndian_ ? 1 : 0);
  o.word(0);
  o.word(0);
  for (std::uint32_t offset : offsets)
    o.dword(offset);
  // Every sequence has a placement record; only the first is read.
  const int x = twelveBits(x_);
  const int y = twelveBits(y_);
  for (std::size_t s = 0; s < sequences_.size(); ++s) {
    o.byte(x & 0xFF);
    o.byte(y & 0xFF);
    // The top four bits of x and y share one byte: x 0x805 and y 0x123 give the bytes 05, 23 and
    // 18.
    o.byte((x >> 8) | (y >> 8) << 4);
    o.byte(z_);
  }
  for (const Sequence& sequence : sequences_) {
    if (sequence.entries.size() > 32767) {
      error_ = "a sequence of " + std::to_string(sequence.entries.size()) + " entries";
      return false;
    }
    // Each sequence is written as its entry count followed by 8 bytes per entry.
    o.word(int(sequence.entries.size()));
    for (const Entry& entry : sequence.entries) {
      o.word(entry.x);
      o.word(entry.y);
      o.word(entry.image);
      o.word(entry.param);
    }
  }
  out.insert(out.end(), imageData.begin(), imageData.end());
  return true;
}
