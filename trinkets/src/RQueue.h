#pragma once

#include <memory>

#include "framework/OMTask.h"
#include "trinkets/src/ActionContainer.h"

// Runs its children one after another, for a number of rounds (-1: until halted). Each
// child's end starts the next inside that end, so that a queue of children that end at once
// ends inside its own start. What would never end so goes on at a later pass of the main loop:
// a round without end in which every child ended inside its own start, and a child that would
// start inside more than nestingLimit finishes nested in one another.
class RQueue : public ActionContainer {
 public:
  // Deep enough for any queue that content makes, shallow enough for the stack.
  static constexpr int nestingLimit = 100;

  RQueue(int repeatCount, int interruptible);
  RQueue(const RQueue& other);
  ~RQueue() override;

  // Script arguments: repeatCount, interruptible (absent: 1, 1).
  static std::unique_ptr<OMScriptableObject> create();

  void registerMembers() override;
  void halt() override;
  int isInterruptible() const override;
  void pause() override;
  void resume() override;
  void start() override;
  void childFinished() override;

  int repeatCount() const { return repeatCount_; }
  // 0 is taken as 1.
  void setRepeatCount(int repeatCount);
  int rounds() const { return rounds_; }
  Action* currentChild() const { return current_.get(); }
  // Halts, then removes every child when none is left running.
  void clear();

 protected:
  std::unique_ptr<Action> copy() const override { return copyContainer(*this); }

 private:
  // Starts the child at the cursor, or leaves it to a later pass when the finishes in
  // progress are nested too deeply.
  void startAtCursor();
  void startCurrentChild();
  // Moves the cursor on, into a new round after the last child while rounds remain; false
  // when the queue has run all its rounds.
  bool moveToNextChild();
  void awaitNextPass();
  OMWord startAwaitedChild();
  void dropAwaitedStart();
  Action* childAfter(Action* child);
  void onRemove(Action* child) override;
  OMWord setRepeatCountMember(OMWord text);
  OMWord getRepeatCount(OMWord buffer);
  OMWord clearMember();

  int rounds_ = 0;
  int repeatCount_;
  // The child at the queue's cursor, or none. Kept as the child itself, not as a list
  // position, so that removing children never leaves it pointing at a freed element.
  OMRef<Action> current_;
  // Whether every child of the running round so far ended inside its own start.
  bool roundAtOnce_ = false;
  // The child at the cursor waits for the task's pass to start.
  bool startDue_ = false;
  std::unique_ptr<OMTask> nextStart_;
};
