#include "Client/Data/Formats/CameraSettingSet.h"

#include <cstring>
#include <new>

namespace {

// A read cursor over the caller's bytes: a read copies only when enough bytes remain.
struct S_READ_CURSOR {
    const uint8_t* pData;
    int64_t nRemaining;
    int64_t nConsumed;
};

int ReadCursorBytes(S_READ_CURSOR& cursor, void* destination, int64_t n)
{
    if (!cursor.pData || !destination || cursor.nRemaining < n)
        return 0;
    std::memcpy(destination, cursor.pData, static_cast<size_t>(n));
    cursor.pData += n;
    cursor.nConsumed += n;
    cursor.nRemaining -= n;
    return 1;
}

} // namespace

int32_t CCameraSettingSet::Load(const void* buffer, int32_t size)
{
    if (!buffer || size < 8)
        return 0;
    S_READ_CURSOR cursor = {static_cast<const uint8_t*>(buffer), size, 0};
    uint32_t magic = 0;
    ReadCursorBytes(cursor, &magic, 4);
    if (magic != kCameraSettingsMagic)
        return 0;
    ReadCursorBytes(cursor, &m_nVersion, 4);
    if (m_nVersion != kCameraSettingsVersion)
        return 0;
    // A header cut after the version keeps the count the set had before.
    ReadCursorBytes(cursor, &m_nCount, 4);

    Clear();
    if (m_nCount < 1)
        return 1;
    for (int32_t i = 0; i < m_nCount; ++i) {
        // The count comes from the file: each record is checked against the bytes left
        // before it is stored, so a large count without records fails at the first one.
        std::unique_ptr<S_CAMERA_SETTING> record(new (std::nothrow) S_CAMERA_SETTING(MakeDefaultCameraSetting()));
        if (!record)
            return 0;
        if (!ReadCursorBytes(cursor, record.get(), sizeof(S_CAMERA_SETTING)))
            return 0;
        const int32_t id = record->nId;
        m_Records[id] = std::move(record);
    }
    // Bytes after the last counted record are not read; the load succeeds once every counted
    // record was read.
    return cursor.nRemaining >= 0 ? 1 : 0;
}

void CCameraSettingSet::Clear()
{
    m_Records.clear();
}

const S_CAMERA_SETTING* CCameraSettingSet::Find(int32_t id) const
{
    const auto it = m_Records.find(id);
    return it == m_Records.end() ? nullptr : it->second.get();
}
