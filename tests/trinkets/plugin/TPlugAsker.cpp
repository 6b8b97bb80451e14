#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/OMLinkToObj.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

// What the library's static initialisers learn about modules while the library loads, as a
// library on Windows may ask in its start-up: its own handle, file and resources, and an
// object of a class of another plug-in library, which loads that library meanwhile.
std::string askWhileLoading()
{
  HMODULE self = GetModuleHandleA("TPlugAsker.qzl");
  char path[MAX_PATH] = "";
  GetModuleFileNameA(self, path, sizeof path);
  const char* base = std::strrchr(path, '\\');
  std::string answers = std::string(self ? "handle" : "no handle") + "; " + (base ? base + 1 : "");
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(1), "TEXT");
  const char* text = found ? static_cast<const char*>(LockResource(LoadResource(self, found))) : "";
  answers += std::string("; ") + (text ? text : "");
  std::unique_ptr<OMScriptableObject> thing =
      createTrinketByName("TPlugThing", "5", scriptArgTerminator);
  answers += std::string("; thing ") + (thing ? thing->getProperty("weight") : "none");
  return answers;
}

const std::string answers = askWhileLoading();

// Its class gives scripts those answers, and the argument it was made with.
class TPlugAsker final : public OMScriptableObject {
 public:
  explicit TPlugAsker(std::string argument) : argument_(std::move(argument)) {}

  std::unique_ptr<OMScriptableObject> clone() const override
  {
    auto copy = std::make_unique<TPlugAsker>(*this);
    copyMembers(copy.get());
    return copy;
  }

  void registerMembers() override
  {
    OMLinkToObj<TPlugAsker> getter(this, &TPlugAsker::getAnswers, 0);
    addProperty("answers", nullptr, &getter);
  }

  static std::unique_ptr<OMScriptableObject> create()
  {
    return std::make_unique<TPlugAsker>(popScriptArg());
  }

 private:
  OMWord getAnswers(OMWord buffer)
  {
    std::snprintf(reinterpret_cast<char*>(buffer), OMScriptableObject::resultBufferSize,
                  "%s; made with %s", answers.c_str(), argument_.c_str());
    return 1;
  }

  std::string argument_;
};

TrinketRecord record("TPlugAsker", &TPlugAsker::create);

}  // namespace
