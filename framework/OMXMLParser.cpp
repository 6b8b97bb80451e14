/*
 * Reads XML text into an OMXMLDocument in three steps, each starting where the last stopped: an
 * optional "<?xml ... ?>" declaration giving the version and standalone flag, an optional DOCTYPE,
 * then the element content. Every step works on offsets into text_ and returns npos on failure,
 * after fail has recorded the first error with its offset. Content is read without recursion: a
 * stack of open elements, with the root at the bottom, gets each opened child pushed and popped
 * when its end tag is met. Runs of text between tags become the current element's text tokens, and
 * comments go to its comment list.
 */
#include "framework/OMXMLParser.h"

#include <cstring>
#include <memory>
#include <vector>

#include "framework/OMXMLDocument.h"

namespace {

bool isXMLSpace(char c)
{
  return c == '\n' || c == '\t' || c == '\r' || c == ' ';
}

}  // namespace

bool OMXMLParser::parse()
{
  std::size_t position = parseDeclaration();
  if (position == npos) return false;
  position = parseDocType(position);
  if (position == npos) return false;
  return parseContent(*document_.root(), position);
}

// Matches must lie wholly before limit, since the text is cut there before searching; from at or
// past limit gives npos without a search.
std::size_t OMXMLParser::find(std::string_view what, std::size_t from, std::size_t limit) const
{
  if (from >= limit) return npos;
  const std::size_t found = text_.substr(0, limit).find(what, from);
  return found;
}

std::string_view OMXMLParser::slice(std::size_t from, std::size_t length) const
{
  // Past the end gives an empty view, and substr shortens a slice that runs off the end, so
  // comparisons near the end fail instead of throwing.
  if (from > text_.size()) return {};
  return text_.substr(from, length);
}

std::size_t OMXMLParser::skipSpace(std::size_t from, std::size_t limit) const
{
  while (from < limit && isXMLSpace(text_[from]))
    ++from;
  return from;
}

// Only double quotes are tracked; with no space found the result is limit, which callers take as
// the end of the token.
std::size_t OMXMLParser::findSpaceOutsideQuotes(std::size_t from, std::size_t limit) const
{
  bool quoted = false;
  for (std::size_t i = from; i < limit; ++i) {
    if (text_[i] == '"')
      quoted = !quoted;
    else if (!quoted && isXMLSpace(text_[i]))
      return i;
  }
  return limit;
}

std::size_t OMXMLParser::fail(const char* message, std::size_t at)
{
  // Only the first failure is recorded, e.g. "unterminated tag at offset 12"; later ones just
  // return npos.
  if (error_.empty()) error_ = std::string(message) + " at offset " + std::to_string(at);
  return npos;
}

std::size_t OMXMLParser::parseDeclaration()
{
  const std::size_t start = find("<?xml", 0, text_.size());
  // With no declaration, content is read from offset 0.
  if (start == npos) return 0;
  std::size_t end = find("?>", start, text_.size());
  std::size_t resume = end == npos ? npos : end + 2;
  // Without "?>", a plain ">" ends the declaration.
  if (end == npos) {
    end = find(">", start, text_.size());
    if (end == npos) return fail("unterminated XML declaration", start);
    resume = end + 1;
  }
  const std::size_t version = find("version", start, end);
  if (version != npos) {
    const std::size_t equals = find("=", version, end);
    if (equals != npos) {
      const std::size_t valueStart = skipSpace(equals + 1, end);
      const std::size_t valueEnd = findSpaceOutsideQuotes(valueStart, end);
      // The value keeps its quotes: version="1.0"?> stores "1.0" with its quote marks, as the
      // value ends at the first unquoted space or at end.
      document_.version().assign(text_.data() + valueStart, int(valueEnd - valueStart));
    }
  }
  const std::size_t standalone = find("standalone", start, end);
  if (standalone != npos) {
    const std::size_t equals = find("=", standalone, end);
    if (equals != npos) {
      const std::size_t valueStart = skipSpace(equals + 1, end);
      char value[5] = {};
      const std::size_t available = end - valueStart;
      // At most 4 bytes go into the zero-filled 5-byte buffer, so it stays terminated. "yes" in
      // quotes gives the bytes quote, y, e, s; 'y' is greater than 'n', so standalone becomes 1.
      std::memcpy(value, text_.data() + valueStart, available < 4 ? available : 4);
      // "yes" compares greater than "no", as the declaration's users expect.
      document_.setStandalone(std::strncmp(value, "\"no\"", 4) > 0 ? 1 : 0);
    }
  }
  return resume;
}

std::size_t OMXMLParser::parseDocType(std::size_t from)
{
  const std::size_t start = find("<!DOCTYPE ", from, text_.size());
  if (start == npos) return from;
  // Skips the 10 characters of "<!DOCTYPE ".
  const std::size_t nameStart = skipSpace(start + 10, text_.size());
  std::size_t end = find(">", nameStart, text_.size());
  if (end == npos) return fail("unterminated DOCTYPE", start);
  const std::size_t nameEnd = findSpaceOutsideQuotes(nameStart, end);
  const std::size_t bracket = find("[", nameEnd, end);
  // An internal subset is closed by the matching "]", counting nested brackets, and the DOCTYPE
  // ends at the first ">" after it.
  if (bracket != npos) {
    int open = 0;
    std::size_t close = npos;
    for (std::size_t i = bracket; i < text_.size() && close == npos; ++i) {
      if (text_[i] == '[') ++open;
      if (text_[i] == ']' && --open == 0) close = i;
    }
    if (close == npos) return fail("unterminated DOCTYPE", start);
    end = find(">", close, text_.size());
    if (end == npos) return fail("unterminated DOCTYPE", start);
  }
  document_.docTypeName().assign(text_.data() + nameStart, int(nameEnd - nameStart));
  // The writer puts one blank after the name; skipping it keeps the text stable.
  const std::size_t textStart = skipSpace(nameEnd, end);
  document_.setDocType(text_.data() + textStart, int(end - textStart));
  // Any DOCTYPE sets standalone to 0, overriding the declaration.
  document_.setStandalone(0);
  return end + 1;
}

