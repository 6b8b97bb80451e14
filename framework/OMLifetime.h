#pragma once

#include <cstddef>
#include <memory>
#include <new>

// What every object that a link or a script can name has in common, so that two rules hold for
// all of them rather than for each class that remembered:
// - a link or reference whose object was dropped reaches nothing;
// - no object's memory goes while engine code that may touch it is on the stack. Inside a
//   dispatch (a pass of the main loop, a link's call, a call the interpreter makes on an
//   object) a drop does at once what a drop shows (dropWhileHeld) and the memory goes when
//   the dispatch has returned to a level that holds nothing of it: the end of the pass, or at
//   once in a statement of a script run straight from the pass. Code that goes on after a call
//   that may run a script asks isDropped and starts nothing new.
// Whoever owns such an object (a variable, a container, a unique_ptr) drops it with a plain
// delete; the class's operator delete decides whether the memory can go now.
class OMLifetime {
 public:
  // Outlives the object for as long as anything refers to it.
  struct Life {
    OMLifetime* object;  // null once destroyed
    int holds = 0;
    // Dropped, its memory waiting for the code that may touch it to return.
    bool waiting = false;
    // Waiting in the dispatch's list of drops (not an owner's part dropped in place).
    bool pooled = false;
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

  // An object its owner keeps until the owner goes, shown dropped now: it does what a drop
  // shows and reads as dropped; the owner's delete later frees it. For the parts of an object
  // whose own drop waits.
  static void dropInPlace(OMLifetime* object);

 protected:
  // What the drop of an object whose memory waits shows at once (it leaves the stage, halts,
  // stops); the rest of its destructor runs when the dispatch or hold lets it go. Nothing by
  // default.
  virtual void dropWhileHeld() {}

 private:
  friend class OMKeepAlive;
  friend class OMDispatchScope;
  static void destroy(OMLifetime* object);
  // Frees what was dropped and is held by nothing, once the dispatch allows.
  static void collect();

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

// Engine code is running on behalf of some object: drops wait until it returns. The pass of the
// main loop opens one around all it does, a link's call and the interpreter's calls on objects
// open one each.
class OMDispatchScope {
 public:
  OMDispatchScope();
  ~OMDispatchScope();
  OMDispatchScope(const OMDispatchScope&) = delete;
  OMDispatchScope& operator=(const OMDispatchScope&) = delete;

  // Statements of a script run straight from the outermost pass hold nothing that a drop can
  // take: while this lives there, a drop at that level frees at once, as outside any dispatch.
  class SafeLevel {
   public:
    SafeLevel();
    ~SafeLevel();
    SafeLevel(const SafeLevel&) = delete;
    SafeLevel& operator=(const SafeLevel&) = delete;

   private:
    int saved_;
  };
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
