#include "trinkets/src/OMMemberIndex.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "trinkets/src/OMScriptableObjectProperty.h"

namespace {
// Three quarters of the first table past the inline slots hold the members of the largest
// classes (over forty): one allocation, however many members come.
constexpr std::size_t firstGrownSize = 64;
}  // namespace

std::size_t OMMemberIndex::hashOf(const char* name)
{
  return std::hash<std::string_view>{}(name);
}

OMScriptableObjectProperty* OMMemberIndex::find(const char* name) const
{
  const std::size_t hash = hashOf(name);
  for (std::size_t position = home(hash); slots_[position].entry; position = next(position)) {
    const Slot& slot = slots_[position];
    if (slot.hash == hash && std::strcmp(slot.entry->name(), name) == 0) return slot.entry;
  }
  return nullptr;
}

void OMMemberIndex::add(OMScriptableObjectProperty* entry)
{
  growForOneMore();
  place(Slot{hashOf(entry->name()), entry});
  ++count_;
}

void OMMemberIndex::remove(const OMScriptableObjectProperty* entry)
{
  for (std::size_t position = home(hashOf(entry->name())); slots_[position].entry;
       position = next(position)) {
    if (slots_[position].entry == entry) {
      closeGap(position);
      --count_;
      return;
    }
  }
}

void OMMemberIndex::clear()
{
  inline_.fill(Slot{});
  grown_ = {};
  slots_ = inline_.data();
  size_ = inlineSize;
  count_ = 0;
}

void OMMemberIndex::place(const Slot& slot)
{
  std::size_t position = home(slot.hash);
  while (slots_[position].entry)
    position = next(position);
  slots_[position] = slot;
}

void OMMemberIndex::growForOneMore()
{
  if (4 * (count_ + 1) <= 3 * size_) return;
  std::vector<Slot> larger(slots_ == inline_.data() ? firstGrownSize : 2 * size_);
  // After the swap the old slots live on in the inline array or in the local vector.
  grown_.swap(larger);
  const Slot* const old = slots_;
  const std::size_t oldSize = size_;
  slots_ = grown_.data();
  size_ = grown_.size();
  for (std::size_t i = 0; i < oldSize; ++i) {
    if (old[i].entry) place(old[i]);
  }
}

void OMMemberIndex::closeGap(std::size_t gap)
{
  slots_[gap] = Slot{};
  for (std::size_t position = next(gap); slots_[position].entry; position = next(position)) {
    const std::size_t wanted = home(slots_[position].hash);
    // An entry whose home lies cyclically after the gap and up to its place is reached still.
    const bool reachedStill =
        gap <= position ? gap < wanted && wanted <= position : gap < wanted || wanted <= position;
    if (reachedStill) continue;
    slots_[gap] = slots_[position];
    slots_[position] = Slot{};
    gap = position;
  }
}
