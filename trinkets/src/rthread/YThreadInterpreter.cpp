#include <mmsystem.h>
#include <omcrt.h>
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/OMEditionAssert.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"
#include "trinkets/src/OMSEventProperty.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rthread/ScriptMessages.h"
#include "trinkets/src/rthread/ThreadStack.h"
#include "trinkets/src/rthread/YExpression.h"
#include "trinkets/src/rthread/YKeyword.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rthread/YNumericProgram.h"
#include "trinkets/src/rthread/YScriptEngine.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rthread/eventRecord.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// The length a "say" line must stay below: the game edition's buffer, and the assessment
// edition's shorter one.
constexpr int sayLimit = 2048;
constexpr int assessmentSayLimit = 256;
constexpr int referenceHops = 16;

// The handler that an event of a connected object calls: it runs the record it names on the
// thread that connected it. The record is named by its serial, so that a link that outlives
// its record (the records are cleared when a script is unloaded) does nothing.
class YMessageLink final : public OMLink {
 public:
  explicit YMessageLink(std::uint32_t serial) : serial_(serial) {}

  OMWord call(OMWord) override { return deliver(); }
  OMWord call() override { return deliver(); }
  std::unique_ptr<OMLink> clone() const override
  {
    return std::unique_ptr<OMLink>(new YMessageLink(serial_));
  }

  std::uint32_t serial() const { return serial_; }
  void setSerial(std::uint32_t serial) { serial_ = serial; }

 private:
  YMessageLink(const YMessageLink&) = default;

  OMWord deliver() const
  {
    eventRecord* record = findEventRecord(serial_);
    if (!record || !record->thread) return 0;
    return record->thread->runMessage(record);
  }

  std::uint32_t serial_;
};

// The copy link of a connected event: a clone of the object gets its own copy of the record.
OMWord copyMessageRecord(OMWord pair)
{
  auto* copy = reinterpret_cast<OMSEventCopy*>(pair);
  if (!copy) return 0;
  auto* handler = dynamic_cast<YMessageLink*>(copy->handler);
  if (!handler) return 0;
  eventRecord* original = findEventRecord(handler->serial());
  if (!original) return 0;
  eventRecord record = *original;
  record.receiver = copy->owner;
  handler->setSerial(addEventRecord(record)->serial);
  return 1;
}

// Ends a thread's wait for an object's completion; the thread is named by its serial.
OMWord endThreadWait(OMWord serial)
{
  if (YThread* thread = scriptEngine::findThread(static_cast<std::uint32_t>(serial))) {
    thread->endWait();
  }
  return 0;
}

const char* textOf(YVariable* variable, int* length = nullptr)
{
  if (!variable) {
    if (length) *length = 0;
    return "";
  }
  return variable->getText(length);
}

// A member's word as the member's name. A word that also names a procedure holds that
// procedure's label, which no member is called, so the word itself is meant: a handler may
// bear its event's name.
std::string memberNameOf(YVariable* word)
{
  const char* text = textOf(word);
  if (text[0] == '+' && word->kind == YVariable::plainVariable) return word->name;
  return text;
}

// The first instruction of a procedure, from its label's number; out-of-range numbers stay
// out of range (they are refused when the instruction is fetched) without overflowing.
std::int32_t procedureStart(long long label)
{
  if (label < -1 || label > (1 << 30)) return -1;
  return static_cast<std::int32_t>(label + 1);
}

bool isPrintedAsInteger(double number)
{
  // The range first: within it the conversion is exact for whole numbers, and cheaper than
  // truncating.
  return number >= -2000000000.0 && number <= 2000000000.0 &&
         static_cast<double>(static_cast<std::int32_t>(number)) == number;
}

// Read before every instruction: bound once rather than fetched through a call each time.
std::uint32_t& pauseDeadline = scriptEngine::pauseDeadline();
const std::atomic<unsigned>& hostEndRequests = om_exitRequestCount();

// A time of 0 changes nothing; neither does one that is no number at all, which no count of
// ticks or milliseconds can hold.
bool isNoTime(double value)
{
  return value == 0.0 || std::isnan(value);
}

bool isStopState(std::int32_t state)
{
  // Of the states a run can have (yielding, not yielding, stopped, blocked, a switch below
  // zero), all but one with yielding off and the switches stop it.
  return state >= 0 && state != YThread::notYielding;
}

