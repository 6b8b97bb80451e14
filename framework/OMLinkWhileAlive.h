#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "framework/OMLink.h"

// A link that calls through only while every object it names still lives: its target, and
// whatever its bound word stands for. Holders clone links freely (a copied object takes its
// original's), so a clone may outlive what the link was made for.
class OMLinkWhileAlive final : public OMLink {
 public:
  OMLinkWhileAlive(const OMLink& link, std::vector<std::weak_ptr<int>> lives)
      : OMLink(link.boundArgument()), link_(link.clone()), lives_(std::move(lives))
  {
  }

  OMWord call(OMWord argument) override { return alive() ? link_->call(argument) : 0; }
  OMWord call() override { return alive() ? link_->call() : 0; }
  std::unique_ptr<OMLink> clone() const override
  {
    return std::make_unique<OMLinkWhileAlive>(*link_, lives_);
  }
  void setTarget(void* object) override { link_->setTarget(object); }
  void* target() const override { return link_->target(); }

 private:
  bool alive() const
  {
    return std::none_of(lives_.begin(), lives_.end(),
                        [](const std::weak_ptr<int>& life) { return life.expired(); });
  }

  std::unique_ptr<OMLink> link_;
  std::vector<std::weak_ptr<int>> lives_;
};
