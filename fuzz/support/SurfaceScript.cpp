/*
 * Turns a fuzz input into two texts: a script in the language, and an input script of timed clicks
 * and keys. The constructor draws the number of procedures, then repeatedly sends one statement
 * either to a procedure body or to the main code. writeStatement picks a statement kind by weight
 * and hands it to a writer. Each writer takes its choices from bytes_ in a fixed order and its
 * argument text from words_. Writers share what they have written about object slots: classes_
 * holds each slot's class, and owners_ and taken_ hold nesting links, which later member choices
 * and moves read back.
 */
#include "fuzz/support/SurfaceScript.h"

#include <algorithm>
#include <iterator>

namespace {

// Statement kinds and their weights, in the order writeStatement takes them.
enum Statement {
  creation,
  setProperty,
  connection,
  getProperty,
  play,
  globalCall,
  drop,
  flow,
  assignment,
  loop,
  condition,
  call,
  nesting,
  inputEvent,
  move,
  statementKinds
};
// The weights add up to 37, so each kind appears in about weight/37 of the drawn statements.
// Creation and play, for example, each take 4/37.
constexpr int weights[statementKinds] = {4, 3, 3, 2, 4, 3, 3, 2, 2, 1, 1, 1, 3, 2, 3};

// The methods by which one object takes another in: as a piece, an answer or a container of a
// puzzle, a held answer, an action of a queue.
constexpr const char* nestingMethods[] = {"addTrinket", "addAnswer", "addContainer",
                                          "addAnswerToContainer", "add"};

// Subtracts the weights in table order until the roll falls inside one. For example, roll 8 passes
// creation (8-4=4) and setProperty (4-3=1), then stops at connection because 1<3. The final return
// is reached only when the roll is at least the total.
Statement statementFor(std::size_t roll)
{
  for (int kind = 0; kind < statementKinds; ++kind) {
    if (roll < static_cast<std::size_t>(weights[kind])) return static_cast<Statement>(kind);
    roll -= static_cast<std::size_t>(weights[kind]);
  }
  return creation;
}

// Summed from the table itself, so the roll's range always matches the weights.
constexpr std::size_t totalWeight()
{
  std::size_t total = 0;
  for (int weight : weights)
    total += static_cast<std::size_t>(weight);
  return total;
}

}  // namespace

// Every choice that a statement's words take from the input is made in a statement of its own:
// the operands of one expression are evaluated in an order that the compilers do not share,
// and an input must make the same script in each build (the fuzzer's and the suite's).
SurfaceScript::SurfaceScript(const std::uint8_t* data, std::size_t size,
                             const ScriptSurface& surface, const Content& content)
    : bytes_(data, size),
      surface_(surface),
      content_(content),
      words_(bytes_, surface, content.words)
{
  // -1 marks a slot whose class is unknown; classIndexOf then returns -1 and classOf returns null.
  classes_.fill(-1);
  // There is always at least one procedure, so drawing a procedure index below procedures_ always
  // has a range.
  procedures_ = 1 + static_cast<int>(bytes_.below(procedureLimit));
  words_.setProcedures(procedures_);
  // Draws 0 and 3 write no opening line.
  const std::size_t opening = bytes_.below(4);
  if (opening == 1) text_ += "yield off\r";
  if (opening == 2) text_ += "yield on\r";
  std::vector<std::string> bodies(static_cast<std::size_t>(procedures_));
  std::string main;
  std::size_t written = text_.size();
  // The checks run only before each statement, so the last statement may pass textLimit.
  // statements_ also counts nested statements, so loop and condition bodies use up the same
  // statement budget.
  while (!bytes_.empty() && statements_ < statementLimit && written < textLimit) {
    // Two of the procedures_+2 draws go to the main code. With procedures_=3, draws 0 to 2 pick p0
    // to p2, and draws 3 and 4 pick main.
    const auto where = static_cast<int>(bytes_.below(static_cast<std::size_t>(procedures_) + 2));
    std::string& out = where >= procedures_ ? main : bodies[static_cast<std::size_t>(where)];
    const std::size_t before = out.size();
    writeStatement(where >= procedures_ ? Place{} : Place{where, 0}, out);
    written += out.size() - before;
  }
  // The main code comes before every procedure definition.
  text_ += main;
  // The main code ends held, or runs off its end and parks: either way its events go on.
  if (bytes_.below(2) == 1) text_ += "wait\r";
  for (int p = 0; p < procedures_; ++p) {
    // Odd-numbered procedures take two parameters. For example, p1 gets "procedure p1 a b" and p2
    // gets "procedure p2".
    text_ += "procedure p" + std::to_string(p) + (p % 2 ? " a b" : "") + "\r[\r";
    text_ += bodies[static_cast<std::size_t>(p)];
    text_ += "]\r";
  }
}

