/*
 * Lets listeners take over a link slot in turn through relay links that share one State: a relay
 * calls the listener's own link while it is set, else the link found in the slot. The destructor
 * clears own, so relays installed earlier fall through to what they found.
 */
#include "framework/OMLinkTakeover.h"

struct OMLinkTakeover::State {
  std::unique_ptr<OMLink> own;
  std::unique_ptr<OMLink> found;
};

namespace {

class RelayLink final : public OMLink {
 public:
  explicit RelayLink(std::shared_ptr<OMLinkTakeover::State> state) : state_(std::move(state)) {}

  // A copy is called: the call may end the listener, or the one it found.
  OMWord call(OMWord argument) override
  {
    // The call goes through a clone, so the destructor may clear own during the call without
    // freeing the link that is running.
    const std::unique_ptr<OMLink> link = cloneLink(next());
    return link ? link->call(argument) : 0;
  }
  OMWord call() override
  {
    const std::unique_ptr<OMLink> link = cloneLink(next());
    return link ? link->call() : 0;
  }
  std::unique_ptr<OMLink> clone() const override { return std::make_unique<RelayLink>(state_); }

  const OMLinkTakeover::State& state() const { return *state_; }

 private:
  const OMLink* next() const { return state_->own ? state_->own.get() : state_->found.get(); }

  std::shared_ptr<OMLinkTakeover::State> state_;
};

}  // namespace

OMLinkTakeover::OMLinkTakeover(const OMLink* found, const OMLink& own)
    : state_(std::make_shared<State>())
{
  state_->own = own.clone();
  state_->found = cloneLink(found);
}

OMLinkTakeover::~OMLinkTakeover()
{
  // State outlives this object through the relays that hold it, so they keep reaching found.
  state_->own.reset();
}

std::unique_ptr<OMLink> OMLinkTakeover::link() const
{
  return std::make_unique<RelayLink>(state_);
}

bool OMLinkTakeover::holds(const OMLink* installed) const
{
  const auto* relay = dynamic_cast<const RelayLink*>(installed);
  return relay && &relay->state() == state_.get();
}

const OMLink* OMLinkTakeover::found() const
{
  const OMLink* link = state_->found.get();
  // Skips relays whose listener has stopped, down to a live relay or a plain link.
  while (const auto* relay = dynamic_cast<const RelayLink*>(link)) {
    if (relay->state().own) break;
    link = relay->state().found.get();
  }
  return link;
}
