#pragma once
// Fills a request's id list by the request rule: the ids are copied only when the pointer is set
// and the count fits the list; otherwise the list goes out empty (its count byte 0).
#include "Client/Net/Messages/MsgHeader.h"

template <int N>
void SetRequestIds(S_I32_ARRAY<N>& array, const int32_t* ids, int count)
{
    array.count = 0;
    if (!ids || count < 0 || count > N)
        return;
    for (int i = 0; i < count; ++i)
        array.values[i] = ids[i];
    array.count = count;
}
