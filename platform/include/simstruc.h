/*
 * The block structure of a level-2 S-function and its accessors.
 *
 * A block source defines S_FUNCTION_NAME (the plug-in's file name without
 * extension) and S_FUNCTION_LEVEL 2, includes this header, defines its mdl*
 * methods (the optional ones announced by their MDL_* macros) and includes the
 * glue "simulink.c" at its end.
 *
 * The host owns every SimStruct and everything it points to; a block reads and
 * writes it only through the accessors below, and only inside a method the
 * host called. Fields whose names start with kyn are the host's business.
 * Valid C and C++.
 */
#ifndef KYN_PLATFORM_SIMSTRUC_H
#define KYN_PLATFORM_SIMSTRUC_H

#include "mex.h"

#if defined(S_FUNCTION_NAME) && (!defined(S_FUNCTION_LEVEL) || S_FUNCTION_LEVEL != 2)
#error \
    "Only level-2 S-functions are supported: define S_FUNCTION_LEVEL 2 before including simstruc.h"
#endif

/* ------------------------------------------------------------------ constants */

#define DYNAMICALLY_SIZED (-1)
#define DYNAMIC_DIMENSION (-1)
#define DYNAMICALLY_TYPED (-1)
#define INHERITED_SAMPLE_TIME (-1.0)
#define CONTINUOUS_SAMPLE_TIME (0.0)

typedef int_T DTypeId;
typedef enum {
  SS_DOUBLE = 0,
  SS_SINGLE = 1,
  SS_INT8 = 2,
  SS_UINT8 = 3,
  SS_INT16 = 4,
  SS_UINT16 = 5,
  SS_INT32 = 6,
  SS_UINT32 = 7,
  SS_BOOLEAN = 8
} BuiltInDTypeId;

typedef enum { FRAME_INHERITED = -1, FRAME_NO = 0, FRAME_YES = 1 } Frame_T;
typedef enum { COMPLEX_INHERITED = -1, COMPLEX_NO = 0, COMPLEX_YES = 1 } CSignal_T;

/* Dimension information of a port: a width and its dimensions (column-major
 * sizes). DYNAMICALLY_SIZED in width or numDims leaves that part open for the
 * host's propagation. dims is borrowed: the setters copy it. */
typedef struct DimsInfo_tag {
  int_T width;
  int_T numDims;
  int_T* dims;
  struct DimsInfo_tag* nextSigDims;
} DimsInfo_T;

#define DECL_AND_INIT_DIMSINFO(name) \
  DimsInfo_T name = {DYNAMICALLY_SIZED, DYNAMICALLY_SIZED, NULL, NULL}

typedef const real_T* const* InputRealPtrsType;
typedef const void* const* InputPtrsType;

/* ------------------------------------------------------------------ layout */

#define KYN_MAX_PORT_DIMS 8
#define KYN_MAX_SAMPLE_TIMES 8

typedef struct SimStruct_tag SimStruct;

/* One input or output port. */
typedef struct kynPort_tag {
  int_T width;   /* DYNAMICALLY_SIZED while open */
  int_T numDims; /* DYNAMICALLY_SIZED while open */
  int_T dims[KYN_MAX_PORT_DIMS];
  DTypeId dataType;    /* DYNAMICALLY_TYPED while open */
  int_T complexSignal; /* a CSignal_T */
  int_T directFeedThrough;
  int_T requiredContiguous;
  /* Two-bit frame field: FRAME_INHERITED is stored as 3, any other setting
   * as its lowest bit (0 not frame-based, 1 frame-based). */
  unsigned int frameData : 2;
  /* Signals, wired by the host before mdlStart. An input borrows the buffer
   * of the output that drives it; an output points into the host's buffer. */
  const real_T* kynInput;
  const real_T* const* kynInputPtrs;
  real_T* kynOutput;
} kynPort;

/* What the inline accessors need of the host. */
typedef struct kynHostOps_tag {
  /* Creates the ports of one side; returns false when the host refuses. */
  boolean_T (*setNumPorts)(SimStruct* S, int_T isInput, int_T count);
  /* Makes a misuse of the interface (a bad index, bad dimensions) the
   * block's error status; the host keeps the text. */
  void (*fail)(SimStruct* S, const char* message);
} kynHostOps;

