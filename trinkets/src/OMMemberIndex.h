#pragma once

#include <array>
#include <cstddef>
#include <vector>

class OMScriptableObjectProperty;

// The members of one object by name, so that finding one does not walk the object's list.
// It owns nothing: the list owns the entries and keeps their order. Names are unique within
// an object and compared exactly, case-sensitively.
class OMMemberIndex {
 public:
  OMMemberIndex() = default;
  // The slots may lie inside the index itself.
  OMMemberIndex(const OMMemberIndex&) = delete;
  OMMemberIndex& operator=(const OMMemberIndex&) = delete;

  OMScriptableObjectProperty* find(const char* name) const;
  // The entry's name must not be in the index yet.
  void add(OMScriptableObjectProperty* entry);
  void remove(const OMScriptableObjectProperty* entry);
  void clear();

 private:
  // An open hash table with linear probing; a slot without an entry is free.
  struct Slot {
    std::size_t hash;
    OMScriptableObjectProperty* entry;
  };
  // Small classes keep their members in these slots, without an allocation of their own.
  static constexpr std::size_t inlineSize = 16;

  static std::size_t hashOf(const char* name);
  std::size_t home(std::size_t hash) const { return hash & (size_ - 1); }
  std::size_t next(std::size_t position) const { return (position + 1) & (size_ - 1); }
  void place(const Slot& slot);
  // Moves the entries to a larger table when one more would fill more than three quarters.
  void growForOneMore();
  // Closes the gap a removal leaves, so that every probe still reaches its entry.
  void closeGap(std::size_t gap);

  std::array<Slot, inlineSize> inline_{};
  std::vector<Slot> grown_;
  Slot* slots_ = inline_.data();   // the inline slots, or the grown ones
  std::size_t size_ = inlineSize;  // a power of two
  std::size_t count_ = 0;
};
