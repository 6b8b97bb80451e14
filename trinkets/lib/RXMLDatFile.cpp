/*
 * Keeps script values in an XML file shaped as ZEB_DATA_FILE, then VARIABLES or other group
 * elements, then one child per name carrying a VALUE attribute. The constructor resolves the path
 * and loads the file. A missing or empty file gets a new document, written at once. The document's
 * current element acts as a cursor: `find`, `add`, `select` and `delete` members move it, and the
 * attribute and variable setters act on it. Under `writeAlways` some changes are written at once.
 * Under `writeAtEnd` the file is written on the first drop or on destruction. "write" always
 * writes. Each write goes through a temporary file that is then moved over the real one. Names are
 * probed in a scratch document before they are added, and a whole document that would not read
 * back is never written.
 */
#include "trinkets/lib/RXMLDatFile.h"

#include <io.h>
#include <omcrt.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "framework/OMLinkToObj.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMQueriedFile.h"
#include "framework/OMSafeSave.h"
#include "framework/OMXMLDocument.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rvar/DecimalNumber.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

TrinketRecord record("RXMLDatFile", &RXMLDatFile::create);

constexpr char rootName[] = "ZEB_DATA_FILE";
constexpr char groupName[] = "VARIABLES";
constexpr char valueName[] = "VALUE";
// What "RESULT" may hold of a name and value, with the terminator.
constexpr std::size_t resultLimit = 1024;
// The elements of one array, so that a count read wrong does not fill the disk.
constexpr int arrayLimit = 32768;

// "<base>.<index>", cut where a name of the fixed size ends. A long base is cut once, not
// formatted whole again for every element.
std::string arrayElementName(std::string_view base, int index)
{
  // Base "score" and index 12 give "score.12".
  std::string name(base.substr(0, resultLimit - 1));
  name += '.';
  name += std::to_string(index);
  if (name.size() > resultLimit - 1) name.resize(resultLimit - 1);
  return name;
}

const char* textOf(const OMXMLString& string)
{
  return string.text() ? string.text() : "";
}

// Whether the writer writes an element of that name so that the reader reads it back, with and
// without attributes, inside an element of another name.
bool readsBackAsElementName(const char* name)
{
  if (!name || !*name) return false;
  OMXMLDocument probe;
  // The parent's name always differs from the probed one, so the probe tests the name inside an
  // element of another name.
  OMXMLElement* parent = probe.root()->addChild(std::strcmp(name, "x") == 0 ? "y" : "x");
  parent->addChild(name);
  parent->addChild(name)->addAttribute("A", "1");
  // Only the probe's verdict is used; the real document is not touched.
  return probe.readsBack();
}

// Whether the writer writes an attribute of that name so that the reader reads it back.
bool readsBackAsAttributeName(const char* name)
{
  if (!name || !*name) return false;
  OMXMLDocument probe;
  probe.root()->addChild("x")->addAttribute(name, "1");
  return probe.readsBack();
}

// The n-th (from 1) item of a list, or null.
template <typename T>
T* nth(const OMList<T>& list, int n)
{
  if (n < 1) return nullptr;
  int i = 0;
  // Counts the items as it visits them. For n 3 it stops at the third; a shorter list has no
  // match.
  return list.firstThat([&](T*) { return ++i == n; });
}

// The last element of that name in a depth-first walk; nothing below a match is taken.
OMXMLElement* lastMatch(OMXMLElement* root, const char* name)
{
  // Without recursion: a file may nest without limit.
  const OMXMLElement* found = nullptr;
  const OMXMLElement* openMatch = nullptr;  // the match the walk is below, if any
  root->walk(
      [&](const OMXMLElement& element) {
        // While a match is open, its descendants are not tested, and a later match replaces
        // `found`. For root>A>A and root>B>A, the outer first A is taken, its inner A is skipped,
        // and B's A then wins.
        if (!openMatch && &element != root && element.name().equals(name))
          found = openMatch = &element;
        return true;
      },
      [&](const OMXMLElement& element) {
        // Leaving the open match lets later siblings match again.
        if (&element == openMatch) openMatch = nullptr;
      });
  return const_cast<OMXMLElement*>(found);
}

