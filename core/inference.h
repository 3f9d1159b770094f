// Inference and defuzzification: the method types, every inference and
// defuzzification method, their tables and the shape classification of
// expression sets.
#ifndef KYN_INFERENCE_H
#define KYN_INFERENCE_H

#include "defuzz.h"
#include "fuzzyset_discrete.h"
#include "inference_methods.h"
#include "inference_shape.h"
#include "inference_types.h"

#endif
