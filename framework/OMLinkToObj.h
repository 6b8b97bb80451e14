#pragma once

#include <memory>
#include <type_traits>

#include "framework/OMLifetime.h"
#include "framework/OMLink.h"

// Binds a member function of T to a target object. A virtual member function runs the
// override of the target's own class. Once the target is dropped the link calls nothing, and
// while it calls, the target is held: a drop during the call frees it after the call returns.
template <typename T>
class OMLinkToObj final : public OMLink {
  static_assert(std::is_base_of_v<OMLifetime, T>, "a link's target must have a lifetime");

 public:
  using MemberFn = OMWord (T::*)();
  using MemberFnWithArg = OMWord (T::*)(OMWord);

  OMLinkToObj(T* target, MemberFn memberFn) : target_(target), memberFn_(memberFn)
  {
    bindLife();
  }
  OMLinkToObj(T* target, MemberFnWithArg memberFnWithArg, OMWord boundArgument)
      : OMLink(boundArgument), target_(target), memberFnWithArg_(memberFnWithArg)
  {
    bindLife();
  }

  OMWord call(OMWord argument) override { return invoke(argument); }
  OMWord call() override { return invoke(boundArgument()); }
  std::unique_ptr<OMLink> clone() const override
  {
    return std::unique_ptr<OMLink>(new OMLinkToObj(*this));
  }
  void setTarget(void* object) override
  {
    target_ = static_cast<T*>(object);
    bindLife();
  }
  void* target() const override { return target_; }

 private:
  OMLinkToObj(const OMLinkToObj&) = default;

  void bindLife() { life_ = target_ ? target_->life() : nullptr; }

  OMWord invoke(OMWord argument)
  {
    if (!life_ || !life_->reachable()) return 0;
    // The call may drop the target, and replace or delete this link: what it needs is on the
    // stack.
    T* const target = target_;
    const MemberFn memberFn = memberFn_;
    const MemberFnWithArg memberFnWithArg = memberFnWithArg_;
    const OMDispatchScope call;
    const OMKeepAlive hold(life_);
    if (memberFn) return (target->*memberFn)();
    if (memberFnWithArg) return (target->*memberFnWithArg)(argument);
    return 0;
  }

  T* target_ = nullptr;
  std::shared_ptr<OMLifetime::Life> life_;
  MemberFn memberFn_ = nullptr;
  MemberFnWithArg memberFnWithArg_ = nullptr;
};