struct SimStruct_tag {
  const kynHostOps* kynOps; /* borrowed from the host */
  void* kynHostData;        /* the host's record of this block */
  const char* kynPath;      /* block name, owned by the host */
  const char* kynModelName; /* owned by the host */

  int_T kynNumSFcnParams;              /* declared by the block */
  int_T kynSFcnParamsCount;            /* given by the model */
  const mxArray* const* kynSFcnParams; /* owned by the host */

  int_T kynNumContStates;
  int_T kynNumDiscStates;

  int_T kynNumInputPorts;
  int_T kynNumOutputPorts;
  kynPort* kynInputPorts;  /* owned by the host */
  kynPort* kynOutputPorts; /* owned by the host */
  kynPort kynScratchPort;  /* target of a bad port index */

  int_T kynNumSampleTimes;
  time_T kynSampleTimes[KYN_MAX_SAMPLE_TIMES];
  time_T kynOffsetTimes[KYN_MAX_SAMPLE_TIMES];
  time_T kynScratchTime;

  int_T kynNumRWork;
  int_T kynNumIWork;
  int_T kynNumPWork;
  int_T kynNumModes;
  int_T kynNumNonsampledZCs;
  real_T* kynRWork; /* owned by the host, zero-filled */
  int_T* kynIWork;  /* owned by the host, zero-filled */
  void** kynPWork;  /* owned by the host, zero-filled before mdlStart */

  uint_T kynOptions;
  const char* kynErrorStatus; /* borrowed from the block until the host copies it */
  time_T kynTime;
  void* kynUserData; /* the block's own */
};

/* ------------------------------------------------------------------ helpers */

static inline kynPort* kynInputPort(SimStruct* S, int_T port) {
  if (port >= 0 && port < S->kynNumInputPorts) return &S->kynInputPorts[port];
  S->kynOps->fail(S, "input port index out of range");
  return &S->kynScratchPort;
}

static inline kynPort* kynOutputPort(SimStruct* S, int_T port) {
  if (port >= 0 && port < S->kynNumOutputPorts) return &S->kynOutputPorts[port];
  S->kynOps->fail(S, "output port index out of range");
  return &S->kynScratchPort;
}

static inline time_T* kynSampleTimeSlot(SimStruct* S, time_T* table, int_T index) {
  if (index >= 0 && index < KYN_MAX_SAMPLE_TIMES && index < S->kynNumSampleTimes)
    return &table[index];
  S->kynOps->fail(S, "sample time index out of range");
  return &S->kynScratchTime;
}

/* A width alone leaves dimensions that are still open to the host's
 * propagation (a port declared by dimension information with open dimensions
 * and then given its width stays "dimensions dynamic" until the block's
 * dimension methods settle it); known dimensions become a vector of the new
 * width, and DYNAMICALLY_SIZED reopens both. */
static inline void kynSetWidth(kynPort* p, int_T width) {
  p->width = width;
  if (width == DYNAMICALLY_SIZED) {
    p->numDims = DYNAMICALLY_SIZED;
  } else if (p->numDims != DYNAMICALLY_SIZED) {
    p->numDims = 1;
    p->dims[0] = width;
  }
}

/* A vector of the given width, its one dimension fixed at once. */
static inline void kynSetVector(kynPort* p, int_T width) {
  p->width = width;
  if (width == DYNAMICALLY_SIZED) {
    p->numDims = DYNAMICALLY_SIZED;
  } else {
    p->numDims = 1;
    p->dims[0] = width;
  }
}

static inline void kynSetMatrix(kynPort* p, int_T rows, int_T cols) {
  p->numDims = 2;
  p->dims[0] = rows;
  p->dims[1] = cols;
  p->width = (rows >= 0 && cols >= 0) ? rows * cols : DYNAMICALLY_SIZED;
}

/* Copies dimension information into a port after checking that it hangs
 * together; returns 0 and sets the error status when it does not. */
