#pragma once

#include <memory>
#include <utility>

#include "framework/OMLifetime.h"
#include "framework/OMLink.h"

// A link whose bound word names another object than its target: it calls through only while
// that object lives, and holds it while it calls. Holders clone links freely (a copied object
// takes its original's), so a clone may outlive what the word names. The target itself is the
// wrapped link's to check.
class OMLinkWhileAlive final : public OMLink {
 public:
  OMLinkWhileAlive(const OMLink& link, std::shared_ptr<OMLifetime::Life> named)
      : OMLink(link.boundArgument()), link_(link.clone()), named_(std::move(named))
  {
  }

  OMWord call(OMWord argument) override
  {
    const OMDispatchScope call;
    const OMKeepAlive hold(named_);
    return hold.dropped() ? 0 : link_->call(argument);
  }
  OMWord call() override
  {
    const OMDispatchScope call;
    const OMKeepAlive hold(named_);
    return hold.dropped() ? 0 : link_->call();
  }
  std::unique_ptr<OMLink> clone() const override
  {
    return std::make_unique<OMLinkWhileAlive>(*link_, named_);
  }
  void setTarget(void* object) override { link_->setTarget(object); }
  void* target() const override { return link_->target(); }

 private:
  std::unique_ptr<OMLink> link_;
  std::shared_ptr<OMLifetime::Life> named_;
};
