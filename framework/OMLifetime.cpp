#include "framework/OMLifetime.h"

#include <cassert>
#include <utility>
#include <vector>

namespace {

// Per thread: worker threads drop what they own outside any dispatch.
thread_local int dispatchDepth = 0;
// At or below this depth nothing on the stack holds a dropped object: it may go at once.
thread_local int safeDepth = 0;
// Dropped inside a dispatch, waiting for it to return.
thread_local std::vector<std::shared_ptr<OMLifetime::Life>> dropped;
thread_local bool collecting = false;

bool mayFreeNow()
{
  return dispatchDepth <= safeDepth;
}

}  // namespace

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
  if (life.destroying) return;
  if (life.waiting) {
    // Dropped in place for its owner, who lets go of it now.
    if (life.holds == 0 && mayFreeNow()) {
      destroy(object);
    } else if (!life.pooled) {
      life.pooled = true;
      dropped.push_back(object->life_);
    }
    return;
  }
  if (life.holds == 0 && mayFreeNow()) {
    destroy(object);
    return;
  }
  // Marked first: what the drop shows may run code that asks.
  life.waiting = true;
  life.pooled = true;
  dropped.push_back(object->life_);
  object->dropWhileHeld();
}

void OMLifetime::dropInPlace(OMLifetime* object)
{
  if (!object) return;
  Life& life = *object->life_;
  if (life.destroying || life.waiting) return;
  life.waiting = true;
  object->dropWhileHeld();
}

void OMLifetime::collect()
{
  if (collecting) return;
  collecting = true;
  // Destructors may drop more, or end the last hold on an object already passed over: the
  // walk goes again until one frees nothing.
  bool freed = true;
  while (freed && mayFreeNow()) {
    freed = false;
    std::vector<std::shared_ptr<Life>> batch;
    batch.swap(dropped);
    std::vector<std::shared_ptr<Life>> held;
    for (const std::shared_ptr<Life>& life : batch) {
      if (!life->object || !life->waiting) continue;
      if (life->holds > 0 || !mayFreeNow()) {
        held.push_back(life);
        continue;
      }
      destroy(life->object);
      freed = true;
    }
    held.insert(held.end(), dropped.begin(), dropped.end());
    dropped.swap(held);
  }
  collecting = false;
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
  life.pooled = false;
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
  // A dropped object whose last hold ends goes with the dispatch's next collection, or now when
  // nothing else may still touch it.
  if (--life_->holds == 0 && life_->waiting && life_->object && life_->pooled && mayFreeNow())
    OMLifetime::collect();
}

OMDispatchScope::OMDispatchScope()
{
  ++dispatchDepth;
}

OMDispatchScope::~OMDispatchScope()
{
  --dispatchDepth;
  if (mayFreeNow()) OMLifetime::collect();
}

OMDispatchScope::SafeLevel::SafeLevel() : saved_(safeDepth)
{
  // Only straight under the outermost pass: a pass nested inside a call (a modal loop) runs
  // with that call's objects still on the stack.
  if (dispatchDepth == 1) safeDepth = 1;
}

OMDispatchScope::SafeLevel::~SafeLevel()
{
  safeDepth = saved_;
}
