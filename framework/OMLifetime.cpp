#include "framework/OMLifetime.h"

#include <cassert>
#include <utility>

OMLifetime::OMLifetime() : life_(std::make_shared<Life>(Life{this})) {}

OMLifetime::OMLifetime(const OMLifetime& /*other*/) : OMLifetime() {}

OMLifetime::~OMLifetime()
{
  // Only a delete can wait for a hold; an object destroyed otherwise under its own call (a
  // member, a local) is a fault of its owner.
  assert(life_->holds == 0 || life_->destroying);
  life_->object = nullptr;
  life_->waiting = false;
  life_->destroying = false;
}

void OMLifetime::operator delete(OMLifetime* object, std::destroying_delete_t)
{
  if (!object) return;
  Life& life = *object->life_;
  if (life.destroying || life.waiting) return;
  if (life.holds == 0) {
    destroy(object);
    return;
  }
  // Marked first: what the drop shows may run code that asks.
  life.waiting = true;
  object->dropWhileHeld();
}

void* OMLifetime::operator new(std::size_t size)
{
  return ::operator new(size);
}

void OMLifetime::operator delete(void* memory)
{
  ::operator delete(memory);
}

void OMLifetime::destroy(OMLifetime* object)
{
  // Holds taken by its own destructor must not start it again.
  Life& life = *object->life_;
  life.waiting = false;
  life.destroying = true;
  void* whole = dynamic_cast<void*>(object);
  object->~OMLifetime();
  ::operator delete(whole);
}

OMKeepAlive::OMKeepAlive(const OMLifetime* object)
    : OMKeepAlive(object ? object->life() : nullptr)
{
}

OMKeepAlive::OMKeepAlive(std::shared_ptr<OMLifetime::Life> life) : life_(std::move(life))
{
  if (life_) ++life_->holds;
}

OMKeepAlive::~OMKeepAlive()
{
  if (!life_) return;
  if (--life_->holds == 0 && life_->waiting && life_->object) {
    OMLifetime::destroy(life_->object);
  }
}
