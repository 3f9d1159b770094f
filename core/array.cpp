#include "array.h"

// The element types the library stores: untyped pointers and ints.
template class CDynArray<void*>;
template class CDynArray<int>;