void SurfaceScript::writeStatement(const Place& place, std::string& out)
{
  // This runs for nested statements as well as top-level ones.
  ++statements_;
  Statement kind = statementFor(bytes_.below(totalWeight()));
  // Deep bodies hold simple statements only.
  if (place.depth >= 2 && (kind == loop || kind == condition)) kind = play;
  switch (kind) {
    case creation:
      writeCreation(out);
      break;
    case setProperty:
      writeSetProperty(out);
      break;
    case connection:
      writeConnection(place, out);
      break;
    case getProperty:
      writeGet(out);
      break;
    case play:
      writePlay(place, out);
      break;
    case globalCall:
      writeGlobalCall(out);
      break;
    case drop:
      writeDrop(place, out);
      break;
    case flow:
      writeFlow(place, out);
      break;
    case assignment:
      writeAssignment(out);
      break;
    case loop:
      writeLoop(place, out);
      break;
    case condition:
      writeCondition(place, out);
      break;
    case call:
      writeCall(place, out);
      break;
    case nesting:
      writeNesting(place, out);
      break;
    case move:
      writeMove(place, out);
      break;
    // Reached by inputEvent. The event goes into input_, and "debug" gives the script a line of
    // its own for it.
    default:
      writeInput();
      out += "debug\r";
      break;
  }
}

void SurfaceScript::writeCreation(std::string& out)
{
  // With no classes the statement writes nothing, though it still counts toward statementLimit.
  if (surface_.classes().empty()) return;
  const std::size_t which = bytes_.below(surface_.classes().size());
  const ScriptSurface::ClassSurface& made = surface_.classes()[which];
  std::string destination;
  // An "l." destination records no class; only the o slots are tracked.
  if (bytes_.chance(1)) {
    destination = "l." + std::to_string(1 + bytes_.below(3));
  } else {
    const std::size_t k = bytes_.below(objectCount);
    // Later member and holderOf choices can then use this class's own members.
    classes_[k] = static_cast<int>(which);
    destination = "o" + std::to_string(k);
  }
  // Most objects stand where the clicks go; the others get what the arguments say, the
  // factory's own numbers among them.
  const std::array<int, 2>* point = nullptr;
  // The point, when drawn, goes to creationArguments alongside the two counts.
  if (!content_.points.empty() && bytes_.chance(5))
    point = &content_.points[bytes_.below(content_.points.size())];
  out += destination + "=" + made.name +
         words_.creationArguments(made, point, 4, made.arguments.empty() ? 7 : 2) + "\r";
}

void SurfaceScript::writeSetProperty(std::string& out)
{
  // Place{} keeps RECEIVER out, even inside a procedure.
  const std::string object = objectVariable(Place{});
  out += "set " + object + " " + member(object, ScriptSurface::propertyMember);
  if (bytes_.chance(1)) out += words_.arguments(2);
  out += " " + words_.argument() + "\r";
}

