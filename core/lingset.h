// All linguistic context kinds.
#ifndef KYN_LINGSET_H
#define KYN_LINGSET_H

#include "lingset_base.h"
#include "lingset_basic.h"
#include "lingset_linc.h"
#include "lingset_std.h"
#include "lingset_new.h"
#include "lingset_bothsided.h"

#endif
