#pragma once
// The short-lived texts over actors in the 3D view: combat numbers and result icons, and chat
// balloons. Producers add them by actor id; every drawn frame the world overlay stores where
// each actor's name stands on the screen (its anchor), and the living entries are drawn there,
// farthest first. The store also keeps the screen rectangles of the drawn names for picking.
// One static instance; main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "Client/UI/UIPoint.h"

// Where an actor's name stands this frame, in screen pixels.
struct S_TEXT_ANCHOR {
    float fCentreX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    float fLeftX = 0.0f;
    int32_t nBalloons = 0;
};

// Left, top, right, bottom; a point is inside from left and top up to, not including, right
// and bottom.
struct S_SCREEN_RECT {
    int32_t nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= nLeft && x < nRight && y >= nTop && y < nBottom; }
};

struct S_NAME_RECT {
    S_SCREEN_RECT rcName;
    S_SCREEN_RECT rcSecond;
};

// Flags of an entry: the display kind or chat type in the low byte.
constexpr uint32_t kFloatingTextBalloon = 0x100;
constexpr uint32_t kFloatingTextCombat = 0x400;

struct S_FLOATING_TEXT {
    static constexpr int kTextUnits = 128;
    static constexpr int kMaxLines = 5;
    static constexpr int kLineLength = 20;

    int32_t nActorId = 0;
    float fLife = 0.0f;
    int32_t nValue = 0;          // the number shown, or the line count of a balloon (0..5)
    int32_t nStackIndex = 0;     // balloons: place among the actor's balloons this frame
    wchar_t szText[kTextUnits] = {};
    int32_t anLineStart[kMaxLines] = {};
    int32_t anLineLength[kMaxLines] = {};
    uint32_t nFlags = 0;
    int32_t nVisible = 0;
    CColor32 colour;
    int32_t nWidth = 0;          // balloons: box width in pixels
    int32_t nDirection = 0;      // combat texts: index into the drift table
    S_TEXT_ANCHOR* pAnchor = nullptr;
};

// What the store measures and draws lots with; the game's font, text table and random numbers
// by default, tests put their own.
struct S_FLOATING_TEXT_HOOKS {
    // Width in pixels of the first count characters at the balloon text size.
    float (*pfnMeasure)(const wchar_t* text, int count) = nullptr;
    // The text that ends a balloon cut after its fifth line.
    const wchar_t* (*pfnContinuation)() = nullptr;
    // 0 .. n inclusive.
    int32_t (*pfnRandom)(int32_t n) = nullptr;
};

class CFloatingTextRing {
public:
    static constexpr int kSize = 200;

    void Clear();
    // The next slot, overwriting the oldest entry when the ring is full.
    S_FLOATING_TEXT& Push();
    // value, flags, life, actor, colour; the value written with "%d" when withNumber is set; the
    // direction drawn from 0 .. directionRange.
    void AddText(int32_t value, uint32_t flags, float life, int32_t actorId, CColor32 colour, bool withNumber,
                 int32_t directionRange, const S_FLOATING_TEXT_HOOKS& hooks);
    void AddBalloon(int32_t actorId, const wchar_t* text, int32_t chatType, float life,
                    const S_FLOATING_TEXT_HOOKS& hooks);
    // Drops the leading entries whose life is at most t.
    void DropExpired(float t);
    // The entries added since the time was last counted were not there for the time counted now:
    // their life grows by it, so that counting it takes nothing from them.
    void CreditFresh(float seconds);

    int32_t GetCount() const { return m_nCount; }
    int32_t GetFreshCount() const { return m_nFresh; }
    int32_t GetHead() const { return m_nHead; }
    // Entry i in ring order.
    S_FLOATING_TEXT& At(int32_t i) { return m_aEntries[(m_nHead + i) % kSize]; }

private:
    S_FLOATING_TEXT m_aEntries[kSize];
    int32_t m_nHead = 0;
    int32_t m_nCount = 0;
    int32_t m_nFresh = 0;   // the last entries in ring order, added since the time was counted
};

