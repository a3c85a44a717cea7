/*
 * Keeps a pool of timed colour entries and mixes them into one colour on each update. Add hands
 * out the handle that Remove later needs, and Update moves every entry's clock on before
 * averaging.
 */
#include "Client/Actor/Models/TintFlash.h"

#include <cmath>

void CTintFlash::Add(uint32_t& handle, const S_VECTOR4& first, const S_VECTOR4& second, float period)
{
    handle = 0;
    if (m_Entries.size() >= kPoolEntries)
        return;
    // Reserving the whole pool on the first add means later adds do not reallocate.
    if (m_Entries.capacity() < kPoolEntries)
        m_Entries.reserve(kPoolEntries);
    handle = m_nNextHandle++;
    // The counter skips 0 when it wraps, because 0 tells the caller that no entry was added.
    if (m_nNextHandle == 0)
        m_nNextHandle = 1;
    m_Entries.push_back(S_ENTRY{handle, first, second, period, 0.0f});
}

int32_t CTintFlash::Remove(uint32_t handle)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->nHandle == handle) {
            m_Entries.erase(it);
            return 1;
        }
    }
    return 0;
}

void CTintFlash::Update(float dt, S_VECTOR4& colour)
{
    colour = {0.0f, 0.0f, 0.0f, 0.0f};
    if (m_Entries.empty())
        return;
    float uncovered = 1.0f;
    for (S_ENTRY& e : m_Entries) {
        float k = 0.0f;
        if (e.fPeriod > 0.0f) {
            e.fTime = std::fmod(e.fTime + dt, e.fPeriod);
            const float phase = e.fTime / e.fPeriod;
            // With a period of 2 and a time of 1.5 the phase is 0.75 and k is 0.5, halfway back to
            // the first colour.
            k = phase < 0.5f ? phase * 2.0f : 2.0f - phase * 2.0f;
        }
        const S_VECTOR4 c = {e.vFirst.x + (e.vSecond.x - e.vFirst.x) * k, e.vFirst.y + (e.vSecond.y - e.vFirst.y) * k,
                             e.vFirst.z + (e.vSecond.z - e.vFirst.z) * k, e.vFirst.w + (e.vSecond.w - e.vFirst.w) * k};
        colour.x += c.x;
        colour.y += c.y;
        colour.z += c.z;
        // Two entries of alpha 0.5 leave 0.25 uncovered, giving a final alpha of 0.75.
        uncovered *= 1.0f - (c.w < 0.0f ? 0.0f : c.w > 1.0f ? 1.0f : c.w);
    }
    const float n = static_cast<float>(m_Entries.size());
    colour.x /= n;
    colour.y /= n;
    colour.z /= n;
    colour.w = 1.0f - uncovered;
}