int textNumber(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

// The script variable that keeps an element's value, made when missing. An element's name is a
// variable's name even where the script language would read it as a literal or an expression
// ("1st", "a.b"), so that a value stored under it comes back as it was.
YVariable* variableNamed(const char* name)
{
  // If the name exists as another kind of variable, a plain variable of that name is looked up or
  // made instead.
  YVariable* variable = scriptVariables.at(scriptVariables.add(name, -1));
  if (variable && variable->kind == YVariable::plainVariable) return variable;
  return scriptVariables.at(scriptVariables.findOrAddKind(name, -1, YVariable::plainVariable));
}

}  // namespace

RXMLDatFile::DirectoryLookup RXMLDatFile::dataDirectory_ = nullptr;

RXMLDatFile::RXMLDatFile(const char* given, bool inDataDirectory)
{
  // The file's own name, looked for as it lies on the disk.
  std::string name = given ? given : "";
  // "data" becomes "data.xml", while "data.txt" and "my.dir/data" stay as they are.
  if (name.find('.') == std::string::npos) name += ".xml";
  if (inDataDirectory) {
    // Without a lookup the name is used as it stands, relative to the current directory.
    const char* directory = dataDirectory_ ? dataDirectory_() : nullptr;
    path_ = std::string(directory ? directory : "") + name;
  } else if (std::optional<std::string> found =
                 given && *given ? findFileOnSearchPath(name.c_str()) : std::nullopt) {
    path_ = *found;
  }
  // With no path there is no document, and every member that needs one does nothing.
  if (path_.empty()) {
    const std::string message = "RXMLDatFile: no file \"" + name + "\"\n";
    OutputDebugStringA(message.c_str());
    return;
  }
  // The whole path is lowercased before it is loaded or written.
  for (char& c : path_)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  load();
}

RXMLDatFile::~RXMLDatFile()
{
  writeAtTheEnd();
}

void RXMLDatFile::dropWhileHeld()
{
  // The file holds what it was given as soon as it is dropped.
  writeAtTheEnd();
  OMScriptableObject::dropWhileHeld();
}

void RXMLDatFile::writeAtTheEnd()
{
  // `ended_` makes a drop followed by destruction write only once.
  if (ended_) return;
  ended_ = true;
  if (writeMethod_ == writeAtEnd) write();
}

std::unique_ptr<OMScriptableObject> RXMLDatFile::create()
{
  const std::string name = popScriptArg();
  const char* where = popScriptArg();
  // The second argument picks the data directory when it is non-empty and not zero; "" or "0" uses
  // the search path.
  return std::make_unique<RXMLDatFile>(name.c_str(), *where && readDecimalInteger(where) != 0);
}

void RXMLDatFile::load()
{
  const OMFileQuery query = queryFile(path_.c_str());
  // A missing or empty file starts a new document, which is written at once so that the file
  // exists.
  if (!query.exists || query.size <= 0) {
    startNewDocument();
    return;
  }
  document_ = std::make_unique<OMXMLDocument>(path_.c_str());
  if (document_->error()) keepDamagedFile();
  // These move the cursor down to the root element and then to the group, if they are there.
  document_->find(rootName);
  document_->find(groupName);
}

void RXMLDatFile::keepDamagedFile()
{
  // What the reader got before the damage is used; the file as it was is kept aside, and the
  // file is written again at once, so that it reads whole from now on.
  std::string whyNot, dropped;
  const std::string kept = keepDamagedCopy(path_, path_ + ".bad", &whyNot, &dropped);
  const std::string said =
      path_ + " is damaged (" + document_->error() + "); what could be read of it is used, and ";
  if (kept.empty()) {
    std::fprintf(stderr, "%sno copy of it could be kept (%s), so nothing is written over it\n",
                 said.c_str(), whyNot.c_str());
    writeRefused_ = true;
    return;
  }
  std::fprintf(stderr, "%sthe file as it was is kept as %s%s\n", said.c_str(),
               fileNameOf(kept).c_str(), droppedCopyNote(dropped).c_str());
  // The root and group elements are restored so that the rewritten file has the expected shape.
  OMXMLElement* root = document_->root()->findDescendant(rootName);
  if (!root) root = document_->root()->addChild(rootName);
  if (!root->findDescendant(groupName)) root->addChild(groupName);
  write();
}

