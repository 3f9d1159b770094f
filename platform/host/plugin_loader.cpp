// Plug-ins are opened with RTLD_LOCAL: each carries its own copy of the
// libraries it was linked with, and the only way in is mexFunction.
#include "plugin_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "mex_error.h"
#include "model.h"

namespace kyn {
namespace sim {

namespace {

[[noreturn]] void hostMexErrMsgTxt(const char* message) { throw MexError(message); }

// Plug-ins share the workspaces of the host's own runtime, and so with one
// another and with the host's program.
const kynSFunHost g_host = {KYN_SFUN_ABI_VERSION, hostMexErrMsgTxt, kynOwnPutVariable,
                            kynOwnGetVariablePtr};

typedef void (*MexEntry)(int, mxArray*[], int, const mxArray*[]);

struct LoadedPlugin {
  void* handle = nullptr;  // never closed: see loadPlugin
  kynSFunMethods methods{};
};

// The plug-ins loaded so far, by canonical path. Simulations on several
// threads of a host load at once: the lock makes one of them load and
// register a plug-in while the others wait for it and then find it here.
// Entries are never removed, so the methods handed out stay where they are.
struct LoadedPlugins {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<LoadedPlugin>> byPath;
};

LoadedPlugins& loadedPlugins() {
  static LoadedPlugins plugins;
  return plugins;
}

std::string canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

void registerPlugin(LoadedPlugin& plugin, const std::string& kind, const std::string& path,
                    const std::string& place) {
  auto fail = [&](const std::string& text) -> void {
    throw ModelError(place + ": plug-in '" + path + "': " + text);
  };
  MexEntry entry = reinterpret_cast<MexEntry>(dlsym(plugin.handle, "mexFunction"));
  if (!entry) fail("it exports no mexFunction");

  kynSFunRegistration reg{};
  reg.host = &g_host;
  mxArray* arg = kynCreateRegistrationArray(&reg);
  const mxArray* prhs[1] = {arg};
  std::string error;
  try {
    entry(0, nullptr, 1, prhs);
  } catch (const MexError& e) {
    error = e.text();
  } catch (...) {
    error = "an exception left mexFunction";
  }
  mxDestroyArray(arg);
  if (!error.empty()) fail(error);
  const kynSFunMethods& m = reg.methods;
  if (!reg.registered || m.abiVersion != KYN_SFUN_ABI_VERSION ||
      m.simStructSize != static_cast<int_T>(sizeof(SimStruct)) ||
      m.portSize != static_cast<int_T>(sizeof(kynPort))) {
    fail("built against another version of the platform headers; rebuild it");
  }
  if (!m.name || kind != m.name) {
    fail(std::string("it holds the block '") + (m.name ? m.name : "") +
         "'; the file must be named after its block");
  }
  if (!m.mdlInitializeSizes || !m.mdlInitializeSampleTimes || !m.mdlOutputs || !m.mdlTerminate) {
    fail("a required method is missing");
  }
  plugin.methods = m;
}

}  // namespace

const kynSFunMethods& loadPlugin(const std::string& kind, const std::vector<std::string>& dirs,
                                 const std::string& place) {
  std::string path;
  for (const std::string& dir : dirs) {
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + kind + ".so";
    if (access(candidate.c_str(), F_OK) == 0) {
      path = canonical(candidate);
      break;
    }
  }
  if (path.empty()) {
    std::string searched;
    for (const std::string& dir : dirs) searched += (searched.empty() ? "" : ", ") + dir;
    throw ModelError(place + ": unknown block kind or plug-in '" + kind + "' (no " + kind +
                     ".so in " + (searched.empty() ? "any plug-in folder" : searched) +
                     "; built-in kinds: source, constant, ground, mux, sink)");
  }

  LoadedPlugins& loaded = loadedPlugins();
  const std::lock_guard<std::mutex> hold(loaded.lock);
  auto found = loaded.byPath.find(path);
  if (found != loaded.byPath.end()) return found->second->methods;

  auto plugin = std::make_unique<LoadedPlugin>();
  plugin->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin->handle) {
    const char* why = dlerror();
    throw ModelError(place + ": cannot load plug-in '" + path +
                     "': " + (why ? why : "unknown reason"));
  }
  // A plug-in that fails to register stays mapped: its code may already have
  // run, and closing it would not make the process any safer.
  registerPlugin(*plugin, kind, path, place);
  return loaded.byPath.emplace(path, std::move(plugin)).first->second->methods;
}

}  // namespace sim
}  // namespace kyn
