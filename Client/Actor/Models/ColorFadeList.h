#pragma once
// The actor model's colour fades: a chain of colour pulses blended into one tint with an alpha.
// Each fade swings from its first colour to its second and back once over its duration and is
// removed when that has run (a negative duration repeats the pulse, 0 holds the second colour).
// Nodes come from one pool of 256 shared by every model; adding and removing never allocates.
#include <cstdint>

struct S_COLOR_FADE {
    uint32_t nFrom;      // ARGB
    uint32_t nTo;        // ARGB
    float fElapsed;      // seconds
    float fDuration;     // seconds
    S_COLOR_FADE* pNext;
};

constexpr int32_t kColorFadePoolSize = 256;

// Chains the pool's nodes into its free list; every list must be empty.
void InitColorFadePool();
// The number of nodes in the pool's free list.
int32_t CountFreeColorFades();

// Each of red, green, blue, alpha times 255, truncated, low 8 bits, packed as ARGB.
uint32_t PackColor(const float rgba[4]);

class CColorFadeList {
public:
    CColorFadeList() = default;
    CColorFadeList(const CColorFadeList&) = delete;
    CColorFadeList& operator=(const CColorFadeList&) = delete;
    ~CColorFadeList() { Clear(); }

    // The new fade's node, its handle; null when the pool is used up.
    S_COLOR_FADE* Add(const float from[4], const float to[4], float duration);
    // False when the node is not in this list.
    bool Remove(S_COLOR_FADE* node);
    void Clear();
    bool IsActive() const { return m_pHead != nullptr && m_pTail != nullptr; }
    // Advances every fade by dt and blends them, the later over the earlier: out is red, green,
    // blue and alpha. Finished fades leave the list.
    void Evaluate(float dt, float out[4]);

private:
    S_COLOR_FADE* m_pHead = nullptr;
    S_COLOR_FADE* m_pTail = nullptr;
};