static inline int_T kynSetDimsInfo(SimStruct* S, kynPort* p, const DimsInfo_T* di) {
  int_T i;
  long long product = 1;
  int_T known = 1;
  if (di == NULL) {
    S->kynOps->fail(S, "null dimension information");
    return 0;
  }
  if (di->numDims == 0 || di->numDims < DYNAMICALLY_SIZED || di->numDims > KYN_MAX_PORT_DIMS ||
      (di->numDims > 0 && di->dims == NULL) || di->width < DYNAMICALLY_SIZED) {
    S->kynOps->fail(S, "invalid dimension information");
    return 0;
  }
  for (i = 0; i < di->numDims; ++i) {
    if (di->dims[i] < 0) {
      known = 0;
    } else {
      product *= di->dims[i];
      if (product > 0x7fffffffLL) {
        S->kynOps->fail(S, "dimension information: more elements than a port can carry");
        return 0;
      }
    }
  }
  if (di->numDims > 0 && known && di->width != DYNAMICALLY_SIZED && di->width != product) {
    S->kynOps->fail(S, "dimension information: width differs from the product of the dimensions");
    return 0;
  }
  p->width =
      (di->width == DYNAMICALLY_SIZED && di->numDims > 0 && known) ? (int_T)product : di->width;
  p->numDims = di->numDims;
  for (i = 0; i < di->numDims; ++i) p->dims[i] = di->dims[i];
  return 1;
}

static inline unsigned int kynFrameField(int_T frameData) {
  return frameData == FRAME_INHERITED ? 3u : ((unsigned int)frameData & 1u);
}

/* ------------------------------------------------------------------ identity */

static inline const char* ssGetPath(SimStruct* S) { return S->kynPath; }
static inline const char* ssGetModelName(SimStruct* S) { return S->kynModelName; }

/* ------------------------------------------------------------------ dialog parameters */

static inline void ssSetNumSFcnParams(SimStruct* S, int_T n) { S->kynNumSFcnParams = n; }
static inline int_T ssGetNumSFcnParams(SimStruct* S) { return S->kynNumSFcnParams; }
static inline int_T ssGetSFcnParamsCount(SimStruct* S) { return S->kynSFcnParamsCount; }
static inline const mxArray* ssGetSFcnParam(SimStruct* S, int_T index) {
  if (index >= 0 && index < S->kynSFcnParamsCount) return S->kynSFcnParams[index];
  S->kynOps->fail(S, "dialog parameter index out of range");
  return NULL;
}

/* ------------------------------------------------------------------ states (none supported) */

static inline void ssSetNumContStates(SimStruct* S, int_T n) { S->kynNumContStates = n; }
static inline void ssSetNumDiscStates(SimStruct* S, int_T n) { S->kynNumDiscStates = n; }
static inline int_T ssGetNumContStates(SimStruct* S) { return S->kynNumContStates; }
static inline int_T ssGetNumDiscStates(SimStruct* S) { return S->kynNumDiscStates; }

/* ------------------------------------------------------------------ ports */

static inline boolean_T ssSetNumInputPorts(SimStruct* S, int_T n) {
  return S->kynOps->setNumPorts(S, 1, n);
}
static inline boolean_T ssSetNumOutputPorts(SimStruct* S, int_T n) {
  return S->kynOps->setNumPorts(S, 0, n);
}
static inline int_T ssGetNumInputPorts(SimStruct* S) { return S->kynNumInputPorts; }
static inline int_T ssGetNumOutputPorts(SimStruct* S) { return S->kynNumOutputPorts; }

/* Widths and dimensions. Setting a width keeps open dimensions open and
 * turns known ones into a vector of that width (see kynSetWidth);
 * DYNAMICALLY_SIZED leaves width and dimensions open. The vector and matrix
 * setters fix the dimensions too. */
