/*
 * Scripts reach each object's members by name through an owned list of member entries and an index
 * of the same entries; addMember and removeMember keep the two in step and allow one entry per
 * name. setProperty, getProperty, callMethod and raise look a name up under a mask of member kinds
 * and then run the entry; callMethod first loads the script argument stack. copyMembers and
 * bindClass set the static current object before they run the class record's link, so that code
 * can reach it through current(). The result buffer, the by-name flag and the current object are
 * shared by the whole program.
 */
#include "trinkets/src/OMScriptableObject.h"

#include <cstdarg>
#include <cstdio>

#include "framework/OMEdition.h"
#include "trinkets/src/OMSDataProperty.h"
#include "trinkets/src/OMSEventProperty.h"
#include "trinkets/src/OMSMethodProperty.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

const char bornText[] = "born";
const char defaultText[] = "default";

// Each kind gets one bit, so anyKind, 7, admits kinds 0, 1 and 2.
constexpr unsigned maskOf(OMScriptableObjectProperty::Kind kind)
{
  return 1u << kind;
}
constexpr unsigned anyKind = 7;

char sharedResultBuffer[OMScriptableObject::resultBufferSize];

}  // namespace

int OMScriptableObject::byNameCallFlag_ = 0;
OMRef<OMScriptableObject> OMScriptableObject::current_;

OMScriptableObject::OMScriptableObject()
{
  // Every object starts with this event; a later member of the same name replaces it, because
  // addMember removes any entry of that name first.
  addEvent(bornText);
}

OMScriptableObject::OMScriptableObject(const OMScriptableObject& /*other*/) : OMScriptableObject()
{
}

OMScriptableObject::~OMScriptableObject()
{
  // Emptied first, so that nothing finds an entry while the entries go.
  index_.clear();
  // Deletes the entries, which the object owns.
  members_.deleteAll(1);
  completionLink_.reset();
}

void OMScriptableObject::tellDeletion(const OMLink* hook)
{
  if (deletionTold_ || !hook || !OMEdition::isAssessment()) return;
  // Set before the call, so a destruction that follows a drop does not tell again.
  deletionTold_ = true;
  // A copy: the link may replace the hook.
  hook->clone()->call(reinterpret_cast<OMWord>(this));
}

void OMScriptableObject::stateText(char* /*buffer*/, std::size_t /*size*/) const {}

char* OMScriptableObject::resultBuffer()
{
  return sharedResultBuffer;
}

OMWord OMScriptableObject::writeNumber(OMWord buffer, int value)
{
  // snprintf cuts the text to 1023 characters and a terminator; the answer is 1 even then.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%d", value);
  return 1;
}

OMWord OMScriptableObject::writeText(OMWord buffer, const char* text)
{
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s", text ? text : "");
  return 1;
}

void OMScriptableObject::addProperty(const char* name, const OMLink* setter, const OMLink* getter)
{
  addMember(std::make_unique<OMSDataProperty>(name, setter, getter));
}

void OMScriptableObject::addMethod(const char* name, const OMLink* link)
{
  addMember(std::make_unique<OMSMethodProperty>(name, link));
}

void OMScriptableObject::addDefaultMethod(const OMLink* link)
{
  addMethod(defaultText, link);
}

void OMScriptableObject::addEvent(const char* name)
{
  addMember(std::make_unique<OMSEventProperty>(name));
}

void OMScriptableObject::addMember(std::unique_ptr<OMScriptableObjectProperty> entry)
{
  if (!entry) return;
  // The index must not already hold the name, so an existing entry of any kind goes first.
  removeMember(entry->name());
  index_.add(entry.get());
  // The entry goes into the index before the list takes ownership of it.
  members_.add(entry.release());
}

void OMScriptableObject::removeMember(const char* name)
{
  OMScriptableObjectProperty* entry = findMember(name, anyKind);
  if (!entry) return;
  // Taken out of the index before it is deleted, so the index never points at a freed entry.
  index_.remove(entry);
  members_.remove(entry);
  delete entry;
}

OMScriptableObjectProperty* OMScriptableObject::findMember(const char* name) const
{
  return findMember(name, anyKind);
}

