/*
 * Keeps the list in a fixed array whose first m_nCount entries count as listed; what lies behind
 * them is not searched. Server replies either rebuild the list, with BeginList and then one
 * AppendListed per character, or change single entries through the Apply methods, which also leave
 * a copy in m_LastEntry. Append checks the capacity for both paths, while duplicates are checked
 * in Add alone, so Find and Remove settle on the first match.
 */
#include "Client/GameState/IgnoreList.h"

#include <cstring>

void S_IGNORE_ENTRY::Clear()
{
    std::memset(szName, 0, sizeof szName);
    nFirstLength = 0;
    nId = 0;
    nFlag = 0;
}

void S_IGNORE_ENTRY::CopyFrom(const S_IGNORE_ENTRY& from)
{
    // Copying an entry onto itself stops here, so SetListName never gets one buffer as both source
    // and target.
    if (&from == this)
        return;
    SetListName(szName, nFirstLength, from.szName);
    // The length word is copied, limited to the units a name may use.
    nFirstLength = from.nFirstLength < 0 ? int16_t{0}
                   : from.nFirstLength > kListNameUsed ? static_cast<int16_t>(kListNameUsed) : from.nFirstLength;
    nId = from.nId;
    nFlag = from.nFlag;
}

void S_IGNORE_ENTRY::SetNameFromUtf8(const char* text, int length)
{
    SetListNameFromUtf8(szName, nFirstLength, text, length);
}

CIgnoreList::CIgnoreList(CFeatureStates& owner) : CFeatureState(owner)
{
    for (S_IGNORE_ENTRY& entry : m_aEntries)
        entry.Clear();
    m_LastEntry.Clear();
    m_nCount = 0;
}

void CIgnoreList::Clear()
{
    // Only the count drops: old entries stay in the array until Append overwrites them, and
    // m_LastEntry keeps its copy.
    m_nCount = 0;
}

S_IGNORE_ENTRY* CIgnoreList::Find(int32_t id)
{
    if (id == 0)
        return nullptr;
    for (int i = 0; i < m_nCount; ++i)
        if (m_aEntries[i].nId == id)
            return &m_aEntries[i];
    return nullptr;
}

const S_IGNORE_ENTRY* CIgnoreList::Find(int32_t id) const
{
    return const_cast<CIgnoreList*>(this)->Find(id);
}

int CIgnoreList::Append(const S_IGNORE_ENTRY& entry)
{
    if (m_nCount >= kCapacity)
        return 0;
    m_aEntries[m_nCount].CopyFrom(entry);
    ++m_nCount;
    return 1;
}

void CIgnoreList::RemoveAt(int position)
{
    if (position < 0 || position >= m_nCount)
        return;
    // Runs upward so that each entry is read before it is overwritten: with 4 listed, removing
    // position 1 copies 2 to 1 and 3 to 2, then clears 3.
    for (int i = position; i + 1 < m_nCount; ++i)
        m_aEntries[i].CopyFrom(m_aEntries[i + 1]);
    --m_nCount;
    m_aEntries[m_nCount].Clear();
}

int CIgnoreList::Add(const S_IGNORE_ENTRY& entry)
{
    if (m_nCount >= kCapacity || Find(entry.nId) != nullptr)
        return kNotAdded;
    return Append(entry) == 1 ? 1 : kNotAdded;
}

int CIgnoreList::Remove(int32_t id)
{
    if (id == 0 || m_nCount == 0)
        return kNotListed;
    for (int i = 0; i < m_nCount; ++i)
        if (m_aEntries[i].nId == id) {
            RemoveAt(i);
            return 1;
        }
    return kNotListed;
}

void CIgnoreList::BeginList()
{
    m_nCount = 0;
}

int CIgnoreList::AppendListed(int32_t id, const char* name, int nameLength, uint8_t flag)
{
    S_IGNORE_ENTRY entry;
    entry.nId = id;
    entry.SetNameFromUtf8(name, nameLength);
    entry.nFlag = flag;
    return Append(entry);
}

int CIgnoreList::ApplyAddReply(bool requestPending, int32_t id, const char* name, int nameLength, uint8_t flag)
{
    if (!requestPending)
        return kRefused;
    return ApplyAddNotice(id, name, nameLength, flag);
}

int CIgnoreList::ApplyAddNotice(int32_t id, const char* name, int nameLength, uint8_t flag)
{
    S_IGNORE_ENTRY entry;
    entry.nId = id;
    entry.SetNameFromUtf8(name, nameLength);
    entry.nFlag = flag;
    const int result = Add(entry);
    // Copied from the local entry, not from the list, so the name is there even when Add refused
    // it.
    m_LastEntry.Clear();
    m_LastEntry.CopyFrom(entry);
    return result;
}

int CIgnoreList::ApplyRemove(int32_t id)
{
    if (const S_IGNORE_ENTRY* listed = Find(id)) {
        // Must happen before Remove, which moves the next entry over the one listed points to.
        m_LastEntry.Clear();
        m_LastEntry.CopyFrom(*listed);
    }
    return Remove(id);
}

int CIgnoreList::ApplyFlag(int32_t id, uint8_t flag)
{
    S_IGNORE_ENTRY* listed = Find(id);
    if (listed == nullptr)
        return kNotListed;
    listed->nFlag = flag;
    m_LastEntry.Clear();
    m_LastEntry.CopyFrom(*listed);
    return 1;
}
