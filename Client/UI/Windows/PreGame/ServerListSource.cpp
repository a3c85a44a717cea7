/*
 * Turns server views into list rows and serves them to a list view cell by cell. LoadStateOf
 * reduces a server to a state from 0 to 4, AddRow stores that state with the id and name, and
 * GetCell derives both the load text and the colour from it. Lookups go through GetRow, whose
 * bounds check lets the others answer an unknown row with a neutral value.
 */
#include "Client/UI/Windows/PreGame/ServerListSource.h"

#include "Client/UI/Windows/PreGame/PreGameParts.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"

namespace {
constexpr int kFirstLoadText = 23;
constexpr int32_t kStyleWhite = 1;
constexpr int32_t kStyleGrey = 4;
constexpr int32_t kStateClosed = 0;
constexpr int32_t kStateFull = 8;
constexpr int32_t kStateOpen = 9;
} // namespace

CServerListSource::CServerListSource()
{
    m_Rows.reserve(50);
}

int32_t CServerListSource::LoadStateOf(const S_SERVER_VIEW& server)
{
    if (server.nState == kStateClosed)
        return 0;
    if (server.nState == kStateFull)
        return 1;
    if (server.nState != kStateOpen || server.nCapacity <= 0)
        return 2;
    // A single-precision quotient, as the load texts are chosen by it.
    const float ratio = static_cast<float>(server.nLoad) / static_cast<float>(server.nCapacity);
    // A load of 80 of 100 gives 0.8 and state 3. The limits belong to the upper state: 70 of 100
    // is already 3 and 90 of 100 already 4.
    if (ratio < 0.7f)
        return 2;
    return ratio < 0.9f ? 3 : 4;
}

bool CServerListSource::AddRow(int32_t id, const wchar_t* name, int32_t loadState)
{
    if (name == nullptr || name[0] == 0 || loadState < 0 || loadState > 4)
        return false;
    S_SERVER_LIST_ROW row;
    row.nId = id;
    row.Name = name;
    row.nLoadState = loadState;
    m_Rows.push_back(std::move(row));
    return true;
}

const S_SERVER_LIST_ROW* CServerListSource::GetRow(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(m_Rows.size()))
        return nullptr;
    return &m_Rows[static_cast<size_t>(row)];
}

int32_t CServerListSource::GetRowState(int32_t row) const
{
    const S_SERVER_LIST_ROW* r = GetRow(row);
    return r != nullptr ? r->nLoadState : kNoRowState;
}

intptr_t CServerListSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    const S_SERVER_LIST_ROW* r = GetRow(row);
    if (r == nullptr)
        return 0;
    if (pStyle != nullptr)
        *pStyle = IsOpen(r->nLoadState) ? kStyleWhite : kStyleGrey;
    // The cell is a pointer into the row's own string, so it holds only until the rows change.
    if (column == 0)
        return reinterpret_cast<intptr_t>(r->Name.c_str());
    // States 0 to 4 pick texts 23 to 27; AddRow's range check keeps the index within these five.
    if (column == 1)
        return reinterpret_cast<intptr_t>(pregame::Text2(kFirstLoadText + r->nLoadState));
    return 0;
}

int32_t CServerListSource::GetEntryId(int32_t row)
{
    const S_SERVER_LIST_ROW* r = GetRow(row);
    return r != nullptr ? r->nId : 0;
}
