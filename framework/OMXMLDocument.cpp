/*
 * Builds an XML tree from a stream, a resource, a file or text, writes it back out as text, and
 * checks that written text parses back to the same content. Every constructor first runs the
 * default one, which resets to an empty root. parse resets again, runs OMXMLParser over the text,
 * and keeps its error. text() prints the declaration, an optional DOCTYPE and a walk of the tree
 * with escaped names, attributes, comments and text tokens. readsBack parses written text into a
 * fresh document, and holdsAsRead compares the two through a flattened description of what the
 * reader preserves.
 */
#include "framework/OMXMLDocument.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "framework/OMIStreamFile.h"
#include "framework/OMQueriedFile.h"
#include "framework/OMSystemCalls.h"
#include "framework/OMXMLParser.h"

namespace {

// Shared by all documents; while it is null, the resource constructor leaves the document empty.
OMXMLDocument::ResourceOpener theResourceOpener = nullptr;

bool hasWhiteSpace(const char* text)
{
  return std::strpbrk(text, " \t\r\n") != nullptr;
}

// The reader decodes these entities, so escaped text reads back as it was: values, texts and
// comments, and names too, whose start and end tags are then found as they were.
void appendEscaped(std::string& out, const char* text)
{
  // A null text writes nothing. For example a<b&"c" becomes a&lt;b&amp;&quot;c&quot;.
  for (const char* c = text ? text : ""; *c; ++c) {
    switch (*c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += *c;
    }
  }
}

// An element's start tag, comments and text tokens: what comes before its children.
void appendOpening(std::string& out, const OMXMLElement& element)
{
  // An unnamed element, such as the root, writes no tags of its own, only its content; its closing
  // tag is skipped too.
  if (element.name().isSet()) {
    out += '<';
    appendEscaped(out, element.name().text());
    // Each callback returns false, so firstThat visits every item.
    element.attributes().firstThat([&out](OMXMLAttribute* attribute) {
      out += ' ';
      appendEscaped(out, attribute->name.text());
      out += "=\"";
      appendEscaped(out, attribute->value.text());
      out += '"';
      return false;
    });
    out += ">\n";
  }
  if (!element.comments().isEmpty()) {
    out += "<!--\n";
    element.comments().firstThat([&out](OMXMLString* comment) {
      appendEscaped(out, comment->text());
      out += '\n';
      return false;
    });
    out += "-->\n";
  }
  if (!element.texts().isEmpty()) {
    element.texts().firstThat([&out](OMXMLString* token) {
      // Quoted when the reader would split or lose it otherwise.
      const char* text = token->text() ? token->text() : "";
      // An empty token is written as "" and a token with "a b" as "a b" in quotes, while ab stays
      // bare; each is followed by a space.
      const bool quoted = !*text || hasWhiteSpace(text);
      if (quoted) out += '"';
      appendEscaped(out, text);
      out += quoted ? "\" " : " ";
      return false;
    });
    out += '\n';
  }
}

// A text as the reader leaves it: blanks at its end are always removed.
std::string_view readerForm(const char* text)
{
  std::string_view view = text ? text : "";
  // Only trailing spaces are removed; tabs and line breaks stay.
  while (!view.empty() && view.back() == ' ')
    view.remove_suffix(1);
  return view;
}

// Comments as the reader reads them back: all of an element's written as one, its white space
// folded.
std::string commentsAsRead(const OMXMLElement& element)
{
  std::string joined;
  element.comments().firstThat([&joined](OMXMLString* comment) {
    joined += comment->text() ? comment->text() : "";
    joined += '\n';
    return false;
  });
  OMXMLString folded;
  folded.assign(joined.c_str(), -1);
  return folded.text();
}

// What of an element the reader must read back, in walk order.
void describe(std::vector<std::string>& parts, const OMXMLElement& element)
{
  parts.emplace_back(element.name().text() ? "<" + std::string(element.name().text()) : "<");
  element.attributes().firstThat([&parts](OMXMLAttribute* attribute) {
    parts.emplace_back(attribute->name.text() ? attribute->name.text() : "");
    parts.emplace_back(readerForm(attribute->value.text()));
    return false;
  });
  element.texts().firstThat([&parts](OMXMLString* token) {
    parts.emplace_back(readerForm(token->text()));
    return false;
  });
  parts.push_back(commentsAsRead(element));
  // The counts catch items that move between lists: an element with two attributes, one text and
  // no children adds "2 1 0".
  parts.push_back(std::to_string(element.attributes().count()) + " " +
                  std::to_string(element.texts().count()) + " " +
                  std::to_string(element.children().count()));
}

std::vector<std::string> descriptionOf(const OMXMLElement& root)
{
  std::vector<std::string> parts;
  // The closing callback adds ">", so where each element ends shows in the sequence.
  root.walk(
      [&parts](const OMXMLElement& element) {
        describe(parts, element);
        return true;
      },
      [&parts](const OMXMLElement&) { parts.emplace_back(">"); });
  return parts;
}

}  // namespace

