/*
 * Builds little-endian RIFF WAVE byte images and big-endian sampled-sound resources, and generates
 * 8-bit unsigned samples centred on 128. riff orders the chunks as "fmt ", any extra chunks, then
 * "data", and riffImage wraps each chunk in its id and 32-bit size inside a "RIFF"/"WAVE" header.
 * formatChunk supplies the format fields that waveImage, waveImageOfFormat and
 * extensibleFormatChunk build on. describedSamples parses a text description into one call of
 * silence, tone, clicks or notes.
 */
#include "tools/WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace wavewriter {
namespace {

// Writes the low `width` bytes of value, least significant first, and drops any higher bits; for
// example, 0x1234 at width 2 gives 34 12.
void putLE(Bytes& out, std::uint32_t value, int width)
{
  for (int i = 0; i < width; ++i)
    out.push_back(std::uint8_t(value >> (8 * i)));
}

// Gives the same bytes as putLE but most significant first, for the sound resource's big-endian
// fields.
void putBE(Bytes& out, std::uint32_t value, int width)
{
  for (int i = width - 1; i >= 0; --i)
    out.push_back(std::uint8_t(value >> (8 * i)));
}

// The size field counts only the data and never the pad byte, so a padded 3-byte chunk takes 4 + 4
// + 3 + 1 = 12 bytes.
void putChunk(Bytes& out, const std::string& id, const Bytes& data, bool padded)
{
  out.insert(out.end(), id.begin(), id.end());
  putLE(out, std::uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  if (padded && (data.size() & 1)) out.push_back(0);
}

Bytes riff(const Bytes& format, const Chunks& extra, const Bytes& data)
{
  Chunks chunks = {{"fmt ", format}};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  chunks.emplace_back("data", data);
  return riffImage(chunks);
}

}  // namespace

// The RIFF size is written only once the body is complete, because it covers "WAVE" and every
// chunk but not its own 8-byte header; an empty chunk list gives size 4.
Bytes riffImage(const Chunks& chunks, bool padded)
{
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const auto& [id, bytes] : chunks)
    putChunk(body, id, bytes, padded);
  Bytes out = {'R', 'I', 'F', 'F'};
  putLE(out, std::uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes formatChunk(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate)
{
  Bytes f;
  // Block align is bytes per frame: 2 channels of 16 bits give 4, and a rate of 44100 then gives a
  // byte rate of 176400. Integer division truncates, so 1 channel of 12 bits gives 1.
  const std::uint32_t align = channels * bits / 8u;
  putLE(f, tag, 2);
  putLE(f, channels, 2);
  putLE(f, rate, 4);
  putLE(f, rate * align, 4);
  putLE(f, align, 2);
  putLE(f, bits, 2);
  return f;
}

Bytes extensibleFormatChunk(std::uint16_t subformat, std::uint32_t rate)
{
  // Starts from the 16 bytes of plain format data and appends 2 + 2 + 4 + 4 + 12 bytes, for 40 in
  // all; the 22 written first counts the last four of these fields.
  Bytes f = formatChunk(0xFFFE, 1, 8, rate);
  putLE(f, 22, 2);  // the bytes that follow
  putLE(f, 8, 2);   // valid bits
  putLE(f, 4, 4);   // channel mask: front centre
  // The subformat's GUID: the tag, then the fixed tail of every format's GUID.
  putLE(f, subformat, 4);
  const Bytes tail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}

Bytes waveImage(std::uint32_t rate, const Bytes& samples, const Chunks& extraChunks)
{
  return riff(formatChunk(1, 1, 8, rate), extraChunks, samples);
}

Bytes waveImageOfFormat(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                        std::uint32_t rate, const Bytes& data)
{
  // Passes no extra chunks and checks no field, so the format can disagree with the data.
  return riff(formatChunk(tag, channels, bits, rate), {}, data);
}

Bytes soundResource(int format, bool extended, std::uint32_t rate, const Bytes& samples)
{
  // The sound header lies at 20 (format 1) or 14 (format 2) after the resource's own fields:
  // pointer, length, 16.16 rate, loop start and end, encoding, base note.
  Bytes out;
  putBE(out, std::uint32_t(format), 2);
  // Zero-fills from the end of the 2-byte format word up to that offset.
  out.resize(format == 1 ? 20 : 14, 0);
  const std::uint32_t count = std::uint32_t(samples.size());
  putBE(out, 0, 4);                     // sample pointer
  putBE(out, extended ? 1 : count, 4);  // length, or channels in the extended header
  // Puts the rate in the integer half; rates of 65536 or more lose their high bits.
  putBE(out, rate << 16, 4);            // rate, 16.16
  putBE(out, 0, 4);                     // loop start
  putBE(out, 0, 4);                     // loop end
  out.push_back(extended ? 0xFF : 0);   // encoding
  out.push_back(60);                    // base note
  // The extended header adds the frame count and 38 zero bytes after the base note, making 64
  // header bytes instead of 22.
  if (extended) {
    putBE(out, count, 4);  // frames
    out.resize(out.size() + 38, 0);
  }
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

Bytes silence(std::size_t count)
{
  // 128 is the midpoint of the unsigned 8-bit range.
  return Bytes(count, 128);
}

Bytes tone(std::uint32_t rate, double frequency, std::size_t count, int amplitude)
{
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = std::uint8_t(
        std::lround(128 + amplitude * std::sin(2 * M_PI * frequency * double(i) / double(rate))));
  return out;
}

Bytes clicks(std::size_t count, std::size_t interval)
{
  Bytes out(count, 128);
  // An interval of 0 leaves pure silence instead of looping forever; clicks fall at 0, interval, 2
  // * interval and so on.
  for (std::size_t i = 0; interval && i < count; i += interval)
    out[i] = 255;
  return out;
}

Bytes notes(std::uint32_t rate, const std::vector<double>& frequencies, std::size_t count)
{
  // The fade is 5 ms of samples, capped at half a note: rate 8000 gives 40, and count 50 caps it
  // at 25. When the fade is 0, edge < fade never holds, so no division by zero happens.
  const std::size_t fade = std::min<std::size_t>(count / 2, rate / 200);
  Bytes out;
  out.reserve(frequencies.size() * count);
  for (const double frequency : frequencies) {
    for (std::size_t i = 0; i < count; ++i) {
      // edge is the distance to the nearer end of the note: with count 100, both i 0 and i 99 give
      // 0, so the gain is 0 there.
      const std::size_t edge = std::min(i, count - 1 - i);
      const double gain = edge < fade ? double(edge) / double(fade) : 1.0;
      out.push_back(std::uint8_t(std::lround(
          128 + 100 * gain * std::sin(2 * M_PI * frequency * double(i) / double(rate)))));
    }
  }
  return out;
}

bool describedSamples(const std::string& description, std::uint32_t rate, Bytes& samples,
                      std::string& error)
{
  std::istringstream words(description);
  std::string kind;
  double a = 0, b = 0;
  words >> kind >> a;
  // Negative durations clamp to 0 samples; for example, 250 ms at 8000 Hz gives 2000.
  const std::size_t count = std::size_t(std::max(0.0, a) * rate / 1000);
  // Each kind is matched after reading only the fields it needs, so "silence 100" succeeds before
  // b is read.
  if (kind == "silence" && words) {
    samples = silence(count);
    return true;
  }
  words >> b;
  if (kind == "tone" && words) {
    samples = tone(rate, a, std::size_t(std::max(0.0, b) * rate / 1000));
    return true;
  }
  // A positive interval can still round down to 0 samples, and clicks then returns silence.
  if (kind == "clicks" && words && b > 0) {
    samples = clicks(count, std::size_t(b * rate / 1000));
    return true;
  }
  if (kind == "notes" && words && count > 0) {
    std::vector<double> frequencies{b};
    double next = 0;
    while (words >> next)
      frequencies.push_back(next);
    // Requiring eof rejects any trailing word that is not a number, and every frequency must lie
    // strictly between 0 and half the rate.
    if (words.eof() && std::all_of(frequencies.begin(), frequencies.end(),
                                   [rate](double f) { return f > 0 && f < rate / 2.0; })) {
      samples = notes(rate, frequencies, count);
      return true;
    }
  }
  // error is only set on failure, and samples are then left untouched.
  error = "expected: tone FREQ MS, silence MS, clicks MS INTERVAL_MS or notes MS FREQ...";
  return false;
}

}  // namespace wavewriter