void SurfaceScript::writeConnection(const Place& place, std::string& out)
{
  // Often a procedure's own object, whose event it then handles.
  const int procedure = static_cast<int>(bytes_.below(static_cast<std::size_t>(procedures_)));
  // The chosen procedure's own slot holds the object whose event this procedure is meant to
  // handle.
  std::string holder =
      bytes_.chance(4) ? "o" + std::to_string(subjectOf(procedure)) : objectVariable(place);
  // A class-level connection: every object of the class raises it.
  if (bytes_.chance(1) && !surface_.classes().empty())
    holder = surface_.classes()[bytes_.below(surface_.classes().size())].name;
  // An event member of the holder's known class, or of any class when no class is known for it.
  std::string line = "set " + holder + " " + member(holder, ScriptSurface::eventMember);
  // When chance(1) holds, the line ends after the event name, with no arguments and no procedure.
  if (!bytes_.chance(1)) {
    if (bytes_.chance(1)) line += words_.arguments(2);
    line += " p" + std::to_string(procedure);
  }
  out += line + "\r";
}

void SurfaceScript::writeGet(std::string& out)
{
  const std::string object = objectVariable(Place{});
  // "name" is drawn alongside the properties of the surface.
  const std::string property =
      bytes_.chance(1) ? "name" : member(object, ScriptSurface::propertyMember);
  out += "get " + object + " " + property;
  if (bytes_.chance(1)) out += words_.arguments(2);
  out += " " + words_.textVariable() + "\r";
}

void SurfaceScript::writePlay(const Place& place, std::string& out)
{
  const std::string object = objectVariable(place);
  std::string line = "play " + object;
  if (!bytes_.chance(1)) {
    line += " " + member(object, ScriptSurface::methodMember);
    line += words_.arguments(5);
  }
  // The thread waits for the object's completion.
  if (bytes_.chance(2)) line += " }";
  out += line + "\r";
}

void SurfaceScript::writeGlobalCall(std::string& out)
{
  // With no global functions nothing is written.
  if (surface_.functions().empty()) return;
  out += surface_.functions()[bytes_.below(surface_.functions().size())];
  out += words_.arguments(6) + "\r";
}

void SurfaceScript::writeDrop(const Place& place, std::string& out)
{
  // Draws 5 to 7 all reach the default, which covers three of the eight cases.
  switch (bytes_.below(8)) {
    case 0:
      out += "drop " + objectVariable(place);
      out += " " + objectVariable(place) + "\r";
      break;
    case 1:
      out += "drop trinkets\r";
      break;
    case 2:
      out += "drop [ l\r";
      break;
    case 3:
      out += "drop var \"" + objectVariable(place) + "\"\r";
      break;
    case 4: {
      static const char* const topics[] = {"wait", "schedule", "idle", "script stack", "stack"};
      out += std::string("drop ") + topics[bytes_.below(5)] + "\r";
      break;
    }
    default:
      out += "drop " +
             (place.procedure >= 0 && bytes_.chance(4) ? std::string("RECEIVER")
                                                       : objectVariable(place)) +
             "\r";
      break;
  }
}

void SurfaceScript::writeFlow(const Place& place, std::string& out)
{
  // Draws 4 and 5 share schedule/idle, and 7 and 8 reach the default, so those two outcomes are
  // each twice as likely as the others.
  switch (bytes_.below(9)) {
    case 0:
      out += "say" + words_.arguments(4) + "\r";
      break;
    case 1:
      out += "pause " +
             (bytes_.chance(5) ? std::string(bytes_.chance(4) ? "1" : "0.2") : words_.number()) +
             "\r";
      break;
    case 2:
      out += bytes_.chance(4) ? "yield on\r" : "yield off\r";
      break;
    case 3:
      out += bytes_.chance(4) ? "suspend\r" : "resume\r";
      break;
    case 4:
    case 5:
      out += bytes_.chance(4) ? "schedule " : "idle ";
      out += bytes_.chance(5) ? std::string("1") : words_.number();
      out += " " + words_.procedureLabel() + "\r";
      break;
    case 6:
      out += "wait\r";
      break;
    default:
      out += "say " + words_.textVariable();
      out += " " + objectVariable(place) + "\r";
      break;
  }
}

