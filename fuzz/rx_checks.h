// What the reply-handler targets check with: an abort on a broken rule, and
// the receive buffer searched as the rule of the usable reply reads it.
#pragma once

#include "comms.h"

#include <algorithm>
#include <cstdlib>

namespace fuzzcheck {

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Index of the first `c` in MsgRx[from, from + span), or -1.
inline int find(char c, int from, int span)
{
    const int end = std::min(MSG_RX_SIZE, from + span);
    for (int i = from; i < end; ++i)
        if (MsgRx[i] == c)
            return i;
    return -1;
}

} // namespace fuzzcheck
