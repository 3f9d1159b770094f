// Layout of a matrix array. Private to the runtime: plug-ins and the host
// reach arrays only through the functions of matrix.h.
#ifndef KYN_PLATFORM_MX_ARRAY_H
#define KYN_PLATFORM_MX_ARRAY_H

#include "kyn_sfun_abi.h"
#include "matrix.h"

struct mxArray_tag {
  mxClassID classID;
  bool isSparse;
  bool isComplex;
  mwSize dims[2];      // rows, columns
  size_t elementSize;  // bytes of one real element
  void* real;          // owned, new char[]; column by column (sparse: nonzero values)
  void* imag;          // owned or null
  mwIndex* ir;         // sparse only, owned: row of each nonzero value
  mwIndex* jc;         // sparse only, owned: columns + 1 offsets into ir
  mwSize nzmax;        // sparse only: capacity of real, imag and ir
  kynSFunRegistration* registration;  // borrowed; only in a registration array
};

#endif
