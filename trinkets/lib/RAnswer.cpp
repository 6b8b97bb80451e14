/*
 * Implements a draggable answer trinket. The constructor binds the trinket's mouse-down,
 * double-click and mouse-up hooks to pickUp and drop. Those set the held flag and either run a
 * script handler or raise an event, then call a notify link with the answer. The sound defaults,
 * the sound player and stopper, and the cursors live in one function-local struct shared by every
 * answer. The three default sounds are copied into each answer when it is built, so the
 * SetAnswer…Sound functions affect only answers created afterwards. The script properties and
 * getAnswerProperty/setAnswerProperty read and write the same margins, home, hot point, sounds and
 * answer data. setContainer tracks membership and raises events as it changes.
 */
#include "trinkets/lib/RAnswer.h"

#include <cstdio>
#include <cstdlib>

#include "framework/OMEdition.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMLinkToObj.h"
#include "trinkets/lib/RContainer.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

using Link = OMLinkToObj<RAnswer>;

// Class-wide settings for every RAnswer; the three sounds only seed each new answer's own sound
// fields.
struct AnswerDefaults {
  std::int16_t goHomeSound = 0;
  std::int16_t pickUpSound = 0;
  std::int16_t snapSound = 0;
  RAnswer::SoundPlayer player = nullptr;
  RAnswer::SoundStopper stopper = nullptr;
  // None: the trinkets' defaults of the moment.
  OMCursor* trackingCursor = nullptr;
  OMCursor* hoverCursor = nullptr;
};

// A function-local static is built on first use, so it never depends on the order in which other
// files' statics are initialised.
AnswerDefaults& defaults()
{
  static AnswerDefaults state;
  return state;
}

// Null text counts as 0; anything else goes through readDecimalInteger.
int numberOf(const char* text)
{
  return text ? readDecimalInteger(text) : 0;
}

// Script members hand their argument over as an OMWord that holds a char pointer.
int numberOf(OMWord text)
{
  return numberOf(reinterpret_cast<const char*>(text));
}

// There is one instantiation per default-sound field. It pops the script's single argument and
// narrows it to 16 bits.
template <std::int16_t AnswerDefaults::*Field>
OMWord setDefaultSound(OMWord)
{
  defaults().*Field = static_cast<std::int16_t>(numberOf(popScriptArg()));
  return 0;
}

}  // namespace

// The default sounds are copied here, so later changes to the defaults leave this answer
// unchanged.
RAnswer::RAnswer(const OMPoint& home, int z)
    : OMMultiTrinket(OMTrinketWindow::mainHost(), 2),
      home_(home),
      homeZ_(z),
      goHomeSound_(defaults().goHomeSound),
      pickUpSound_(defaults().pickUpSound),
      snapSound_(defaults().snapSound)
{
  setZ(z);
  setConfined(0);
  // Mouse-down and double-click both pick the answer up; mouse-up drops it.
  const Link pick(this, &RAnswer::pickUpHook), drop(this, &RAnswer::dropHook);
  setMouseDownHook(&pick);
  setDoubleClickHook(&pick);
  setMouseUpHook(&drop);
  const AnswerDefaults& d = defaults();
  // A null class default falls back to the trinket-wide cursor in force at construction.
  setTrackingCursor(d.trackingCursor ? d.trackingCursor : OMTrinket::defaultTrackingCursor());
  setHoverCursor(d.hoverCursor ? d.hoverCursor : OMTrinket::defaultHoverCursor());
}

// The links are deep-cloned so the copy owns its handlers. container_ is not copied, so a copy
// starts outside any container even if the original was used.
RAnswer::RAnswer(const RAnswer& other)
    : OMMultiTrinket(other),
      home_(other.home_),
      held_(other.held_),
      usingHotPoint_(other.usingHotPoint_),
      attribute_(other.attribute_),
      extraBottom_(other.extraBottom_),
      extraLeft_(other.extraLeft_),
      extraRight_(other.extraRight_),
      extraTop_(other.extraTop_),
      homeZ_(other.homeZ_),
      value_(other.value_),
      dropHandler_(other.dropHandler_ ? other.dropHandler_->clone() : nullptr),
      pickUpHandler_(other.pickUpHandler_ ? other.pickUpHandler_->clone() : nullptr),
      dropNotify_(other.dropNotify_ ? other.dropNotify_->clone() : nullptr),
      pickUpNotify_(other.pickUpNotify_ ? other.pickUpNotify_->clone() : nullptr),
      answerHotPoint_(other.answerHotPoint_),
      goHomeSound_(other.goHomeSound_),
      pickUpSound_(other.pickUpSound_),
      snapSound_(other.snapSound_)
{
  // The copied hooks would call the original.
  const Link pick(this, &RAnswer::pickUpHook), drop(this, &RAnswer::dropHook);
  setMouseDownHook(&pick);
  setDoubleClickHook(&pick);
  setMouseUpHook(&drop);
}

