#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "framework/OMLifetime.h"
#include "framework/OMLink.h"

// A link whose bound word names other objects than its target: it calls through only while
// they all live, and holds them while it calls. Holders clone links freely (a copied object
// takes its original's), so a clone may outlive what the word names. The target itself is the
// wrapped link's to check.
class OMLinkWhileAlive final : public OMLink {
 public:
  using Lives = std::vector<std::shared_ptr<OMLifetime::Life>>;

  OMLinkWhileAlive(const OMLink& link, Lives lives)
      : OMLink(link.boundArgument()), link_(link.clone()), lives_(std::move(lives))
  {
  }

  OMWord call(OMWord argument) override
  {
    const Holds holds(lives_);
    return holds.allAlive() ? link_->call(argument) : 0;
  }
  OMWord call() override
  {
    const Holds holds(lives_);
    return holds.allAlive() ? link_->call() : 0;
  }
  std::unique_ptr<OMLink> clone() const override
  {
    return std::make_unique<OMLinkWhileAlive>(*link_, lives_);
  }
  void setTarget(void* object) override { link_->setTarget(object); }
  void* target() const override { return link_->target(); }

 private:
  // One hold for each object named, for the length of a call.
  class Holds {
   public:
    explicit Holds(const Lives& lives)
    {
      holds_.reserve(lives.size());
      for (const auto& life : lives)
        holds_.push_back(std::make_unique<OMKeepAlive>(life));
    }
    bool allAlive() const
    {
      return std::none_of(holds_.begin(), holds_.end(),
                          [](const std::unique_ptr<OMKeepAlive>& hold) { return hold->dropped(); });
    }

   private:
    std::vector<std::unique_ptr<OMKeepAlive>> holds_;
  };

  std::unique_ptr<OMLink> link_;
  Lives lives_;
};