static inline void ssSetInputPortWidth(SimStruct* S, int_T port, int_T width) {
  kynSetWidth(kynInputPort(S, port), width);
}
static inline void ssSetOutputPortWidth(SimStruct* S, int_T port, int_T width) {
  kynSetWidth(kynOutputPort(S, port), width);
}
static inline int_T ssGetInputPortWidth(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->width;
}
static inline int_T ssGetOutputPortWidth(SimStruct* S, int_T port) {
  return kynOutputPort(S, port)->width;
}
static inline boolean_T ssSetInputPortVectorDimension(SimStruct* S, int_T port, int_T width) {
  kynSetVector(kynInputPort(S, port), width);
  return 1;
}
static inline boolean_T ssSetOutputPortVectorDimension(SimStruct* S, int_T port, int_T width) {
  kynSetVector(kynOutputPort(S, port), width);
  return 1;
}
static inline boolean_T ssSetInputPortMatrixDimensions(SimStruct* S, int_T port, int_T rows,
                                                       int_T cols) {
  kynSetMatrix(kynInputPort(S, port), rows, cols);
  return 1;
}
static inline boolean_T ssSetOutputPortMatrixDimensions(SimStruct* S, int_T port, int_T rows,
                                                        int_T cols) {
  kynSetMatrix(kynOutputPort(S, port), rows, cols);
  return 1;
}
static inline boolean_T ssSetInputPortDimensionInfo(SimStruct* S, int_T port,
                                                    const DimsInfo_T* dimsInfo) {
  return (boolean_T)kynSetDimsInfo(S, kynInputPort(S, port), dimsInfo);
}
static inline boolean_T ssSetOutputPortDimensionInfo(SimStruct* S, int_T port,
                                                     const DimsInfo_T* dimsInfo) {
  return (boolean_T)kynSetDimsInfo(S, kynOutputPort(S, port), dimsInfo);
}
static inline int_T ssGetInputPortNumDimensions(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->numDims;
}
static inline int_T ssGetOutputPortNumDimensions(SimStruct* S, int_T port) {
  return kynOutputPort(S, port)->numDims;
}
static inline int_T* ssGetInputPortDimensions(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->dims;
}
static inline int_T* ssGetOutputPortDimensions(SimStruct* S, int_T port) {
  return kynOutputPort(S, port)->dims;
}

/* Data types and complexity. */
static inline void ssSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  kynInputPort(S, port)->dataType = id;
}
static inline void ssSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  kynOutputPort(S, port)->dataType = id;
}
static inline DTypeId ssGetInputPortDataType(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->dataType;
}
static inline DTypeId ssGetOutputPortDataType(SimStruct* S, int_T port) {
  return kynOutputPort(S, port)->dataType;
}
static inline void ssSetInputPortComplexSignal(SimStruct* S, int_T port, int_T c) {
  kynInputPort(S, port)->complexSignal = c;
}
static inline void ssSetOutputPortComplexSignal(SimStruct* S, int_T port, int_T c) {
  kynOutputPort(S, port)->complexSignal = c;
}
static inline CSignal_T ssGetInputPortComplexSignal(SimStruct* S, int_T port) {
  return (CSignal_T)kynInputPort(S, port)->complexSignal;
}
static inline CSignal_T ssGetOutputPortComplexSignal(SimStruct* S, int_T port) {
  return (CSignal_T)kynOutputPort(S, port)->complexSignal;
}

/* Feedthrough and contiguity of inputs. */
static inline void ssSetInputPortDirectFeedThrough(SimStruct* S, int_T port, int_T on) {
  kynInputPort(S, port)->directFeedThrough = on;
}
static inline int_T ssGetInputPortDirectFeedThrough(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->directFeedThrough;
}
static inline void ssSetInputPortRequiredContiguous(SimStruct* S, int_T port, int_T on) {
  kynInputPort(S, port)->requiredContiguous = on;
}
static inline int_T ssGetInputPortRequiredContiguous(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->requiredContiguous;
}

/* Frame settings. The getters return the stored two-bit field: 0 not
 * frame-based, 1 frame-based, 3 inherited. */
static inline void ssSetInputPortFrameData(SimStruct* S, int_T port, int_T frameData) {
  kynInputPort(S, port)->frameData = kynFrameField(frameData);
}
static inline void ssSetOutputPortFrameData(SimStruct* S, int_T port, int_T frameData) {
  kynOutputPort(S, port)->frameData = kynFrameField(frameData);
}
static inline int_T ssGetInputPortFrameData(SimStruct* S, int_T port) {
  return (int_T)kynInputPort(S, port)->frameData;
}
static inline int_T ssGetOutputPortFrameData(SimStruct* S, int_T port) {
  return (int_T)kynOutputPort(S, port)->frameData;
}

/* Signals: valid in mdlOutputs. Every input is wired contiguously, so the
 * contiguous and the pointer-array forms both work for every input. */
