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

/* Workspace variables: workspace is "base", "caller" or "global" (the
 * variables every plug-in and the host see alike). mexPutVariable stores a
 * copy of pm under name, a letter followed by up to 62 letters, digits and
 * underscores, in place of any variable of that name; it returns 0, or 1
 * when the workspace or the name is not one of these (or there is no room
 * for the copy). mexGetVariablePtr returns the variable itself, read-only,
 * or null when there is none. The array it returns stays valid, and its
 * value unchanged, as long as the process runs: a put that replaces a
 * variable keeps the old array rather than freeing it, since another thread
 * may still be reading it. Each replacement therefore keeps the memory of
 * the value it replaced. Both calls may be made from any thread. */
int mexPutVariable(const char* workspace, const char* name, const mxArray* pm);
const mxArray* mexGetVariablePtr(const char* workspace, const char* name);

/* Prints to the host's standard output, like printf. */
int mexPrintf(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

KYN_EXTERN_C_END

#endif
