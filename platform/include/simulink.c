/*
 * The glue every plug-in compiles in: included once, at the end of the block
 * source, after all mdl* methods. Its mexFunction hands
 * the block's methods to the host and takes the host's error entry and
 * workspaces.
 *
 * Required methods: mdlInitializeSizes, mdlInitializeSampleTimes, mdlOutputs,
 * mdlTerminate. Optional ones are announced before their definition with
 * MDL_CHECK_PARAMETERS, MDL_START, MDL_SET_INPUT_PORT_DIMENSION_INFO,
 * MDL_SET_OUTPUT_PORT_DIMENSION_INFO, MDL_SET_DEFAULT_PORT_DIMENSION_INFO,
 * MDL_SET_INPUT_PORT_FRAME_DATA, MDL_SET_INPUT_PORT_DATA_TYPE,
 * MDL_SET_OUTPUT_PORT_DATA_TYPE and MDL_SET_DEFAULT_PORT_DATA_TYPES.
 */
#ifndef KYN_PLATFORM_GLUE_INCLUDED
#define KYN_PLATFORM_GLUE_INCLUDED

#include "simstruc.h"

#ifndef S_FUNCTION_NAME
#error "Define S_FUNCTION_NAME before including simstruc.h and simulink.c"
#endif

#define KYN_GLUE_TEXT2(x) #x
#define KYN_GLUE_TEXT(x) KYN_GLUE_TEXT2(x)

KYN_EXTERN_C __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[],
                                                                     int nrhs,
                                                                     const mxArray* prhs[]) {
  kynSFunRegistration* reg = nrhs == 1 && prhs != NULL ? kynGetRegistration(prhs[0]) : NULL;
  kynSFunMethods* m;
  (void)nlhs;
  (void)plhs;
  if (reg == NULL || reg->host == NULL) {
    mexErrMsgTxt("This plug-in is a block: load it into a simulation host.");
  }
  if (reg->host->abiVersion != KYN_SFUN_ABI_VERSION) {
    return; /* registered stays 0: the host refuses the plug-in */
  }
  kynSetMexErrorHandler(reg->host->mexErrMsgTxt);
  kynSetWorkspaceHandlers(reg->host->mexPutVariable, reg->host->mexGetVariablePtr);

  m = &reg->methods;
  m->abiVersion = KYN_SFUN_ABI_VERSION;
  m->simStructSize = (int_T)sizeof(SimStruct);
  m->portSize = (int_T)sizeof(kynPort);
  m->name = KYN_GLUE_TEXT(S_FUNCTION_NAME);
  m->mdlInitializeSizes = mdlInitializeSizes;
  m->mdlInitializeSampleTimes = mdlInitializeSampleTimes;
  m->mdlOutputs = mdlOutputs;
  m->mdlTerminate = mdlTerminate;
#ifdef MDL_CHECK_PARAMETERS
  m->mdlCheckParameters = mdlCheckParameters;
#endif
#ifdef MDL_START
  m->mdlStart = mdlStart;
#endif
#ifdef MDL_SET_INPUT_PORT_DIMENSION_INFO
  m->mdlSetInputPortDimensionInfo = mdlSetInputPortDimensionInfo;
#endif
#ifdef MDL_SET_OUTPUT_PORT_DIMENSION_INFO
  m->mdlSetOutputPortDimensionInfo = mdlSetOutputPortDimensionInfo;
#endif
#ifdef MDL_SET_DEFAULT_PORT_DIMENSION_INFO
  m->mdlSetDefaultPortDimensionInfo = mdlSetDefaultPortDimensionInfo;
#endif
#ifdef MDL_SET_INPUT_PORT_FRAME_DATA
  m->mdlSetInputPortFrameData = mdlSetInputPortFrameData;
#endif
#ifdef MDL_SET_INPUT_PORT_DATA_TYPE
  m->mdlSetInputPortDataType = mdlSetInputPortDataType;
#endif
#ifdef MDL_SET_OUTPUT_PORT_DATA_TYPE
  m->mdlSetOutputPortDataType = mdlSetOutputPortDataType;
#endif
#ifdef MDL_SET_DEFAULT_PORT_DATA_TYPES
  m->mdlSetDefaultPortDataTypes = mdlSetDefaultPortDataTypes;
#endif
  reg->registered = 1;
}

#endif
