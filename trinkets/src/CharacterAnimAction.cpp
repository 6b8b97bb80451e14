/*
 * Plays one character animation by id, on a character held by a script variable or given by native
 * code. start asks the character to play with the done link from CharacterAction. If no character
 * can be found at start, the action finishes at once.
 */
#include "trinkets/src/CharacterAnimAction.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "trinkets/lib/RCharacter.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/ActionVariables.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("CharacterAnimAction", &CharacterAnimAction::create);
}

// The animation id is kept in 16 bits, so larger values wrap.
CharacterAnimAction::CharacterAnimAction(int variable, int animationId, int repeat, int stayVisible,
                                         int interruptible)
    : CharacterAction(variable, interruptible),
      stayVisible_(stayVisible),
      repeat_(repeat),
      animationId_(static_cast<std::uint16_t>(animationId))
{
}

CharacterAnimAction::CharacterAnimAction(RCharacter* character, int animationId, int repeat,
                                         int stayVisible, int interruptible)
    : CharacterAction(character, interruptible),
      stayVisible_(stayVisible),
      repeat_(repeat),
      animationId_(static_cast<std::uint16_t>(animationId))
{
}

CharacterAnimAction::~CharacterAnimAction()
{
  if (isActive()) halt();
}

// Arguments are variable name, animation id, repeat, stay visible and interruptible. Name and id
// are required. Repeat and stay visible default to 1; interruptible defaults to the factory's
// value.
std::unique_ptr<Action> CharacterAnimAction::create(int interruptible)
{
  const std::string name = popScriptArg();
  const std::string id = popScriptArg();
  const std::string repeat = popScriptArg();
  const std::string stay = popScriptArg();
  const std::string flag = popScriptArg();
  if (name.empty() || id.empty()) return nullptr;
  const int variable = resolveActionVariable(name.c_str());
  // Only a held object is required here; whether it is a character is checked at start.
  if (!heldObjectOfVariable(variable)) return nullptr;
  return std::make_unique<CharacterAnimAction>(
      variable, readDecimalInteger(id.c_str()),
      repeat.empty() ? 1 : readDecimalInteger(repeat.c_str()),
      stay.empty() ? 1 : readDecimalInteger(stay.c_str()),
      flag.empty() ? interruptible : readDecimalInteger(flag.c_str()));
}

void CharacterAnimAction::start()
{
  Action::start();
  RCharacter* held = character();
  if (!held) {
    finish();
    return;
  }
  const std::unique_ptr<OMLink> finished = doneLink();
  // The repeat and stay-visible settings go to the character unchanged.
  held->playAnim(animationId_, finished.get(), repeat_, stayVisible_);
}
