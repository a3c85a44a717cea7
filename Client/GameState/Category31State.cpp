/*
 * Orders a list of location codes by map class and, separately, fills a fixed table of records
 * from the server batch by batch. StartFetch stores the codes and sends the first batch;
 * AddRecords files each answer and asks for the next, so the replies themselves drive the fetch.
 * m_nNextFetch counts codes already asked for, while m_nRecordsReceived is the next free place in
 * the table. SetRecordDetails later adds the long texts to a single record and does not move
 * either cursor.
 */
#include "Client/GameState/Category31State.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/DataTableRegistry.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>

namespace {

// The class groups in the order the list shows them.
constexpr int32_t kClassOrder[] = {2, 1, 4, 3};

S_CATEGORY31_RECORD DefaultRecord()
{
    S_CATEGORY31_RECORD record;
    std::memset(&record, 0, sizeof record);
    // Has to follow the memset: a state of 0 would read as kRecordDetailed.
    record.nState = CCategory31State::kRecordWaiting;
    return record;
}

// A received UTF-8 text into a UTF-16 field of units + 1 places, always terminated.
void CopyText(wchar_t* field, int units, const char* text, int32_t length)
{
    // Emptied first, so that a null or empty text replaces an older one with an empty string.
    field[0] = 0;
    if (text && length > 0)
        Utf8ToUtf16(field, units, text, length);
    // The conversion is given room for units characters, which leaves this last place for the
    // terminator.
    field[units] = 0;
}

} // namespace

CCategory31State::CCategory31State(CFeatureStates& owner) : CFeatureState(owner)
{
    Reset();
}

void CCategory31State::Reset()
{
    std::memset(m_anOrderedCodes, 0, sizeof m_anOrderedCodes);
    m_nCodeCount = 0;
    m_nOrderedCount = 0;
    std::memset(m_anFetchCodes, 0, sizeof m_anFetchCodes);
    m_nFetchCount = 0;
    m_nFetchKind = 0;
    m_nNextFetch = 0;
    m_nRecordsReceived = 0;
    m_Records.clear();
    m_Records.reserve(kMaxRecords);
    m_Records.assign(kMaxRecords, DefaultRecord());
    m_nFinished = 1;
    m_nWaitingForDetails = 0;
}

int32_t CCategory31State::ClassOfCode(uint32_t code)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kLocationTable);
    if (!table || table->GetKeyColumnCount() != 1)
        return 0;
    // The code is unsigned here, so the shift brings in zeros: 0x80100005 gives map 2049, not a
    // negative number.
    const int32_t map = static_cast<int32_t>(code >> 20);
    const CTableRowRef row = table->FindRow(&map);
    return row.IsValid() ? row.GetInt(0) : 0;
}

void CCategory31State::SetCodes(const int32_t* codes, int32_t count)
{
    if (count < 0 || (count > 0 && !codes))
        count = 0;
    // This is the number of codes taken in, before the ordering drops any; m_nOrderedCount tells
    // how many places of m_anOrderedCodes are filled.
    m_nCodeCount = std::min(count, kMaxCodes);
    std::memset(m_anOrderedCodes, 0, sizeof m_anOrderedCodes);
    m_nOrderedCount = 0;
    // Looked up once per code, because the loop below goes through the codes again for every class
    // group.
    int32_t classes[kMaxCodes] = {};
    for (int32_t i = 0; i < m_nCodeCount; ++i)
        classes[i] = ClassOfCode(static_cast<uint32_t>(codes[i]));
    for (const int32_t key : kClassOrder) {
        // Each group starts where the previous one ended. Codes with classes 1, 2, 5, 2 put the
        // two of class 2 at places 0 and 1 and the one of class 1 at place 2; class 5 matches no
        // group, so m_nOrderedCount ends at 3.
        int32_t* first = reinterpret_cast<int32_t*>(m_anOrderedCodes) + m_nOrderedCount;
        int32_t n = 0;
        for (int32_t i = 0; i < m_nCodeCount; ++i)
            if (classes[i] == key)
                first[n++] = codes[i];
        // Ascending as signed numbers: a map number of 2048 or more sorts first.
        std::sort(first, first + n);
        m_nOrderedCount += n;
    }
}

