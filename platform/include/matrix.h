/*
 * Matrix arrays as the plug-ins see them: the scalar types, the array classes
 * and the tests and accessors that a block applies to its dialog parameters.
 *
 * The array itself is opaque; plug-ins only read arrays that the host made.
 * The header is valid C and C++ so that block sources and the glue compile in
 * either language.
 */
#ifndef KYN_PLATFORM_MATRIX_H
#define KYN_PLATFORM_MATRIX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KYN_EXTERN_C extern "C"
#define KYN_EXTERN_C_BEGIN extern "C" {
#define KYN_EXTERN_C_END }
#else
#define KYN_EXTERN_C extern
#define KYN_EXTERN_C_BEGIN
#define KYN_EXTERN_C_END
#endif

/* Scalar types of signals, parameters and work vectors. */
typedef double real_T;
typedef double real64_T;
typedef float real32_T;
typedef double time_T;
typedef int int_T;
typedef unsigned int uint_T;
typedef signed char int8_T;
typedef unsigned char uint8_T;
typedef short int16_T;
typedef unsigned short uint16_T;
typedef int int32_T;
typedef unsigned int uint32_T;
typedef long long int64_T;
typedef unsigned long long uint64_T;
typedef unsigned char boolean_T;
typedef char char_T;
typedef unsigned char uchar_T;

#ifndef TRUE
#define TRUE (1U)
#endif
#ifndef FALSE
#define FALSE (0U)
#endif

typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;
typedef uint16_t mxChar;
typedef unsigned char mxLogical;

/* Opaque: only the runtime knows the layout. */
typedef struct mxArray_tag mxArray;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

KYN_EXTERN_C_BEGIN

/* Kind tests. A null array answers false to every test. */
boolean_T mxIsNumeric(const mxArray* pa); /* double, single and integer classes */
boolean_T mxIsLogical(const mxArray* pa);
boolean_T mxIsEmpty(const mxArray* pa); /* some dimension is 0 */
boolean_T mxIsSparse(const mxArray* pa);
boolean_T mxIsComplex(const mxArray* pa);
boolean_T mxIsDouble(const mxArray* pa);
boolean_T mxIsInt8(const mxArray* pa);
boolean_T mxIsUint8(const mxArray* pa);
boolean_T mxIsChar(const mxArray* pa);
mxClassID mxGetClassID(const mxArray* pa);
const char* mxGetClassName(const mxArray* pa);

/* Sizes. */
size_t mxGetM(const mxArray* pa);
size_t mxGetN(const mxArray* pa);
mwSize mxGetNumberOfDimensions(const mxArray* pa);
const mwSize* mxGetDimensions(const mxArray* pa);
size_t mxGetNumberOfElements(const mxArray* pa);
size_t mxGetElementSize(const mxArray* pa);

/* Data. mxGetData gives the real part (for a sparse array: its nonzero
 * values), column by column; mxGetImagData the imaginary part or null. */
void* mxGetData(const mxArray* pa);
void* mxGetImagData(const mxArray* pa);
double* mxGetPr(const mxArray* pa);
double* mxGetPi(const mxArray* pa);
double mxGetScalar(const mxArray* pa);
mxLogical* mxGetLogicals(const mxArray* pa);
mxChar* mxGetChars(const mxArray* pa);

/* Copies a character array into buf as bytes, column by column, and always
 * terminates it within buflen. Returns 0 on success, 1 when pa is not a
 * character array (buf then holds an empty text) or when the text had to be
 * cut to buflen - 1 characters. */
int mxGetString_700(const mxArray* pa, char* buf, mwSize buflen);
#define mxGetString mxGetString_700

/* Creation and release: the host and the tests make dialog parameters. */
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity);
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n);
mxArray* mxCreateLogicalScalar(boolean_T value);
mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity);
mxArray* mxCreateString(const char* text);
mxArray* mxDuplicateArray(const mxArray* pa);
void mxDestroyArray(mxArray* pa);

/* Index arrays of a sparse array (compressed columns). */
mwIndex* mxGetIr(const mxArray* pa);
mwIndex* mxGetJc(const mxArray* pa);
mwSize mxGetNzmax(const mxArray* pa);

KYN_EXTERN_C_END

#endif