void RXMLDatFile::startNewDocument()
{
  document_ = std::make_unique<OMXMLDocument>();
  document_->version().set("1.0");
  document_->setStandalone(1);
  OMXMLElement* group = document_->root()->addChild(rootName)->addChild(groupName);
  // The cursor starts on the group, where `setAttribute` acts.
  document_->setCurrent(group);
  write();
}

OMXMLElement* RXMLDatFile::current() const
{
  return document_ ? document_->current() : nullptr;
}

bool RXMLDatFile::write()
{
  // Only `write` touches the disk, and each write rewrites the whole document.
  if (path_.empty() || !document_ || writeRefused_) return false;
  // A document that would read back otherwise (a name read from a file that the file cannot
  // hold as it is) would lose what follows it at the next load: the file keeps what it held.
  const std::string text = document_->text();
  if (!document_->readsBack(text)) {
    // The refusal is reported once per object, and every later attempt fails quietly.
    if (unwritableSaid_) return false;
    unwritableSaid_ = true;
    std::fprintf(stderr,
                 "%s is not written: what it would hold does not read back as it is (an element "
                 "or attribute whose name cannot stand in the file); it keeps what it held\n",
                 path_.c_str());
    return false;
  }
  // The text is written, flushed and committed to disk in a temporary file, then moved over the
  // real file. If any step fails, the temporary file is removed and the old file stays.
  const std::string temporary = path_ + ".tmp";
  // The file's cached query is forgotten because the file is about to change.
  forgetQueriedFile(path_.c_str());
  bool saved = false;
  errno = 0;
  if (FILE* out = om_fopen(temporary.c_str(), "wt")) {
    saved = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
            _commit(_fileno(out)) == 0;
    // `fclose` always runs, and its result counts as well.
    saved = std::fclose(out) == 0 && saved;
  }
  // `errno` is taken before the move and the removal can change it.
  const int error = errno;
  const bool written = saved;
  saved = saved && MoveFileExA(temporary.c_str(), path_.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!saved) {
    om_remove(temporary.c_str());
    // If the temporary file was fully written, only the move failed, and the message names that
    // case.
    const std::string why = written      ? "a folder or a read-only file is in its place"
                            : error != 0 ? std::strerror(error)
                                         : "the disk refused it";
    std::fprintf(stderr, "%s could not be written (%s); it keeps what it held\n", path_.c_str(),
                 why.c_str());
    return false;
  }
  ++writeCount_;
  return true;
}

void RXMLDatFile::conditionalWrite()
{
  // Only `writeAlways` writes here; `writeAtEnd` waits for the end, and other values never write
  // by themselves.
  if (writeMethod_ == writeAlways) write();
}

bool RXMLDatFile::refusesName(const char* name, NameKind kind) const
{
  const bool readsBack =
      kind == NameKind::element ? readsBackAsElementName(name) : readsBackAsAttributeName(name);
  if (readsBack) return false;
  std::fprintf(stderr, "%s: \"%s\" cannot be the name of an %s there, so it is not added\n",
               path_.c_str(), name ? name : "",
               kind == NameKind::element ? "element" : "attribute");
  return true;
}

void RXMLDatFile::setAttribute(const char* name, const char* value)
{
  OMXMLElement* element = current();
  if (!element || refusesName(name, NameKind::attribute)) return;
  // Under `writeAlways`, only a changed attribute is written at once; a new one waits for the next
  // write.
  if (element->attributeValue(name)) {
    element->setAttribute(name, value);
    conditionalWrite();
  } else {
    element->addAttribute(name, value);
  }
}

void RXMLDatFile::setFirstAttribute(OMXMLElement* element, const char* value)
{
  // The first attribute takes the value, whatever its name, so a value stored under another name
  // is overwritten.
  if (OMXMLAttribute* first = element->attributes().first()) {
    first->value.set(value);
  } else {
    element->addAttribute(valueName, value);
  }
}

bool RXMLDatFile::moveToGroup(const char* name)
{
  if (!document_) return false;
  // After a name that was refused the cursor is on no element: searches start at the root.
  if (!current()) document_->setCurrent(document_->root());
  return document_->find(name) != nullptr;
}