static inline const real_T* ssGetInputPortRealSignal(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->kynInput;
}
static inline const void* ssGetInputPortSignal(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->kynInput;
}
static inline InputRealPtrsType ssGetInputPortRealSignalPtrs(SimStruct* S, int_T port) {
  return kynInputPort(S, port)->kynInputPtrs;
}
static inline real_T* ssGetOutputPortRealSignal(SimStruct* S, int_T port) {
  return kynOutputPort(S, port)->kynOutput;
}
static inline void* ssGetOutputPortSignal(SimStruct* S, int_T port) {
  return kynOutputPort(S, port)->kynOutput;
}

/* ------------------------------------------------------------------ sample times */

static inline void ssSetNumSampleTimes(SimStruct* S, int_T n) { S->kynNumSampleTimes = n; }
static inline int_T ssGetNumSampleTimes(SimStruct* S) { return S->kynNumSampleTimes; }
static inline void ssSetSampleTime(SimStruct* S, int_T index, time_T t) {
  *kynSampleTimeSlot(S, S->kynSampleTimes, index) = t;
}
static inline void ssSetOffsetTime(SimStruct* S, int_T index, time_T t) {
  *kynSampleTimeSlot(S, S->kynOffsetTimes, index) = t;
}
static inline time_T ssGetSampleTime(SimStruct* S, int_T index) {
  return *kynSampleTimeSlot(S, S->kynSampleTimes, index);
}
static inline time_T ssGetOffsetTime(SimStruct* S, int_T index) {
  return *kynSampleTimeSlot(S, S->kynOffsetTimes, index);
}
static inline time_T ssGetT(SimStruct* S) { return S->kynTime; }
static inline time_T ssGetTaskTime(SimStruct* S, int_T tid) {
  (void)tid;
  return S->kynTime;
}

/* ------------------------------------------------------------------ work vectors */

static inline void ssSetNumRWork(SimStruct* S, int_T n) { S->kynNumRWork = n; }
static inline void ssSetNumIWork(SimStruct* S, int_T n) { S->kynNumIWork = n; }
static inline void ssSetNumPWork(SimStruct* S, int_T n) { S->kynNumPWork = n; }
static inline void ssSetNumModes(SimStruct* S, int_T n) { S->kynNumModes = n; }
static inline void ssSetNumNonsampledZCs(SimStruct* S, int_T n) { S->kynNumNonsampledZCs = n; }
static inline int_T ssGetNumRWork(SimStruct* S) { return S->kynNumRWork; }
static inline int_T ssGetNumIWork(SimStruct* S) { return S->kynNumIWork; }
static inline int_T ssGetNumPWork(SimStruct* S) { return S->kynNumPWork; }
static inline real_T* ssGetRWork(SimStruct* S) { return S->kynRWork; }
static inline int_T* ssGetIWork(SimStruct* S) { return S->kynIWork; }
static inline void** ssGetPWork(SimStruct* S) { return S->kynPWork; }
static inline void* ssGetPWorkValue(SimStruct* S, int_T index) {
  if (index >= 0 && index < S->kynNumPWork && S->kynPWork != NULL) return S->kynPWork[index];
  S->kynOps->fail(S, "pointer work index out of range");
  return NULL;
}
static inline void ssSetPWorkValue(SimStruct* S, int_T index, void* value) {
  if (index >= 0 && index < S->kynNumPWork && S->kynPWork != NULL) {
    S->kynPWork[index] = value;
  } else {
    S->kynOps->fail(S, "pointer work index out of range");
  }
}

/* ------------------------------------------------------------------ options, status, user data */

static inline void ssSetOptions(SimStruct* S, uint_T options) { S->kynOptions = options; }
static inline uint_T ssGetOptions(SimStruct* S) { return S->kynOptions; }

/* The host reads the status after the method returns and stops the run; the
 * text must outlive the method (a literal, or storage the block keeps). */
static inline void ssSetErrorStatus(SimStruct* S, const char* message) {
  S->kynErrorStatus = message;
}
static inline const char* ssGetErrorStatus(SimStruct* S) { return S->kynErrorStatus; }

static inline void ssSetUserData(SimStruct* S, void* data) { S->kynUserData = data; }
static inline void* ssGetUserData(SimStruct* S) { return S->kynUserData; }

#include "kyn_sfun_abi.h"

#endif
