/*
 * The plug-in entry and the calls a plug-in makes back into its host.
 */
#ifndef KYN_PLATFORM_MEX_H
#define KYN_PLATFORM_MEX_H

#include "matrix.h"

KYN_EXTERN_C_BEGIN

/* The one symbol every plug-in exports. The host calls it to learn what the
 * plug-in is; a block's glue (simulink.c) defines it. */
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

/* Reports an error and does not return: the call unwinds the block's stack
 * (running its destructors) back to the host, which stops the run and names
 * the block, the method and the text. The text is copied before unwinding. */
#ifdef __cplusplus
[[noreturn]]
#else
_Noreturn
#endif
void mexErrMsgTxt(const char* message);

/* Prints to the host's standard output, like printf. */
int mexPrintf(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

KYN_EXTERN_C_END

#endif