void SurfaceScript::writeAssignment(std::string& out)
{
  const std::string text = words_.textVariable();
  const std::string object = objectVariable(Place{});
  // The target slot is drawn for every case, with text and object, before the case is chosen. Each
  // case then consumes the rest of the bytes in its own order.
  const std::size_t k = bytes_.below(objectCount);
  const std::string other = "o" + std::to_string(k);
  static const char* const operators[] = {"+", "-", "*", "/", "\\", "%", "^", "@", "<", "=", "#"};
  switch (bytes_.below(10)) {
    case 0:
      // A copy made by the object's clone.
      classes_[k] = classIndexOf(object);
      out += other + "=" + object + "\r";
      break;
    case 1:
      out += other + "=&" + object + "\r";
      break;
    case 2:
      // The length of a text; of an object, "~" gives its address, which no run may depend on.
      out += text + "=~" + words_.textVariable() + "\r";
      break;
    case 3:
      out += text + "=$" + words_.textVariable() + "\r";
      break;
    case 4:
    case 5:
      out += text + "=" + words_.textVariable();
      // One of the eleven operators in the table.
      out += operators[bytes_.below(11)];
      out += (bytes_.chance(4) ? words_.textVariable() : words_.operand()) + "\r";
      break;
    case 6:
      out += text + "=\r";
      break;
    case 7:
      out += "l=[" + words_.name();
      out += " " + words_.name() + " ]\r";
      break;
    default:
      out += text + "=" + words_.argument() + "\r";
      break;
  }
}

void SurfaceScript::writeLoop(const Place& place, std::string& out)
{
  // Nested loops use j, so an inner loop does not overwrite the outer counter i.
  out += std::string("for ") + (place.depth ? "j" : "i") + " " + words_.count();
  // A loop header has one, two or three counts.
  if (!bytes_.chance(2)) {
    out += " " + words_.count();
    if (bytes_.chance(3)) out += " " + words_.count();
  }
  out += "\r";
  writeBody(place, out);
}

void SurfaceScript::writeCondition(const Place& place, std::string& out)
{
  switch (bytes_.below(3)) {
    case 0:
      out += "if " + words_.textVariable() + "\r";
      break;
    case 1:
      out += "if ~" + objectVariable(place) + "\r";
      break;
    default:
      out += "if " + words_.textVariable();
      out += "<" + words_.operand() + "\r";
      break;
  }
  writeBody(place, out);
  if (bytes_.chance(3)) {
    out += "else\r";
    writeBody(place, out);
  }
}

void SurfaceScript::writeCall(const Place& place, std::string& out)
{
  // Draws 3 to 7 make a call, so five of the eight cases are calls.
  switch (bytes_.below(8)) {
    case 0:
      out += "exit\r";
      break;
    case 1:
      out += "quit\r";
      break;
    case 2:
      out +=
          "relay " +
          (content_.words.empty() ? std::string("\"nothere.mps\"") : bytes_.pick(content_.words)) +
          "\r";
      break;
    default: {
      // Within a procedure only those before it are called, so that calls never recur.
      const int most = place.procedure >= 0 ? place.procedure : procedures_;
      // p0 has no earlier procedure to call, so it gets "debug" instead. In p3, for example, the
      // call names p0, p1 or p2, while the main code may call any procedure.
      if (most == 0) {
        out += "debug\r";
        break;
      }
      out += "call p" + std::to_string(bytes_.below(static_cast<std::size_t>(most)));
      out += words_.arguments(2) + "\r";
      break;
    }
  }
}