// The cursor starts with no current element; reset then makes the new root current.
OMXMLDocument::OMXMLDocument() : OMXMLCursor(this, nullptr), version_("1.0")
{
  reset();
}

OMXMLDocument::OMXMLDocument(OMIStream* stream, int deleteStream) : OMXMLDocument()
{
  parseStream(stream);
  // A nonzero flag deletes the stream after parsing, whether or not it parsed.
  if (deleteStream) delete stream;
}

OMXMLDocument::OMXMLDocument(int resourceId) : OMXMLDocument()
{
  if (!theResourceOpener) return;
  // The opener is called with the id and 1, and the stream it returns is owned and deleted here.
  std::unique_ptr<OMIStream> stream(theResourceOpener(resourceId, 1));
  parseStream(stream.get());
}

OMXMLDocument::OMXMLDocument(const char* fileName) : OMXMLDocument()
{
  // A missing file leaves an empty document with no error.
  if (!queryFile(fileName).exists) return;
  OMIStreamFile stream(fileName, -1, nullptr);
  parseStream(&stream);
}

OMXMLDocument::~OMXMLDocument() = default;

void OMXMLDocument::parseStream(OMIStream* stream)
{
  if (!stream) return;
  // A stream over a cached file comes loaded, standing at its end.
  stream->setPosition(0);
  std::string text;
  // Chunks from load(0) are appended until it returns zero or less.
  for (std::int32_t length = stream->load(0); length > 0; length = stream->load(0))
    text.append(reinterpret_cast<const char*>(stream->data()), std::size_t(length));
  parse(text.data(), text.size());
}

void OMXMLDocument::setResourceOpener(ResourceOpener opener)
{
  theResourceOpener = opener;
}

OMXMLDocument::ResourceOpener OMXMLDocument::resourceOpener()
{
  return theResourceOpener;
}

void OMXMLDocument::reset()
{
  // The previous tree is freed and the cursor moves onto the new, empty root.
  root_ = std::make_unique<OMXMLElement>();
  setCurrent(root_.get());
  error_.clear();
}

void OMXMLDocument::setDocType(const char* text, int length)
{
  if (!text) {
    docTypeText_.reset();
    return;
  }
  // A negative length takes the text up to its terminator.
  docTypeText_ = length < 0 ? std::string(text) : std::string(text, std::size_t(length));
}

bool OMXMLDocument::parse(const char* text, std::size_t length)
{
  reset();
  // A null text leaves the document empty and counts as parsed.
  if (!text) return true;
  OMXMLParser parser(*this, std::string_view(text, length));
  const bool parsed = parser.parse();
  error_ = parser.error();
  return parsed;
}

bool OMXMLDocument::write(const char* fileName) const
{
  // Any remembered query of this file is dropped before it is rewritten. The result is true only
  // when both the writing and the close succeed.
  forgetQueriedFile(fileName);
  std::FILE* file = omsys::openStdioFile(fileName, "wt");
  if (!file) return false;
  const bool written = write(file);
  return std::fclose(file) == 0 && written;
}

bool OMXMLDocument::write(std::FILE* file) const
{
  const std::string written = text();
  return std::fwrite(written.data(), 1, written.size(), file) == written.size() &&
         std::ferror(file) == 0;
}

std::string OMXMLDocument::text() const
{
  std::string out = "<?xml version=\"";
  appendEscaped(out, version_.text());
  out += "\" standalone=\"";
  out += standalone_ ? "yes" : "no";
  out += "\"?>\n";
  if (docTypeName_.isSet()) {
    out += "<!DOCTYPE ";
    // The doctype name and text are written as they are, not escaped.
    out += docTypeName_.text();
    out += ' ';
    out += docTypeText() ? docTypeText() : "";
    out += ">\n";
  }
  // However deep the tree: the walk keeps its open elements off the stack.
  root_->walk(
      [&out](const OMXMLElement& each) {
        appendOpening(out, each);
        return true;
      },
      [&out](const OMXMLElement& each) {
        if (!each.name().isSet()) return;
        out += "</";
        appendEscaped(out, each.name().text());
        out += ">\n";
      });
  return out;
}

bool OMXMLDocument::readsBack(const std::string& written) const
{
  OMXMLDocument read;
  return read.parse(written.data(), written.size()) && holdsAsRead(read);
}

bool OMXMLDocument::holdsAsRead(const OMXMLDocument& other) const
{
  // Versions are compared as the reader leaves them, without trailing spaces.
  return readerForm(other.version_.text()) == readerForm(version_.text()) &&
         descriptionOf(*other.root_) == descriptionOf(*root_);
}
