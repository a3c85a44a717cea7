/*
 * Keeps the record of a match: its scalar state, names, listed object ids and entry table. The ids
 * and the entries are arrays with a count, and slots at or past the count hold nothing valid. The
 * entry setters reach their target through FindEntry, directly or by way of GetEntryData, and an
 * unknown id changes nothing. Reset leaves the entry table alone, so Clear and ResetAll empty it
 * themselves.
 */
#include "Client/GameState/Category30Manager.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorWorld.h"
#include "Shared/UString/UStringConvert.h"

#include <cmath>
#include <cstring>

// The size is checked only where wchar_t has 2 bytes; there the 15 name units take 30 bytes, from
// +30 to +60.
static_assert(sizeof(S_MATCH_ENTRY_DETAIL) == 72 || sizeof(wchar_t) != 2, "the detail block is 72 bytes");

namespace {

// n units at most and always a terminator after them.
template <int N>
void ConvertName(wchar_t (&dest)[N], const char* text, int32_t length)
{
    std::memset(dest, 0, sizeof dest);
    // Passing N - 1 keeps the last unit for the terminator: an 18-unit side name array takes at
    // most 17 units.
    if (text && length > 0)
        Utf8ToUtf16(dest, N - 1, text, length);
    dest[N - 1] = 0;
}

} // namespace

CCategory30Manager::CCategory30Manager(CFeatureStates& owner) : CFeatureState(owner)
{
    ResetAll();
}

// Unlike ResetAll, this zeroes the object id and the flag word but keeps the last changed entry.
void CCategory30Manager::Clear()
{
    Reset();
    ClearEntries();
    m_nObjectId = 0;
    m_nFlagWord = 0;
}

void CCategory30Manager::Reset()
{
    m_afPosition[0] = m_afPosition[1] = m_afPosition[2] = 0.0f;
    m_afPosition[3] = 1.0f;
    m_nSubjectId = m_nExtra = 0;
    m_fCountdown = m_fTime2 = 0.0f;
    m_nPair1 = m_nPair2 = 0;
    m_nValue1 = m_nValue2 = 0;
    m_nPreviousPhase = m_nPhase = 0;
    m_nKind = 0;
    m_nFlag1 = m_nFlag2 = 0;
    std::memset(m_aSides, 0, sizeof m_aSides);
    std::memset(m_anIds, 0, sizeof m_anIds);
    m_nIdCount = 0;
    std::memset(m_szName1, 0, sizeof m_szName1);
    std::memset(m_szName2, 0, sizeof m_szName2);
    std::memset(m_szName, 0, sizeof m_szName);
    m_nTail = 0;
}

void CCategory30Manager::ResetAll()
{
    Reset();
    ClearEntries();
    m_nLastChangedEntry = 0;
}

void CCategory30Manager::ClearEntries()
{
    std::memset(m_aEntries, 0, sizeof m_aEntries);
    m_nEntryCount = 0;
}

// Duplicates are not looked for, so an id appended twice takes two of the 20 places.
bool CCategory30Manager::AppendId(uint32_t id)
{
    if (m_nIdCount >= kMaxIds)
        return false;
    m_anIds[m_nIdCount++] = id;
    return true;
}

uint32_t CCategory30Manager::FindNearestListedActor(const S_VECTOR4& point) const
{
    // The world's lookup maps the replayed player's id to the own player.
    const IActorWorld& world = GetActorWorld();
    uint32_t nearest = 0;
    float best = 0.0f;
    for (int32_t i = 0; i < m_nIdCount && i < kMaxIds; ++i) {
        const CActor* actor = world.FindWorldActor(static_cast<int32_t>(m_anIds[i]));
        if (!actor)
            continue;
        const float dx = actor->m_vPosition.x - point.x;
        const float dy = actor->m_vPosition.y - point.y;
        const float dz = actor->m_vPosition.z - point.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A nearest id of 0 means no actor found yet, so the first one is accepted whatever its
        // distance. The strict comparison then keeps the earlier id on a tie.
        if (nearest == 0 || distance < best) {
            nearest = m_anIds[i];
            best = distance;
        }
    }
    return nearest;
}

