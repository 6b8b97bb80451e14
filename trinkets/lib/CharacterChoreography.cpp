/*
 * Reads a choreography XML text into a frame rate, a list of animation tracks and an optional
 * sound id. read resets the tracks and sound id, requires a CHOR element with a positive FPS
 * attribute, then passes each direct ANIM child to readTrack. It then takes the ID of the first
 * WAVESOUND descendant.
 */
#include "trinkets/lib/CharacterChoreography.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "framework/OMXMLCursor.h"
#include "framework/OMXMLDocument.h"
#include "framework/OMXMLElement.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

// A missing attribute yields the fallback; a present one is always parsed by readDecimalInteger.
int numberAttribute(const OMXMLElement& element, const char* name, int fallback)
{
  const char* value = element.attributeValue(name);
  return value ? readDecimalInteger(value) : fallback;
}

std::string textOf(const OMXMLElement& element)
{
  std::string all;
  // Appends a space after each text piece so adjacent pieces stay separate tokens; returning false
  // makes firstThat visit every piece.
  element.texts().firstThat([&](OMXMLString* text) {
    if (text->text()) all += std::string(text->text()) + " ";
    return false;
  });
  return all;
}

}  // namespace

bool CharacterChoreography::read(const char* text, std::size_t length, const char** problem)
{
  // Resetting first means a failed read leaves no tracks and a sound id of -1.
  tracks_.clear();
  soundId_ = -1;
  OMXMLDocument document;
  // problem must be non-null whenever reading fails.
  if (!text || !document.parse(text, length) || !document.root()) {
    *problem = "not a document";
    return false;
  }
  OMXMLCursor cursor(&document, document.root());
  const OMXMLElement* chor = cursor.find("CHOR");
  if (!chor) {
    *problem = "no CHOR element";
    return false;
  }
  framesPerSecond_ = numberAttribute(*chor, "FPS", 0);
  if (framesPerSecond_ < 1) {
    *problem = "no frame rate";
    return false;
  }
  // An ANIM without SEQ and FRAMES makes readTrack return false, and that element is skipped
  // silently.
  chor->children().firstThat([this](OMXMLElement* child) {
    if (child->name().equals("ANIM")) readTrack(*child);
    return false;
  });
  if (const OMXMLElement* sound = chor->findDescendant("WAVESOUND"))
    soundId_ = numberAttribute(*sound, "ID", -1);
  return true;
}

bool CharacterChoreography::readTrack(const OMXMLElement& anim)
{
  const OMXMLElement* sequence = anim.findDescendant("SEQ");
  const OMXMLElement* frames = sequence ? sequence->findDescendant("FRAMES") : nullptr;
  if (!frames) return false;
  Track track;
  track.animationId = numberAttribute(anim, "ID", 0);
  // FRAMES text "1 2 3" gives frames 1, 2 and 3.
  std::istringstream tokens(textOf(*frames));
  for (std::string token; tokens >> token;)
    track.frames.push_back(readDecimalInteger(token.c_str()));
  tracks_.push_back(std::move(track));
  return true;
}