void SurfaceScript::writeNesting(const Place& place, std::string& out)
{
  if (bytes_.chance(2)) {
    // A copy by assignment; in a procedure, often of the object whose event runs.
    const std::string source =
        place.procedure >= 0 && bytes_.chance(4) ? std::string("RECEIVER") : objectVariable(place);
    const std::size_t k = bytes_.below(objectCount);
    // The copy's slot takes the source's class, or becomes unknown for RECEIVER and "l." sources.
    classes_[k] = classIndexOf(source);
    out += "o" + std::to_string(k) + "=" + source + "\r";
    return;
  }
  // One of the five nesting methods, chosen before the holder so the holder can be matched to it.
  const std::string method = nestingMethods[bytes_.below(std::size(nestingMethods))];
  const std::string holder = holderOf(method, place);
  std::string line = "play " + holder + " " + method;
  // "VerbAction" is added only for the queue's "add".
  if (method == "add" && bytes_.chance(4)) line += " VerbAction";
  const std::string taken = objectVariable(Place{});
  line += " \"" + taken + "\"";
  // Only "o" variables have slots. RECEIVER and "l." holders or taken objects give -1 and are not
  // recorded.
  const int holderSlot = slotOf(holder), takenSlot = slotOf(taken);
  // These lists are what writeMove later drops when a procedure moves its own object.
  if (takenSlot >= 0) owners_[static_cast<std::size_t>(takenSlot)].push_back(holder);
  if (holderSlot >= 0) taken_[static_cast<std::size_t>(holderSlot)].push_back(taken);
  // This method names a second object, the container.
  if (method == "addAnswerToContainer") line += " \"" + objectVariable(Place{}) + "\"";
  if (bytes_.chance(2)) line += words_.arguments(2);
  out += line + "\r";
}

void SurfaceScript::writeMove(const Place& place, std::string& out)
{
  // The main code has no object of its own, so a move there becomes a drop.
  if (place.procedure < 0) {
    writeDrop(place, out);
    return;
  }
  // Procedures beyond objectCount wrap around onto the same slots.
  const int slot = subjectOf(place.procedure);
  // The handler's receiver is its own object when the connection was its own.
  const std::string own = bytes_.chance(4) ? std::string("RECEIVER") : "o" + std::to_string(slot);
  // An empty list still yields one line: a drop of a freshly drawn variable.
  const auto dropAll = [&](const std::vector<std::string>& objects) {
    if (objects.empty()) {
      out += "drop " + objectVariable(place) + "\r";
      return;
    }
    for (const std::string& object : objects)
      out += "drop " + object + "\r";
  };
  switch (bytes_.below(5)) {
    case 0:
      out += "drop " + own + "\r";
      break;
    case 1:
      dropAll(owners_[static_cast<std::size_t>(slot)]);
      break;
    case 2:
      dropAll(taken_[static_cast<std::size_t>(slot)]);
      break;
    case 3:
      // Overwrites the slot's variable with 0 or with the handler's object.
      out += "o" + std::to_string(slot) + "=" + (bytes_.chance(4) ? std::string("0") : own) + "\r";
      break;
    default: {
      const std::size_t k = bytes_.below(objectCount);
      // The copy inherits the class recorded for the procedure's slot.
      classes_[k] = classes_[static_cast<std::size_t>(slot)];
      // The copy is made before the original is dropped, so the object lives on under slot k.
      out += "o" + std::to_string(k) + "=" + own + "\rdrop " + own + "\r";
      break;
    }
  }
}

std::string SurfaceScript::holderOf(const std::string& method, const Place& place)
{
  // An object known to have the method, when one is, from a slot drawn at random.
  const std::size_t from = bytes_.below(objectCount);
  for (std::size_t i = 0; i < objectCount; ++i) {
    const std::string object = "o" + std::to_string((from + i) % objectCount);
    const ScriptSurface::ClassSurface* known = classOf(object);
    if (known &&
        std::find(known->methods.begin(), known->methods.end(), method) != known->methods.end())
      return object;
  }
  // When no slot's known class has the method, an ordinary variable is drawn instead.
  return objectVariable(place);
}

void SurfaceScript::writeBody(const Place& place, std::string& out)
{
  // Each body is one level deeper than its header, which is what writeStatement's depth check
  // counts.
  const Place inner{place.procedure, place.depth + 1};
  // When chance(3) holds, the body is a single bare statement. Otherwise it is a bracketed block
  // of 1 to 4 statements.
  if (bytes_.chance(3)) {
    writeStatement(inner, out);
    return;
  }
  out += "[\r";
  const std::size_t count = 1 + bytes_.below(4);
  for (std::size_t i = 0; i < count; ++i)
    writeStatement(inner, out);
  out += "]\r";
}