OMScriptableObjectProperty* OMScriptableObject::findMember(const char* name,
                                                           unsigned kindMask) const
{
  if (!name) return nullptr;
  // Names are unique within an object, so the one entry of that name answers for every kind.
  OMScriptableObjectProperty* entry = index_.find(name);
  // The one entry of that name counts only when its kind is in the mask: getProperty on a method's
  // name answers null.
  return entry && (maskOf(entry->kind()) & kindMask) ? entry : nullptr;
}

int OMScriptableObject::setProperty(const char* name, const char* value)
{
  // The setter reads its arguments from the first one again.
  rewindScriptArgs();
  OMScriptableObjectProperty* entry = findMember(name, anyKind);
  if (!entry) return 0;
  byNameCallFlag_ = 1;
  const int result = entry->set(value);
  // Cleared, not restored: an outer by-name call delivers events again from here on.
  byNameCallFlag_ = 0;
  return result;
}

const char* OMScriptableObject::getProperty(const char* name)
{
  rewindScriptArgs();
  OMScriptableObjectProperty* entry =
      findMember(name, maskOf(OMScriptableObjectProperty::dataProperty));
  return entry ? entry->get() : nullptr;
}

int OMScriptableObject::callMethod(const char* name, const char* first, ...)
{
  // A null first argument clears the stack and pushes nothing; for example callMethod("move",
  // "10", "20", scriptArgTerminator) leaves "10" and "20" on the stack.
  if (!first || first[0] != scriptArgTerminator[0]) {
    clearScriptArgs();
    va_list arguments;
    va_start(arguments, first);
    // A null argument also ends the list.
    for (const char* argument = first; argument && argument[0] != scriptArgTerminator[0];
         argument = va_arg(arguments, const char*)) {
      pushScriptArg(argument);
    }
    va_end(arguments);
  }
  OMScriptableObjectProperty* entry = findMember(name, maskOf(OMScriptableObjectProperty::method));
  if (!entry) return 0;
  byNameCallFlag_ = 1;
  const int result = entry->invoke();
  byNameCallFlag_ = 0;
  return result;
}

int OMScriptableObject::raise(const char* name)
{
  // A dropped object is gone for scripts, whatever its code still does before it returns.
  if (!life()->reachable()) return 0;
  OMScriptableObjectProperty* entry = findMember(name, maskOf(OMScriptableObjectProperty::event));
  if (!entry) return 0;
  // The procedure may drop the object whose code raised the event: the drop waits for it.
  const OMDispatchScope call;
  return entry->invoke();
}

int OMScriptableObject::connect(const char* name, const OMLink* handler, const OMLink* copy)
{
  auto* event =
      static_cast<OMSEventProperty*>(findMember(name, maskOf(OMScriptableObjectProperty::event)));
  if (!event) return 0;
  event->connect(handler, copy);
  return 1;
}

void OMScriptableObject::copyMembers(OMScriptableObject* target) const
{
  if (!target || target == this) return;
  // Returning false visits every entry; each clone is made for the target, and addMember replaces
  // the target's entries of the same name, such as its own born event.
  members_.firstThat([target](OMScriptableObjectProperty* entry) {
    target->addMember(entry->clone(target));
    return false;
  });
  target->className_ = className_;
  // Set before the class link runs.
  current_ = target;
  if (className_ && findTrinketClass(className_)) {
    if (OMLink* classLink = currentTrinketRecord()->classLink()) classLink->call();
  }
}

void OMScriptableObject::bindClass(const char* className)
{
  current_ = this;
  // current_ changes even when binding stops here; an object with a class name is never bound
  // again.
  if (!className || className_ || !findTrinketClass(className)) return;
  TrinketRecord* record = currentTrinketRecord();
  // The members are declared before className_ is set and the class link runs.
  registerMembers();
  className_ = record->className();
  if (OMLink* classLink = record->classLink()) classLink->call();
}

void OMScriptableObject::setCompletionLink(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(completionLink_, link);
}

void OMScriptableObject::fireCompletion()
{
  // An unreachable object keeps its link unfired.
  if (!completionLink_ || !life()->reachable()) return;
  // Dropped before the call, so that the code it runs may install a new one.
  std::unique_ptr<OMLink> link = completionLink_->clone();
  completionLink_.reset();
  link->call();
}
