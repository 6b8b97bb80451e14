/*
 * Implements a named value that gives and takes its text through optional getter and setter links,
 * and the name lookup and text-cutting helpers the game uses with it. A field built without links
 * can call bindSelf to point its links back at its own toText and fromText, so a script calling a
 * link reaches whatever override a subclass gives. copyFieldText and fieldTextOf both cut at
 * maxTextLength, so a value fits one data-file line.
 */
#include "game/WorldField.h"

#include <cstring>

#include "game/WorldLink.h"

WorldField::WorldField(const char* name, const OMLink* setter, const OMLink* getter, int saved)
    : name_(name ? name : ""), saved_(saved), getter_(cloneLink(getter)), setter_(cloneLink(setter))
{
}

WorldField::WorldField(const char* name, int saved) : name_(name ? name : ""), saved_(saved) {}

WorldField::~WorldField() = default;

std::unique_ptr<WorldField> WorldField::clone() const
{
  // The constructor clones both links again, so the copy never shares a link object with this
  // field.
  return std::make_unique<WorldField>(name(), setter(), getter(), saved());
}

void WorldField::toText(char* buffer)
{
  if (getter_) getter_->call(reinterpret_cast<OMWord>(buffer));
}

void WorldField::fromText(const char* text)
{
  if (setter_ && text) setter_->call(reinterpret_cast<OMWord>(text));
}

void WorldField::bindSelf(int mode)
{
  if (mode == readWrite || mode == readOnly)
    getter_ = std::make_unique<WorldLink<WorldField>>(this, &WorldField::getByLink);
  if (mode == readWrite || mode == writeOnly)
    setter_ = std::make_unique<WorldLink<WorldField>>(this, &WorldField::setByLink);
}

int WorldField::mode() const
{
  if (getter_ && setter_) return readWrite;
  // A field with neither link also answers writeOnly, the same as one with only a setter.
  return getter_ ? readOnly : writeOnly;
}

OMWord WorldField::getByLink(OMWord buffer)
{
  toText(reinterpret_cast<char*>(buffer));
  // Answers 1 whatever toText did: the link's answer carries no failure.
  return 1;
}

OMWord WorldField::setByLink(OMWord text)
{
  fromText(reinterpret_cast<const char*>(text));
  return 1;
}

WorldField* findWorldField(const OMList<WorldField>& fields, const char* name)
{
  if (!name) return nullptr;
  return fields.firstThat(
      [name](WorldField* field) { return std::strcmp(field->name(), name) == 0; });
}

void copyFieldText(char* buffer, const char* text)
{
  // strnlen stops at maxTextLength, so the buffer needs maxTextLength + 1 bytes; a null text gives
  // an empty string.
  const std::size_t length = text ? strnlen(text, WorldField::maxTextLength) : 0;
  if (length) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

std::string fieldTextOf(const char* text)
{
  return text ? std::string(text, strnlen(text, WorldField::maxTextLength)) : std::string();
}
