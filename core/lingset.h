// All linguistic context kinds.
#ifndef KYN_LINGSET_H
#define KYN_LINGSET_H

#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_linc.h"
#include "lingset/lingset_new.h"
#include "lingset/lingset_std.h"

#endif
