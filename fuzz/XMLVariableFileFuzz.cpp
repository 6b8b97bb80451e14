// A variable file as scripts use it: loaded from a mutated file, written and loaded again, what
// the first load read is all there; then every element's group loaded into and saved from
// script variables, found, and its children and attributes read. A file that does not read
// whole is kept aside as it was. The damage reports on standard error are many: run with
// -close_fd_mask=2.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/OMXMLDocument.h"
#include "framework/OMXMLElement.h"
#include "fuzz/support/FuzzSupport.h"
#include "trinkets/lib/RXMLDatFile.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// The names of the first elements, depth first.
void collectNames(const OMXMLElement* element, int depth, std::vector<std::string>& names)
{
  if (!element || depth > 100 || names.size() >= 40) return;
  if (const char* name = element->name().text()) names.emplace_back(name);
  element->children().firstThat([&](OMXMLElement* child) {
    collectNames(child, depth + 1, names);
    return false;
  });
}

void call(RXMLDatFile& file, const char* member, const std::string& argument = "")
{
  file.callMethod(member, argument.c_str(), scriptArgTerminator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Each run finds no copy of an earlier run's damage.
  for (int n = 0; n <= 9; ++n) {
    std::error_code error;
    std::filesystem::remove(omfuzz::workFolder() + "/vars.xml." +
                                (n ? std::to_string(n) + ".bad" : std::string("bad")),
                            error);
  }
  omfuzz::writeInput("vars.xml", data, size);
  if (!scriptVariables.isInitialised()) scriptVariables.init();
  {
    RXMLDatFile first("vars.xml", false);
    if (first.document()) {
      first.write();
      RXMLDatFile again("vars.xml", false);
      if (!again.document() || !first.document()->holdsAsRead(*again.document()))
        omfuzz::broken("what a load read is not there after a write and a second load");
    }
  }
  {
    RXMLDatFile file("vars.xml", false);
    file.bindClass("RXMLDatFile");
    file.setProperty("writeMethod", "1");
    if (file.document() && file.document()->error()) {
      std::ifstream copy(omfuzz::workFolder() + "/vars.xml.bad", std::ios::binary);
      const std::string kept{std::istreambuf_iterator<char>(copy), {}};
      if (kept != std::string(reinterpret_cast<const char*>(data), size))
        omfuzz::broken("a damaged file is kept aside as it was");
    }
    std::vector<std::string> names;
    if (file.document()) collectNames(file.document()->root(), 0, names);
    for (const std::string& name : names) {
      call(file, "findNode", name);
      const int children = std::atoi(file.getProperty("children"));
      const int attributes = std::atoi(file.getProperty("attributes"));
      for (int i = 0; i <= children + 1 && i < 50; ++i)
        call(file, "getChild", std::to_string(i));
      for (int i = 0; i <= attributes + 1 && i < 50; ++i)
        call(file, "getAttribute", std::to_string(i));
      call(file, "getContents");
      call(file, "loadNode", name);
      call(file, "saveNode", name);
      call(file, "addNode", "extra");
      file.callMethod("addAttribute", "VALUE", name.c_str(), scriptArgTerminator);
      call(file, "deleteNode", "1");
      call(file, "selectParent");
    }
    call(file, "selectRoot");
    call(file, "write");
  }
  scriptVariables.clear();
  return 0;
}