RAnswer::~RAnswer() = default;

void RAnswer::registerMembers()
{
  OMMultiTrinket::registerMembers();
  // The game edition registers attribute, hot point, isUsingHotPoint and value here; the
  // assessment edition skips all four.
  const bool game = !OMEdition::isAssessment();
  if (game) addAttributeProperty();
  addProperty("extraBottom", Link(this, &RAnswer::setDistance<&RAnswer::extraBottom_>, 0),
              Link(this, &RAnswer::getInt<&RAnswer::extraBottom_>, 0));
  addProperty("extraLeft", Link(this, &RAnswer::setDistance<&RAnswer::extraLeft_>, 0),
              Link(this, &RAnswer::getInt<&RAnswer::extraLeft_>, 0));
  addProperty("extraRight", Link(this, &RAnswer::setDistance<&RAnswer::extraRight_>, 0),
              Link(this, &RAnswer::getInt<&RAnswer::extraRight_>, 0));
  addProperty("extraTop", Link(this, &RAnswer::setDistance<&RAnswer::extraTop_>, 0),
              Link(this, &RAnswer::getInt<&RAnswer::extraTop_>, 0));
  addProperty("goHomeSound", Link(this, &RAnswer::setSound<&RAnswer::goHomeSound_>, 0),
              Link(this, &RAnswer::getSound<&RAnswer::goHomeSound_>, 0));
  addProperty("homeX", Link(this, &RAnswer::setHomeX, 0), Link(this, &RAnswer::getHomeX, 0));
  addProperty("homeY", Link(this, &RAnswer::setHomeY, 0), Link(this, &RAnswer::getHomeY, 0));
  if (game) addHotPointProperties();
  // There is no setter, so isUsed is read-only and follows container membership.
  addProperty("isUsed", nullptr, Link(this, &RAnswer::getIsUsed, 0));
  if (game) addUsingHotPointProperty();
  addProperty("pickUpSound", Link(this, &RAnswer::setSound<&RAnswer::pickUpSound_>, 0),
              Link(this, &RAnswer::getSound<&RAnswer::pickUpSound_>, 0));
  addProperty("snapSound", Link(this, &RAnswer::setSound<&RAnswer::snapSound_>, 0),
              Link(this, &RAnswer::getSound<&RAnswer::snapSound_>, 0));
  if (game) addValueProperty();
  // These are the events raised by report (dropped, pickedUp) and by setContainer.
  for (const char* event : {"addedToContainer", "dropped", "pickedUp", "removedFromContainer"})
    addEvent(event);
}

void RAnswer::addAttributeProperty()
{
  addProperty("attribute", Link(this, &RAnswer::setAttributeMember, 0),
              Link(this, &RAnswer::getAttributeMember, 0));
}

void RAnswer::addHotPointProperties()
{
  addProperty("hotPointX", Link(this, &RAnswer::setHotPointX, 0),
              Link(this, &RAnswer::getHotPointX, 0));
  addProperty("hotPointY", Link(this, &RAnswer::setHotPointY, 0),
              Link(this, &RAnswer::getHotPointY, 0));
}

void RAnswer::addUsingHotPointProperty()
{
  addProperty("isUsingHotPoint", Link(this, &RAnswer::setInt<&RAnswer::usingHotPoint_>, 0),
              Link(this, &RAnswer::getInt<&RAnswer::usingHotPoint_>, 0));
}

void RAnswer::addValueProperty()
{
  addProperty("value", Link(this, &RAnswer::setInt<&RAnswer::value_>, 0),
              Link(this, &RAnswer::getInt<&RAnswer::value_>, 0));
}

// Class-wide state.

void RAnswer::registerGlobalFunctions()
{
  // These functions change only the class defaults, never existing answers.
  const OMLinkToFct goHome(&setDefaultSound<&AnswerDefaults::goHomeSound>);
  const OMLinkToFct pickUp(&setDefaultSound<&AnswerDefaults::pickUpSound>);
  const OMLinkToFct snap(&setDefaultSound<&AnswerDefaults::snapSound>);
  registerScriptFunction("SetAnswerGoHomeSound", &goHome);
  registerScriptFunction("SetAnswerPickUpSound", &pickUp);
  registerScriptFunction("SetAnswerSnapSound", &snap);
}

void RAnswer::setSoundPlayer(SoundPlayer player)
{
  defaults().player = player;
}

void RAnswer::setSoundStopper(SoundStopper stopper)
{
  defaults().stopper = stopper;
}

