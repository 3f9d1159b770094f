#include "framework/handle.h"

#include <cmath>
#include <cstdint>

namespace kyn {

void encodeHandle(const WrapperBase* p, real_T* y) {
  y[0] = static_cast<double>(reinterpret_cast<std::int64_t>(p));
  y[1] = HANDLE_MAGIC;
}

WrapperBase* decodeHandle(const real_T* u, SimStruct* S, bool* badMagic) {
  if (!(u[1] == HANDLE_MAGIC)) {
    ssSetErrorStatus(S, "Bad magic number.");
    if (badMagic) *badMagic = true;
    return nullptr;
  }
  // A pair with the right magic may still come from a signal that was never
  // a handle; converting a value outside the integer range would be
  // undefined, and no object lives at such an address anyway.
  const double address = std::trunc(u[0]);
  if (!(address > 0.0 && address < 9223372036854775808.0)) return nullptr;
  const std::int64_t bits = static_cast<std::int64_t>(address);
  if (bits % static_cast<std::int64_t>(alignof(WrapperBase)) != 0) return nullptr;
  return reinterpret_cast<WrapperBase*>(bits);
}

}  // namespace kyn