// Marks the thread as run by the script tick for as long as the run lasts.
class TickRun {
 public:
  explicit TickRun(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~TickRun() { flag_ = was_; }
  TickRun(const TickRun&) = delete;
  TickRun& operator=(const TickRun&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

// The two helpers below run for nearly every operand of every statement: inline.
inline const std::uint16_t* YThread::operandRun(const Instruction& instruction) const
{
  const auto index = static_cast<std::uint16_t>(instruction.operand);
  return index < operands_.size() ? operands_.data() + index : nullptr;
}

int YThread::runLength(const std::uint16_t* run)
{
  int count = 0;
  if (!run) return 0;
  while (run[count] != endOfRun)
    ++count;
  return count;
}

// The k-th operand's variable, through dotted names; null when absent.
inline YVariable* YThread::operandVariable(const std::uint16_t* run, int k)
{
  if (!run) return nullptr;
  for (int i = 0; i < k; ++i) {
    if (run[i] == endOfRun) return nullptr;
  }
  if (run[k] == endOfRun) return nullptr;
  YVariable* variable = scriptVariables.at(run[k]);
  return variable ? variable->resolved() : nullptr;
}

void YThread::scriptError(const char* what)
{
  char message[600];
  std::snprintf(message, sizeof message, "%s: %s", name_.c_str(), what);
  scriptAlert(message);
  reportFaultAt(placeAt(pc_ - 1), what);
  running_ = 0;
  state_ = stopped;
}

bool YThread::push(std::int16_t word)
{
  // The assessment edition keeps the last word free and stops when a push would take it.
  OM_EDITION_ASSERT(stackTop_ < stackCapacity - 1, "sp < (YTSTACK-1)");
  if (stackTop_ >= stackCapacity) {
    scriptError("script stack full");
    return false;
  }
  stack_[stackTop_++] = word;
  return true;
}

void YThread::callStep()
{
  if (stepRequest_ && stepHook_) {
    stepHook_->call();
    stepRequest_ = 0;
  }
}

void YThread::enterMessage(std::int32_t procedure)
{
  savedPc_ = pc_;
  savedHeld_ = held_;
  savedDeadline_ = held_ == heldByPause ? pauseDeadline : 0;
  savedStackTop_ = stackTop_;
  savedCondition_ = condition_;
  savedLoopTop_ = loopTop_;
  held_ = 0;
  pc_ = procedure;
  inMessage_ = 1;
  mainCodeOwed_ = true;
}

void YThread::leaveMessage()
{
  pc_ = savedPc_;
  held_ = savedHeld_;
  stackTop_ = savedStackTop_;
  condition_ = savedCondition_;
  loopTop_ = savedLoopTop_;
  inMessage_ = 0;
  if (held_ == heldByPause) resumeSavedPause();
}

// The main code's pause goes on as the message found it, whatever the message's own pause
// did with the deadline meanwhile: pending again until its deadline, or over when that passed.
void YThread::resumeSavedPause()
{
  if (savedDeadline_ == 0) return;
  if (static_cast<std::int32_t>(timeGetTime() - savedDeadline_) < 0) {
    pauseDeadline = savedDeadline_;
    return;
  }
  if (pauseDeadline == savedDeadline_) pauseDeadline = 0;
  held_ = 0;
}

inline bool YThread::mayRun()
{
  stop_ = Stop::none;
  // A program that is ending (a fatal error, a file it cannot do without) runs no more script,
  // as it would run none after it had ended at once.
  if (running_ && !waiting_ && !OMProgramEnd::requested()) return true;
  state_ = stopped;
  return false;
}

bool YThread::enterRecord(const eventRecord& record)
{
  if (!acceptsMessages_) {
    state_ = blocked;
    return false;
  }
  YVariable* receiver = scriptVariables.at(YVariableTable::receiverIndex);
  if (receiver) {
    if (record.kind == eventRecord::schedule) {
      receiver->setText("schedule");
    } else if (record.kind == eventRecord::idle) {
      receiver->setText("idle");
    } else {
      // A class-level connection's event is the current object's; a dropped receiver is none.
      receiver->setObject(record.receiver.address() ? record.receiver.get()
                                                    : OMScriptableObject::current());
    }
  }
  messageDepth_ = 0;
  if (inMessage_) leaveMessage();
  enterMessage(record.procedure);
  return true;
}

inline void YThread::doJump(std::int32_t target)
{
  jumpTo(target, pc_);
}

// A jump that sets `pc` (the thread's, or the copy of it that a loop keeps); leaving a loop by
// its exit ends it.
inline void YThread::jumpTo(std::int32_t target, std::int32_t& pc)
{
  pc = target;
  if (loopTop_ >= 0 && loops_[loopTop_].exit == static_cast<std::uint16_t>(target)) --loopTop_;
}

inline void YThread::countLoop(YVariable& variable)
{
  if (loopTop_ < 0) {
    condition_ = 0;
    return;
  }
  LoopRecord& loop = loops_[loopTop_];
  loop.current = static_cast<std::int16_t>(loop.current + loop.step);
  variable.setInteger(loop.current);
  if (loop.direction == 0) {
    condition_ = 0;
  } else if (loop.current == loop.end) {
    condition_ = 1;
    loop.direction = 0;
  } else {
    condition_ = loop.direction > 0 ? loop.current < loop.end : loop.current > loop.end;
  }
}

// The quick forms are inlined into the loops that run them: they are the interpreter's
// hottest path, and a call for each would cost as much as the work.

// An assignment of an expression whose value is a number now, to a plain variable that holds
// no object: what the general path does then, without finding it all again. A whole result
// of whole operands is the number that the general path computes in doubles.
[[gnu::always_inline]] inline bool YThread::assignQuickly(YVariable& destination,
                                                          YVariable& expression)
{
  YVariable* target = destination.followed();
  if (target->kind != YVariable::plainVariable || target->type == YVariable::typeObject ||
      expression.followed() != &expression) {
    return false;
  }
  std::int64_t whole;
  double number;
  switch (expression.numericProgram->run(whole, number)) {
    case YNumericProgram::Outcome::whole:
      if (whole > -1000000000 && whole <= 2000000000) {
        target->holdInteger(static_cast<std::int32_t>(whole));
      } else {
        target->holdNumber(static_cast<double>(whole));
      }
      return true;
    case YNumericProgram::Outcome::number:
      target->holdNumber(number);
      return true;
    default:
      return false;
  }
}

// The text of a whole number begins with "0" only when it is 0.
[[gnu::always_inline]] inline bool YThread::testQuickly(YVariable& expression)
{
  if (expression.followed() != &expression) return false;
  std::int64_t whole;
  double number;
  switch (expression.numericProgram->run(whole, number)) {
    case YNumericProgram::Outcome::whole:
      if (whole < -2000000000 || whole > 2000000000) return false;
      condition_ = whole != 0 ? 1 : 0;
      return true;
    case YNumericProgram::Outcome::number:
      if (!isPrintedAsInteger(number)) return false;
      condition_ = number != 0.0 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// A loop's test, when its variable holds no object (the object's going is the general path's).
inline bool YThread::testLoopQuickly(YVariable& variable)
{
  if (variable.followed()->type == YVariable::typeObject) return false;
  countLoop(variable);
  return true;
}

// The procedure that a variable's text names by its label ("+" and the number of its first
// instruction), when the text is just that; -1 otherwise (a script's name, another variable's,
// a text that only begins with a label), which the general path reads.
inline std::int32_t labelledProcedure(const YVariable& variable)
{
  if (variable.kind != YVariable::plainVariable || variable.type == YVariable::typeEmpty ||
      !variable.isProcedureLabel()) {
    return -1;
  }
  const std::string& text = variable.text;
  if (text.size() < 2 || text.size() > 10) return -1;
  std::int32_t target = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    target = target * 10 + (text[i] - '0');
  }
  return target;
}

// A call of a procedure by its label, as doCall makes it.
[[gnu::always_inline]] inline bool YThread::callQuickly(YVariable& label, std::int32_t& pc)
{
  const std::int32_t target = labelledProcedure(*label.followed());
  if (target < 0 || target >= static_cast<std::int32_t>(code_.size()) ||
      stackTop_ >= stackCapacity - 1) {
    return false;
  }
  stack_[stackTop_++] = static_cast<std::int16_t>(pc);
  pc = target;
  if (inMessage_) ++messageDepth_;
  return true;
}

// A parameter and its argument that bind without anything else happening: neither is a dotted
// name (finding one may add a variable), the parameter holds no object (storing would delete
// it), and the argument's text is its own (not computed, not a random digit). Gives both.
[[gnu::always_inline]] inline bool YThread::bindsQuickly(std::uint16_t parameterWord,
                                                         std::uint16_t argumentWord,
                                                         YVariable*& parameter,
                                                         YVariable*& argument)
{
  parameter = scriptVariables.at(parameterWord);
  argument = scriptVariables.at(argumentWord);
  if (!parameter || !argument || parameter->kind == YVariable::dottedName ||
      argument->kind == YVariable::dottedName) {
    return false;
  }
  const YVariable* target = parameter->followed();
  const YVariable* source = argument->followed();
  return target->type != YVariable::typeObject &&
         (source->kind == YVariable::plainVariable ||
          (source->kind == YVariable::literal && source->type != YVariable::typeEmpty));
}

// A procedure entered by a call, its parameters bound as doProcedure binds them, when every
// pair binds quickly (and there are not too many: the general path binds those).
bool YThread::enterProcedureQuickly(std::int16_t run)
{
  if (stackTop_ == 0) return false;
  const std::int32_t caller = stack_[stackTop_ - 1] - 1;
  if (caller < 0 || caller >= static_cast<std::int32_t>(code_.size()) ||
      code_[caller].opcode != opCall) {
    return false;
  }
  const std::uint16_t* parameters = operandRun(Instruction{opProcedure, run});
  const std::uint16_t* arguments = operandRun(code_[caller]);
  if (!parameters || !arguments) return false;
  constexpr int pairLimit = 8;
  YVariable* bound[pairLimit];
  YVariable* given[pairLimit];
  int pairs = 0;
  if (parameters[0] != endOfRun && arguments[0] != endOfRun) {
    while (parameters[pairs + 1] != endOfRun && arguments[pairs + 1] != endOfRun) {
      if (pairs == pairLimit ||
          !bindsQuickly(parameters[pairs + 1], arguments[pairs + 1], bound[pairs], given[pairs])) {
        return false;
      }
      ++pairs;
    }
  }
  for (int k = 0; k < pairs; ++k)
    bound[k]->setTextOf(*given[k]);
  return true;
}

// A procedure's return to its call, as doReturn makes it; the end of a message's procedure is
// the general path's.
[[gnu::always_inline]] inline bool YThread::returnQuickly(std::int32_t& pc)
{
  if ((inMessage_ && messageDepth_ == 0) || stackTop_ <= 0) return false;
  pc = stack_[--stackTop_];
  if (inMessage_) --messageDepth_;
  return true;
}

// A test that took its quick form, and, when there is room for a second instruction, the
// jump-if-false on its result that follows it: the instructions done.
[[gnu::always_inline]] inline int YThread::pairedJumpQuickly(const YQuickForms::Entry& quick,
                                                             std::int32_t& pc, int room)
{
  if (quick.pairedJump < 0 || room < 2) return 1;
  if (condition_ == 0) {
    jumpTo(quick.pairedJump, pc);
  } else {
    ++pc;
  }
  return 2;
}

// After a jump, with room for more: the loop's test that the jump went back to, when it takes
// its quick form, with the jump on its result. The instructions done.
[[gnu::always_inline]] inline int YThread::loopTestAfterJump(std::int32_t& pc, int room)
{
  if (room < 1 || static_cast<std::uint32_t>(pc) >= code_.size()) return 0;
  const YQuickForms::Entry& test = quickForms_.entries()[pc];
  if (test.form != YQuickForms::Form::loopTest || !testLoopQuickly(*test.first)) return 0;
  ++pc;
  return pairedJumpQuickly(test, pc, room);
}

// An instruction in the form learnt for it, `pc` past it (the thread's, or the copy of it that
// a loop keeps), and with room for more, the jump-if-false that a test is paired with, and the
// loop's test that a jump goes back to: the number of instructions done; 0 when the form does not apply now, and then nothing has been
// done.
[[gnu::always_inline]] inline int YThread::performQuickly(const YQuickForms::Entry& quick,
                                                          std::int32_t& pc, int room)
{
  switch (quick.form) {
    case YQuickForms::Form::nothing:
      return 1;
    case YQuickForms::Form::jump:
      jumpTo(quick.operand, pc);
      return 1 + loopTestAfterJump(pc, room - 1);
    case YQuickForms::Form::jumpIfFalse:
      if (condition_ == 0) jumpTo(quick.operand, pc);
      return 1;
    case YQuickForms::Form::loopTest:
      return testLoopQuickly(*quick.first) ? pairedJumpQuickly(quick, pc, room) : 0;
    case YQuickForms::Form::assignNumber:
      return assignQuickly(*quick.first, *quick.second) ? 1 : 0;
    case YQuickForms::Form::assignNumberToDotted: {
      YVariable* denoted = quick.first->resolved();
      return denoted && assignQuickly(*denoted, *quick.second) ? 1 : 0;
    }
    case YQuickForms::Form::ifNumber:
      return testQuickly(*quick.first) ? pairedJumpQuickly(quick, pc, room) : 0;
    case YQuickForms::Form::call:
      return callQuickly(*quick.first, pc) ? 1 : 0;
    case YQuickForms::Form::procedure:
      return enterProcedureQuickly(quick.operand) ? 1 : 0;
    case YQuickForms::Form::procedureReturn:
      return returnQuickly(pc) ? 1 : 0;
    default:
      return 0;
  }
}

// The form of the instruction at `index`, learnt from it and the one after it.
inline const YQuickForms::Entry& YThread::quickFormAt(std::int32_t index)
{
  const Instruction& instruction = code_[static_cast<std::size_t>(index)];
  const std::size_t next = static_cast<std::size_t>(index) + 1;
  const Instruction following = next < code_.size() ? code_[next] : Instruction{opEnd, 0};
  return quickForms_.at(static_cast<std::size_t>(index), instruction.opcode, instruction.operand,
                        following.opcode, following.operand, operands_);
}

// One instruction, for a thread that may run. True when it took a quick form and nothing
// that a quick form leaves as it was needs looking at before the next one: no pause deadline
// to watch, no step hook.
inline bool YThread::step()
{
  std::uint32_t& deadline = pauseDeadline;
  if (deadline != 0 && static_cast<std::int32_t>(timeGetTime() - deadline) >= 0) {
    deadline = 0;
    held_ = 0;
  }
  if (held_) {
    stop_ = held_ == heldByPause && deadline != 0 ? Stop::heldUntilDeadline : Stop::held;
    return false;
  }
  // Below zero, the index reads as too large.
  if (static_cast<std::uint32_t>(pc_) >= code_.size()) {
    scriptError("jump outside the script");
    return false;
  }
  const Instruction instruction = code_[pc_++];
  if (stepHook_ && !stepRequest_ && instruction.opcode != scriptEngine::lastParkedOpcode()) {
    stepRequest_ = 1;
  }
  quickForms_.prepare(code_.size());
  if (performQuickly(quickFormAt(pc_ - 1), pc_, 1)) return deadline == 0 && !stepHook_;
  perform(instruction);
  return false;
}

// After an instruction that took a quick form, with nothing to watch (see step): the
// instructions after it as long as they take quick forms too, at most `limit` of them (a test
// and its jump count as two), the host's requests answered after each; a quick form changes nothing else that the checks of
// step look at. Stops short of an instruction that the general path must take, and after
// an answer to the host, which may have ended the program. Gives the number done.
int YThread::runQuickly(int limit)
{
  // Kept in locals: what the quick forms store may, for all the compiler knows, change them.
  const auto size = static_cast<std::uint32_t>(code_.size());
  YQuickForms::Entry* const entries = quickForms_.entries();
  const std::atomic<unsigned>& requests = hostEndRequests;
  const unsigned answered = hostRequestsAnswered_;
  std::int32_t pc = pc_;
  int done = 0;
  while (done < limit && static_cast<std::uint32_t>(pc) < size) {
    const YQuickForms::Entry& quick =
        entries[pc].form != YQuickForms::Form::unknown ? entries[pc] : quickFormAt(pc);
    std::int32_t next = pc + 1;
    const int count = performQuickly(quick, next, limit - done);
    if (count == 0) break;
    pc = next;
    done += count;
    if (requests.load(std::memory_order_relaxed) != answered) {
      pc_ = pc;
      answerHostIfAsked();
      return done;
    }
  }
  pc_ = pc;
  return done;
}

void YThread::execute(eventRecord* record)
{
  if (!mayRun()) return;
  // Only for a message from outside: one that the thread's own instruction raises abandons
  // the rest as it comes.
  if (record && mainCodeOwed_ && record->kind == eventRecord::message && acceptsMessages_ &&
      messageNesting_ == 1 && !inTick_ && state_ != notYielding && !scriptStepMode()) {
    record = giveMainCodeItsTurn(record);
    if (!record) return;
  }
  if (record && !enterRecord(*record)) return;
  step();
}

// With yielding on, a procedure goes on one instruction a pass; messages that come faster than
// their procedures end would each abandon the one before it, and the main code would never have
// its instruction of the pass (a "pause" there would never end). So a message that finds the
// main code owed its instruction gives it first; the rest of a running message is abandoned
// as the new one would abandon it. Gives the record when it is still to be run.
eventRecord* YThread::giveMainCodeItsTurn(eventRecord* record)
{
  const std::uint32_t serial = record->serial;
  if (inMessage_) leaveMessage();
  mainCodeOwed_ = false;
  step();
  // The instruction may have switched scripts, waited, stopped or dropped the receiver.
  if (scriptEngine::switchPending() || !mayRun()) return nullptr;
  return findEventRecord(serial);
}

void YThread::perform(const Instruction& instruction)
{
  const bool jump = instruction.opcode == opJump || instruction.opcode == opJumpIfFalse;
  const std::uint16_t* run = jump ? nullptr : operandRun(instruction);
  switch (instruction.opcode) {
    case opCall:
      doCall(run);
      break;
    case opProcedure:
      doProcedure(run);
      break;
    case opForSetUp:
      doForSetUp(run);
      break;
    case opForTest:
      doForTest(run);
      break;
    case opJumpIfFalse:
      if (condition_ == 0) doJump(instruction.operand);
      break;
    case opJump:
      doJump(instruction.operand);
      break;
    case opIfTest:
      doIfTest(run);
      break;
    case opBlockEnd:
    case opDebug:
      break;
    case opSay:
      doSay(run);
      break;
    case opReturn:
      doReturn();
      break;
    case opAssign:
      doAssign(run);
      break;
    case opDrop:
      doDrop(run);
      break;
    case opGlobalFunction:
      doGlobalFunction(run);
      break;
    case opWait:
      held_ = heldFully;
      callStep();
      break;
    case opIdle:
      doPeriodic(run, false);
      break;
    case opSchedule:
      doPeriodic(run, true);
      break;
    case opExit:
      running_ = 0;
      scriptEngine::setPendingSwitch(this, nullptr, 0);
      break;
    case opSuspend:
      acceptsMessages_ = 0;
      break;
    case opResume:
      acceptsMessages_ = 1;
      break;
    case opPause:
      doPause(run);
      break;
    case opSet:
      doSet(run);
      break;
    case opGet:
      doGet(run);
      break;
    case opYield:
      doYield(run);
      break;
    case opPlay:
      doPlay(run);
      break;
    case opQuit:
      scriptEngine::requestQuit();
      doSwitch(run);
      break;
    case opRelay:
      doSwitch(run);
      break;
    default:
      park(instruction.opcode);
      break;
  }
}

// The thread stays on this instruction: the end of the main code, where it keeps running
// the procedures of its events.
void YThread::park(std::uint32_t opcode)
{
  if (stepRequest_ && stepHook_) {
    stepHook_->call();
    stepRequest_ = 0;
    scriptEngine::lastParkedOpcode() = opcode;
  }
  if (scriptStepMode()) state_ = stopped;
  --pc_;
  stop_ = Stop::parked;
}

void YThread::doCall(const std::uint16_t* run)
{
  YVariable* variable = operandVariable(run, 0);
  if (!variable) return;
  variable = variable->followed();
  // Follow the variable while its text names another variable.
  for (int hop = 0; hop < referenceHops; ++hop) {
    int length = 0;
    const char* text = variable->getText(&length);
    if (length > 0 && text[0] == '+') break;
    YVariable* named = scriptVariables.at(scriptVariables.find(text, length));
    if (named) named = named->resolved();
    if (!named || named == variable) break;
    variable = named->followed();
  }
  const char* text = variable->getText();
  if (text[0] == '+') {
    const long target = std::strtol(text + 1, nullptr, 10);
    if (target < 0 || target >= static_cast<long>(code_.size())) {
      scriptError("call of a procedure outside the script");
      return;
    }
    if (!push(static_cast<std::int16_t>(pc_))) return;
    pc_ = static_cast<std::int32_t>(target);
    if (inMessage_) ++messageDepth_;
    return;
  }
  // The text names a script.
  callSite_ = placeAt(pc_ - 1);
  pushScriptStack(name_.c_str());
  state_ = -variable->index;
  running_ = 0;
  scriptEngine::setPendingSwitch(this, nullptr, 0);
}

void YThread::doProcedure(const std::uint16_t* run)
{
  if (stackTop_ == 0) {
    // Reached by falling through: skip the body, up to and past its return.
    while (pc_ < static_cast<std::int32_t>(code_.size()) && code_[pc_].opcode != opReturn)
      ++pc_;
    if (pc_ < static_cast<std::int32_t>(code_.size())) ++pc_;
    return;
  }
  const std::int32_t caller = stack_[stackTop_ - 1] - 1;
  if (caller < 0 || caller >= static_cast<std::int32_t>(code_.size()) ||
      code_[caller].opcode != opCall) {
    return;
  }
  const std::uint16_t* arguments = operandRun(code_[caller]);
  for (int k = 1;; ++k) {
    YVariable* parameter = operandVariable(run, k);
    YVariable* argument = operandVariable(arguments, k);
    if (!parameter || !argument) break;
    parameter->setTextOf(*argument);
  }
}

void YThread::doForSetUp(const std::uint16_t* run)
{
  YVariable* variable = operandVariable(run, 0);
  YVariable* start = operandVariable(run, 1);
  if (!variable || !start) return;
  if (loopTop_ + 1 >= loopCapacity) {
    scriptError("loops nested too deeply");
    return;
  }
  LoopRecord& loop = loops_[++loopTop_];
  loop.current = static_cast<std::int16_t>(start->getInteger());
  YVariable* end = operandVariable(run, 2);
  if (!end) {
    loop.end = 0;
    loop.step = -1;
  } else {
    YVariable* step = operandVariable(run, 3);
    loop.step = static_cast<std::int16_t>(step ? step->getInteger() : 1);
    loop.end = static_cast<std::int16_t>(end->getInteger());
  }
  // The jump-if-false two instructions on holds the loop's exit.
  const std::int32_t exitAt = pc_ + 1;
  loop.exit = exitAt < static_cast<std::int32_t>(code_.size())
                  ? static_cast<std::uint16_t>(code_[exitAt].operand)
                  : 0;
  loop.direction = loop.current < loop.end ? 1 : -1;
  loop.current = static_cast<std::int16_t>(loop.current - loop.step);
}

void YThread::doForTest(const std::uint16_t* run)
{
  YVariable* variable = operandVariable(run, 0);
  if (!variable || !operandVariable(run, 1)) {
    doIfTest(run);
    return;
  }
  countLoop(*variable);
}

void YThread::doIfTest(const std::uint16_t* run)
{
  YVariable* variable = operandVariable(run, 0);
  if (!variable) {
    condition_ = 1;
    return;
  }
  variable = variable->followed();
  if (variable->kind == YVariable::expression) {
    // The text of a whole number begins with "0" only when it is 0.
    double number = 0.0;
    bool numeric = evaluateExpressionNumber(*variable, number);
    if (!numeric) {
      std::string text;
      if (evaluateExpressionResult(*variable, numeric, number, text) != 0) numeric = false;
    }
    if (numeric && isPrintedAsInteger(number)) {
      condition_ = number != 0.0 ? 1 : 0;
      return;
    }
  }
  condition_ = variable->isFalse() ? 0 : 1;
}

void YThread::doSay(const std::uint16_t* run)
{
  std::string line;
  const std::size_t limit = OMEdition::isAssessment() ? assessmentSayLimit : sayLimit;
  const int count = runLength(run);
  for (int k = 0; k < count; ++k) {
    int length = 0;
    const char* text = textOf(operandVariable(run, k), &length);
    const std::size_t separator = line.empty() ? 0 : 1;
    if (line.size() + separator + static_cast<std::size_t>(length) >= limit) continue;
    if (separator) line += ' ';
    line.append(text, static_cast<std::size_t>(length));
  }
  debugLog(line.c_str());
}

void YThread::doReturn()
{
  if (inMessage_ && messageDepth_ == 0) {
    leaveMessage();
    if (scriptStepMode()) state_ = blocked;
    return;
  }
  if (stackTop_ <= 0) {
    scriptError("return without a call");
    return;
  }
  pc_ = stack_[--stackTop_];
  if (inMessage_) --messageDepth_;
}

void YThread::doAssign(const std::uint16_t* run)
{
  YVariable* destination = operandVariable(run, 0);
  if (!destination) return;
  YVariable* target = destination->followed();
  if (OMScriptableObject* held = target->getObject()) removeEventRecords(held, nullptr);
  YVariable* source = operandVariable(run, 1);
  if (!source) {
    destination->reset(true);
    return;
  }
  if (source->kind == YVariable::plainVariable && source->type == YVariable::typeEmpty &&
      isTrinketClass(source->name.c_str())) {
    clearScriptArgs();
    const int count = runLength(run);
    for (int k = 2; k < count; ++k)
      pushScriptArg(textOf(operandVariable(run, k)));
    const std::string className = source->name;
    std::unique_ptr<OMScriptableObject> made =
        createTrinketByName(className.c_str(), scriptArgTerminator);
    if (!made) {
      destination->setInteger(0);
      return;
    }
    target = destination->followed();
    OMScriptableObject* object = made.release();
    if (target->getObject() == object) return;
    // The destination owns what it made, unless the class handed out an object that another
    // variable owns already (a single instance: the event source, the one dialog): then it
    // only shares it.
    int owner = -1;
    scriptVariables.nameOfObject(object, &owner);
    const bool ownedElsewhere = owner >= 0 && owner != target->index;
    target->setObject(object);
    if (target->sharing != -1) target->sharing = ownedElsewhere ? 1 : 0;
    return;
  }
  YVariable* from = source->followed();
  if (from == target) return;
  if (from->kind == YVariable::expression) {
    assignExpression(*destination, *from);
    return;
  }
  OMScriptableObject* object = from->getObject();
  int length = 0;
  const char* text = from->getText(&length);
  if (object || (length > 0 && text[0] == YVariable::objectMarker)) {
    if (!object) {
      destination->reset(true);
      return;
    }
    if (target->sharing != 0) {
      destination->setObject(object);
      return;
    }
    // Making the copy may run a script that drops the original.
    const OMDispatchScope call;
    const OMKeepAlive hold(object);
    std::unique_ptr<OMScriptableObject> copy = object->clone();
    destination->setObject(copy.release());
    return;
  }
  if ((from->kind == YVariable::plainVariable || from->kind == YVariable::literal) &&
      target->kind == YVariable::plainVariable && from->hasText &&
      (from->type == YVariable::typeInteger || from->type == YVariable::typeDouble)) {
    // The same text parses to the same number: copy both at once.
    target->reset(true);
    target->type = from->type;
    target->realValue = from->realValue;
    target->text = from->storedText();
    target->hasText = true;
    return;
  }
  destination->setText(text, length);
}

// The destination gets the text of the expression's value; a number is stored as the number
// its text reads as, without printing it.
void YThread::assignExpression(YVariable& destination, YVariable& expression)
{
  double number = 0.0;
  if (evaluateExpressionNumber(expression, number)) {
    destination.setNumber(number);
    return;
  }
  bool numeric = false;
  std::string text;
  OMScriptableObject* object = nullptr;
  if (evaluateExpressionResult(expression, numeric, number, text, &object) != 0) {
    const std::string source = expression.name;  // an error reads as the source text
    destination.setText(source.data(), static_cast<int>(source.size()));
    return;
  }
  if (numeric) {
    destination.setNumber(number);
    return;
  }
  if (object) {
    // An object value is shared with a sharing destination, else cloned.
    if (destination.followed()->sharing != 0) {
      destination.setObject(object);
    } else {
      const OMDispatchScope call;
      const OMKeepAlive hold(object);
      destination.setObject(object->clone().release());
    }
    return;
  }
  if (!text.empty() && text[0] == YVariable::objectMarker) {
    destination.reset(true);  // the marker without an object
    return;
  }
  destination.setText(text.data(), static_cast<int>(text.size()));
}

// A drop topic on the operand's word; true when the word was one (and consumed).
bool YThread::dumpState(const std::uint16_t* run, int& k)
{
  YVariable* word = scriptVariables.at(run[k]);
  if (!word) return false;
  const std::string& topic = word->name;
  if (topic == "schedule") {
    // The running message keeps its context: its return must find it.
    scheduleProcedure_ = 0;
    return true;
  }
  if (topic == "idle") {
    idleProcedure_ = 0;
    return true;
  }
  if (topic == "stack") {
    savedStackTop_ = 0;
    stackTop_ = 0;
    return true;
  }
  if (topic == "wait") {
    savedHeld_ = 0;
    held_ = 0;
    return true;
  }
  if (topic == "[") {
    YVariable* baseWord = run[k + 1] == endOfRun ? nullptr : scriptVariables.at(run[k + 1]);
    if (!baseWord) return true;
    ++k;
    const std::string prefix = baseWord->name + ".";
    for (int index = 3; index < scriptVariables.count(); ++index) {
      YVariable* variable = scriptVariables.at(index);
      if (variable->kind != YVariable::plainVariable || variable->type == YVariable::typeEmpty) {
        continue;
      }
      const std::string& name = variable->name;
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
          name.find('.', prefix.size()) != std::string::npos) {
        continue;
      }
      if (OMScriptableObject* object = variable->getObject()) {
        removeEventRecords(object, nullptr);
        scriptVariables.forgetObject(object, true);
      }
      variable->reset(true);
    }
    return true;
  }
  if (topic == "trinkets") {
    scriptVariables.clearObjects(true);
    clearEventRecords();
    return true;
  }
  if (topic == "var") {
    YVariable* named = operandVariable(run, k + 1);
    if (!named) return true;
    ++k;
    int length = 0;
    const char* text = named->getText(&length);
    YVariable* variable = scriptVariables.at(scriptVariables.find(text, length));
    if (variable) variable = variable->resolved();
    if (variable) variable->reset(true);
    return true;
  }
  if (topic == "script") {
    YVariable* what = operandVariable(run, k + 1);
    if (!what) return true;
    ++k;
    if (std::strcmp(what->getText(), "stack") == 0) clearScriptStack();
    return true;
  }
  return false;
}

void YThread::doDrop(const std::uint16_t* run)
{
  if (!run) return;
  for (int k = 0; run[k] != endOfRun; ++k) {
    if (dumpState(run, k)) continue;
    YVariable* variable = operandVariable(run, k);
    if (!variable) continue;
    if (OMScriptableObject* object = variable->getObject()) {
      removeEventRecords(object, nullptr);
      if (!scriptVariables.forgetObject(object, true)) variable->reset(false);
    } else {
      variable->reset(true);
    }
  }
}

void YThread::doGlobalFunction(const std::uint16_t* run)
{
  YVariable* nameVariable = operandVariable(run, 0);
  if (!nameVariable) return;
  YNativeFunction* function = findScriptFunction(nameVariable->followed()->getText());
  if (!function) {
    traceOnce(placeOf(pc_ - 1) + ": unknown command \"" + nameVariable->followed()->getText() +
              "\"");
    return;
  }
  clearScriptArgs();
  const int count = runLength(run);
  for (int k = 1; k < count; ++k) {
    YVariable* argument = operandVariable(run, k);
    pushScriptArg(argument ? argument->followed()->getText() : "");
  }
  // The function may drop objects whose code it goes on to run.
  const OMDispatchScope call;
  callScriptFunction(*function);
}

void YThread::doPeriodic(const std::uint16_t* run, bool schedule)
{
  YVariable* time = operandVariable(run, 0);
  if (!time) return;
  const double value = time->getDouble();
  if (isNoTime(value)) return;
  YVariable* label = operandVariable(run, 1);
  const std::int32_t procedure = procedureStart(label ? label->getInteger() : 0);
  const double ticks = value * 9.0;
  const auto period = static_cast<std::int32_t>(ticks > 2.0e9    ? 2.0e9
                                                : ticks < -2.0e9 ? -2.0e9
                                                                 : ticks);
  if (schedule) {
    scheduleProcedure_ = procedure;
    schedulePeriod_ = period;
    scheduleCounter_ = 0;
  } else {
    idleProcedure_ = procedure;
    idlePeriod_ = period;
    idleCounter_ = 0;
  }
}

void YThread::doPause(const std::uint16_t* run)
{
  YVariable* time = operandVariable(run, 0);
  if (!time) return;
  const double value = time->getDouble();
  if (isNoTime(value)) return;
  double milliseconds = value * 900.0;
  if (milliseconds > 2.0e9) milliseconds = 2.0e9;
  if (milliseconds < -2.0e9) milliseconds = -2.0e9;
  std::uint32_t deadline =
      timeGetTime() + static_cast<std::uint32_t>(static_cast<std::int32_t>(milliseconds));
  if (deadline == 0) deadline = 1;
  scriptEngine::pauseDeadline() = deadline;
  held_ = heldByPause;
}

bool YThread::pausedTooLong(std::uint32_t began)
{
  return timeGetTime() - began >= pausedMillisecondsPerRun;
}

bool YThread::workedTooLong(std::uint32_t working)
{
  return timeGetTime() - working >= workMillisecondsPerRun;
}

bool YThread::sleepThroughPause(std::uint32_t began, std::uint32_t& working)
{
  // Time asleep is the pauses' share, not work: the run's work began that much later.
  const std::uint32_t asleep = timeGetTime();
  const std::uint32_t held = asleep - began;
  sleepTowardPauseDeadline(held < pausedMillisecondsPerRun ? pausedMillisecondsPerRun - held : 0);
  working += timeGetTime() - asleep;
  return pausedTooLong(began);
}

// A run held by its pause sleeps toward the deadline, as the main loop sleeps when it has
// nothing to do; on a stepping clock the sleep is what moves the clock there.
void YThread::sleepTowardPauseDeadline(std::uint32_t longest)
{
  if (pauseWaitHook_) {
    pauseWaitHook_();
    return;
  }
  const std::uint32_t deadline = pauseDeadline;
  const auto left = static_cast<std::int32_t>(deadline - timeGetTime());
  if (deadline != 0 && left > 0) Sleep(std::min(static_cast<DWORD>(left), DWORD{longest}));
}

// The wait wakes for what is posted meanwhile, the host's requests to end among it, and is
// answered; a stepping clock, with nothing else waiting, goes to the deadline at once.
void YThread::sleepUntilPauseEnds()
{
  while (!OMProgramEnd::requested()) {
    const std::uint32_t deadline = pauseDeadline;
    const auto left = static_cast<std::int32_t>(deadline - timeGetTime());
    if (deadline == 0 || left <= 0) return;
    if (pauseWaitHook_) {
      pauseWaitHook_();
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_POSTMESSAGE);
    }
    OMProgramEnd::answerEndOfSession();
  }
}

inline bool YThread::answerHostIfAsked()
{
  const unsigned asked = hostEndRequests.load(std::memory_order_relaxed);
  if (asked == hostRequestsAnswered_) return false;
  hostRequestsAnswered_ = asked;
  OMProgramEnd::answerEndOfSession();
  return true;
}

void YThread::doSet(const std::uint16_t* run)
{
  YVariable* holder = operandVariable(run, 0);
  YVariable* member = operandVariable(run, 1);
  if (!holder || !member) return;
  OMScriptableObject* object = holder->getObject();
  std::string className;
  if (!object) {
    if (!isTrinketClass(holder->name.c_str())) return;
    className = holder->name;
  }
  const std::string memberName = memberNameOf(member);
  const int count = runLength(run);
  if (count == 2) {
    if (object) {
      removeEventRecords(object, memberName.c_str());
      object->connect(memberName.c_str(), nullptr, nullptr);
    } else {
      setClassLink(className.c_str(), nullptr);
    }
    return;
  }
  clearScriptArgs();
  for (int k = 2; k < count - 1; ++k)
    pushScriptArg(textOf(operandVariable(run, k)));
  YVariable* value = operandVariable(run, count - 1);
  const char* valueText = textOf(value ? value->followed() : nullptr);
  // A setter may run a script that drops the object.
  const OMDispatchScope call;
  const OMKeepAlive hold(object);
  if (valueText[0] == '+') {
    eventRecord record;
    record.procedure = procedureStart(std::strtoll(valueText + 1, nullptr, 10));
    record.receiver = object;
    record.messageName = holder->name;
    record.event = memberName;
    record.thread = this;
    if (object) removeEventRecords(object, memberName.c_str());
    const YMessageLink handler(addEventRecord(record)->serial);
    if (object) {
      const OMLinkToFct copy(&copyMessageRecord);
      object->connect(memberName.c_str(), &handler, &copy);
    } else {
      setClassLink(className.c_str(), &handler);
    }
    return;
  }
  if (object) object->setProperty(memberName.c_str(), valueText);
}

void YThread::doGet(const std::uint16_t* run)
{
  YVariable* holder = operandVariable(run, 0);
  YVariable* property = operandVariable(run, 1);
  const int count = runLength(run);
  // The destination is the last operand, with two operands the property name's variable.
  if (!holder || !property) return;
  clearScriptArgs();
  for (int k = 2; k < count - 1; ++k)
    pushScriptArg(textOf(operandVariable(run, k)));
  const std::string propertyName = memberNameOf(property);
  std::string value;
  bool found = false;
  if (propertyName == "name") {
    if (holder->index == YVariableTable::receiverIndex) {
      const char* name = nameOfScriptObject(holder->getObject());
      found = name != nullptr;
      if (name) value = name;
    } else {
      value = holder->name;
      found = true;
    }
  } else if (OMScriptableObject* object = holder->getObject()) {
    const OMDispatchScope call;
    const OMKeepAlive hold(object);
    const char* text = object->getProperty(propertyName.c_str());
    found = text != nullptr;
    if (text) value = text;
  }
  YVariable* destination = operandVariable(run, count - 1);
  if (found && destination) destination->setText(value.data(), static_cast<int>(value.size()));
}

void YThread::doYield(const std::uint16_t* run)
{
  int length = 0;
  textOf(operandVariable(run, 0), &length);
  state_ = length == 2 ? yielding : notYielding;
  if (yieldHook_) yieldHook_->call();
  if (state_ == yielding) yieldFlag_ = 0;
}

void YThread::doPlay(const std::uint16_t* run)
{
  YVariable* holder = operandVariable(run, 0);
  OMScriptableObject* object = holder ? holder->getObject() : nullptr;
  if (!object) return;
  // The method may run a script that drops the object before its wait is set right.
  const OMDispatchScope call;
  const OMKeepAlive hold(object);
  clearScriptArgs();
  const int count = runLength(run);
  std::string method;
  bool waitForCompletion = false;
  for (int k = 1; k < count; ++k) {
    const char* text = textOf(operandVariable(run, k));
    if (text[0] == '}') {
      waitForCompletion = true;
      break;
    }
    if (k == 1) {
      method = memberNameOf(operandVariable(run, k));
    } else {
      pushScriptArg(text);
    }
  }
  if (waitForCompletion) {
    waiting_ = 1;
    const OMLinkToFct endOfWait(&endThreadWait, serial_);
    object->setCompletionLink(&endOfWait);
  }
  const int called =
      object->callMethod(method.empty() ? "default" : method.c_str(), scriptArgTerminator);
  if (called == 0 && waitForCompletion) {
    object->setCompletionLink(nullptr);
    waiting_ = 0;
  }
}

void YThread::doSwitch(const std::uint16_t* run)
{
  YVariable* script = operandVariable(run, 0);
  state_ = script ? -script->index : 0;
  running_ = 0;
  scriptEngine::setPendingSwitch(this, nullptr, 0);
}

bool YThread::runPeriodic(std::int32_t procedure, int kind)
{
  eventRecord record;
  record.procedure = procedure;
  record.kind = static_cast<eventRecord::Kind>(kind);
  record.messageName = kind == eventRecord::schedule ? "schedule" : "idle";
  record.thread = this;
  eventRecord* added = addEventRecord(record);
  execute(added);
  deleteEventRecord(added);
  return state_ != blocked && state_ >= 0;
}

int YThread::runPeriodicProcedures()
{
  ++scheduleCounter_;
  ++idleCounter_;
  if (scheduleProcedure_ && schedulePeriod_ < scheduleCounter_) {
    const std::int32_t procedure = scheduleProcedure_;
    scheduleProcedure_ = 0;
    idleCounter_ = 0;
    scheduleCounter_ = 0;
    return runPeriodic(procedure, eventRecord::schedule) ? 1 : 0;
  }
  if (idleProcedure_ && idlePeriod_ < idleCounter_) {
    idleCounter_ = 0;
    return runPeriodic(idleProcedure_, eventRecord::idle) ? 1 : 0;
  }
  return 0;
}

OMWord YThread::runMessage(eventRecord* record)
{
  if (scriptEngine::switchPending() || messageNesting_ >= messageNestingLimit) return 0;
  ++messageNesting_;
  const std::int32_t savedState = state_;
  const bool stepMode = scriptStepMode() != 0;
  if (stepMode) state_ = notYielding;
  execute(record);
  // The procedure runs inside the raising call for as long as its state keeps it running, to
  // its end however long it takes; what arrives meanwhile waits in the queue.
  for (std::uint32_t untilAnswer = hostAnswerInterval_ - 1;
       !isStopState(state_) && !scriptEngine::switchPending();) {
    answerHostIfAsked();
    // A hold without a deadline, or the parked end of the code, would never end here.
    if (stop_ == Stop::held || stop_ == Stop::parked) break;
    if (stop_ == Stop::heldUntilDeadline) {
      sleepUntilPauseEnds();
    } else if (untilAnswer-- == 0) {
      OMProgramEnd::answerEndOfSession();
      untilAnswer = hostAnswerInterval_ - 1;
    }
    execute();
  }
  if (scriptEngine::switchPending() && state_ < -1) {
    scriptEngine::pendingSwitch().variable = -state_;
  }
  if (stepMode) state_ = savedState;
  --messageNesting_;
  return 1;
}

int YThread::runUntilBlocked()
{
  if (scriptEngine::tickRaised() && runPeriodicProcedures()) return 0;
  if (!inMessage_) mainCodeOwed_ = false;
  const TickRun tickRun(inTick_);
  // Looked at after every instruction: read in place rather than through a call.
  const YPendingSwitch& pending = scriptEngine::pendingSwitch();
  const std::uint32_t began = timeGetTime();
  std::uint32_t working = began;
  // The share is looked at every few hundred instructions, counted down between the looks.
  int executed = 0;
  const int share = instructionShare_;
  int chunk = std::min(workLookInterval, share);
  int untilLook = chunk;
  while (pending.thread == nullptr) {
    const bool quickly = mayRun() && step();
    if (isStopState(state_)) return 0;
    const bool answered = answerHostIfAsked();
    // Held by "pause" with yielding off: the run waits for the deadline. Held without one
    // ("wait", hold-all) or parked, the thread waits for a later pass and the main loop
    // goes on.
    if (stop_ != Stop::none) {
      if (stop_ != Stop::heldUntilDeadline || sleepThroughPause(began, working)) return 0;
    }
    if (--untilLook == 0) {
      executed += chunk;
      if (executed >= share || workedTooLong(working)) return 0;
      untilLook = chunk = std::min(workLookInterval, share - executed);
    }
    // After a quick form, those that follow run on short of the share's next look: nothing
    // else that this loop looks at can change meanwhile. After an answer to the host, which
    // may have ended the program, the next instruction goes the whole way.
    if (quickly && !answered) untilLook -= runQuickly(untilLook - 1);
  }
  if (state_ < -1) scriptEngine::pendingSwitch().variable = -state_;
  return 1;
}
