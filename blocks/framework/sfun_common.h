// The S-function pieces all blocks share: the dialog-parameter check with its
// message buffer, port and work declarations, and termination.
#ifndef KYN_BLOCKS_SFUN_COMMON_H
#define KYN_BLOCKS_SFUN_COMMON_H

#include "simstruc.h"

namespace kyn {

// Offset of the parameter digit in the message buffer.
const int PARAM_DIGIT_OFFSET = 46;
// The options word every block passes to the host.
const uint_T BLOCK_OPTIONS = 0x20000002u;

// The parameter message with digit (1 or 2; a smaller one is taken as 1, a
// larger one as 2) at PARAM_DIGIT_OFFSET: one fixed text per digit, which
// stays as it is for the life of the plug-in.
const char* parameterMessage(int digit);

// Numeric, not logical, not empty, not sparse, not complex, of class double
// (or int8).
bool isRealDoubleParameter(const mxArray* param);
bool isInt8Parameter(const mxArray* param);

// Checks parameters 1 to count in order, each a real double (int8 when
// asInt8); the first failure makes parameterMessage(its digit) the error
// status. Returns whether all passed.
bool checkNumericParameters(SimStruct* S, int count, bool asInt8 = false);

// Element 0 of dialog parameter nIndex (0-based), a checked double.
double doubleParameter(SimStruct* S, int nIndex);
// The first byte of dialog parameter nIndex (0-based), a checked int8, read
// as unsigned: 0 to 255.
int unsignedByteParameter(SimStruct* S, int nIndex);

// Steps 1 and 2 of mdlInitializeSizes: declares the parameter count and, when
// the host's count matches, runs check. Returns whether sizing goes on (the
// counts agree and the check left no error status).
bool declareParameters(SimStruct* S, int count, void (*check)(SimStruct* S));

// One input port of real doubles with direct feedthrough and contiguous
// memory. byDimensionInfo gives the width through the dimension setter with
// the dimensions left open; notFrameBased declares it not frame-based (else
// the host decides).
void declareInputPort(SimStruct* S, int port, int width, bool byDimensionInfo, bool notFrameBased);
// One output port of real doubles, as above.
void declareOutputPort(SimStruct* S, int port, int width, bool byDimensionInfo, bool notFrameBased);

// Step 6 of mdlInitializeSizes: one sample time, no real or integer work,
// nPWork pointer work elements, no modes, no zero crossings, BLOCK_OPTIONS.
void declareWork(SimStruct* S, int nPWork);

// Sample time 0 = period with offset 0.
void setSampleTime(SimStruct* S, double period);

// mdlTerminate: deletes the node in pointer work element 0 when set and,
// with alsoElement1, the wrapper in element 1. Both elements are then
// cleared, so a second termination deletes nothing twice.
void terminateNode(SimStruct* S, bool alsoElement1);

}  // namespace kyn

#endif