RAnswer::SoundPlayer RAnswer::soundPlayer()
{
  return defaults().player;
}

void RAnswer::setDefaultTrackingCursor(OMCursor* cursor)
{
  defaults().trackingCursor = cursor;
}

void RAnswer::setDefaultHoverCursor(OMCursor* cursor)
{
  defaults().hoverCursor = cursor;
}

void RAnswer::playSound(int id) const
{
  // The assessment edition marks "no sound" with -1, the game with 0.
  const int none = OMEdition::isAssessment() ? -1 : 0;
  // The answer is also silent when no player has been installed.
  if (id == none || !defaults().player) return;
  // The player gets no completion link and a last argument of 0, and the returned handle is
  // discarded.
  defaults().player(static_cast<std::uint16_t>(id), nullptr, 0);
}

// Drag.

void RAnswer::pickUp()
{
  // held_ is set before reporting, so a goHome called from the pick-up handler does nothing.
  held_ = 1;
  playSound(pickUpSound_);
  report(pickUpHandler_, "pickedUp", pickUpNotify_);
}

void RAnswer::drop()
{
  // held_ is cleared before reporting, so a drop handler or notify link can send the answer home.
  held_ = 0;
  report(dropHandler_, "dropped", dropNotify_);
}

void RAnswer::report(const std::unique_ptr<OMLink>& handler, const char* event,
                     const std::unique_ptr<OMLink>& notify)
{
  // A handler replaces the event rather than adding to it: exactly one of the two runs.
  if (handler) {
    handler->call();
  } else {
    raise(event);
  }
  // The notify link receives the answer itself as its argument.
  if (!isDropped() && notify) notify->call(reinterpret_cast<OMWord>(this));
}

OMWord RAnswer::pickUpHook()
{
  pickUp();
  return 1;
}

OMWord RAnswer::dropHook()
{
  drop();
  return 1;
}

void RAnswer::goHome()
{
  // Only answers that are not held go home. Otherwise the answer takes its home position, its home
  // depth and the go-home sound.
  if (held_) return;
  moveTo(home_.x, home_.y);
  setZ(homeZ_);
  playSound(goHomeSound_);
}

void RAnswer::moveTo(int x, int y)
{
  // This turns an absolute target into an offset from the current top-left. An answer at (10,20)
  // moved to (50,25) is offset by (40,5).
  int dx = x - rect().left(), dy = y - rect().top();
  offset(dx, dy);
}

OMRect RAnswer::dropRect() const
{
  const OMRect r = rect();
  // Margins shrink the rect inward. Rect (0,0,100,60) with extraLeft 10 and extraRight 5 gives
  // left 10 and right 95.
  return OMRect(r.left() + extraLeft_, r.top() + extraTop_, r.right() - extraRight_,
                r.bottom() - extraBottom_);
}

OMPoint RAnswer::hotPointOnStage() const
{
  // The hot point is stored relative to the top-left. (4,6) on an answer at (100,50) gives
  // (104,56).
  return OMPoint(answerHotPoint_.x + rect().left(), answerHotPoint_.y + rect().top());
}

void RAnswer::centreOn(const OMRect& target)
{
  const OMRect d = dropRect();
  // This centres the drop rect, not the whole rect, then subtracts the margin to place the rect.
  // Take a target at left 200 with width 80, a drop width of 40 and extraLeft 10. x = 200 + 20 -
  // 10 = 210, so the drop rect spans 220..260 around the target's centre of 240.
  moveTo(target.left() + (target.width() - d.width()) / 2 - extraLeft_,
         target.top() + (target.height() - d.height()) / 2 - extraTop_);
  // The snap sound plays on every centring.
  playSound(snapSound_);
}

void RAnswer::setMargins(int left, int top, int right, int bottom)
{
  extraLeft_ = left;
  extraTop_ = top;
  extraRight_ = right;
  extraBottom_ = bottom;
}

void RAnswer::anchor()
{
  // An anchored answer can neither be dragged nor respond to the mouse; unanchor restores both.
  setMovable(0);
  setTouchy(0);
}

void RAnswer::unanchor()
{
  setMovable(1);
  setTouchy(1);
}

// Containers.

RContainer* RAnswer::container() const
{
  return container_.get();
}

void RAnswer::setContainer(RContainer* container)
{
  RContainer* current = this->container();
  // Setting the same container again raises nothing.
  if (container == current) return;
  // A handler may drop the answer: it then raises nothing more.
  if (current) raise("removedFromContainer");
  if (container) raise("addedToContainer");
  // The new container is stored only after both events, so handlers still see the old one through
  // container().
  container_ = OMRef<RContainer>(container);
}

// Links.

