// Matrix arrays: dialog parameters made by the host and read by the blocks.
#include "mx_array.h"

#include <cstring>
#include <new>

namespace {

// Gives the bytes per element for each class; any class not listed, such as mxUNKNOWN_CLASS, gets
// 0, so its arrays hold a one-byte block from zeroBlock and no readable elements.
size_t elementSizeOf(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS:
      return 1;
    default:
      return 0;
  }
}

// Zero-filled storage for n elements; a zero-sized request still gives a
// distinct pointer, so that data of an empty array is never confused with
// "no data".
void* zeroBlock(size_t n, size_t elementSize) {
  // n times elementSize is not checked for overflow; a request of 0 elements, or of a 0-byte
  // class, still allocates and zeroes one byte.
  size_t bytes = n * elementSize;
  char* p = new char[bytes ? bytes : 1];
  std::memset(p, 0, bytes ? bytes : 1);
  return p;
}

// Builds a dense m-by-n array whose elements all start at zero; the imaginary block exists only
// when complex is true, and the sparse fields stay empty.
mxArray* newArray(mxClassID id, mwSize m, mwSize n, bool complex) {
  mxArray* a = new mxArray();
  a->classID = id;
  a->isSparse = false;
  a->isComplex = complex;
  a->dims[0] = m;
  a->dims[1] = n;
  a->elementSize = elementSizeOf(id);
  a->real = zeroBlock(m * n, a->elementSize);
  a->imag = complex ? zeroBlock(m * n, a->elementSize) : nullptr;
  a->ir = nullptr;
  a->jc = nullptr;
  a->nzmax = 0;
  a->registration = nullptr;
  return a;
}

// A sparse array stores only nzmax values, while a dense one stores every element; for example, a
// 4-by-5 sparse array with nzmax 3 holds 3 values, but a dense one holds 20.
size_t storedElements(const mxArray* a) { return a->isSparse ? a->nzmax : a->dims[0] * a->dims[1]; }

// Indexed directly by the class ID in mxGetClassName, so the order here must follow the values of
// mxClassID.
const char* const kClassNames[] = {
    "unknown", "cell",  "struct", "logical", "char",   "void",  "double", "single",         "int8",
    "uint8",   "int16", "uint16", "int32",   "uint32", "int64", "uint64", "function_handle"};

}  // namespace

