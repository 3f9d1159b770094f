// Object handles on double signals: a width-2 pair whose element 0 is the
// object's address (as a 64-bit integer converted to double) and element 1 a
// magic number that tells a handle from an ordinary signal. A handle is valid
// within the process only, while the node that owns the object lives; a
// reader takes it only when it names a wrapper that exists at that moment
// (the registry of live wrappers, framework/detail/handle_registry.h).
#ifndef KYN_BLOCKS_HANDLE_H
#define KYN_BLOCKS_HANDLE_H

#include "simstruc.h"

#include "framework/wrapper_base.h"

namespace kyn {

// Bits 425249567D92C000.
const double HANDLE_MAGIC = 314159265355.0;

// y[0] = the address, y[1] = HANDLE_MAGIC.
void encodeHandle(const WrapperBase* p, real_T* y);

// The object of the pair u[0], u[1], u[0] truncated toward zero. A pair that
// is no handle is refused: the block's error status becomes "Bad magic
// number.", the result is null and *badMagic (when given) is set to true; it
// is never cleared, so one flag can collect several pairs. No handle is a
// pair whose u[1] is not exactly HANDLE_MAGIC (NaN included), nor one whose
// u[0] is not the address of a wrapper that exists now: an address no block
// made (not finite, negative, beyond 64 bits, or any number that a signal
// forges) or that of a wrapper already destroyed. Address 0 is the handle of
// no object and decodes as null without an error; the node reports it.
WrapperBase* decodeHandle(const real_T* u, SimStruct* S, bool* badMagic = nullptr);

}  // namespace kyn

#endif
