/*
 * Plays one piece of character speech by id, on a character held by a script variable or given by
 * native code. start hands the character the done link from CharacterAction. If no character is
 * found at start, the action finishes at once.
 */
#include "trinkets/src/CharacterSpeechAction.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/OMEdition.h"
#include "trinkets/lib/RCharacter.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/ActionVariables.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("CharacterSpeechAction", &CharacterSpeechAction::create);
}

CharacterSpeechAction::CharacterSpeechAction(int variable, int speechId, int flag,
                                             int interruptible)
    : CharacterAction(variable, interruptible),
      flag_(flag),
      speechId_(static_cast<std::uint16_t>(speechId))
{
}

CharacterSpeechAction::CharacterSpeechAction(RCharacter* character, int speechId, int flag,
                                             int interruptible)
    : CharacterAction(character, interruptible),
      flag_(flag),
      speechId_(static_cast<std::uint16_t>(speechId))
{
}

CharacterSpeechAction::~CharacterSpeechAction()
{
  if (isActive()) halt();
}

// Arguments are name, speech id, flag and interruptible. The assessment edition pops no flag, so
// the flag reads from an empty string. For example, "Bob","12","0" gives speech 12 and
// interruptible 0.
std::unique_ptr<Action> CharacterSpeechAction::create(int interruptible)
{
  const std::string name = popScriptArg();
  const std::string id = popScriptArg();
  const std::string flag = OMEdition::isAssessment() ? std::string() : popScriptArg();
  const std::string last = popScriptArg();
  if (name.empty() || id.empty()) return nullptr;
  const int variable = resolveActionVariable(name.c_str());
  // Only a held object is required; start checks that it is a character.
  if (!heldObjectOfVariable(variable)) return nullptr;
  return std::make_unique<CharacterSpeechAction>(
      variable, readDecimalInteger(id.c_str()), readDecimalInteger(flag.c_str()),
      last.empty() ? interruptible : readDecimalInteger(last.c_str()));
}

void CharacterSpeechAction::start()
{
  Action::start();
  RCharacter* held = character();
  if (!held) {
    finish();
    return;
  }
  const std::unique_ptr<OMLink> finished = doneLink();
  // A flag of zero passes 1 as the last argument, and any other flag passes 0.
  held->playSpeech(speechId_, finished.get(), 1, flag_ == 0 ? 1 : 0);
}
