// Fuzzy sets in every form: the abstract base and temporaries, discrete,
// both-sided and compressed, parametric and alpha-cut sets.
#ifndef KYN_FUZZYSET_H
#define KYN_FUZZYSET_H

#include "fuzzyset/fuzzyset_acut.h"
#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/shape_classification.h"

#endif