extern "C" {

// Treats every class from double through uint64 as numeric; this relies on those classes being
// consecutive in mxClassID, so logical and char arrays are not numeric.
boolean_T mxIsNumeric(const mxArray* pa) {
  if (!pa) return 0;
  return pa->classID >= mxDOUBLE_CLASS && pa->classID <= mxUINT64_CLASS;
}
boolean_T mxIsLogical(const mxArray* pa) { return pa && pa->classID == mxLOGICAL_CLASS; }
// An array with either dimension 0 is empty; for example, a 0-by-5 array counts as empty even
// though it has five columns.
boolean_T mxIsEmpty(const mxArray* pa) { return pa && (pa->dims[0] == 0 || pa->dims[1] == 0); }
boolean_T mxIsSparse(const mxArray* pa) { return pa && pa->isSparse; }
boolean_T mxIsComplex(const mxArray* pa) { return pa && pa->isComplex; }
boolean_T mxIsDouble(const mxArray* pa) { return pa && pa->classID == mxDOUBLE_CLASS; }
boolean_T mxIsInt8(const mxArray* pa) { return pa && pa->classID == mxINT8_CLASS; }
boolean_T mxIsUint8(const mxArray* pa) { return pa && pa->classID == mxUINT8_CLASS; }
boolean_T mxIsChar(const mxArray* pa) { return pa && pa->classID == mxCHAR_CLASS; }
mxClassID mxGetClassID(const mxArray* pa) { return pa ? pa->classID : mxUNKNOWN_CLASS; }
const char* mxGetClassName(const mxArray* pa) {
  return kClassNames[pa ? pa->classID : mxUNKNOWN_CLASS];
}

size_t mxGetM(const mxArray* pa) { return pa ? pa->dims[0] : 0; }
size_t mxGetN(const mxArray* pa) { return pa ? pa->dims[1] : 0; }
mwSize mxGetNumberOfDimensions(const mxArray* pa) { return pa ? 2 : 0; }
const mwSize* mxGetDimensions(const mxArray* pa) { return pa ? pa->dims : nullptr; }
size_t mxGetNumberOfElements(const mxArray* pa) { return pa ? pa->dims[0] * pa->dims[1] : 0; }
size_t mxGetElementSize(const mxArray* pa) { return pa ? pa->elementSize : 0; }

void* mxGetData(const mxArray* pa) { return pa ? pa->real : nullptr; }
void* mxGetImagData(const mxArray* pa) { return pa ? pa->imag : nullptr; }
double* mxGetPr(const mxArray* pa) {
  return pa && pa->classID == mxDOUBLE_CLASS ? static_cast<double*>(pa->real) : nullptr;
}
double* mxGetPi(const mxArray* pa) {
  return pa && pa->classID == mxDOUBLE_CLASS ? static_cast<double*>(pa->imag) : nullptr;
}
mxLogical* mxGetLogicals(const mxArray* pa) {
  return pa && pa->classID == mxLOGICAL_CLASS ? static_cast<mxLogical*>(pa->real) : nullptr;
}
mxChar* mxGetChars(const mxArray* pa) {
  return pa && pa->classID == mxCHAR_CLASS ? static_cast<mxChar*>(pa->real) : nullptr;
}

// The first element converted to double; 0 for an empty or unreadable array.
double mxGetScalar(const mxArray* pa) {
  // Sparse arrays are checked by nzmax here, so the next line also looks at the column index to
  // see whether any value is actually stored.
  if (!pa || storedElements(pa) == 0 || !pa->real) return 0.0;
  // jc[n] counts the stored values of an n-column sparse array, so a sparse array with none reads
  // as 0. Otherwise the result is the first stored value, which is not necessarily element (1,1).
  if (pa->isSparse && (pa->jc == nullptr || pa->jc[pa->dims[1]] == 0)) return 0.0;
  const void* p = pa->real;
  switch (pa->classID) {
    case mxDOUBLE_CLASS:
      return *static_cast<const double*>(p);
    case mxSINGLE_CLASS:
      return *static_cast<const float*>(p);
    case mxINT8_CLASS:
      return *static_cast<const int8_t*>(p);
    case mxUINT8_CLASS:
      return *static_cast<const uint8_t*>(p);
    case mxINT16_CLASS:
      return *static_cast<const int16_t*>(p);
    case mxUINT16_CLASS:
      return *static_cast<const uint16_t*>(p);
    case mxINT32_CLASS:
      return *static_cast<const int32_t*>(p);
    case mxUINT32_CLASS:
      return *static_cast<const uint32_t*>(p);
    case mxINT64_CLASS:
      return static_cast<double>(*static_cast<const int64_t*>(p));
    case mxUINT64_CLASS:
      return static_cast<double>(*static_cast<const uint64_t*>(p));
    case mxLOGICAL_CLASS:
      // Any nonzero logical byte reads as exactly 1.
      return *static_cast<const mxLogical*>(p) ? 1.0 : 0.0;
    case mxCHAR_CLASS:
      return *static_cast<const mxChar*>(p);
    default:
      return 0.0;
  }
}

// Returns 0 only when the whole text fits with room left for its terminator. For example, "hello"
// with a buflen of 4 gives "hel" and returns 1.
int mxGetString_700(const mxArray* pa, char* buf, mwSize buflen) {
  if (!buf || buflen == 0) return 1;
  buf[0] = '\0';
  if (!pa || pa->classID != mxCHAR_CLASS) return 1;
  const mxChar* chars = static_cast<const mxChar*>(pa->real);
  size_t n = pa->dims[0] * pa->dims[1];
  // One byte of buf is always kept for the terminating '\0'.
  size_t copied = n < buflen - 1 ? n : buflen - 1;
  for (size_t i = 0; i < copied; ++i) {
    // Characters beyond one byte have no byte of their own here.
    buf[i] = chars[i] <= 0xFF ? static_cast<char>(chars[i]) : '?';
  }
  buf[copied] = '\0';
  return copied < n ? 1 : 0;
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  return newArray(mxDOUBLE_CLASS, m, n, complexity == mxCOMPLEX);
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = newArray(mxDOUBLE_CLASS, 1, 1, false);
  *static_cast<double*>(a->real) = value;
  return a;
}

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity) {
  // Only numeric classes can be made here; logical and char arrays have their own creators.
  if (classid < mxDOUBLE_CLASS || classid > mxUINT64_CLASS) return nullptr;
  return newArray(classid, m, n, complexity == mxCOMPLEX);
}

mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) {
  return newArray(mxLOGICAL_CLASS, m, n, false);
}

mxArray* mxCreateLogicalScalar(boolean_T value) {
  mxArray* a = newArray(mxLOGICAL_CLASS, 1, 1, false);
  *static_cast<mxLogical*>(a->real) = value ? 1 : 0;
  return a;
}

// When nzmax is 0 it is raised to 1, so ir and real always have at least one slot.
mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity) {
  if (nzmax == 0) nzmax = 1;
  mxArray* a = new mxArray();
  a->classID = mxDOUBLE_CLASS;
  a->isSparse = true;
  a->isComplex = complexity == mxCOMPLEX;
  a->dims[0] = m;
  a->dims[1] = n;
  a->elementSize = sizeof(double);
  a->real = zeroBlock(nzmax, sizeof(double));
  a->imag = a->isComplex ? zeroBlock(nzmax, sizeof(double)) : nullptr;
  a->ir = static_cast<mwIndex*>(zeroBlock(nzmax, sizeof(mwIndex)));
  // jc holds n+1 zeroed offsets, which means every column starts empty.
  a->jc = static_cast<mwIndex*>(zeroBlock(n + 1, sizeof(mwIndex)));
  a->nzmax = nzmax;
  a->registration = nullptr;
  return a;
}

// One byte per character: a UTF-8 text keeps its bytes through mxGetString.
mxArray* mxCreateString(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  // Empty or null text gives a 0-by-0 array rather than 1-by-0.
  mxArray* a = newArray(mxCHAR_CLASS, n ? 1 : 0, n, false);
  mxChar* chars = static_cast<mxChar*>(a->real);
  for (size_t i = 0; i < n; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return a;
}

mxArray* mxDuplicateArray(const mxArray* pa) {
  if (!pa) return nullptr;
  // Copying the struct also copies the dimensions, the flags and the registration pointer; the
  // buffer pointers are replaced below, so the copy owns its own data.
  mxArray* a = new mxArray(*pa);
  size_t n = storedElements(pa);
  a->real = zeroBlock(n, pa->elementSize);
  // Copies storedElements values, which is nzmax for a sparse array.
  std::memcpy(a->real, pa->real, n * pa->elementSize);
  if (pa->imag) {
    a->imag = zeroBlock(n, pa->elementSize);
    std::memcpy(a->imag, pa->imag, n * pa->elementSize);
  }
  if (pa->isSparse) {
    a->ir = static_cast<mwIndex*>(zeroBlock(pa->nzmax, sizeof(mwIndex)));
    std::memcpy(a->ir, pa->ir, pa->nzmax * sizeof(mwIndex));
    a->jc = static_cast<mwIndex*>(zeroBlock(pa->dims[1] + 1, sizeof(mwIndex)));
    std::memcpy(a->jc, pa->jc, (pa->dims[1] + 1) * sizeof(mwIndex));
  }
  return a;
}

void mxDestroyArray(mxArray* pa) {
  if (!pa) return;
  // Every buffer comes from zeroBlock's new char[], so each is released as a char array; deleting
  // an absent imag, ir or jc pointer, which is null, does nothing.
  delete[] static_cast<char*>(pa->real);
  delete[] static_cast<char*>(pa->imag);
  delete[] reinterpret_cast<char*>(pa->ir);
  delete[] reinterpret_cast<char*>(pa->jc);
  delete pa;
}

mwIndex* mxGetIr(const mxArray* pa) { return pa ? pa->ir : nullptr; }
mwIndex* mxGetJc(const mxArray* pa) { return pa ? pa->jc : nullptr; }
mwSize mxGetNzmax(const mxArray* pa) { return pa ? pa->nzmax : 0; }

// The class mxUNKNOWN_CLASS marks the array as a carrier for a registration; it has no elements
// and exists only to be passed to a plug-in's mexFunction.
mxArray* kynCreateRegistrationArray(kynSFunRegistration* registration) {
  mxArray* a = newArray(mxUNKNOWN_CLASS, 0, 0, false);
  a->registration = registration;
  return a;
}

// Any array of another class gives null, so an ordinary argument is never taken for a
// registration.
kynSFunRegistration* kynGetRegistration(const mxArray* pa) {
  return pa && pa->classID == mxUNKNOWN_CLASS ? pa->registration : nullptr;
}

}  // extern "C"