void SurfaceScript::writeInput()
{
  // The time is spread over the run in 256 steps. With start 1000, length 5120 and a draw of 128,
  // the result is 1000+128*5120/256 = 3560. Multiplying before dividing keeps the fraction.
  const std::uint32_t when =
      content_.start + static_cast<std::uint32_t>(bytes_.below(256) * content_.length / 256);
  int x = static_cast<int>(bytes_.below(640)), y = static_cast<int>(bytes_.below(480));
  // The offset puts the event 4 pixels right of and below a stage point, where generated positions
  // place objects.
  if (!content_.points.empty() && bytes_.chance(6)) {
    const std::array<int, 2>& point = content_.points[bytes_.below(content_.points.size())];
    x = point[0] + 4;
    y = point[1] + 4;
  }
  const std::string at = "at " + std::to_string(when) + " ";
  // Input lines end in "\n", while script lines end in "\r".
  const std::string where = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  static const char* const keys[] = {"Escape", "Enter", "Space", "Left", "Tab", "Backspace", "a"};
  // Draws 7 and 8 both make a click, so clicks are the most common event.
  switch (bytes_.below(9)) {
    case 0:
      input_ += at + "press" + where;
      break;
    case 1:
      input_ += at + "release" + where;
      break;
    case 2:
      input_ += at + "move" + where;
      break;
    case 3:
      input_ += at + "rclick" + where;
      break;
    case 4:
      input_ += at + "key " + keys[bytes_.below(7)] + "\n";
      break;
    case 5:
      input_ += at + "text 12ab\n";
      break;
    case 6:
      // Deactivate and activate are written at the same time.
      input_ += at + (bytes_.chance(4) ? "close\n" : "deactivate\n" + at + "activate\n");
      break;
    default:
      input_ += at + "click" + where;
      break;
  }
}

std::string SurfaceScript::objectVariable(const Place& place)
{
  // Inside a procedure, RECEIVER is tried first. Outside one, only "l.1" to "l.3" and o slots are
  // drawn.
  if (place.procedure >= 0 && bytes_.chance(2)) return "RECEIVER";
  if (bytes_.chance(1)) return "l." + std::to_string(1 + bytes_.below(3));
  return "o" + std::to_string(bytes_.below(objectCount));
}

std::string SurfaceScript::member(const std::string& object, int kind)
{
  // The object's own class is consulted only when chance(6) holds. Otherwise the member comes from
  // any class.
  const ScriptSurface::ClassSurface* known = bytes_.chance(6) ? classOf(object) : nullptr;
  if (!known || known->members(kind).empty()) {
    const auto& classes = surface_.classes();
    if (classes.empty()) return "x";
    // Any class that has a member of the kind.
    const std::size_t from = bytes_.below(classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
      const auto& candidate = classes[(from + i) % classes.size()];
      if (!candidate.members(kind).empty()) {
        known = &candidate;
        break;
      }
    }
    // "x" stands in when no class has any member of the kind.
    if (!known || known->members(kind).empty()) return "x";
  }
  return bytes_.pick(known->members(kind));
}

int SurfaceScript::slotOf(const std::string& object)
{
  // Only "o" followed by one digit can match. "o10" and "RECEIVER" give -1, as does a digit at or
  // above objectCount.
  if (object.size() != 2 || object[0] != 'o') return -1;
  const int k = object[1] - '0';
  return k >= 0 && k < objectCount ? k : -1;
}

int SurfaceScript::classIndexOf(const std::string& object) const
{
  const int k = slotOf(object);
  return k >= 0 ? classes_[static_cast<std::size_t>(k)] : -1;
}

const ScriptSurface::ClassSurface* SurfaceScript::classOf(const std::string& object) const
{
  const int index = classIndexOf(object);
  // The pointer refers into surface_'s class table, which outlives this object only as long as the
  // ScriptSurface passed in does.
  return index < 0 ? nullptr : &surface_.classes()[static_cast<std::size_t>(index)];
}
