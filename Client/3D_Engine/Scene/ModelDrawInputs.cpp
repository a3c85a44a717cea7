/*
 * Keeps batch records in the buckets of m_Owner under a queue key; the group itself only passes on
 * the embedded bucket record.
 */
#include "Client/3D_Engine/Scene/ModelDrawInputs.h"

namespace qel2 {

bool CModelBatchGroup::TestEmit(CModelInstance* model, const S_MATRIX44* transform, uint32_t pass, uint32_t part,
                                uint32_t instance, uint32_t remaining)
{
    (void)model, (void)transform, (void)pass, (void)part, (void)instance;
    // None of the other arguments matter: the batch is due only when no instances remain.
    return remaining == 0;
}

S_MODEL_BATCH_RECORD* CModelBatchGroup::Find(int32_t queueKey)
{
    // The bucket record is the batch record's first member.
    return reinterpret_cast<S_MODEL_BATCH_RECORD*>(FindBucketRecord(&m_Owner, queueKey));
}

void CModelBatchGroup::Register(int32_t queueKey, S_MODEL_BATCH_RECORD* record)
{
    LinkBucketRecord(&m_Owner, queueKey, &record->bucket);
}

void CModelBatchGroup::Prepare(S_MODEL_BATCH_RECORD* record)
{
    // The ranges are assigned before the flag is set, so a record marked prepared already has
    // them.
    AssignBucketRanges(&record->bucket);
    record->bPrepared = 1;
}

void CModelBatchGroup::Drop(int32_t queueKey)
{
    UnlinkBucketRecord(&m_Owner, queueKey);
}

}  // namespace qel2