void CCategory30Manager::TickCountdown(float seconds)
{
    if (m_fCountdown > 0.0f) {
        m_fCountdown -= seconds;
        // A step longer than the rest, such as 0.7 off 0.5, ends at 0 instead of going negative.
        if (m_fCountdown < 0.0f)
            m_fCountdown = 0.0f;
    }
}

// The pointer leads into the table itself; RemoveEntry can put another entry behind it, so don't
// keep it across a removal.
S_MATCH_ENTRY* CCategory30Manager::FindEntry(int32_t id)
{
    for (int32_t i = 0; i < m_nEntryCount && i < kMaxEntries; ++i)
        if (m_aEntries[i].nEntryId == id)
            return &m_aEntries[i];
    return nullptr;
}

S_MATCH_ENTRY_DETAIL* CCategory30Manager::GetEntryData(int32_t id)
{
    S_MATCH_ENTRY* entry = FindEntry(id);
    return entry ? &entry->Detail : nullptr;
}

void CCategory30Manager::BeginEntries()
{
    // Only the count drops; old contents stay in the slots until AddEntry wipes each one it
    // reuses.
    m_nEntryCount = 0;
}

bool CCategory30Manager::AddEntry(int32_t id, uint16_t b1, uint16_t b2, uint16_t b3)
{
    if (m_nEntryCount >= kMostAdded)
        return false;
    S_MATCH_ENTRY& entry = m_aEntries[m_nEntryCount++];
    std::memset(&entry, 0, sizeof entry);
    entry.nEntryId = id;
    entry.nB1 = b1;
    entry.nB2 = b2;
    entry.nB3 = b3;
    return true;
}

// Zero means "unchanged" here, so a field cannot be set back to 0 through this call.
bool CCategory30Manager::UpdateEntry(int32_t id, uint16_t b1, uint16_t b2, uint16_t b3)
{
    S_MATCH_ENTRY* entry = FindEntry(id);
    if (!entry)
        return false;
    if (b1 != 0)
        entry->nB1 = b1;
    if (b2 != 0)
        entry->nB2 = b2;
    if (b3 != 0)
        entry->nB3 = b3;
    return true;
}

bool CCategory30Manager::RemoveEntry(int32_t id)
{
    S_MATCH_ENTRY* entry = FindEntry(id);
    if (!entry)
        return false;
    // A found entry implies a count of at least 1, so this index is valid. Removing index 1 of 5
    // moves entry 4 into place 1, zeroes slot 4 and leaves a count of 4; table order is not kept.
    S_MATCH_ENTRY& last = m_aEntries[m_nEntryCount - 1];
    if (entry != &last)
        *entry = last;
    std::memset(&last, 0, sizeof last);
    --m_nEntryCount;
    return true;
}

void CCategory30Manager::SetEntryState(int32_t id, int32_t state)
{
    // Other values, 0 and 3 among them, are ignored and the old state stays.
    if (state != 1 && state != 2 && state != 4 && state != 5 && state != 6)
        return;
    if (S_MATCH_ENTRY_DETAIL* detail = GetEntryData(id))
        detail->nEntryState = static_cast<uint16_t>(state);
}

void CCategory30Manager::SetEntryMark(int32_t id, int32_t mark)
{
    if (S_MATCH_ENTRY_DETAIL* detail = GetEntryData(id))
        detail->nMark = mark;
}

// The entry stays in the table with its id and its three values; only the detail block is zeroed.
void CCategory30Manager::ClearEntryData(int32_t id)
{
    if (S_MATCH_ENTRY_DETAIL* detail = GetEntryData(id))
        std::memset(detail, 0, sizeof *detail);
}

void CCategory30Manager::StoreEntryData(int32_t id, const S_MATCH_ENTRY_DETAIL& block)
{
    // The whole block is replaced, including a state or mark set earlier.
    if (S_MATCH_ENTRY_DETAIL* detail = GetEntryData(id))
        *detail = block;
}

void CCategory30Manager::SetSideNames(const char* name1, int32_t length1, const char* name2, int32_t length2)
{
    ConvertName(m_szName1, name1, length1);
    ConvertName(m_szName2, name2, length2);
}

void CCategory30Manager::SetName(const char* name, int32_t length)
{
    ConvertName(m_szName, name, length);
}