void RXMLDatFile::setVariable(const char* group, const char* name, const char* value)
{
  if (!document_ || refusesName(group, NameKind::element) || refusesName(name, NameKind::element))
    return;
  // A missing group is added under the document's root, and the cursor moves to it.
  if (!moveToGroup(group)) document_->setCurrent(document_->root()->addChild(group));
  OMXMLElement* element = current();
  // Only the first child of that name is used.
  OMXMLElement* variable = element->children().firstThat(
      [&](OMXMLElement* child) { return child->name().equals(name); });
  // An update returns here without `conditionalWrite`; only a new variable can be written at once.
  if (variable) {
    setFirstAttribute(variable, value);
    return;
  }
  element->addChild(name)->addAttribute(valueName, value);
  conditionalWrite();
}

void RXMLDatFile::registerMembers()
{
  using Link = OMLinkToObj<RXMLDatFile>;
  using X = RXMLDatFile;
  // A null setter makes a read-only property.
  const auto property = [this](const char* name, Link::MemberFnWithArg set,
                               Link::MemberFnWithArg get) {
    const Link setter(this, set, 0), getter(this, get, 0);
    addProperty(name, set ? &setter : nullptr, &getter);
  };
  addMethod("write", Link(this, &X::writeMember));
  addMethod("loadNode", Link(this, &X::loadNodeMember));
  addMethod("saveNode", Link(this, &X::saveNodeMember));
  addMethod("createArray", Link(this, &X::createArrayMember));
  addMethod("addNode", Link(this, &X::addNodeMember));
  addMethod("deleteNode", Link(this, &X::deleteNodeMember));
  addMethod("selectParent", Link(this, &X::selectParentMember));
  addMethod("addAttribute", Link(this, &X::addAttributeMember));
  addMethod("findNode", Link(this, &X::findNodeMember));
  addMethod("selectRoot", Link(this, &X::selectRootMember));
  addMethod("getContents", Link(this, &X::getContentsMember));
  addMethod("getAttribute", Link(this, &X::getAttributeMember));
  addMethod("getChild", Link(this, &X::getChildMember));
  property("var", &X::setVar, &X::getVar);
  property("currentNode", &X::setCurrentNode, &X::getCurrentNode);
  property("version", &X::setVersion, &X::getVersion);
  property("standAlone", &X::setStandAlone, &X::getStandAlone);
  property("docTypeName", &X::setDocTypeName, &X::getDocTypeName);
  property("docTypeContents", &X::setDocTypeContents, &X::getDocTypeContents);
  property("attributeValue", &X::setAttributeValue, &X::getAttributeValue);
  property("attributes", nullptr, &X::getAttributes);
  property("children", nullptr, &X::getChildren);
  property("writeMethod", &X::setWriteMethod, &X::getWriteMethod);
}

OMWord RXMLDatFile::writeMember()
{
  write();
  return 1;
}

OMWord RXMLDatFile::loadNodeMember()
{
  if (!moveToGroup(popScriptArg())) return 1;
  // The callback returns false, so every child is visited. Each VALUE goes into the script
  // variable named like the child, and a missing VALUE gives "".
  current()->children().firstThat([](OMXMLElement* child) {
    const char* value = child->attributeValue(valueName);
    value = value ? value : "";
    if (YVariable* variable = variableNamed(textOf(child->name()))) variable->setText(value);
    return false;
  });
  return 1;
}

OMWord RXMLDatFile::saveNodeMember()
{
  if (!moveToGroup(popScriptArg())) return 1;
  // The reverse of `loadNodeMember`: each variable's text goes into its child's first attribute.
  current()->children().firstThat([](OMXMLElement* child) {
    YVariable* variable = variableNamed(textOf(child->name()));
    setFirstAttribute(child, variable ? variable->getText() : "");
    return false;
  });
  // A group that is not found returns early and writes nothing.
  conditionalWrite();
  return 1;
}

OMWord RXMLDatFile::createArrayMember()
{
  const std::string a = popScriptArg(), b = popScriptArg(), c = popScriptArg(), d = popScriptArg();
  if (!document_) return 1;
  // An empty fourth argument means the three-argument form: base, count and value, with the
  // cursor's element as the group.
  if (d.empty()) {
    const std::string group = current() ? textOf(current()->name()) : "";
    setArray(group.c_str(), a.c_str(), readDecimalInteger(b.c_str()), c.c_str());
  } else {
    setArray(a.c_str(), b.c_str(), readDecimalInteger(c.c_str()), d.c_str());
  }
  return 1;
}

