#pragma once

#include <cstdint>
#include <memory>

#include "framework/OMLink.h"
#include "framework/OMLinkTakeover.h"
#include "framework/OMPoint.h"
#include "framework/OMTask.h"
#include "trinkets/src/OMScriptableObject.h"

class OMTrinketWindow;

// The program's one event source: it takes over the main host's key link and turns keys, and
// a period without activity, into script events. It is never drawn. The key link it replaced
// goes back to the host when it is dropped, or, when another listener has taken the link over
// since, leads on from the link that listener keeps. A trinket host routes presses and moves to
// its trinkets, so on it "mouseDown" and "mouseMoved" stay silent and a press is no activity; the
// host's own press and move links stay with whoever set them.
class REvent : public OMScriptableObject {
 public:
  // The event source, made on the main host on first use.
  static REvent* instance();
  static REvent* existing() { return instance_.get(); }
  // The script factory: every creation hands out the one instance.
  static std::unique_ptr<OMScriptableObject> create();

  ~REvent() override;

  std::unique_ptr<OMScriptableObject> clone() const override { return nullptr; }
  void registerMembers() override;

  // The name "key" reads for a code, with the Ctrl fold when ctrl is set.
  static void keyName(std::uint32_t code, bool ctrl, char* out, std::size_t size);

  void setTimeOut(const char* text);
  int timeOut() const { return timeOut_; }
  bool hasTimeOutTask() const { return timeOutTask_ != nullptr; }
  bool isRunning() const { return isRunning_ != 0; }

 private:
  explicit REvent(OMTrinketWindow* host);
  void dropWhileHeld() override;
  // Gives the host its key link back and leaves the program's one place; once only.
  void leave();

  void onKey();
  OMWord checkTimeOut();
  void removeTimeOutTask();
  // Raises the event; false when the procedure it ran dropped this object.
  bool raiseAlive(const char* name);

  static OMWord keyLinkEntry(OMWord);

  OMWord cursorXMember(OMWord buffer);
  OMWord cursorYMember(OMWord buffer);
  OMWord keyMember(OMWord buffer);
  OMWord timeOutMember(OMWord text);
  OMWord resetTimeOutMember();
  OMWord pauseMember();
  OMWord startMember();

  OMRef<OMTrinketWindow> host_;
  std::unique_ptr<OMLinkTakeover> keyHold_;
  std::unique_ptr<OMTask> timeOutTask_;
  std::int32_t timeOut_ = 0;
  std::uint32_t lastActivityTime_ = 0;
  std::uint32_t keyCode_ = 0;
  bool hadKey_ = false;
  // Where the last counted press was: none is counted on a trinket host.
  OMPoint cursorPoint_;
  int isRunning_ = 0;
  bool left_ = false;

  static OMRef<REvent> instance_;
};
