/*
 * Keeps an owner's linked list of bucket records and gives a record's sixteen counts consecutive
 * ranges from the owner's counter, which works only while the record is linked.
 */
#include "Client/3D_Engine/Scene/SceneBuckets.h"

namespace qel2 {

S_BUCKET_RECORD* FindBucketRecord(S_BUCKET_OWNER* owner, int32_t key)
{
    for (S_BUCKET_RECORD* r = owner->pHead; r; r = r->pNext)
        if (r->nKey == key)
            return r;
    return nullptr;
}

void LinkBucketRecord(S_BUCKET_OWNER* owner, int32_t key, S_BUCKET_RECORD* record)
{
    record->nKey = key;
    record->pNext = owner->pHead;
    owner->pHead = record;
    record->pOwner = owner;
    record->pCounter = &owner->nCounter;
}

S_BUCKET_RECORD* UnlinkBucketRecord(S_BUCKET_OWNER* owner, int32_t key)
{
    // The loop holds the pointer that leads to each record, so removing the head needs no special
    // case.
    for (S_BUCKET_RECORD** link = &owner->pHead; *link; link = &(*link)->pNext) {
        S_BUCKET_RECORD* r = *link;
        if (r->nKey != key)
            continue;
        *link = r->pNext;
        r->pNext = nullptr;
        r->pOwner = nullptr;
        r->pCounter = nullptr;
        return r;
    }
    return nullptr;
}

// Counter 100 with counts 3, 0 and 5 gives starts 100, 103 and 103. Starts wrap at 16 bits, while
// the counter takes the full sum.
void AssignBucketRanges(S_BUCKET_RECORD* record)
{
    if (!record->pCounter)
        return;
    uint16_t start = static_cast<uint16_t>(*record->pCounter);
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i) {
        record->anStart[i] = start;
        start = static_cast<uint16_t>(start + record->anCount[i]);
        sum += record->anCount[i];
    }
    *record->pCounter += sum;
}

}  // namespace qel2
