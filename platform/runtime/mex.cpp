// The calls a plug-in makes back into its host.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "kyn_sfun_abi.h"
#include "mex.h"
#include "mex_error.h"

namespace {

// Set by the glue when the host registers the plug-in; each plug-in carries
// its own copy of this runtime and so its own handler. Atomic: a host may
// register plug-ins on one thread while blocks of another run raise errors.
std::atomic<kynMexErrorHandler> g_mexErrorHandler{nullptr};

// The host's workspaces, set by the glue like the error handler; null in a
// program that keeps its own. The two are set and read together under the
// lock, so that no call finds one host's put beside another's get.
struct WorkspaceHandlers {
  kynPutVariableHandler put = nullptr;
  kynGetVariableHandler get = nullptr;
};
std::mutex g_handlersLock;
WorkspaceHandlers g_handlers;

WorkspaceHandlers workspaceHandlers() {
  const std::lock_guard<std::mutex> hold(g_handlersLock);
  return g_handlers;
}

// The longest variable name.
const std::size_t kMaxNameLength = 63;

// The workspaces of this copy of the runtime: "base", "caller" and "global",
// each a map from names to arrays it owns. They live until the process ends
// (never destroyed, so that no plug-in finds them gone while the process
// shuts down); the lock lets threads of a host use them at once. A replaced
// array is kept in `retired` rather than freed: another thread may still
// read it through the pointer mexGetVariablePtr gave it.
struct Workspaces {
  std::mutex lock;
  std::map<std::string, mxArray*, std::less<>>
      variables[3];               // looked up without a copy of the name
  std::vector<mxArray*> retired;  // owned; freed with the process
};

Workspaces& ownWorkspaces() {
  static Workspaces* workspaces = new Workspaces();
  return *workspaces;
}

// The index of a workspace name, or -1.
int workspaceIndex(const char* workspace) {
  if (workspace == nullptr) return -1;
  if (std::strcmp(workspace, "base") == 0) return 0;
  if (std::strcmp(workspace, "caller") == 0) return 1;
  if (std::strcmp(workspace, "global") == 0) return 2;
  return -1;
}

bool validName(const char* name) {
  if (name == nullptr) return false;
  const std::size_t n = std::strlen(name);
  if (n == 0 || n > kMaxNameLength) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0])) return false;
  for (std::size_t i = 1; i < n; ++i) {
    const char c = name[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

}  // namespace

extern "C" {

kynMexErrorHandler kynSetMexErrorHandler(kynMexErrorHandler handler) {
  return g_mexErrorHandler.exchange(handler);
}

void mexErrMsgTxt(const char* message) {
  if (const kynMexErrorHandler handler = g_mexErrorHandler.load()) {
    handler(message);
    // A handler that returns breaks the promise that this call does not.
    std::fprintf(stderr, "mexErrMsgTxt: the error handler returned: %s\n", message ? message : "");
    std::abort();
  }
  throw kyn::sim::MexError(message);
}

void kynSetWorkspaceHandlers(kynPutVariableHandler put, kynGetVariableHandler get) {
  const std::lock_guard<std::mutex> hold(g_handlersLock);
  g_handlers.put = put;
  g_handlers.get = get;
}

int kynOwnPutVariable(const char* workspace, const char* name, const mxArray* pm) {
  const int index = workspaceIndex(workspace);
  if (index < 0 || !validName(name) || pm == nullptr) return 1;
  mxArray* copy = mxDuplicateArray(pm);
  if (copy == nullptr) return 1;
  Workspaces& all = ownWorkspaces();
  const std::lock_guard<std::mutex> hold(all.lock);
  try {
    // Room for the replaced array first, so that nothing can fail once the
    // slot has changed.
    if (all.retired.size() == all.retired.capacity())
      all.retired.reserve(2 * all.retired.size() + 1);
    mxArray*& slot = all.variables[index][name];
    if (slot != nullptr) all.retired.push_back(slot);
    slot = copy;
  } catch (const std::bad_alloc&) {
    mxDestroyArray(copy);
    return 1;
  }
  return 0;
}

const mxArray* kynOwnGetVariablePtr(const char* workspace, const char* name) {
  const int index = workspaceIndex(workspace);
  if (index < 0 || name == nullptr) return nullptr;
  Workspaces& all = ownWorkspaces();
  const std::lock_guard<std::mutex> hold(all.lock);
  const auto found = all.variables[index].find(name);
  return found == all.variables[index].end() ? nullptr : found->second;
}

int mexPutVariable(const char* workspace, const char* name, const mxArray* pm) {
  const WorkspaceHandlers host = workspaceHandlers();
  return host.put ? host.put(workspace, name, pm) : kynOwnPutVariable(workspace, name, pm);
}

const mxArray* mexGetVariablePtr(const char* workspace, const char* name) {
  const WorkspaceHandlers host = workspaceHandlers();
  return host.get ? host.get(workspace, name) : kynOwnGetVariablePtr(workspace, name);
}

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  return n;
}

}  // extern "C"
