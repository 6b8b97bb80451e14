/*
 * Keeps every script variable in one vector indexed in order of creation, with maps for the first
 * index of each name, for a plain variable hidden behind another kind of the same name, and for
 * the numbered instances seen per base name. Adding a name classifies it: a bar gives a substring
 * form, a literal-looking head a literal, dots a dotted name or a plain instance, anything else a
 * plain variable, and each part is itself added as an entry. Variables with sharing 0 own their
 * objects; the others only hold them. The debug walks share walkIndex_, so a first call starts a
 * walk and interleaving two walks moves both.
 */
#include "trinkets/src/rvar/YVariableTable.h"

#include <cstring>
#include <limits>

#include "trinkets/src/ActionVariables.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/rthread/YExpression.h"
#include "trinkets/src/rvar/DecimalNumber.h"

// The single table behind resolveForActions and objectForActions below, and what the action
// variables reach through setActionVariableAccess.
YVariableTable scriptVariables;

namespace {

// A missing part in a compiled image.
constexpr std::uint16_t imageNoPart = 0xFFFF;

// False on an empty run, so a name ending in a dot such as "btn." counts as no instance.
bool allDigits(const char* text, std::size_t length)
{
  if (length == 0) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Appends 32- and 16-bit words least significant byte first, or most significant first when
// swapped: 0x01020304 is written 04 03 02 01, or 01 02 03 04 when swapped.
class ImageWriter {
 public:
  ImageWriter(std::vector<unsigned char>& out, bool swapped) : out_(out), swapped_(swapped) {}

  void word32(std::uint32_t value)
  {
    if (swapped_) {
      for (int shift = 24; shift >= 0; shift -= 8)
        out_.push_back(byteOf(value, shift));
    } else {
      for (int shift = 0; shift <= 24; shift += 8)
        out_.push_back(byteOf(value, shift));
    }
  }
  void word16(std::uint16_t value)
  {
    if (swapped_) {
      out_.push_back(byteOf(value, 8));
      out_.push_back(byteOf(value, 0));
    } else {
      out_.push_back(byteOf(value, 0));
      out_.push_back(byteOf(value, 8));
    }
  }
  void bytes(const char* data, std::size_t length) { out_.insert(out_.end(), data, data + length); }
  // An absent text is only the length word 0xFFFFFFFF; a present one is its length and then its
  // bytes with no terminator, so an empty text (length 0) stays distinct from an absent one.
  void optionalText(bool present, const std::string& text)
  {
    if (!present) {
      word32(0xFFFFFFFFu);
      return;
    }
    word32(static_cast<std::uint32_t>(text.size()));
    bytes(text.data(), text.size());
  }

 private:
  static unsigned char byteOf(std::uint32_t value, int shift)
  {
    return static_cast<unsigned char>(value >> shift);
  }

  std::vector<unsigned char>& out_;
  bool swapped_;
};

// How actions reach the variables that hold what they drive.
int resolveForActions(const char* name)
{
  return scriptVariables.resolve(name);
}

// Passes release false, so lookups for actions never change a variable's sharing.
OMScriptableObject* objectForActions(int variable, int* marked)
{
  return scriptVariables.getObject(variable, marked, false);
}

}  // namespace

YVariableTable::~YVariableTable()
{
  clear();
}

// Runs once until the next clear. SYSTEM, RECEIVER and RESULT take indices 0, 1 and 2, matching
// systemIndex, receiverIndex and resultIndex, only when the table is empty here. With capacity_ at
// 3 and three entries, appendEntry has no need to grow it.
void YVariableTable::init()
{
  if (initialised_) return;
  initialised_ = true;
  setActionVariableAccess({&resolveForActions, &objectForActions});
  capacity_ = 3;
  int system = addPlain("SYSTEM", 6);
  YVariable* systemVariable = at(system);
  systemVariable->setText("WIN", 3);
  // Sharing 1 marks a holder rather than an owner, so ownership scans and the variable walk pass
  // over SYSTEM.
  systemVariable->sharing = 1;
  int receiver = addPlain("RECEIVER", 8);
  // Sharing -1 keeps noteInstance and makeInstanceName from setting RECEIVER's first instance.
  at(receiver)->sharing = -1;
  addPlain("RESULT", 6);
}

void YVariableTable::clear()
{
  // Each variable deletes what it owns; take them out first so that an object's destructor
  // that reaches the table finds it consistent.
  std::vector<std::unique_ptr<YVariable>> old = std::move(variables_);
  // A moved-from vector is only valid, not known to be empty; clearing it makes count_ and the
  // vector agree.
  variables_.clear();
  count_ = 0;
  // What was found in the old table is stale from here on, even for what runs meanwhile.
  ++generation_;
  byName_.clear();
  plainBehind_.clear();
  instancesByBase_.clear();
  old.clear();
  // Lets the next init put the reserved variables back.
  initialised_ = false;
  capacity_ = 0;
  walkIndex_ = 0;
  lastEnumeratedObject_ = nullptr;
}

// A negative length means the name ends at its terminator. Only the first index stored for the
// name is found.
int YVariableTable::find(const char* name, int length) const
{
  if (!name) return -1;
  if (length < 0) length = static_cast<int>(std::strlen(name));
  auto found = byName_.find(std::string(name, static_cast<std::size_t>(length)));
  return found == byName_.end() ? -1 : found->second;
}

// The new index is the count before the push. byName_ keeps the older index of a repeated name; a
// plain variable whose name a non-plain entry already holds goes into plainBehind_ instead.
// Capacity grows in steps of growth: capacity 3 and a fourth entry give 131.
int YVariableTable::appendEntry(std::unique_ptr<YVariable> variable)
{
  const int index = count();
  variable->index = index;
  const auto [taken, added] = byName_.emplace(variable->name, index);
  if (!added && variable->kind == YVariable::plainVariable &&
      at(taken->second)->kind != YVariable::plainVariable) {
    plainBehind_.emplace(variable->name, index);
  }
  if (variable->kind == YVariable::plainVariable) noteInstance(*variable);
  variables_.push_back(std::move(variable));
  count_ = static_cast<int>(variables_.size());
  while (capacity_ < count())
    capacity_ += growth;
  return index;
}

int YVariableTable::append(std::unique_ptr<YVariable> variable)
{
  if (!variable) return -1;
  return appendEntry(std::move(variable));
}

// Remembers an instance variable (base name, ".", number) for its base.
void YVariableTable::noteInstance(const YVariable& variable)
{
  // The last dot splits base and number: "btn.12" is base "btn", number 12, and "a.b.3" is base
  // "a.b". A dot at the start leaves no base.
  const std::size_t dot = variable.name.rfind('.');
  if (dot == std::string::npos || dot == 0) return;
  const char* number = variable.name.c_str() + dot + 1;
  if (!allDigits(number, variable.name.size() - dot - 1)) return;
  const std::string base = variable.name.substr(0, dot);
  // Held at the ends of 32 bits, as every number a script writes.
  const int value = readDecimalInteger(number);
  InstanceInfo& info = instancesByBase_[base];
  // First stays 0 until an instance sets it, so 0 reads as none.
  if (info.first == 0) info.first = variable.index;
  if (value > info.highest) info.highest = value;
  auto baseEntry = byName_.find(base);
  // A base already in the table learns the instance at once; a base added later gets it from
  // takeKnownInstances.
  if (baseEntry != byName_.end()) {
    YVariable* baseVariable = at(baseEntry->second);
    if (baseVariable->first == 0 && baseVariable->sharing != -1) {
      baseVariable->first = variable.index;
    }
    if (value > baseVariable->instances) baseVariable->instances = value;
  }
}

// Gives a base created after its instances what noteInstance gathered: "btn.3" added before "btn"
// makes btn's first the index of "btn.3" and its instances 3.
void YVariableTable::takeKnownInstances(YVariable& variable)
{
  auto known = instancesByBase_.find(variable.name);
  if (known == instancesByBase_.end()) return;
  variable.first = known->second.first;
  variable.instances = known->second.highest;
}

int YVariableTable::add(const char* name, int length, const char* initialText)
{
  return addEntry(name, length, false, initialText);
}

// When the name is missing or already plain, addEntry finds or makes the plain entry. When another
// kind holds the name, the plain entry recorded behind it is returned, or a new one is appended,
// and appendEntry records it in plainBehind_ because byName_ keeps the older index.
int YVariableTable::addPlain(const char* name, int length)
{
  if (!name) return -1;
  if (length < 0) length = static_cast<int>(std::strlen(name));
  const int existing = find(name, length);
  if (existing < 0 || at(existing)->kind == YVariable::plainVariable) {
    return addEntry(name, length, true, nullptr);
  }
  const auto behind = plainBehind_.find(std::string(name, static_cast<std::size_t>(length)));
  if (behind != plainBehind_.end()) return behind->second;
  auto variable = std::make_unique<YVariable>(name, length);
  variable->kind = YVariable::plainVariable;
  takeKnownInstances(*variable);
  return appendEntry(std::move(variable));
}

// An existing entry of any kind is returned as it is. A name that classify leaves unclassified is
// refused with -1, though parts it added on the way stay in the table.
int YVariableTable::addEntry(const char* name, int length, bool plain, const char* initialText)
{
  if (!name) return -1;
  if (length < 0) length = static_cast<int>(std::strlen(name));
  const int existing = find(name, length);
  if (existing >= 0) return existing;
  auto variable = std::make_unique<YVariable>(name, length);
  if (plain) {
    variable->kind = YVariable::plainVariable;
  } else {
    classify(*variable);
    if (variable->kind == YVariable::unclassified) return -1;
  }
  if (variable->kind == YVariable::plainVariable) takeKnownInstances(*variable);
  const int index = appendEntry(std::move(variable));
  if (index >= 0 && initialText) at(index)->setText(initialText);
  return index;
}

// Parts go through add, so each part is classified in turn and may add parts of its own.
int YVariableTable::addPart(const std::string& part)
{
  return add(part.data(), static_cast<int>(part.size()));
}

// A bar anywhere wins over every other test, so "'x'|1" is a substring form, not a literal. An
// empty name is plain.
void YVariableTable::classify(YVariable& variable)
{
  const std::string& name = variable.name;
  const std::size_t bar = name.find('|');
  if (bar != std::string::npos) {
    classifySubstring(variable, bar);
    return;
  }
  const char head = name.empty() ? '\0' : name[0];
  if ((head >= '0' && head <= '9') || head == '.' || head == '-' || head == '+' || head == '"' ||
      head == '\'' || head == '?') {
    classifyLiteral(variable);
    return;
  }
  if (name.find('.') != std::string::npos) {
    classifyDotted(variable);
    return;
  }
  variable.kind = YVariable::plainVariable;
}

// Parses "source|start|count": "s|2|3" and "s||3" get length 2, "s|2" and "s|" length 1. The parts
// always hold three entries, with noPart for a missing start or count.
void YVariableTable::classifySubstring(YVariable& variable, std::size_t firstBar)
{
  const std::string& name = variable.name;
  const std::string source = name.substr(0, firstBar);
  const std::size_t secondBar = name.find('|', firstBar + 1);
  const std::string start = name.substr(
      firstBar + 1, secondBar == std::string::npos ? std::string::npos : secondBar - firstBar - 1);
  const std::string count =
      secondBar == std::string::npos ? std::string() : name.substr(secondBar + 1);
  const int sourceIndex = addPart(source);
  const int startIndex = start.empty() ? -1 : addPart(start);
  const int countIndex = count.empty() ? -1 : addPart(count);
  if (sourceIndex < 0 || (!start.empty() && startIndex < 0) || (!count.empty() && countIndex < 0)) {
    return;  // a part that cannot be named: stays unclassified and is refused
  }
  const auto part = [](int index) {
    return index < 0 ? YVariable::noPart : static_cast<YVariable::Part>(index);
  };
  variable.kind = YVariable::substringForm;
  variable.parts = {part(sourceIndex), part(startIndex), part(countIndex)};
  // One part after the source when only a start is given, two otherwise.
  variable.length = (!start.empty() && count.empty()) ? 1 : 2;
  if (start.empty() && secondBar == std::string::npos) variable.length = 1;
}

// A quoted literal drops its opening quote and a matching closing one: "'ab'" and "'ab" both give
// ab. A "?" literal keeps no text.
void YVariableTable::classifyLiteral(YVariable& variable)
{
  variable.kind = YVariable::literal;
  const std::string& name = variable.name;
  const char head = name[0];
  if (head == '"' || head == '\'') {
    std::size_t end = name.size();
    if (end >= 2 && name[end - 1] == head) --end;
    variable.text = name.substr(1, end - 1);
    variable.hasText = true;
    variable.type = YVariable::typeText;
    return;
  }
  if (head == '?') return;
  variable.text = name;
  variable.hasText = true;
  // The type starts as text and parseNumber sets what the name reads as; every type but integer
  // stores the real value.
  YVariable::Type type = YVariable::typeText;
  double real = 0.0;
  std::int32_t integer = 0;
  YVariable::parseNumber(name.data(), static_cast<int>(name.size()), type, real, integer);
  variable.type = type;
  if (type == YVariable::typeInteger) {
    variable.integerValue = integer;
  } else {
    variable.realValue = real;
  }
}

// The pieces start after the first dot, so "a.b.c" yields pieces b and c. When every piece begins
// with a digit, as in "btn.3.4", the name is a plain instance variable instead.
void YVariableTable::classifyDotted(YVariable& variable)
{
  const std::string& name = variable.name;
  std::vector<std::string> pieces;
  std::size_t start = name.find('.') + 1;
  bool allNumbers = true;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    pieces.push_back(
        name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    const std::string& piece = pieces.back();
    if (piece.empty() || piece[0] < '0' || piece[0] > '9') allNumbers = false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (allNumbers) {
    variable.kind = YVariable::plainVariable;
    return;
  }
  std::vector<YVariable::Part> parts;
  for (const std::string& piece : pieces) {
    const int index = addPart(piece);
    if (index < 0) return;
    parts.push_back(static_cast<YVariable::Part>(index));
  }
  variable.kind = YVariable::dottedName;
  variable.parts = std::move(parts);
  variable.length = static_cast<int>(variable.parts.size());
}

// byName_ holds only the first index of a name, so when that entry is of another kind, or a
// literal of another length, later entries are scanned for the same name and kind. A failed
// compile appends nothing and gives -1; a compiled expression keeps its code as text and its
// operands as parts.
int YVariableTable::findOrAddKind(const char* text, int length, YVariable::Kind kind)
{
  if (!text) return -1;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  const int existing = find(text, length);
  if (existing >= 0) {
    YVariable* variable = at(existing);
    if (variable->kind == kind &&
        (kind != YVariable::literal || variable->length == length || variable->length == -1)) {
      return existing;
    }
    // Another kind holds the name: look further along the table.
    for (int index = existing + 1; index < count(); ++index) {
      YVariable* other = at(index);
      if (other->kind == kind && other->name.size() == static_cast<std::size_t>(length) &&
          std::memcmp(other->name.data(), text, static_cast<std::size_t>(length)) == 0) {
        return index;
      }
    }
  }
  auto variable = std::make_unique<YVariable>(text, length);
  variable->kind = kind;
  if (kind == YVariable::expression) {
    YCompiledExpression compiled;
    if (compileExpression(text, length, compiled) != 0) return -1;
    variable->text = compiled.code;
    variable->hasText = true;
    variable->parts = compiled.operands;
    variable->length = static_cast<int>(compiled.operands.size());
  } else if (kind == YVariable::literal) {
    variable->length = length;
    classifyLiteral(*variable);
  }
  return appendEntry(std::move(variable));
}

// Names the next instance after the highest number seen: base "btn" with instances 3 gives
// "btn.4", reusing an entry of that name when one exists. The count is then set to the number
// whether or not the entry was new, so the next call moves on by one.
int YVariableTable::makeInstanceName(int baseIndex)
{
  YVariable* base = at(baseIndex);
  // No number is left after the highest one a script named.
  if (!base || base->instances == std::numeric_limits<int>::max()) return -1;
  const int number = base->instances + 1;
  std::string instanceName = base->name + "." + std::to_string(number);
  int index = find(instanceName.data(), static_cast<int>(instanceName.size()));
  if (index < 0) {
    index = addPlain(instanceName.data(), static_cast<int>(instanceName.size()));
    if (index < 0) return -1;
  }
  base = at(baseIndex);
  base->instances = number;
  if (base->first == 0 && base->sharing != -1) base->first = index;
  return index;
}

// A refused name gives -1, and at(-1) is null, so nothing is bound.
int YVariableTable::bindObject(const char* name, OMScriptableObject* object)
{
  const int index = add(name, -1);
  YVariable* variable = at(index);
  if (variable) variable->setObject(object);
  return index;
}

// Gives an empty string before init or when the base or instance cannot be made.
std::string YVariableTable::bindInstance(const char* name, OMScriptableObject* object)
{
  if (!initialised_) return std::string();
  const int base = add(name, -1);
  if (base < 0) return std::string();
  const int index = makeInstanceName(base);
  YVariable* instance = at(index);
  if (!instance) return std::string();
  instance->setObject(object);
  return instance->name;
}

// A dotted name is followed to the variable it denotes, and that variable is marked and its index
// returned; a null or unknown name gives -1.
int YVariableTable::resolve(const char* name)
{
  int index = find(name, -1);
  YVariable* variable = at(index);
  if (!variable) return -1;
  if (variable->kind == YVariable::dottedName) {
    YVariable* denoted = variable->resolved();
    if (!denoted) return -1;
    variable = denoted;
    index = denoted->index;
  }
  variable->marked = 1;
  return index;
}

// The mark reported is that of the entry at index, read before resolving. Releasing sets sharing
// to 1, so ownership scans no longer count that holder as an owner.
OMScriptableObject* YVariableTable::getObject(int index, int* marked, bool release)
{
  YVariable* variable = at(index);
  if (!variable) return nullptr;
  if (marked) *marked = static_cast<int>(variable->marked);
  variable = variable->resolved();
  if (!variable) return nullptr;
  variable = variable->followed();
  OMScriptableObject* object = variable->getObject();
  if (object && release) variable->sharing = 1;
  return object;
}

OMScriptableObject* YVariableTable::getObjectByName(const char* name, bool release)
{
  return getObject(find(name, -1), nullptr, release);
}

// A linear scan in index order over owners only (sharing 0).
const char* YVariableTable::nameOfObject(const OMScriptableObject* object, int* index) const
{
  for (const auto& variable : variables_) {
    if (variable->type == YVariable::typeObject && variable->sharing == 0 &&
        variable->objectValue == object) {
      if (index) *index = variable->index;
      return variable->name.c_str();
    }
  }
  if (index) *index = -1;
  return nullptr;
}

// With two owners of one object, the first is reset with deletion and the second without, so the
// object is deleted at most once here.
bool YVariableTable::forgetObject(OMScriptableObject* object, bool deleteIt)
{
  if (!object) return false;
  bool ownerFound = false;
  for (const auto& variable : variables_) {
    if (variable->type != YVariable::typeObject || variable->objectValue != object) continue;
    const bool owns = variable->sharing == 0;
    // Only the first owner deletes; every other holder lets go.
    variable->reset(owns && deleteIt && !ownerFound);
    if (owns) ownerFound = true;
  }
  return ownerFound;
}

// The pointer is read before the reset. Once an owner deletes its object, every entry holding the
// same pointer, later owners included, lets it go without deleting.
void YVariableTable::clearObjects(bool deleteThem)
{
  for (std::size_t i = 0; i < variables_.size(); ++i) {
    YVariable* variable = variables_[i].get();
    if (variable->type == YVariable::typeObject && variable->sharing == 0) {
      OMScriptableObject* object = variable->objectValue;
      variable->reset(deleteThem);
      // Shared holders of a deleted object must not keep it.
      if (deleteThem) {
        for (const auto& other : variables_) {
          if (other->type == YVariable::typeObject && other->objectValue == object) {
            other->reset(false);
          }
        }
      }
    }
  }
}

// Uses add, so a missing name is created; a refused name gives an empty string.
const char* YVariableTable::getTextByName(const char* name)
{
  int index = add(name, -1);
  YVariable* variable = at(index);
  return variable ? variable->getText() : "";
}

// Nothing is written when the image is empty: too many entries, or only the three reserved ones.
void YVariableTable::write(std::FILE* file) const
{
  std::vector<unsigned char> image;
  appendImage(image, false);
  if (file && !image.empty()) std::fwrite(image.data(), 1, image.size(), file);
}

bool YVariableTable::appendImage(std::vector<unsigned char>& out, bool swapped) const
{
  // Checked before writing, so a refused table leaves out untouched.
  if (count() > operandIndexLimit) return false;
  ImageWriter writer(out, swapped);
  for (std::size_t i = 3; i < variables_.size(); ++i) {
    const YVariable& variable = *variables_[i];
    writer.word32(variable.kind);
    // An object is stored without its value and reads back empty.
    writer.word32(variable.type);
    if (variable.type == YVariable::typeInteger) {
      writer.word32(static_cast<std::uint32_t>(variable.integerValue));
    } else if (variable.type == YVariable::typeDouble) {
      char buffer[64];
      // A double is stored as text with a 16-bit length: 0.1 becomes "0.1", length 3.
      const int length = std::snprintf(buffer, sizeof buffer, "%.15g", variable.realValue);
      writer.word16(static_cast<std::uint16_t>(length));
      writer.bytes(buffer, static_cast<std::size_t>(length));
    }
    writer.word32(static_cast<std::uint32_t>(variable.instances));
    writer.word32(static_cast<std::uint32_t>(variable.first));
    writer.word32(static_cast<std::uint32_t>(variable.length));
    writer.word32(static_cast<std::uint32_t>(variable.sharing));
    writer.optionalText(true, variable.name);
    writer.optionalText(variable.hasText, variable.storedText());
    if (variable.parts.empty()) {
      // The 0xFFFFFFFF marker tells no parts apart from a count, which here is never 0.
      writer.word32(0xFFFFFFFFu);
    } else {
      writer.word32(static_cast<std::uint32_t>(variable.parts.size()));
      // The image's words are 16-bit, which every index of a table that fits it is.
      for (YVariable::Part part : variable.parts)
        writer.word16(part == YVariable::noPart ? imageNoPart : static_cast<std::uint16_t>(part));
    }
  }
  return true;
}

// On a hit walkIndex_ is moved past the entry so the next call continues after it; at the end
// walkIndex_ equals count and null is returned.
const char* YVariableTable::procedureNameFrom(int index)
{
  for (walkIndex_ = index; walkIndex_ < count(); ++walkIndex_) {
    YVariable* variable = at(walkIndex_);
    if (variable->isProcedureLabel()) {
      ++walkIndex_;
      return variable->name.c_str();
    }
  }
  return nullptr;
}

const char* YVariableTable::firstProcedureName()
{
  return procedureNameFrom(0);
}
const char* YVariableTable::nextProcedureName()
{
  return procedureNameFrom(walkIndex_);
}

// Lists only plain owners that are not procedure labels and, unless walkType_ is typeEmpty, of
// that type; each hit records its object for lastEnumeratedObject.
const char* YVariableTable::variableNameFrom(int index)
{
  for (walkIndex_ = index; walkIndex_ < count(); ++walkIndex_) {
    YVariable* variable = at(walkIndex_);
    if (variable->kind != YVariable::plainVariable || variable->sharing != 0) continue;
    if (variable->isProcedureLabel()) continue;
    if (walkType_ != YVariable::typeEmpty && variable->type != walkType_) continue;
    lastEnumeratedObject_ =
        variable->type == YVariable::typeObject ? variable->objectValue : nullptr;
    ++walkIndex_;
    return variable->name.c_str();
  }
  return nullptr;
}

const char* YVariableTable::firstVariableName(YVariable::Type type)
{
  // The filter set here also governs every following nextVariableName.
  walkType_ = type;
  return variableNameFrom(0);
}

const char* YVariableTable::nextVariableName()
{
  return variableNameFrom(walkIndex_);
}

// A base whose first is 0 or below has no instance to walk.
const char* YVariableTable::firstInstance(int baseIndex)
{
  YVariable* base = at(baseIndex);
  if (!base || base->first <= 0) return nullptr;
  walkIndex_ = base->first;
  return nextInstance();
}

// Returns the entry at walkIndex_ and steps on; it ends only past the last entry.
const char* YVariableTable::nextInstance()
{
  YVariable* variable = at(walkIndex_);
  if (!variable) return nullptr;
  ++walkIndex_;
  return variable->name.c_str();
}
