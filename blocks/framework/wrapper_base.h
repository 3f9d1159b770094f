// The common base of every value that travels between blocks.
//
// Values cross plug-in boundaries as handles (see handle.h). Each plug-in
// carries its own run-time type records for the shared classes, and a
// consumer tells the kinds apart with dynamic_cast, which compares type names
// as text. So every shared class is declared once, here in the framework
// headers, with the same qualified name and bases in every plug-in; virtual
// destructors stay inline so that a plug-in that only casts to a class gets
// its type record without linking the code the class's destructor calls.
#ifndef KYN_BLOCKS_WRAPPER_BASE_H
#define KYN_BLOCKS_WRAPPER_BASE_H

namespace kyn {

class WrapperBase {
 public:
  virtual ~WrapperBase() {}
};

}  // namespace kyn

#endif
