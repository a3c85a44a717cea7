/*
 * Gathers the spans a load check reports and, once they are sorted, finds overlaps by comparing
 * neighbours.
 */
#include "EffectRecordSpans.h"

#include <algorithm>

namespace qel2 {

uint32_t CRecordSpans::Add(uint64_t at, uint64_t bytes, ERecordKind kind)
{
    if (bytes)
        m_Spans.push_back({at, at + bytes, kind});
    return uint32_t(bytes);
}

bool CRecordSpans::Apart()
{
    std::sort(m_Spans.begin(), m_Spans.end(), [](const SSpan& a, const SSpan& b) {
        return a.nStart != b.nStart ? a.nStart < b.nStart : a.nEnd != b.nEnd ? a.nEnd < b.nEnd : a.eKind < b.eKind;
    });
    for (size_t i = 1; i < m_Spans.size(); ++i) {
        const SSpan& a = m_Spans[i - 1];
        const SSpan& b = m_Spans[i];
        const bool same = a.nStart == b.nStart && a.nEnd == b.nEnd && a.eKind == b.eKind;
        // Sorted by start, so any overlap shows in some adjacent pair: [0,16) and [8,12) clash
        // because 8 < 16, [0,16) and [16,32) do not.
        if (!same && b.nStart < a.nEnd)
            return false;
    }
    return true;
}

} // namespace qel2
