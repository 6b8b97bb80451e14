/*
 * Ties a later service report to one action through a shared token: the link finishes the action
 * only while the token still names it.
 */
#include "trinkets/src/ActionCompletion.h"

#include "trinkets/src/Action.h"

namespace {

class TokenLink final : public OMLink {
 public:
  explicit TokenLink(std::shared_ptr<OMRef<Action>> token) : token_(std::move(token)) {}

  OMWord call(OMWord) override { return call(); }
  OMWord call() override
  {
    Action* action = token_->get();
    if (!action) return 0;
    *token_ = nullptr;
    // The token was emptied first, so a clone called during finish returns 0.
    action->finish();
    return 1;
  }
  std::unique_ptr<OMLink> clone() const override { return std::make_unique<TokenLink>(token_); }

 private:
  std::shared_ptr<OMRef<Action>> token_;
};

}  // namespace

ActionCompletion::ActionCompletion(Action* action) : action_(action) {}

std::unique_ptr<OMLink> ActionCompletion::arm()
{
  // Old links lose the action.
  disarm();
  token_ = std::make_shared<OMRef<Action>>(action_);
  return std::make_unique<TokenLink>(token_);
}

void ActionCompletion::disarm()
{
  if (token_) *token_ = nullptr;
  token_.reset();
}
