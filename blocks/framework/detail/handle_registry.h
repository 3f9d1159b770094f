// The registry of live wrappers: the addresses of every kyn::WrapperBase
// that exists in the process, so that a handle read from a signal is used
// only when it names one of them. A pair with the right magic number but an
// address that no block made, or whose wrapper was destroyed (its node
// terminated), is then refused instead of read through.
//
// A consumer must find the wrappers that a producer in another plug-in made,
// yet plug-ins are loaded with RTLD_LOCAL and each carries its own copy of
// the framework. So the registry is not part of the framework: it lives in
// one small shared library, libkynhandles.so, that every plug-in linking the
// framework needs, and that the dynamic loader maps once per process however
// many plug-ins name it. Plug-ins find it beside themselves (their run path
// is $ORIGIN). Nothing outside the process's code can reach the registry: it
// is no workspace variable, and no value a model or another plug-in stores
// anywhere can replace it.
//
// The registry is made on first use under a lock (a function-local static)
// and lives as long as the process; a mutex guards every operation, so any
// number of simulations may run on threads of one host.
#ifndef KYN_BLOCKS_DETAIL_HANDLE_REGISTRY_H
#define KYN_BLOCKS_DETAIL_HANDLE_REGISTRY_H

#include <cstdint>

#include "framework/wrapper_base.h"

namespace kyn::detail {

// Whether address is that of a live wrapper.
bool isLiveWrapper(const void* address) noexcept;

// The number of live wrappers in the process, for tests.
std::uint64_t liveWrapperCount() noexcept;

}  // namespace kyn::detail

#endif
