#pragma once

#include <memory>

#include "framework/OMLink.h"
#include "trinkets/src/OMTrinket.h"

class RAnimation;

// The racing quiz's horn, the child's answer button: pressed by a click, Space or Enter, it
// shows the press for 30 ticks and tells the game; while enabled it blinks. Its stall
// sequence plays when the car runs out of fuel and then tells the game the race is over.
//
// A new frame moves the picture, and making or deleting one changes the trinket under the
// pointer: a script's hover handler may drop the game, and the horn with it, at any of these.
// Nothing of the horn is touched after one that did.
class QvKHorn : public OMTrinket {
 public:
  // Frames of the horn picture.
  enum Frame { idleFrame = 1, litFrame = 2, pressedFrame = 3, pressedLitFrame = 4 };

  QvKHorn(OMTrinketWindow* host, const OMLink* soundLink, const OMLink* gameOverLink,
          const OMLink* pressLink);
  ~QvKHorn() override;

  void press();
  void enable();
  void disable();
  void stall();
  // Ends a stall sequence without telling the game: the horn shows again, as after one.
  void cancelStall();
  // A paused horn holds its stall sequence, its press and its blinking where they are.
  void setPaused(bool paused) { paused_ = paused; }
  bool isEnabled() const { return enabled_; }
  bool isStalling() const { return stallStep_ != 0; }
  int shownFrame() const { return frame_; }

  std::unique_ptr<OMScriptableObject> clone() const override { return nullptr; }
  void registerMembers() override {}
  void tick() override;
  void paint() override {}
  void onMouseDown() override;
  void onKeyDown() override;

 protected:
  // The pictures leave the stage with the horn.
  void dropWhileHeld() override;

 private:
  void showFrame(int frame);
  // One step of the stall sequence; false when it has ended (the game was told).
  bool stepStall(long now);

  std::unique_ptr<RAnimation> picture_;
  std::unique_ptr<RAnimation> stallPicture_;
  std::unique_ptr<OMLink> soundLink_, gameOverLink_, pressLink_;
  int frame_ = idleFrame;
  bool enabled_ = false;
  bool pressShown_ = false;
  bool paused_ = false;
  long pressEnd_ = 0;
  long nextBlink_ = 0;
  // 0 none; 1 forward, 2 holding, 3 back.
  int stallStep_ = 0;
  int stallFrame_ = 0;
  long nextStall_ = 0;
};
