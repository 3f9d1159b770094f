// The per-port S-function methods every block builds from one pattern: the
// dimension setters hand the proposed information to the host unchanged, the
// frame method stores the frame setting, and the data-type methods act on
// port 0 whatever port the host names.
//
// Include after simstruc.h and before simulink.c. A block selects the
// optional methods with macros defined before the include:
//   KYN_PORT_DIMENSION_METHODS  mdlSetInputPortDimensionInfo and
//                               mdlSetOutputPortDimensionInfo
//   KYN_INPUT_FRAME_METHOD      mdlSetInputPortFrameData
// The three data-type methods are always defined; on a block without input
// ports (the rule base block) they leave the input side alone.
#ifndef KYN_BLOCKS_SFUN_PORT_METHODS_H
#define KYN_BLOCKS_SFUN_PORT_METHODS_H

#include "simstruc.h"

#ifdef KYN_PORT_DIMENSION_METHODS
#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  ssSetInputPortDimensionInfo(S, port, dimsInfo);
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
  ssSetOutputPortDimensionInfo(S, port, dimsInfo);
}
#endif

#ifdef KYN_INPUT_FRAME_METHOD
#define MDL_SET_INPUT_PORT_FRAME_DATA
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData) {
  ssSetInputPortFrameData(S, port, frameData);
}
#endif

#define MDL_SET_INPUT_PORT_DATA_TYPE
static void mdlSetInputPortDataType(SimStruct* S, int_T, DTypeId dataType) {
  if (ssGetNumInputPorts(S) > 0) ssSetInputPortDataType(S, 0, dataType);
}

#define MDL_SET_OUTPUT_PORT_DATA_TYPE
static void mdlSetOutputPortDataType(SimStruct* S, int_T, DTypeId dataType) {
  ssSetOutputPortDataType(S, 0, dataType);
}

#define MDL_SET_DEFAULT_PORT_DATA_TYPES
static void mdlSetDefaultPortDataTypes(SimStruct* S) {
  if (ssGetNumInputPorts(S) > 0) ssSetInputPortDataType(S, 0, SS_DOUBLE);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
}

#endif
