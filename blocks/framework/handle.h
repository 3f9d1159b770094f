// Object handles on double signals: a width-2 pair whose element 0 is the
// object's address (as a 64-bit integer converted to double) and element 1 a
// magic number that tells a handle from an ordinary signal. A handle is valid
// within the process only, while the node that owns the object lives.
#ifndef KYN_BLOCKS_HANDLE_H
#define KYN_BLOCKS_HANDLE_H

#include "simstruc.h"

#include "framework/wrapper_base.h"

namespace kyn {

// Bits 425249567D92C000.
const double HANDLE_MAGIC = 314159265355.0;

// y[0] = the address, y[1] = HANDLE_MAGIC.
void encodeHandle(const WrapperBase* p, real_T* y);

// The object of the pair u[0], u[1]. When u[1] is not exactly HANDLE_MAGIC
// (NaN included) the block's error status becomes "Bad magic number.", the
// result is null and *badMagic (when given) is set to true; it is never
// cleared, so one flag can collect several pairs. An element 0 that no object
// can have as address (not finite, not positive, beyond 64 bits or not
// aligned as a wrapper) decodes as null, the same as address 0.
WrapperBase* decodeHandle(const real_T* u, SimStruct* S, bool* badMagic = nullptr);

}  // namespace kyn

#endif
