#pragma once
// The category-31 location list: the location codes of reply 31/1, ordered by the class their map
// has in the location table, and a table of 100 records that a fetch fills from the server ten
// codes at a time (reply 31/2 starts it, each reply 31/3 brings a batch and asks for the next).
// Reply 31/4 brings the detail texts of one record. A location code holds the map number in its
// top 12 bits and the place within the map in its low 14 bits.
#include "Client/GameState/FeatureState.h"

#include <cstdint>
#include <vector>

// One record of the table: the values and bytes a batch brings, its two short texts, the two
// detail texts and whether those arrived.
struct S_CATEGORY31_RECORD {
    int32_t nValue1;
    int32_t nValue2;
    int32_t nValue3;
    int16_t nValue4;
    uint8_t anBytes[6];
    wchar_t szName[9 + 1];
    wchar_t szText[11 + 1];
    wchar_t szSecondName[9 + 1];
    wchar_t szLongText[41 + 1];
    int32_t nState;   // kRecordWaiting, kRecordDetailed or kRecordFailed
};

class CCategory31State : public CFeatureState {
public:
    // The location table: rows keyed by map number, column 0 the map's class.
    static constexpr uint32_t kLocationTable = 0x6B09FF94u;
    static constexpr int32_t kMaxCodes = 100;
    static constexpr int32_t kMaxFetchCodes = 200;
    static constexpr int32_t kMaxRecords = 100;
    static constexpr int32_t kBatchCodes = 10;
    // The request id of one batch (group 12, request 4).
    static constexpr int32_t kBatchRequestId = 12292;
    static constexpr int kNameUnits = 9;
    static constexpr int kTextUnits = 11;
    static constexpr int kLongTextUnits = 41;
    // A record's state.
    static constexpr int32_t kRecordDetailed = 0;
    static constexpr int32_t kRecordWaiting = 1;
    static constexpr int32_t kRecordFailed = 2;

    explicit CCategory31State(CFeatureStates& owner);

    void Clear() override { Reset(); }
    // Codes, counts, kind and cursors 0, finished 1, and 100 default records.
    void Reset();

    // Reply 31/1: keeps the count (at most 100) and orders the codes by their map's class:
    // class 2 first, then 1, 4 and 3, each ascending; codes of any other class or of a map
    // without a row are dropped.
    void SetCodes(const int32_t* codes, int32_t count);
    // Reply 31/2: a status other than 1 ends the fetch. Otherwise every record goes back to its
    // default, the codes to fetch (at most 200) and the kind are kept and the first batch is
    // asked for.
    void StartFetch(const int32_t* codes, int32_t count, uint8_t kind, int32_t status);
    // One record of a batch as it arrived, its texts in UTF-8.
    struct S_FETCHED {
        int32_t nValue1;
        int32_t nValue2;
        int32_t nValue3;
        int16_t nValue4;
        uint8_t anBytes[6];
        const char* pszName;
        int32_t nNameLength;
        const char* pszText;
        int32_t nTextLength;
    };
    // Reply 31/3: a status other than 1 ends the fetch. Otherwise the records fill the next free
    // places of the table (while fewer than 100 arrived) and the next batch is asked for.
    void AddRecords(const S_FETCHED* records, int32_t count, int32_t status);
    // Reply 31/4 for the record of the index: status 1 brings its detail texts (and clears the
    // waiting flag), any other marks them failed. An index outside the table changes nothing.
    void SetRecordDetails(int32_t index, const char* name, int32_t nameLength, const char* text, int32_t textLength,
                          int32_t status);
    // Sends the router the next up to ten codes at once, or sets finished when every code was
    // asked for or 100 records arrived.
    void RequestNextBatch();
    // Whether a record of the index exists (0..99 and inside the table).
    bool IsValidIndex(int32_t index) const;
    // The map class of a location code: column 0 of its map's row; 0 without a table or row.
    static int32_t ClassOfCode(uint32_t code);

    uint32_t m_anOrderedCodes[kMaxCodes];
    int32_t m_nCodeCount;          // the count of the last reply 31/1
    int32_t m_nOrderedCount;       // the codes the ordering kept
    uint32_t m_anFetchCodes[kMaxFetchCodes];
    int32_t m_nFetchCount;
    int32_t m_nFetchKind;          // sent with every batch and detail request
    int32_t m_nNextFetch;          // index into the codes to fetch
    int32_t m_nRecordsReceived;    // 0..100
    std::vector<S_CATEGORY31_RECORD> m_Records;
    int32_t m_nFinished;           // 1 when the fetch ended or failed
    // Set by the list's window while it waits for detail texts; a detail reply clears it.
    int32_t m_nWaitingForDetails;
};
