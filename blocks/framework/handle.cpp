#include "framework/handle.h"

#include <cmath>
#include <cstdint>

#include "framework/detail/handle_registry.h"

namespace kyn {

namespace {

WrapperBase* refuse(SimStruct* S, bool* badMagic) {
  ssSetErrorStatus(S, "Bad magic number.");
  if (badMagic) *badMagic = true;
  return nullptr;
}

}  // namespace

void encodeHandle(const WrapperBase* p, real_T* y) {
  y[0] = static_cast<double>(reinterpret_cast<std::int64_t>(p));
  y[1] = HANDLE_MAGIC;
}

WrapperBase* decodeHandle(const real_T* u, SimStruct* S, bool* badMagic) {
  if (!(u[1] == HANDLE_MAGIC)) return refuse(S, badMagic);
  const double address = std::trunc(u[0]);
  if (address == 0.0) return nullptr;
  // The right magic number does not make a handle: any signal can carry it.
  // Only the address of a wrapper that exists now is taken; converting a
  // value outside the integer range would be undefined, and no wrapper
  // lives there anyway.
  if (!(address > 0.0 && address < 9223372036854775808.0)) return refuse(S, badMagic);
  const std::int64_t bits = static_cast<std::int64_t>(address);
  WrapperBase* object = reinterpret_cast<WrapperBase*>(bits);
  if (!detail::isLiveWrapper(object)) return refuse(S, badMagic);
  return object;
}

}  // namespace kyn
