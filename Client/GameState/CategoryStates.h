#pragma once
// Small feature states of the game state that the actor map and its clearing touch: the
// category-30 manager with its list of object ids, the category-30 session, and the states of
// categories 33 and 16. Their handlers fill them.
#include <cstdint>

class CCategory30Manager {
public:
    static constexpr int32_t kMaxIds = 20;

    void Reset();
    // Appends an id while the list holds fewer than 20; false when it is full.
    bool AppendId(uint32_t id);
    int32_t GetIdCount() const { return m_nIdCount; }
    uint32_t GetId(int32_t i) const { return i >= 0 && i < m_nIdCount ? m_anIds[i] : 0; }

    int32_t m_nPhase = 0;      // object actors compare it with 4
    int32_t m_nKind = 0;       // the display value compares it with 2
    int32_t m_nObjectId = 0;   // set by kind-4 objects when they first have a model

private:
    uint32_t m_anIds[kMaxIds] = {};
    int32_t m_nIdCount = 0;
};

class CCategory30Session {
public:
    // Closes an open session: state 0, mode 2, counters 0.
    void Reset();

    int32_t m_nState = 0;   // 0 idle, 1 open, 2 an object's state effect runs for the subject
    int32_t m_nMode = 0;
    int32_t m_anCounters[3] = {};
    int32_t m_nSubjectId = 0;
};

class CCategory33State {
public:
    void Clear() { m_nState = 0; }
    int32_t m_nState = 0;   // 1: object actors and kind-3 characters offer no commands
};

class CCategory16State {
public:
    CCategory16State() { Clear(); }
    void Clear();

    int32_t m_anOnes[2];
    int32_t m_anWords[3];
    uint8_t m_aBlock[2048];
    uint16_t m_nShort;
    int32_t m_nLast;
};