void RXMLDatFile::setArray(const char* group, const char* base, int count, const char* value)
{
  if (!document_ || refusesName(group, NameKind::element)) return;
  if (!moveToGroup(group)) document_->setCurrent(document_->root()->addChild(group));
  OMXMLElement* element = current();
  // A count of 40000 gives 32768 elements, and the cut is reported.
  if (count > arrayLimit) {
    std::fprintf(stderr, "%s: the array \"%s\" gets %d elements, not %d: no array has more\n",
                 path_.c_str(), base ? base : "", arrayLimit, count);
    count = arrayLimit;
  }
  // The names already there are looked up once, not once for each element.
  std::unordered_map<std::string, OMXMLElement*> existing;
  element->children().firstThat([&existing](OMXMLElement* child) {
    existing.emplace(textOf(child->name()), child);
    return false;
  });
  bool added = false;
  const std::string_view baseName = base ? base : "";
  // The element names read back, or not, whatever the number.
  if (count > 0 && refusesName(arrayElementName(baseName, 1).c_str(), NameKind::element)) return;
  for (int i = 1; i <= count; ++i) {
    std::string name = arrayElementName(baseName, i);
    // Elements already there are updated, and missing ones are added with VALUE.
    if (const auto found = existing.find(name); found != existing.end()) {
      setFirstAttribute(found->second, value);
      continue;
    }
    OMXMLElement* made = element->addChild(name.c_str());
    made->addAttribute(valueName, value);
    existing.emplace(std::move(name), made);
    added = true;
  }
  // The file is written once, with the whole array.
  if (added) conditionalWrite();
}

OMWord RXMLDatFile::addNodeMember()
{
  const char* name = popScriptArg();
  if (!document_) return 1;
  if (refusesName(name, NameKind::element)) {
    // Whatever follows for the element that was not made changes no other.
    document_->setCurrent(nullptr);
    return 1;
  }
  OMXMLElement* base = current();
  // With no cursor, the node goes under the VARIABLES group, or under the document's root if there
  // is none.
  if (!base) {
    base = document_->root()->findDescendant(groupName);
    if (!base) base = document_->root();
  }
  // A node of that name anywhere below the base is reused rather than added again.
  OMXMLElement* element = base->findDescendant(name);
  if (!element) element = base->addChild(name);
  document_->setCurrent(element);
  return 1;
}

OMWord RXMLDatFile::deleteNodeMember()
{
  // Only a non-empty argument deletes, and its value is not used otherwise. The element deleted is
  // the cursor's.
  if (!*popScriptArg()) return 1;
  OMXMLElement* element = current();
  OMXMLElement* parent = element ? element->parent() : nullptr;
  // An element with no parent, such as the document's root, is not deleted.
  if (!parent) return 1;
  // The cursor moves to the parent before the element is removed.
  document_->setCurrent(parent);
  element->removeFromParent();
  return 1;
}

OMWord RXMLDatFile::selectParentMember()
{
  if (OMXMLElement* element = current(); element && element->parent())
    document_->setCurrent(element->parent());
  return 1;
}

OMWord RXMLDatFile::addAttributeMember()
{
  const std::string name = popScriptArg();
  const std::string value = popScriptArg();
  setAttribute(name.c_str(), value.c_str());
  return 1;
}

OMWord RXMLDatFile::findNodeMember()
{
  const char* name = popScriptArg();
  if (document_) {
    if (OMXMLElement* found = lastMatch(document_->root(), name)) {
      document_->setCurrent(found);
      // `lastFound_` is kept, so a failed search returns the previous name.
      lastFound_ = textOf(found->name());
    }
  }
  setScriptResultText(lastFound_.c_str());
  return 1;
}

OMWord RXMLDatFile::selectRootMember()
{
  if (document_) document_->setCurrent(document_->root());
  return 1;
}

