// Inference and defuzzification: the method types, every inference and
// defuzzification method, their tables and the shape classification of
// expression sets.
#ifndef KYN_INFERENCE_H
#define KYN_INFERENCE_H

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/shape_classification.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "rulebase/method_types.h"

#endif
