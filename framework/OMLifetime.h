#pragma once

#include <cstddef>
#include <memory>
#include <new>

// What every object that a link or a script can name has in common, so that two rules hold for
// all of them rather than for each class that remembered:
// - a link or reference whose object was dropped reaches nothing;
// - an object is not freed while its own code runs. Code that may run a script holds its object
//   (OMKeepAlive; every link call holds its target); a drop during the hold does at once what a
//   drop shows (dropWhileHeld), and the memory goes when the last hold ends. The held code asks
//   isDropped and stops.
// Whoever owns such an object (a variable, a container, a unique_ptr) drops it with a plain
// delete; the class's operator delete decides whether the memory can go now.
class OMLifetime {
 public:
  // Outlives the object for as long as anything refers to it.
  struct Life {
    OMLifetime* object;  // null once destroyed
    int holds = 0;
    // Dropped while held: destroyed when the last hold ends.
    bool waiting = false;
    bool destroying = false;
    // The object's own code may go on: it is not dropped and waiting for that code to return.
    // Its destructor's code goes on too, to its end.
    bool inUse() const { return object && !waiting; }
    // Links, events and references still reach the object: it is in use and not being taken
    // down by its destructor.
    bool reachable() const { return inUse() && !destroying; }
  };

  OMLifetime();
  // A copy is another object, with a life of its own.
  OMLifetime(const OMLifetime&);
  OMLifetime& operator=(const OMLifetime&) { return *this; }
  virtual ~OMLifetime();

  // Every delete of such an object comes here: while it is held, the object is dropped but kept.
  static void operator delete(OMLifetime* object, std::destroying_delete_t);
  // The allocation functions that go with it (the plain delete frees a construction that threw).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t /*size*/, void* place) noexcept { return place; }
  static void operator delete(void* memory);

  // True from the moment the object is dropped, while its memory waits for its code to return.
  bool isDropped() const { return !life_->inUse(); }
  const std::shared_ptr<Life>& life() const { return life_; }

 protected:
  // What the drop of a held object shows at once (it leaves the stage, halts, stops); the rest
  // of its destructor runs when the hold ends. Nothing by default.
  virtual void dropWhileHeld() {}

 private:
  friend class OMKeepAlive;
  static void destroy(OMLifetime* object);

  std::shared_ptr<Life> life_;
};

// Holds an object for the code that runs while it lives: a drop meanwhile keeps the memory
// until the hold ends. Null holds nothing and reads as dropped.
class OMKeepAlive {
 public:
  explicit OMKeepAlive(const OMLifetime* object);
  explicit OMKeepAlive(std::shared_ptr<OMLifetime::Life> life);
  ~OMKeepAlive();
  OMKeepAlive(const OMKeepAlive&) = delete;
  OMKeepAlive& operator=(const OMKeepAlive&) = delete;

  // The object went while held: only this hold keeps its memory, so touch nothing of it.
  bool dropped() const { return !life_ || !life_->inUse(); }

 private:
  std::shared_ptr<OMLifetime::Life> life_;
};

// A reference that does not own its object and reads null once the object was dropped.
template <typename T>
class OMRef {
 public:
  OMRef() = default;
  OMRef(T* object) : object_(object), life_(object ? object->life() : nullptr) {}

  T* get() const { return life_ && life_->reachable() ? object_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The object named, whether or not it still lives: for comparisons only.
  const void* address() const { return object_; }

 private:
  T* object_ = nullptr;
  std::shared_ptr<OMLifetime::Life> life_;
};
