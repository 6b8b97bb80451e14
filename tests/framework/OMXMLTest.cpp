/*
 * Tests of the XML reader and writer: folding of attribute and text strings, parsing text into a
 * tree of elements with attributes, texts and comments, the prolog and DOCTYPE, the document's
 * search cursor, writing and reading back, editing the tree, and behaviour on broken, damaged or
 * very deep input. The helpers turn a subtree into one string so that whole trees can be compared
 * with a single equality. Documents are read from memory, files, streams and a resource opener;
 * writes go to files in a temporary folder that are then read back as text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "framework/OMIStreamFile.h"
#include "framework/xml.h"
#include "tests/support/TempFolder.h"

namespace {

// Assigns the whole C string (length -1, as the first case's trimming of trailing spaces shows)
// and returns the folded text.
std::string assigned(const char* text)
{
  OMXMLString string;
  string.assign(text, -1);
  return string.text();
}

bool parse(OMXMLDocument& document, const std::string& text)
{
  return document.parse(text.data(), text.size());
}

std::string attributes(const OMXMLElement& element)
{
  std::string out;
  // The visitor always returns false, so firstThat never stops early and every attribute is
  // appended in stored order.
  element.attributes().firstThat([&out](OMXMLAttribute* attribute) {
    out += std::string(attribute->name.text()) + "=[" + attribute->value.text() + "]";
    return false;
  });
  return out;
}

// Brackets each string so that empty entries and inner spaces stay visible, e.g. "[x][][y]".
std::string strings(const OMList<OMXMLString>& list)
{
  std::string out;
  list.firstThat([&out](OMXMLString* string) {
    out += std::string("[") + string->text() + "]";
    return false;
  });
  return out;
}

// A printable picture of a subtree, for comparing trees.
std::string describe(const OMXMLElement& element)
{
  // Format is name{attributes|texts|comments|children}; the unnamed document root prints as
  // "#root".
  std::string out = element.name().isSet() ? element.name().text() : "#root";
  out += "{" + attributes(element) + "|" + strings(element.texts()) + "|" +
         strings(element.comments()) + "|";
  element.children().firstThat([&out](OMXMLElement* child) {
    out += describe(*child);
    return false;
  });
  return out + "}";
}

// Every call writes the same out.xml, so each round trip overwrites the previous one.
std::string roundTrip(OMXMLDocument& document, const TempFolder& dir)
{
  const std::string path = dir.file("out.xml");
  EXPECT_TRUE(document.write(path.c_str()));
  return dir.read("out.xml");
}

}  // namespace

TEST(OMXMLString, AssignFoldsSpaceQuotesAndEntities)
{
  EXPECT_EQ(assigned("  a   b  "), "a b");
  EXPECT_EQ(assigned("\"a  b\""), "a  b");
  EXPECT_EQ(assigned("x&amp;y"), "x&y");
  // An unknown entity loses only its "&"; the name and ";" stay as text.
  EXPECT_EQ(assigned("x&foo;y"), "xfoo;y");
  EXPECT_EQ(assigned("&lt;&gt;&quot;&apos;"), "<>\"'");
  EXPECT_EQ(assigned("\t\na\r\n b"), "a b");
  // A lone "&" at the end is dropped, and the space before it is trimmed with it.
  EXPECT_EQ(assigned("ends with &"), "ends with");

  OMXMLString string;
  // A string that was never assigned has no text at all, not an empty one.
  EXPECT_EQ(string.text(), nullptr);
  string.assign("abcdef", 3);
  EXPECT_STREQ(string.text(), "abc");
}

TEST(OMXMLDocument, ReadsElementsAttributesTextsAndComments)
{
  OMXMLDocument document;
  // Unquoted values, spaces around "=", and texts split at whitespace ("one two" gives [one][two])
  // are all exercised; comment text is trimmed to "about".
  ASSERT_TRUE(parse(document,
                    "<?xml version=\"1.1\" standalone=\"no\"?>\n"
                    "<CHOR a=\"1\">\n<!-- about -->\n<ANIM x = 1 y=\"2 3\">one two\n</ANIM>\n"
                    "<EMPTY/>\n<WAVESOUND id=7/>\n<B c=\"d\" />\n<AFTER>t</AFTER>\n</CHOR>\n"));
  EXPECT_STREQ(document.version().text(), "1.1");
  // standalone="no" reads as 0.
  EXPECT_EQ(document.standalone(), 0);
  EXPECT_EQ(describe(*document.root()),
            "#root{|||CHOR{a=[1]||[about]|ANIM{x=[1]y=[2 3]|[one][two]||}EMPTY{|||}"
            "WAVESOUND{id=[7]|||}B{c=[d]|||}AFTER{|[t]||}}}");
  OMXMLElement* anim = document.root()->findDescendant("ANIM");
  ASSERT_NE(anim, nullptr);
  EXPECT_STREQ(anim->parent()->name().text(), "CHOR");
  EXPECT_STREQ(anim->attributeValue("y"), "2 3");
  EXPECT_EQ(anim->attributeValue("z"), nullptr);
}

TEST(OMXMLDocument, EndTagFollowedByTagLosesNothing)
{
  OMXMLDocument document;
  ASSERT_TRUE(parse(document, "<a><b>1</b><c>2</c><d/><e>3</e></a>"));
  EXPECT_EQ(describe(*document.root()), "#root{|||a{|||b{|[1]||}c{|[2]||}d{|||}e{|[3]||}}}");
}

TEST(OMXMLDocument, PrologDefaultsAndDocType)
{
  OMXMLDocument plain;
  ASSERT_TRUE(parse(plain, "<a/>"));
  // With no prolog the document falls back to version 1.0 and standalone 1.
  EXPECT_STREQ(plain.version().text(), "1.0");
  EXPECT_EQ(plain.standalone(), 1);
  EXPECT_FALSE(plain.docTypeName().isSet());

  OMXMLDocument typed;
  ASSERT_TRUE(parse(typed,
                    "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                    "<!DOCTYPE maze [<!ELEMENT maze ANY> [x]]>\n<maze/>\n"));
  EXPECT_STREQ(typed.docTypeName().text(), "maze");
  // The DOCTYPE text keeps everything after the name up to the matching outer bracket, nested
  // brackets included.
  EXPECT_STREQ(typed.docTypeText(), "[<!ELEMENT maze ANY> [x]]");
  // Even though the prolog says "yes", the document with a DOCTYPE reports 0 here.
  EXPECT_EQ(typed.standalone(), 0);
  EXPECT_NE(typed.root()->findDescendant("maze"), nullptr);
}

TEST(OMXMLDocument, CursorFindsAndStays)
{
  OMXMLDocument document;
  ASSERT_TRUE(parse(document, "<A>\n<B>\n<C/>\n</B>\n<C/>\n</A>\n"));
  // A failed search returns null and leaves the cursor at the root.
  EXPECT_EQ(document.find("missing"), nullptr);
  EXPECT_EQ(document.current(), document.root());
  OMXMLElement* b = document.find("B");
  ASSERT_NE(b, nullptr);
  // Searching again for the same name from the found element returns that element, so the search
  // includes the cursor's own element.
  EXPECT_EQ(document.find("B"), b);
  // The search starts at the cursor, which is now B, so the C found is B's child.
  OMXMLElement* c = document.find("C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent(), b);
  // Children before grandchildren.
  document.setCurrent(document.root());
  EXPECT_EQ(document.find("C")->parent()->name().text(), std::string("A"));
}

TEST(OMXMLDocument, RoundTripKeepsTreeAndSpecialCharacters)
{
  TempFolder dir;
  OMXMLDocument built;
  // -1 takes the whole string as the DOCTYPE text.
  built.setDocType("[x]", -1);
  built.setStandalone(0);
  built.docTypeName().set("ZEB_DATA_FILE");
  OMXMLElement* root = built.root()->addChild("ZEB_DATA_FILE");
  OMXMLElement* variables = root->addChild("VARIABLES");
  // The value holds every character the writer has to escape, so reading it back checks the
  // escaping.
  variables->addChild("NAME")->addAttribute("VALUE", "Tom & \"Jerry\" <3 >");
  variables->addChild("EMPTY")->addAttribute("VALUE", "");
  variables->addChild("SPACED")->addAttribute("VALUE", "a  b\tc");
  root->addText("plain");
  root->addText("two words");
  root->addText("a\"q&<b>");
  root->addText("tab\there");
  root->addComment("note --> & <stuff>");

  const std::string first = roundTrip(built, dir);
  OMXMLDocument read;
  // The error text is streamed only when parsing fails, to show why.
  ASSERT_TRUE(parse(read, first)) << read.error();
  // Texts, comments and attributes with quotes, "&", "<", tabs and double spaces all come back
  // unchanged.
  EXPECT_EQ(describe(*read.root()), describe(*built.root()));
  EXPECT_STREQ(read.docTypeName().text(), "ZEB_DATA_FILE");
  EXPECT_STREQ(read.docTypeText(), "[x]");
  EXPECT_STREQ(read.root()->findDescendant("NAME")->attributeValue("VALUE"),
               "Tom & \"Jerry\" <3 >");

  // Written again, the text is the same.
  EXPECT_EQ(roundTrip(read, dir), first);
}

TEST(OMXMLDocument, WritesTheDocumentedShape)
{
  TempFolder dir;
  OMXMLDocument document;
  OMXMLElement* a = document.root()->addChild("a");
  a->addAttribute("k", "v");
  a->addText("one");
  a->addChild("b");
  EXPECT_EQ(roundTrip(document, dir),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\n<a k=\"v\">\none \n<b>\n</b>\n</a>\n");
  // A path inside a folder that does not exist makes write fail.
  EXPECT_FALSE(document.write((dir.file("missing") + "/x.xml").c_str()));
}

TEST(OMXMLElement, EditsTheTree)
{
  OMXMLDocument document;
  OMXMLElement* root = document.root()->addChild("R");
  OMXMLElement* x = root->addChild("X");
  root->addChild("Y");
  x->addAttribute("VALUE", "1");
  // setAttribute replaces an existing value in place and appends a new name at the end, as the
  // next check shows.
  x->setAttribute("VALUE", "2");
  x->setAttribute("OTHER", "3");
  EXPECT_EQ(attributes(*x), "VALUE=[2]OTHER=[3]");

  // removeFromParent hands ownership to the caller and clears the parent link.
  std::unique_ptr<OMXMLElement> removed = x->removeFromParent();
  ASSERT_EQ(removed.get(), x);
  EXPECT_EQ(x->parent(), nullptr);
  EXPECT_EQ(root->children().count(), 1);
  EXPECT_EQ(root->findDescendant("X"), nullptr);
  // A root stays with its owner.
  EXPECT_EQ(document.root()->removeFromParent(), nullptr);

  // Adding the owned element back reparents it under Y and returns the same element.
  OMXMLElement* moved = root->findDescendant("Y")->addChild(std::move(removed));
  EXPECT_EQ(moved->parent()->name().text(), std::string("Y"));
  EXPECT_EQ(describe(*document.root()), "#root{|||R{|||Y{|||X{VALUE=[2]OTHER=[3]|||}}}}");
}

TEST(OMXMLDocument, MalformedInputStopsWithAnError)
{
  const char* broken[] = {
      "<a><!-- never closed",
      "<?xml version=\"1.0\"",
      "<!DOCTYPE x [ <!ELEMENT x ANY> ",
      "<!DOCTYPE x",
      "<a",
      "<a><b",
  };
  for (const char* text : broken) {
    OMXMLDocument document;
    // Each cut-off input must fail and leave an error message; the text is printed to show which
    // case failed.
    EXPECT_FALSE(parse(document, text)) << text;
    EXPECT_NE(document.error(), nullptr) << text;
  }
}

// A double quote that no other closes ends at the bound of its scan: the next "<" for text,
// the tag's end for names and values. The writer escapes the quotes of what it stores, but a
// file written by hand may hold a lone one: a value holding it reads so and the elements after
// it stay.
TEST(OMXMLDocument, ALoneQuoteEndsWhereItsScanEnds)
{
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"<a>5\" tall</a><b/>", "#root{|||a{|[5 tall]||}b{|||}}"},
      {"<a>a \"quote that never ends</a>", "#root{|||a{|[a][quote that never ends]||}}"},
      {"<a x=\"open>text</a>", "#root{|||a{x=[open]|[text]||}}"},
      {"<size VALUE=\"5\"\">\n</size>\n<b VALUE=\"6\">\n</b>\n",
       "#root{|||size{VALUE=[5]|||}b{VALUE=[6]|||}}"},
      {"<?xml version=\"1.0 standalone=\"no\"?>\n<a/>", "#root{|||a{|||}}"},
      {"<!DOCTYPE \"x>\n<a/>", "#root{|||a{|||}}"},
  };
  for (const auto& c : cases) {
    OMXMLDocument document;
    EXPECT_TRUE(parse(document, c.text)) << c.text << ": " << document.error();
    EXPECT_EQ(describe(*document.root()), c.tree) << c.text;
  }
}

// However deep the writer nests a tree, it reads back whole, and trees that deep are written,
// searched and freed.
TEST(OMXMLDocument, TreesOfAnyDepthReadBack)
{
  TempFolder dir;
  constexpr int depth = 100000;
  {
    // The builder lives in its own block, so its tree is freed before the file is read back.
    OMXMLDocument built;
    OMXMLElement* element = built.root();
    for (int level = 0; level < depth; ++level)
      element = element->addChild(level + 1 == depth ? "deepest" : "e");
    element->addAttribute("VALUE", "7");
    // Each addChild returns the new child, so the loop builds one chain 100000 elements deep.
    ASSERT_TRUE(built.write(dir.file("deep.xml").c_str()));
  }
  OMXMLDocument read(dir.file("deep.xml").c_str());
  EXPECT_EQ(read.error(), nullptr);
  const OMXMLElement* deepest = read.root()->findDescendant("deepest");
  ASSERT_NE(deepest, nullptr);
  EXPECT_STREQ(deepest->attributeValue("VALUE"), "7");
  int levels = 0;
  // Counting parent links from the deepest element up to the root must give exactly the depth that
  // was built.
  for (const OMXMLElement* up = deepest; up->parent(); up = up->parent())
    ++levels;
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(read.root()->findDescendant("missing"), nullptr);
}

TEST(OMXMLDocument, ForgivingShapesStillParse)
{
  OMXMLDocument document;
  // A missing end tag ends the element at the end of the text; "&" without a name is dropped.
  EXPECT_TRUE(parse(document, "<a><b>x & y</b>"));
  // The bare "&" leaves an empty text between x and y, shown as [].
  EXPECT_EQ(describe(*document.root()), "#root{|||a{|||b{|[x][][y]||}}}");
  // Every prefix of a good document is handled without reading past it.
  const std::string good = "<?xml version=\"1.0\"?><a k=\"v\"><!--c--><b>t</b></a>";
  for (std::size_t length = 0; length <= good.size(); ++length) {
    const std::string prefix = good.substr(0, length);
    OMXMLDocument partial;
    // The result is ignored: each prefix only has to be handled without running past its length.
    partial.parse(prefix.data(), prefix.size());
  }
  SUCCEED();
}

TEST(OMXMLDocument, ReadsFilesStreamsAndResources)
{
  TempFolder dir;
  dir.write("doc.xml",
            std::string("<?xml version=\"1.0\"?>\n<ZEB_DATA_FILE>\n<VARIABLES>\n"
                        "<X VALUE=\"1 &amp; 2\">\n</X>\n</VARIABLES>\n</ZEB_DATA_FILE>\n"));
  OMXMLDocument fromFile(dir.file("doc.xml").c_str());
  OMXMLElement* x = fromFile.find("X");
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(x->attributeValue("VALUE"), "1 & 2");

  OMXMLDocument missing(dir.file("none.xml").c_str());
  // A file that cannot be opened leaves an empty root rather than failing the constructor.
  EXPECT_TRUE(missing.root()->children().isEmpty());

  auto* stream = new OMIStreamFile(dir.file("doc.xml").c_str(), 16, nullptr);
  OMXMLDocument fromStream(stream, 1);
  EXPECT_NE(fromStream.root()->findDescendant("VARIABLES"), nullptr);

  // With no resource opener set, a document built from a resource id stays empty.
  OMXMLDocument noOpener(5);
  EXPECT_TRUE(noOpener.root()->children().isEmpty());
  // Static, because the opener is a captureless lambda and can reach only globals and statics.
  static std::string path;
  path = dir.file("doc.xml");
  static int askedId;
  OMXMLDocument::setResourceOpener([](int id, int whole) -> OMIStream* {
    askedId = id * 10 + whole;
    return new OMIStreamFile(path.c_str(), -1, nullptr);
  });
  OMXMLDocument fromResource(7);
  // The opener is cleared right away so later documents are not affected.
  OMXMLDocument::setResourceOpener(nullptr);
  // 71 traces as id 7 times 10 plus whole 1, so the opener was asked for resource 7 as a whole.
  EXPECT_EQ(askedId, 71);
  EXPECT_NE(fromResource.root()->findDescendant("X"), nullptr);
}

TEST(OMXMLDocument, DamagedDocumentsNeverReadPastTheirText)
{
  const std::string good =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE c [x]>\n<CHOR a=\"1 2\" b=q>\n"
      "<!-- note -->\n<ANIM x=\"&lt;\">one \"two three\" &amp;</ANIM>\n<E/>\n<F "
      "g=\"h\"/>\n</CHOR>\n";
  const char replacements[] = {'<', '>', '"', '/', '!', '-', '?', '&', ' ', '\0', '[', ']'};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = good;
    for (int change = 0; change < 1 + round % 4; ++change) {
      // A fixed seed with this linear congruential step gives the same damage on every run; round
      // modulo 4 makes from 1 to 4 changes per round.
      seed = seed * 1103515245 + 12345;
      const std::size_t at = (seed >> 8) % damaged.size();
      damaged[at] = replacements[(seed >> 20) % sizeof replacements];
    }
    // Exactly the damaged bytes, without a terminator behind them.
    std::unique_ptr<char[]> exact(new char[damaged.size()]);
    std::memcpy(exact.get(), damaged.data(), damaged.size());
    OMXMLDocument document;
    const bool parsed = document.parse(exact.get(), damaged.size());
    // Whatever the damage, parse must return true exactly when it leaves no error.
    EXPECT_EQ(parsed, document.error() == nullptr);
  }
}
