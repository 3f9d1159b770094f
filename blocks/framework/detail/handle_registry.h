// The registry of live wrappers: the addresses of every kyn::WrapperBase
// that exists in the process, so that a handle read from a signal is used
// only when it names one of them. A pair with the right magic number but an
// address that no block made, or whose wrapper was destroyed (its node
// terminated), is then refused instead of read through.
//
// Every plug-in carries its own copy of this code (plug-ins are loaded with
// RTLD_LOCAL and show the host nothing but mexFunction), yet a consumer must
// find the wrappers that a producer in another plug-in made. So the registry
// is plain data in memory from malloc, with a layout and a hashing that every
// copy of this code agrees on (HandleRegistryData, checked by its tag,
// version and size), published once per process as a variable of the MEX
// global workspace: the first copy that needs it creates it and puts its
// address there (mexPutVariable), the others read it from there
// (mexGetVariablePtr) and keep it. Block code so relies only on the
// platform's documented interfaces; the stand-in runtime forwards both
// calls to its host, whose workspaces every plug-in shares. The registry is
// never freed: it lives as long as the process.
//
// The registry is a set of addresses kept in an open-addressing hash table,
// so a look-up per handle per step costs a few memory reads. A lock word in
// the shared data lets two simulations run on two threads of one host.
#ifndef KYN_BLOCKS_DETAIL_HANDLE_REGISTRY_H
#define KYN_BLOCKS_DETAIL_HANDLE_REGISTRY_H

#include <cstdint>

namespace kyn::detail {

// The name of the global workspace variable that holds the registry's
// address (a 1-by-1 uint64). The version in the name changes with the
// layout, so that copies of different versions never share a registry.
extern const char* const HANDLE_REGISTRY_VARIABLE;

// The shared data. Every field is read and written by every copy of the
// framework in the process, so nothing here may change without a new
// HANDLE_REGISTRY_VERSION (and variable name).
struct HandleRegistryData {
  std::uint64_t tag;       // HANDLE_REGISTRY_TAG
  std::uint32_t version;   // HANDLE_REGISTRY_VERSION
  std::uint32_t size;      // sizeof(HandleRegistryData)
  std::uint32_t lock;      // 0 free, 1 held; taken and given back atomically
  std::uint32_t reserved;  // 0
  std::uint64_t count;     // addresses in the table
  std::uint64_t capacity;  // slots of the table: 0, or a power of two from 64
  std::uint64_t* slots;    // from malloc; 0 marks a free slot; null while capacity is 0
};

const std::uint64_t HANDLE_REGISTRY_TAG = 0x6b796e68616e646cull;  // "kynhandl"
const std::uint32_t HANDLE_REGISTRY_VERSION = 1;

// Whether address is that of a live wrapper. False when the process has no
// registry yet (no wrapper was ever made).
bool isLiveWrapper(const void* address);

// The number of live wrappers in the process, for tests.
std::uint64_t liveWrapperCount();

}  // namespace kyn::detail

#endif