void CCategory31State::StartFetch(const int32_t* codes, int32_t count, uint8_t kind, int32_t status)
{
    // The records of an earlier fetch stay in the table when the server refuses a new one.
    if (status != 1) {
        m_nFinished = 1;
        return;
    }
    if (m_Records.size() != static_cast<size_t>(kMaxRecords))
        return;
    std::fill(m_Records.begin(), m_Records.end(), DefaultRecord());
    std::memset(m_anFetchCodes, 0, sizeof m_anFetchCodes);
    // The table holds 200 codes whatever count a caller names.
    if (count < 0 || (count > 0 && !codes))
        count = 0;
    m_nFetchCount = std::min(count, kMaxFetchCodes);
    for (int32_t i = 0; i < m_nFetchCount; ++i)
        m_anFetchCodes[i] = static_cast<uint32_t>(codes[i]);
    m_nFetchKind = kind;
    m_nNextFetch = 0;
    m_nRecordsReceived = 0;
    RequestNextBatch();
}

void CCategory31State::AddRecords(const S_FETCHED* records, int32_t count, int32_t status)
{
    if (status != 1) {
        m_nFinished = 1;
        return;
    }
    if (count < 0 || (count > 0 && !records))
        count = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Surplus records are dropped, since the table never grows past its fixed size.
        if (m_nRecordsReceived >= kMaxRecords || m_nRecordsReceived >= static_cast<int32_t>(m_Records.size()))
            break;
        const S_FETCHED& from = records[i];
        S_CATEGORY31_RECORD& to = m_Records[static_cast<size_t>(m_nRecordsReceived)];
        // nState is left alone: a record stays kRecordWaiting after its batch, until
        // SetRecordDetails has its long texts or a failure.
        to.nValue1 = from.nValue1;
        to.nValue2 = from.nValue2;
        to.nValue3 = from.nValue3;
        to.nValue4 = from.nValue4;
        std::memcpy(to.anBytes, from.anBytes, sizeof to.anBytes);
        CopyText(to.szName, kNameUnits, from.pszName, from.nNameLength);
        CopyText(to.szText, kTextUnits, from.pszText, from.nTextLength);
        ++m_nRecordsReceived;
    }
    // Runs for an empty answer too, so a batch without records does not stall the fetch.
    RequestNextBatch();
}

void CCategory31State::SetRecordDetails(int32_t index, const char* name, int32_t nameLength, const char* text,
                                        int32_t textLength, int32_t status)
{
    if (index < 0 || index >= static_cast<int32_t>(m_Records.size()))
        return;
    S_CATEGORY31_RECORD& record = m_Records[static_cast<size_t>(index)];
    // The texts already in the record stay as they are on a failure; just the state changes.
    if (status != 1) {
        record.nState = kRecordFailed;
        return;
    }
    CopyText(record.szSecondName, kNameUnits, name, nameLength);
    CopyText(record.szLongText, kLongTextUnits, text, textLength);
    record.nState = kRecordDetailed;
    if (m_nWaitingForDetails == 1)
        m_nWaitingForDetails = 0;
}

void CCategory31State::RequestNextBatch()
{
    // With 23 codes the calls send 10, 10 and 3, and the fourth call, made by the last answer,
    // ends the fetch here.
    if (m_nNextFetch >= m_nFetchCount || m_nRecordsReceived >= kMaxRecords) {
        m_nFinished = 1;
        return;
    }
    int32_t batch[kBatchCodes] = {};
    int32_t n = 0;
    // The cursor moves on when codes are sent, not when they are answered, so a code is asked for
    // once per fetch.
    while (n < kBatchCodes && m_nNextFetch < m_nFetchCount)
        batch[n++] = static_cast<int32_t>(m_anFetchCodes[m_nNextFetch++]);
    // Sent at once: the router reads the block during the call.
    // The block: the kind, the codes and their number.
    const CRequestBlock block = CRequestBlock().AddWord(m_nFetchKind).AddAddress(batch).AddWord(n);
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, kBatchRequestId, kTaskGameState.nClassCode,
                       kTaskGameState.nId, 0, 0, RequestBlockWord(&block));
    SendTaskMessage(msg);
}

bool CCategory31State::IsValidIndex(int32_t index) const
{
    return index >= 0 && index < kMaxRecords && index < static_cast<int32_t>(m_Records.size());
}
