/*
 * An action that sets one named property of the object held by a script variable to a stored
 * string value. `start` sets it and finishes at once, unless the call dropped the action. `halt`
 * sets it too, so an interrupted action still leaves the property at its value.
 */
#include "trinkets/src/PropertyAction.h"

#include <cstdlib>

#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/ActionVariables.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("PropertyAction", &PropertyAction::create);
}

PropertyAction::PropertyAction(int variable, std::string property, std::string value,
                               int interruptible)
    : Action(interruptible),
      variable_(variable),
      property_(std::move(property)),
      value_(std::move(value))
{
}

PropertyAction::~PropertyAction()
{
  if (isActive()) halt();
}

std::unique_ptr<Action> PropertyAction::create(int interruptible)
{
  const char* name = popScriptArg();
  // Property and value are copied into strings, while the name and flag are used as they were
  // popped.
  const std::string property = popScriptArg();
  const std::string value = popScriptArg();
  const char* flag = popScriptArg();
  const int variable = resolveActionVariable(name);
  // With value "" and flag "", no action is made. With value "" and flag "1", the action sets the
  // property to the empty string.
  if (!heldObjectOfVariable(variable) || (value.empty() && !*flag)) return nullptr;
  return std::make_unique<PropertyAction>(variable, property, value,
                                          *flag ? readDecimalInteger(flag) : interruptible);
}

void PropertyAction::setValue()
{
  // If the variable no longer holds an object, nothing is set.
  if (OMScriptableObject* object = heldObjectOfVariable(variable_))
    object->setProperty(property_.c_str(), value_.c_str());
}

void PropertyAction::start()
{
  Action::start();
  setValue();
  // What it called may have dropped it (a clear of its own queue): it then ends with nothing.
  if (isDropped()) return;
  finish();
}

void PropertyAction::halt()
{
  Action::halt();
  setValue();
}
