#pragma once
// Per-model bucket records that the world renderer's scene coordinator keeps: sixteen counts that
// get consecutive ranges from a running counter shared by all records of one owner.
#include <cstdint>

namespace qel2 {

struct S_BUCKET_OWNER;

struct S_BUCKET_RECORD {
    uint16_t anCount[16];
    uint16_t anStart[16];
    int32_t nKey;
    S_BUCKET_RECORD* pNext;
    uint32_t* pCounter;      // the owner's running counter while linked
    S_BUCKET_OWNER* pOwner;  // null while unlinked
};

// The owner: its first member is the running counter that its records share.
struct S_BUCKET_OWNER {
    uint32_t nCounter;
    S_BUCKET_RECORD* pHead;
};

// First record with this key, or null.
S_BUCKET_RECORD* FindBucketRecord(S_BUCKET_OWNER* owner, int32_t key);
// Sets the key and links the record at the head.
void LinkBucketRecord(S_BUCKET_OWNER* owner, int32_t key, S_BUCKET_RECORD* record);
// Removes and returns the first record with this key, or null.
S_BUCKET_RECORD* UnlinkBucketRecord(S_BUCKET_OWNER* owner, int32_t key);
// start[i] = counter + count[0] + ... + count[i-1] (16-bit), then the counter moves past them.
void AssignBucketRanges(S_BUCKET_RECORD* record);

}  // namespace qel2