// Splits a balloon's text into its lines (at most five of at most twenty characters), cuts the
// fifth with the continuation text, and sets the box width.
void BreakBalloonLines(S_FLOATING_TEXT& entry, const S_FLOATING_TEXT_HOOKS& hooks);

class CFloatingTexts {
public:
    static constexpr int kDrawListReserve = 402;

    CFloatingTexts();
    CFloatingTexts(const CFloatingTexts&) = delete;
    CFloatingTexts& operator=(const CFloatingTexts&) = delete;

    void SetHooks(const S_FLOATING_TEXT_HOOKS& hooks);
    const S_FLOATING_TEXT_HOOKS& GetHooks() const { return m_Hooks; }
    // Every entry, anchor and rectangle dropped, time 0 (tests and leaving the world).
    void Clear();

    // Texts age from the frame they are added in: the frame time counted next (the frame's delta,
    // with what accumulated undrawn before it) passed before they came and takes nothing from
    // their life. Otherwise a one-second number added during a frame of a second or more would
    // be gone before it is first drawn.
    void AddCombatText(int32_t actorId, int32_t value, int32_t displayKind);
    void AddChatLine(int32_t actorId, const wchar_t* text, int32_t chatType, int32_t forced);
    // A combat result record as the chat log hands it over: the number shows over the target,
    // or over the source for the result code whose ids swap roles.
    void AddCombatResult(int32_t sourceId, int32_t targetId, int32_t value, int32_t resultCode);

    // Frame time while nothing is drawn; texts added since the last count do not age by it.
    void AccumulateTime(float dt);
    void ResetTime() { m_fElapsed = 0.0f; }
    float GetElapsed() const { return m_fElapsed; }
    void ClearAnchors();
    void SetAnchor(int32_t actorId, float centreX, float y, float leftX, float depth);
    void SetNameRect(int32_t actorId, float x, float y, float width, float height);
    const S_TEXT_ANCHOR* FindAnchor(int32_t actorId) const;
    void Update(float dt);
    const std::vector<S_FLOATING_TEXT*>& GetDrawList() const { return m_DrawList; }
    S_FLOATING_TEXT* GetCurrentBalloon(float dt);
    S_FLOATING_TEXT* GetPendingBalloon();
    void PromotePendingBalloon();
    bool HitTestName(int32_t x, int32_t y, int32_t actorId) const;

    CFloatingTextRing& GetCombatRing() { return m_CombatRing; }
    CFloatingTextRing& GetBalloonRing() { return m_BalloonRing; }
    // The two reserved balloons; nothing in the game fills them, so they are never shown.
    S_FLOATING_TEXT& GetReserved(int i) { return m_aReserved[i & 1]; }

private:
    void UpdateRing(CFloatingTextRing& ring, float t);
    S_FLOATING_TEXT* AttachReserved(int32_t index);

    float m_fElapsed = 0.0f;
    CFloatingTextRing m_CombatRing;
    CFloatingTextRing m_BalloonRing;
    S_FLOATING_TEXT m_aReserved[2];
    int32_t m_nPendingIndex = -1;
    int32_t m_nCurrentIndex = -1;
    std::map<int32_t, S_TEXT_ANCHOR> m_Anchors;
    std::map<int32_t, S_NAME_RECT> m_NameRects;
    std::vector<S_FLOATING_TEXT*> m_DrawList;
    S_FLOATING_TEXT_HOOKS m_Hooks;
};

// Whether the user shows balloons of a chat type (0..8).
bool IsChatTypeShown(int32_t chatType);
// The display kind a combat result code of the chat log shows as (0: none); for result code 26
// the record's two ids swap roles.
int32_t CombatResultDisplayKind(int32_t resultCode);

extern CFloatingTexts g_FloatingTexts;
