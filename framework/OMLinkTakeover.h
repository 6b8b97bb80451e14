#pragma once

#include <memory>

#include "framework/OMLink.h"

// A listener's hold on a window's link slot that others take over in turn. The link it
// installs calls the listener while it listens and, once it has stopped, the link it found
// there: a listener made later keeps a copy of that link to give back, so listeners may stop
// in any order without cutting off those made before or after them.
class OMLinkTakeover {
 public:
  // `found` is the slot's link now (null for none); `own` is called while this one listens.
  OMLinkTakeover(const OMLink* found, const OMLink& own);
  // Stops listening: the installed link and its copies go on to the link found.
  ~OMLinkTakeover();
  OMLinkTakeover(const OMLinkTakeover&) = delete;
  OMLinkTakeover& operator=(const OMLinkTakeover&) = delete;

  // The link to install in the slot.
  std::unique_ptr<OMLink> link() const;
  // Whether the slot holds this one's link.
  bool holds(const OMLink* installed) const;
  // What the slot gets back: the link found, past those of listeners that have stopped.
  const OMLink* found() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};
