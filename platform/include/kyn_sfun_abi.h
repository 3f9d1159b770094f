/*
 * How a plug-in and the host find each other. The host calls the plug-in's
 * mexFunction with one right-hand argument, a registration array; the glue
 * fills in the block's methods and takes the host's entry points (the MEX
 * error call and the workspaces). Both sides check the version and the
 * structure sizes, so a plug-in built against another layout is refused
 * instead of misread.
 */
#ifndef KYN_PLATFORM_SFUN_ABI_H
#define KYN_PLATFORM_SFUN_ABI_H

#include "simstruc.h"

#define KYN_SFUN_ABI_VERSION 2

typedef struct kynSFunMethods_tag {
  int_T abiVersion;
  int_T simStructSize;
  int_T portSize;
  const char* name; /* S_FUNCTION_NAME of the block; static storage */
  /* Required. */
  void (*mdlInitializeSizes)(SimStruct* S);
  void (*mdlInitializeSampleTimes)(SimStruct* S);
  void (*mdlOutputs)(SimStruct* S, int_T tid);
  void (*mdlTerminate)(SimStruct* S);
  /* Optional: null when the block does not announce them. */
  void (*mdlCheckParameters)(SimStruct* S);
  void (*mdlStart)(SimStruct* S);
  void (*mdlSetInputPortDimensionInfo)(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo);
  void (*mdlSetOutputPortDimensionInfo)(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo);
  void (*mdlSetDefaultPortDimensionInfo)(SimStruct* S);
  void (*mdlSetInputPortFrameData)(SimStruct* S, int_T port, Frame_T frameData);
  void (*mdlSetInputPortDataType)(SimStruct* S, int_T port, DTypeId dataType);
  void (*mdlSetOutputPortDataType)(SimStruct* S, int_T port, DTypeId dataType);
  void (*mdlSetDefaultPortDataTypes)(SimStruct* S);
} kynSFunMethods;

/* A handler that reports a MEX error; it must not return. */
typedef void (*kynMexErrorHandler)(const char* message);

/* The host's workspaces, as mexPutVariable and mexGetVariablePtr reach
 * them (mex.h). */
typedef int (*kynPutVariableHandler)(const char* workspace, const char* name, const mxArray* pm);
typedef const mxArray* (*kynGetVariableHandler)(const char* workspace, const char* name);

typedef struct kynSFunHost_tag {
  int_T abiVersion;
  kynMexErrorHandler mexErrMsgTxt;
  /* One set of workspaces for the whole process: every plug-in reaches the
   * same variables through these. */
  kynPutVariableHandler mexPutVariable;
  kynGetVariableHandler mexGetVariablePtr;
} kynSFunHost;

typedef struct kynSFunRegistration_tag {
  const kynSFunHost* host; /* borrowed from the host for the call */
  kynSFunMethods methods;  /* filled in by the plug-in */
  int_T registered;        /* set by the plug-in when methods is complete */
} kynSFunRegistration;

KYN_EXTERN_C_BEGIN

/* Runtime: wraps a registration for the call of mexFunction, and finds it
 * again on the plug-in's side (null for any other array). */
mxArray* kynCreateRegistrationArray(kynSFunRegistration* registration);
kynSFunRegistration* kynGetRegistration(const mxArray* pa);

/* Runtime: makes mexErrMsgTxt call the handler (null restores the default,
 * which throws within the calling module). Returns the previous handler. */
kynMexErrorHandler kynSetMexErrorHandler(kynMexErrorHandler handler);

/* Runtime: makes mexPutVariable and mexGetVariablePtr call the host's
 * workspaces (both null: this runtime's own again). */
void kynSetWorkspaceHandlers(kynPutVariableHandler put, kynGetVariableHandler get);

/* Runtime: the workspaces this copy of the runtime keeps itself, which a
 * host hands to the plug-ins it loads, so that the host's program and every
 * plug-in share one set. A program without a host (the blocks' nodes run in
 * process) uses them through mexPutVariable and mexGetVariablePtr. */
int kynOwnPutVariable(const char* workspace, const char* name, const mxArray* pm);
const mxArray* kynOwnGetVariablePtr(const char* workspace, const char* name);

KYN_EXTERN_C_END

#endif
