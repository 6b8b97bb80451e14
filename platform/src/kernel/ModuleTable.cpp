/*
 * Implements the Windows module calls over the host's dynamic loader. Each module is an entry in
 * modules_, keyed by a made-up handle: the program at a fixed value, WinG and registered built-in
 * modules at their own fixed values, shared objects at steps of 0x10000 from nextHandle_. Entries
 * carry reference counts, and an entry at zero counts as absent. loadMutex_ allows one dlopen at a
 * time, while mutex_ guards the table and is dropped around dlopen and dlclose. A module still
 * inside dlopen is marked loading, so questions about it from its own initialisers are answered by
 * reopening it with RTLD_NOLOAD.
 */
#include "platform/src/kernel/ModuleTable.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/src/kernel/Codepage.h"
#include "platform/src/kernel/WindowsPaths.h"

namespace omwin {
namespace {

// Handle values are table keys only, never addresses; registered built-ins start at
// kRegisteredHandles and are spaced 0x10000 apart.
constexpr std::uintptr_t kProgramHandle = 0x400000;
constexpr std::uintptr_t kWinGHandle = 0x7E000000;

constexpr std::uintptr_t kRegisteredHandles = 0x7E100000;

// Only kept and handed back; nothing here reads it.
std::atomic<UINT> errorMode{0};

struct BuiltIn {
  std::string baseName;
  std::vector<ModuleTable::Export> exports;
};

std::mutex& builtInMutex()
{
  static std::mutex mutex;
  return mutex;
}

std::vector<BuiltIn>& registeredBuiltIns()
{
  // Made once and never destroyed, so registration and lookups stay valid even during static
  // destruction.
  static std::vector<BuiltIn>* const modules = new std::vector<BuiltIn>;
  return *modules;
}

// The handle of a registered built-in module, or 0.
std::uintptr_t registeredHandle(const std::string& baseName)
{
  std::lock_guard lock(builtInMutex());
  const auto& modules = registeredBuiltIns();
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (equalsIgnoringCase(modules[i].baseName, baseName)) return kRegisteredHandles + i * 0x10000;
  return 0;
}

FARPROC registeredExport(const std::string& baseName, const char* name)
{
  std::lock_guard lock(builtInMutex());
  for (const BuiltIn& module : registeredBuiltIns()) {
    if (!equalsIgnoringCase(module.baseName, baseName)) continue;
    for (const auto& entry : module.exports)
      if (std::strcmp(entry.name, name) == 0) return entry.address;
  }
  return nullptr;
}

void trace(const std::string& message)
{
  // Messages are written only when OM_TRACE is set in the environment.
  if (std::getenv("OM_TRACE")) std::fprintf(stderr, "om: %s\n", message.c_str());
}

std::string baseNameOf(const std::string& path)
{
  // Cuts after the last backslash, slash or colon: "C:\A\B.DLL" gives "B.DLL", and a name without
  // any stays whole.
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Windows adds ".DLL" to a name without an extension.
std::string withDefaultExtension(const std::string& name)
{
  const std::string base = baseNameOf(name);
  // Only a base name without any dot gets ".DLL": "WING32" becomes "WING32.DLL", while "A.B\LIB"
  // becomes "A.B\LIB.DLL".
  if (base.find('.') != std::string::npos) return name;
  return name + ".DLL";
}

bool isFile(const std::string& hostPath)
{
  struct stat status;
  return ::stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The library of a shared object whose initialisers run, for a question they ask about it:
// dlopen has not handed it over yet, but it is open. The caller closes this extra reference.
void* libraryUnderLoad(const std::string& hostPath)
{
  // RTLD_NOLOAD opens nothing new: it gives null unless the library is already in the process.
  return ::dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

std::string programHostPath()
{
  std::vector<char> buffer(4096);
  // readlink writes no terminator, so the returned length bounds the string; failure gives "".
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : "";
}

}  // namespace

ModuleTable& ModuleTable::instance()
{
  static ModuleTable* const table = new ModuleTable;  // plug-ins stay loaded until exit
  return *table;
}

HMODULE ModuleTable::programHandle()
{
  return reinterpret_cast<HMODULE>(kProgramHandle);
}

ModuleTable::ModuleTable()
{
  const std::string program = programHostPath();
  // The program's entry starts with one reference; release never lowers it.
  modules_[kProgramHandle] =
      Module{Kind::Program, utf8ToCp1252(baseNameOf(program)), program, nullptr, 1};
}

HMODULE ModuleTable::load(const char* fileName)
{
  if (!fileName || !*fileName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string name = withDefaultExtension(fileName);
  const std::string base = baseNameOf(name);
  // WinG is always served as a built-in, registered names before any file search, and DirectDraw
  // is refused outright.
  if (equalsIgnoringCase(base, "WING32.DLL")) return loadBuiltIn("WING32.DLL");
  if (registeredHandle(base) != 0) return loadBuiltIn(base);
  if (equalsIgnoringCase(base, "DDRAW.DLL")) {
    trace("LoadLibraryA(\"" + name + "\"): DirectDraw is not available");
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string hostPath = locate(name);
  if (hostPath.empty()) {
    trace("LoadLibraryA(\"" + name + "\"): not found");
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return loadSharedObject(hostPath, base);
}

// The program's folder, the current folder, then the system and Windows folders.
std::string ModuleTable::locate(const std::string& fileName) const
{
  // A name with any folder part is mapped as given and must be a regular file; the four folders
  // are searched only for a bare name.
  const bool hasFolder = fileName.find_first_of("\\/:") != std::string::npos;
  if (hasFolder) {
    const auto host = hostPathFor(fileName);
    return host && isFile(*host) ? *host : "";
  }
  std::vector<std::string> folders;
  const std::string program = programHostPath();
  // The program's folder is its host path cut at the last '/', then turned into a Windows path.
  if (!program.empty()) folders.push_back(windowsPathFor(program.substr(0, program.rfind('/'))));
  folders.push_back(currentDirectoryWindows());
  folders.push_back(windowsPathFor(systemDirectoryHost()));
  folders.push_back(windowsPathFor(windowsDirectoryHost()));
  for (const auto& folder : folders) {
    // No separator is added after a folder that already ends in a backslash, such as a drive root.
    const std::string separator = folder.back() == '\\' ? "" : "\\";
    const auto host = hostPathFor(folder + separator + fileName);
    if (host && isFile(*host)) return *host;
  }
  return "";
}

HMODULE ModuleTable::loadBuiltIn(const std::string& baseName)
{
  const std::uintptr_t registered = registeredHandle(baseName);
  // All unregistered built-in loads share the WinG handle.
  const std::uintptr_t handle = registered != 0 ? registered : kWinGHandle;
  std::lock_guard lock(mutex_);
  Module& module = modules_[handle];
  module.kind = Kind::BuiltIn;
  // The base name is set on the first reference only; later loads just count.
  if (module.references == 0) module.baseName = registered != 0 ? baseNameOf(baseName) : baseName;
  ++module.references;
  return reinterpret_cast<HMODULE>(handle);
}

void ModuleTable::registerBuiltIn(const char* baseName, const Export* exports, int count)
{
  std::lock_guard lock(builtInMutex());
  // The export list is copied, so the caller's array need not outlast the call.
  registeredBuiltIns().push_back(BuiltIn{baseName, std::vector<Export>(exports, exports + count)});
}

HMODULE ModuleTable::loadSharedObject(const std::string& hostPath, const std::string& baseName)
{
  // One load at a time, as under the Windows loader's lock; a load that a library's
  // initialisers make nests, and gets that library itself at once when it is the one loading.
  std::lock_guard loads(loadMutex_);
  std::uintptr_t handle = 0;
  {
    std::lock_guard lock(mutex_);
    // A library already loaded from the same host path only gains a reference, even under another
    // base name.
    for (auto& [each, module] : modules_) {
      if (module.kind == Kind::SharedObject && module.hostPath == hostPath) {
        ++module.references;
        return reinterpret_cast<HMODULE>(each);
      }
    }
    handle = nextHandle_;
    nextHandle_ += 0x10000;
    Module& module = modules_[handle];
    // The entry exists before dlopen with loading set, so initialisers that ask about it or load
    // it again find it.
    module = Module{Kind::SharedObject, baseName, hostPath, nullptr, 1, nullptr};
    module.loading = true;
  }
  // The static initialisers run inside dlopen, without the table's lock: they may ask about
  // modules, their own among them, and load further libraries.
  void* library = ::dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* why = library ? nullptr : ::dlerror();
  std::unique_lock lock(mutex_);
  Module& module = modules_.at(handle);
  module.loading = false;
  // Freed by its own initialisers as often as it was loaded: it goes again at once.
  if (!library || module.references <= 0) {
    modules_.erase(handle);
    // The table lock is dropped before dlclose, since the library's destructors may call back into
    // the table.
    lock.unlock();
    if (library) ::dlclose(library);
    trace("LoadLibraryA(\"" + hostPath + "\"): " + (why ? why : "cannot load"));
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  module.library = library;
  // A library without the resource symbol gets a null table.
  module.resources =
      static_cast<const OMResourceTable*>(::dlsym(library, OM_MODULE_RESOURCES_SYMBOL));
  return reinterpret_cast<HMODULE>(handle);
}

bool ModuleTable::release(HMODULE module)
{
  void* closing = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(reinterpret_cast<std::uintptr_t>(module));
    if (found == modules_.end() || found->second.references <= 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    // The program is never released; built-ins stay in the table at zero references, which lookups
    // treat as absent.
    if (found->second.kind == Kind::Program) return true;
    if (--found->second.references > 0 || found->second.kind != Kind::SharedObject) return true;
    // Its load is still under way: the loader closes it when it ends.
    if (found->second.loading) return true;
    closing = found->second.library;
    modules_.erase(found);
  }
  ::dlclose(closing);
  return true;
}

FARPROC ModuleTable::procedure(HMODULE module, const char* name)
{
  void* library = nullptr;
  std::string builtIn, underLoad;
  {
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(reinterpret_cast<std::uintptr_t>(module));
    if (found == modules_.end() || found->second.references <= 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    library = found->second.library;
    if (found->second.kind == Kind::BuiltIn) builtIn = found->second.baseName;
    // Program symbols are looked up in the global scope.
    if (found->second.kind == Kind::Program) library = RTLD_DEFAULT;
    if (found->second.loading) underLoad = found->second.hostPath;
  }
  // During its load the library pointer is still unset, so the symbol comes from a NOLOAD reopen
  // whose extra reference is closed at once.
  if (!underLoad.empty()) {
    void* loading = libraryUnderLoad(underLoad);
    void* symbol = loading && name && !IS_INTRESOURCE(name) ? ::dlsym(loading, name) : nullptr;
    if (loading) ::dlclose(loading);
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
  }
  // Ordinals are not served; built-in modules export what they registered.
  if (!builtIn.empty() && name && !IS_INTRESOURCE(name)) {
    // A built-in answers first from its registered exports; a built-in without one falls through,
    // and with no library it is reported as not found.
    if (FARPROC address = registeredExport(builtIn, name)) return address;
  }
  if (!library || !name || IS_INTRESOURCE(name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = ::dlsym(library, name);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE ModuleTable::find(const char* moduleName)
{
  // A null name gives the program itself.
  if (!moduleName) return programHandle();
  const std::string wanted = baseNameOf(withDefaultExtension(moduleName));
  std::lock_guard lock(mutex_);
  for (const auto& [handle, module] : modules_) {
    // The name gets ".DLL" if it has no extension and is compared by base name without case; only
    // modules with references match, and the first in the table's order wins.
    if (module.references > 0 && equalsIgnoringCase(module.baseName, wanted))
      return reinterpret_cast<HMODULE>(handle);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

std::string ModuleTable::fileName(HMODULE module)
{
  if (!module) module = programHandle();
  std::lock_guard lock(mutex_);
  const auto found = modules_.find(reinterpret_cast<std::uintptr_t>(module));
  if (found == modules_.end() || found->second.references <= 0) return "";
  // Built-ins report a path in the system folder, since they have no file.
  if (found->second.kind == Kind::BuiltIn)
    return windowsPathFor(systemDirectoryHost()) + "\\" + found->second.baseName;
  return windowsPathFor(found->second.hostPath);
}

const OMResourceTable* ModuleTable::resources(HMODULE module)
{
  if (!module) module = programHandle();
  std::string underLoad;
  {
    std::lock_guard lock(mutex_);
    const auto found = modules_.find(reinterpret_cast<std::uintptr_t>(module));
    if (found == modules_.end() || found->second.references <= 0) return nullptr;
    // Modules that have finished loading answer from the stored table; one still loading is asked
    // through a NOLOAD reopen.
    if (!found->second.loading) return found->second.resources;
    underLoad = found->second.hostPath;
  }
  void* loading = libraryUnderLoad(underLoad);
  if (!loading) return nullptr;
  const auto* table =
      static_cast<const OMResourceTable*>(::dlsym(loading, OM_MODULE_RESOURCES_SYMBOL));
  ::dlclose(loading);
  return table;
}

void ModuleTable::setProgramResources(const OMResourceTable* table)
{
  std::lock_guard lock(mutex_);
  // The program's entry is given the resource table, or made here if missing.
  modules_[kProgramHandle].resources = table;
}

HMODULE ModuleTable::findByHostPath(const std::string& hostPath)
{
  std::lock_guard lock(mutex_);
  for (const auto& [handle, module] : modules_) {
    // Host paths compare exactly, as strings; modules without a path never match.
    if (module.references > 0 && !module.hostPath.empty() && module.hostPath == hostPath)
      return reinterpret_cast<HMODULE>(handle);
  }
  return nullptr;
}

}  // namespace omwin

void omRegisterProgramResources(const OMResourceTable* table)
{
  omwin::ModuleTable::instance().setProgramResources(table);
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
  return omwin::ModuleTable::instance().load(fileName);
}

BOOL FreeLibrary(HMODULE module)
{
  return omwin::ModuleTable::instance().release(module) ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
  return omwin::ModuleTable::instance().procedure(module, procName);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
  return omwin::ModuleTable::instance().find(moduleName);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
  const std::string path = omwin::ModuleTable::instance().fileName(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // A missing or empty buffer cannot hold even the terminator.
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A short buffer gets the truncated name, terminated, and its full size as the answer.
  const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), copied);
  fileName[copied] = '\0';
  if (copied < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    // A 20-character path in an 8-byte buffer gets 7 characters and a terminator, and the answer
    // is 8.
    return size;
  }
  return static_cast<DWORD>(copied);
}

UINT SetErrorMode(UINT mode)
{
  // No error boxes exist here; the mode is kept so that callers can restore it.
  return omwin::errorMode.exchange(mode);
}
