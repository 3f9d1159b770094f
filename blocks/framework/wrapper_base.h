// The common base of every value that travels between blocks.
//
// Values cross plug-in boundaries as handles (see handle.h). Each plug-in
// carries its own run-time type records for the shared classes, and a
// consumer tells the kinds apart with dynamic_cast, which compares type names
// as text. So every shared class is declared once, here in the framework
// headers, with the same qualified name and bases in every plug-in; virtual
// destructors stay inline so that a plug-in that only casts to a class gets
// its type record without linking the code the class's destructor calls.
//
// Every wrapper is entered in the process-wide registry of live values when
// it is made and leaves it when it is destroyed, so that a handle is
// accepted only while it names a wrapper that exists (decodeHandle).
#ifndef KYN_BLOCKS_WRAPPER_BASE_H
#define KYN_BLOCKS_WRAPPER_BASE_H

#include <new>

namespace kyn {

namespace detail {
// The registry of live wrappers, one for the whole process, in the shared
// library libkynhandles.so that every plug-in linking the framework shares
// (framework/detail/handle_registry.h). Entering returns false when the
// registry has no room for the address.
bool enterHandleRegistry(const void* wrapper) noexcept;
void leaveHandleRegistry(const void* wrapper) noexcept;
}  // namespace detail

class WrapperBase {
 public:
  WrapperBase() {
    if (!detail::enterHandleRegistry(this)) throw std::bad_alloc();
  }
  // A copy is a wrapper of its own, entered at its own address.
  WrapperBase(const WrapperBase&) : WrapperBase() {}
  WrapperBase& operator=(const WrapperBase&) { return *this; }
  virtual ~WrapperBase() { detail::leaveHandleRegistry(this); }
};

}  // namespace kyn

#endif
