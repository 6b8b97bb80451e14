#pragma once

#include <cstdint>
#include <memory>

#include "framework/OMLinkTakeover.h"
#include "framework/OMWord.h"
#include "trinkets/src/OMScriptableObject.h"

class OMWindow;

// Gives scripts the keys typed on the stage: "keyPressed" for every key, and "key" names the
// last one. While it exists it holds the stage's key link; objects made one after another
// (and the event source) chain, each keeping the link it found, and leave in any order.
class RKbdInp : public OMScriptableObject {
 public:
  RKbdInp();
  RKbdInp(const RKbdInp& other);
  ~RKbdInp() override;

  static std::unique_ptr<OMScriptableObject> create();
  // The window whose keys the objects take (the stage), or null.
  static void setListenWindow(OMWindow* window);

  std::unique_ptr<OMScriptableObject> clone() const override;
  void registerMembers() override;

  // The name of a key code, with "Ctrl-" when Ctrl was held.
  static void keyName(std::uint32_t code, bool control, char* buffer, std::size_t size);

 protected:
  // The object stops listening at once.
  void dropWhileHeld() override;

 private:
  void listen();
  // Gives the stage back what it found when it holds this one's link; once only.
  void stopListening();
  OMWord keyArrived();
  OMWord keyText(OMWord buffer);

  std::unique_ptr<OMLinkTakeover> hold_;
  std::uint32_t code_ = 0;
  bool control_ = false;
};