void RAnswer::setDropHandler(const OMLink* link)
{
  // The drop and pick-up handlers replace the event in report; the notify links run after it.
  OMScriptableObjectProperty::replaceLink(dropHandler_, link);
}

void RAnswer::setPickUpHandler(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(pickUpHandler_, link);
}

void RAnswer::setDropNotify(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(dropNotify_, link);
}

void RAnswer::setPickUpNotify(const OMLink* link)
{
  OMScriptableObjectProperty::replaceLink(pickUpNotify_, link);
}

// Properties by name, for the containers that compare them.

std::string RAnswer::getAnswerProperty(const char* name) const
{
  // A null name acts as empty. Unknown names return "", and numbers come back as decimal text.
  const std::string key = name ? name : "";
  if (key == "isUsingHotPoint") return std::to_string(usingHotPoint_);
  if (key == "hotPointX") return std::to_string(answerHotPoint_.x);
  if (key == "hotPointY") return std::to_string(answerHotPoint_.y);
  if (key == "value") return std::to_string(value_);
  if (key == "attribute") return attribute_;
  // A null user-data string reads as "".
  if (key == "userData") return userData() ? userData() : "";
  return "";
}

// Unknown names are ignored. Hot-point values are clamped like the script setters, while
// isUsingHotPoint and value are stored unclamped.
void RAnswer::setAnswerProperty(const char* name, const char* text)
{
  const std::string key = name ? name : "";
  if (key == "isUsingHotPoint") usingHotPoint_ = numberOf(text);
  if (key == "hotPointX") answerHotPoint_.x = clampCoordinate(numberOf(text));
  if (key == "hotPointY") answerHotPoint_.y = clampCoordinate(numberOf(text));
  if (key == "value") value_ = numberOf(text);
  // setAttributeText turns null into an empty attribute.
  if (key == "attribute") setAttributeText(text);
  if (key == "userData") setUserData(text ? text : "");
}

// Script members.

template <int RAnswer::*Field>
OMWord RAnswer::getInt(OMWord buffer)
{
  return writeNumber(buffer, this->*Field);
}

template <int RAnswer::*Field>
OMWord RAnswer::setInt(OMWord text)
{
  this->*Field = numberOf(text);
  return 1;
}

template <int RAnswer::*Field>
OMWord RAnswer::setDistance(OMWord text)
{
  // Unlike setInt, the parsed number is held to the coordinate range.
  this->*Field = clampCoordinate(numberOf(text));
  return 1;
}

template <std::int16_t RAnswer::*Field>
OMWord RAnswer::getSound(OMWord buffer)
{
  return writeNumber(buffer, this->*Field);
}

template <std::int16_t RAnswer::*Field>
OMWord RAnswer::setSound(OMWord text)
{
  // The parsed number is narrowed to 16 bits to fit the sound fields.
  this->*Field = static_cast<std::int16_t>(numberOf(text));
  return 1;
}

OMWord RAnswer::getAttributeMember(OMWord buffer)
{
  return writeText(buffer, attribute_.c_str());
}

OMWord RAnswer::setAttributeMember(OMWord text)
{
  setAttributeText(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RAnswer::getHomeX(OMWord buffer)
{
  return writeNumber(buffer, home_.x);
}

OMWord RAnswer::setHomeX(OMWord text)
{
  // This moves the answer horizontally to the new home at once, keeping its current top, even
  // while held.
  home_.x = clampCoordinate(numberOf(text));
  moveTo(home_.x, rect().top());
  return 1;
}

OMWord RAnswer::getHomeY(OMWord buffer)
{
  return writeNumber(buffer, home_.y);
}

OMWord RAnswer::setHomeY(OMWord text)
{
  home_.y = clampCoordinate(numberOf(text));
  moveTo(rect().left(), home_.y);
  return 1;
}

OMWord RAnswer::getHotPointX(OMWord buffer)
{
  // The getters report stage coordinates while the setters take values relative to the answer.
  // Writing back a value just read therefore adds the answer's position.
  return writeNumber(buffer, hotPointOnStage().x);
}

OMWord RAnswer::setHotPointX(OMWord text)
{
  answerHotPoint_.x = clampCoordinate(numberOf(text));
  return 1;
}

OMWord RAnswer::getHotPointY(OMWord buffer)
{
  return writeNumber(buffer, hotPointOnStage().y);
}

OMWord RAnswer::setHotPointY(OMWord text)
{
  answerHotPoint_.y = clampCoordinate(numberOf(text));
  return 1;
}

OMWord RAnswer::getIsUsed(OMWord buffer)
{
  // True while the answer sits in a container.
  return writeNumber(buffer, isUsed() ? 1 : 0);
}