void OMXMLParser::addTextTokens(OMXMLElement& element, std::size_t from, std::size_t to)
{
  // Each run between spaces outside quotes becomes its own string, so "a b" gives two tokens and
  // the spaces are dropped.
  std::size_t position = skipSpace(from, to);
  while (position < to) {
    const std::size_t end = findSpaceOutsideQuotes(position, to);
    element.texts().add(new OMXMLString());
    element.texts().last()->assign(text_.data() + position, int(end - position));
    position = skipSpace(end, to);
  }
}

bool OMXMLParser::parseContent(OMXMLElement& root, std::size_t from)
{
  // The elements whose content is being read, innermost last.
  std::vector<OMXMLElement*> open = {&root};
  std::size_t position = from;
  for (;;) {
    OMXMLElement& element = *open.back();
    const std::size_t tag = find("<", position, text_.size());
    // The end of the text ends every element still open.
    if (tag == npos) return true;
    addTextTokens(element, position, tag);
    if (slice(tag, 4) == "<!--") {
      const std::size_t end = find("-->", tag + 4, text_.size());
      if (end == npos) {
        fail("unterminated comment", tag);
        return false;
      }
      element.comments().add(new OMXMLString());
      element.comments().last()->assign(text_.data() + tag + 4, int(end - tag - 4));
      position = end + 3;
      continue;
    }
    // An end tag is only matched against the innermost open element; an element without a name
    // never matches one.
    if (const char* name = element.name().text(); name && slice(tag + 1, 1) == "/") {
      const std::size_t nameLength = std::strlen(name);
      if (slice(tag + 2, nameLength) == name && slice(tag + 2 + nameLength, 1) == ">") {
        // tag + 3 + nameLength is just past the ">" of the end tag.
        position = skipSpace(tag + 3 + nameLength, text_.size());
        open.pop_back();
        continue;
      }
      // A name with an entity in it ends with the same entity: the names are compared as read.
      const std::size_t close = find(">", tag + 2, text_.size());
      if (close != npos && slice(tag + 2, close - tag - 2).find('&') != std::string_view::npos) {
        OMXMLString ending;
        ending.assign(text_.data() + tag + 2, int(close - tag - 2));
        if (ending.equals(name)) {
          position = skipSpace(close + 1, text_.size());
          open.pop_back();
          continue;
        }
      }
    }
    OMXMLElement* child = nullptr;
    // tag + 1 skips the "<"; child is set only when the tag opens content.
    position = parseStartTag(element, tag + 1, child);
    if (position == npos) return false;
    if (child) open.push_back(child);
  }
}

std::size_t OMXMLParser::parseStartTag(OMXMLElement& parent, std::size_t from,
                                       OMXMLElement*& opened)
{
  const std::size_t tagEnd = find(">", from, text_.size());
  if (tagEnd == npos) return fail("unterminated tag", from);
  // The child is added to the parent before its name is read.
  OMXMLElement* child = parent.addChild(std::make_unique<OMXMLElement>());
  const std::size_t nameEnd = findSpaceOutsideQuotes(from, tagEnd);
  // A tag whose text ends in "/" has no content; that includes "<a x=\"1\" />".
  bool empty = tagEnd > from && text_[tagEnd - 1] == '/';
  if (nameEnd < tagEnd) {
    parseAttributes(*child, nameEnd, tagEnd);
    child->name().assign(text_.data() + from, int(nameEnd - from));
  } else {
    // For "<br/>" the trailing "/" is dropped, giving the name "br".
    child->name().assign(text_.data() + from, int(tagEnd - from - (empty ? 1 : 0)));
  }
  // An empty element is never pushed as open, and the whitespace after it is skipped.
  if (empty) return skipSpace(tagEnd + 1, text_.size());
  opened = child;
  return tagEnd + 1;
}

void OMXMLParser::parseAttributes(OMXMLElement& element, std::size_t from, std::size_t tagEnd)
{
  std::size_t position = from;
  for (;;) {
    // Each "=" before the tag end gives one attribute. In <a x="1" y="2"/> the first value ends at
    // the space, position moves past it to y, and the last value loses its "/", giving "2" in
    // quotes.
    const std::size_t equals = find("=", position, tagEnd);
    if (equals == npos) return;
    const std::size_t valueStart = skipSpace(equals + 1, tagEnd);
    std::size_t valueEnd = findSpaceOutsideQuotes(valueStart, tagEnd);
    if (valueEnd == tagEnd && valueEnd > valueStart && text_[valueEnd - 1] == '/') --valueEnd;
    OMXMLAttribute* attribute = element.addAttribute(nullptr, nullptr);
    attribute->name.assign(text_.data() + position, int(equals - position));
    attribute->value.assign(text_.data() + valueStart, int(valueEnd - valueStart));
    position = valueEnd + 1;
  }
}