OMWord RXMLDatFile::getContentsMember()
{
  std::string contents;
  if (OMXMLElement* element = current()) {
    element->texts().firstThat([&](OMXMLString* text) {
      // Each text takes its length plus a space. The join stops before it would pass 1023
      // characters, so the texts taken are always whole.
      const std::size_t length = text->length() + 1;
      if (contents.size() + length > resultLimit - 1) return true;
      contents.append(textOf(*text)).push_back(' ');
      return false;
    });
  }
  setScriptResultText(contents.c_str());
  return 1;
}

OMWord RXMLDatFile::getAttributeMember()
{
  const int n = readDecimalInteger(popScriptArg());
  std::string result;
  if (OMXMLElement* element = current()) {
    if (OMXMLAttribute* attribute = nth(element->attributes(), n)) {
      // A name and value that are too long give "" rather than a cut result.
      if (attribute->name.length() + attribute->value.length() < resultLimit)
        result = std::string(textOf(attribute->name)) + ":" + textOf(attribute->value);
    }
  }
  setScriptResultText(result.c_str());
  return 1;
}

OMWord RXMLDatFile::getChildMember()
{
  const int n = readDecimalInteger(popScriptArg());
  std::string result;
  if (OMXMLElement* element = current()) {
    if (OMXMLElement* child = nth(element->children(), n)) {
      if (child->name().length() < resultLimit) result = textOf(child->name());
    }
  }
  setScriptResultText(result.c_str());
  return 1;
}

OMWord RXMLDatFile::getVar(OMWord buffer)
{
  const char* name = popScriptArg();
  const char* value = current() ? current()->attributeValue(name) : nullptr;
  // A missing attribute or cursor gives the text "empty".
  return writeText(buffer, value ? value : "empty");
}

OMWord RXMLDatFile::setVar(OMWord)
{
  const std::string name = popScriptArg();
  const std::string value = popScriptArg();
  setAttribute(name.c_str(), value.c_str());
  return 1;
}

OMWord RXMLDatFile::getCurrentNode(OMWord buffer)
{
  return writeText(buffer, current() ? textOf(current()->name()) : "");
}

OMWord RXMLDatFile::setCurrentNode(OMWord text)
{
  moveToGroup(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RXMLDatFile::getVersion(OMWord buffer)
{
  return writeText(buffer, document_ ? textOf(document_->version()) : "");
}

OMWord RXMLDatFile::setVersion(OMWord text)
{
  if (document_) document_->version().set(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RXMLDatFile::getStandAlone(OMWord buffer)
{
  // With no document the result is "", not 0.
  return document_ ? writeNumber(buffer, document_->standalone()) : writeText(buffer, "");
}

OMWord RXMLDatFile::setStandAlone(OMWord text)
{
  // Any non-zero number is stored as 1.
  if (document_) document_->setStandalone(textNumber(text) != 0 ? 1 : 0);
  return 1;
}

OMWord RXMLDatFile::getDocTypeName(OMWord buffer)
{
  return writeText(buffer, document_ ? textOf(document_->docTypeName()) : "");
}

OMWord RXMLDatFile::setDocTypeName(OMWord text)
{
  if (document_) document_->docTypeName().set(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RXMLDatFile::getDocTypeContents(OMWord buffer)
{
  return writeText(buffer, document_ ? document_->docTypeText() : "");
}

OMWord RXMLDatFile::setDocTypeContents(OMWord text)
{
  if (document_) document_->setDocType(reinterpret_cast<const char*>(text), -1);
  return 1;
}

OMWord RXMLDatFile::getAttributeValue(OMWord buffer)
{
  return getVar(buffer);
}

OMWord RXMLDatFile::setAttributeValue(OMWord text)
{
  const std::string name = popScriptArg();
  // The attribute's name is popped from the script arguments, and the property's text is the
  // value.
  setAttribute(name.c_str(), reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RXMLDatFile::getAttributes(OMWord buffer)
{
  return writeNumber(buffer, current() ? current()->attributes().count() : 0);
}

OMWord RXMLDatFile::getChildren(OMWord buffer)
{
  return writeNumber(buffer, current() ? current()->children().count() : 0);
}

OMWord RXMLDatFile::getWriteMethod(OMWord buffer)
{
  return writeNumber(buffer, writeMethod_);
}

OMWord RXMLDatFile::setWriteMethod(OMWord text)
{
  // Any number is kept; only `writeAlways` and `writeAtEnd` change when the file is written.
  writeMethod_ = textNumber(text);
  return 1;
}
