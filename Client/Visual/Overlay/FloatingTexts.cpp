/*
 * Keeps combat texts and chat balloons in two fixed rings and turns them into one depth-sorted
 * draw list per frame. Add calls fill ring slots; once the frame's anchors are set, Update ages
 * the entries, joins them to anchors by actor id and lists the visible ones. Undrawn time gathers
 * in m_fElapsed, which Update counts but does not reset, so ResetTime has to follow or the same
 * time is taken again. The list points into the rings and its entries into the anchor map, so draw
 * before adding texts or clearing anchors.
 */
#include "Client/Visual/Overlay/FloatingTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Draw/UIFont.h"

CFloatingTexts g_FloatingTexts;

namespace {

// User option bytes of the balloons.
constexpr int kForcedBalloonOption = 28;
constexpr int kBalloonSecondsOption = 29;
// The option byte of each chat type 0..8.
constexpr int kChatTypeOption[9] = {24, 25, 19, 20, 21, 27, 26, 23, 22};

constexpr float kCombatTextLife = 1.0f;
// The combat result whose record names its two actors the other way round.
constexpr int32_t kSwappedResultCode = 26;
constexpr float kBalloonTextSize = 14.0f;
// The text of table 1 that ends a balloon cut short.
constexpr int kContinuationText = 276;

float MeasureWithFont(const wchar_t* text, int count)
{
    return g_UIFont.GetTextWidthN(kBalloonTextSize, text, count, 0);
}

const wchar_t* ContinuationFromTable()
{
    return GetText1(kContinuationText);
}

int32_t RandomFromRand(int32_t n)
{
    // Scales rand's 0..32767 on Windows to 0..n: with n = 3, 32767 * 4 / 32768 gives 3. The
    // product is 64-bit so that a large n cannot overflow it.
    return static_cast<int32_t>(static_cast<int64_t>(std::rand()) * (static_cast<int64_t>(n) + 1) / 32768);
}

bool IsLineBreak(wchar_t c)
{
    return c == L'\n' || c == L'\r';
}

// Copies at most capacity - 1 units of a text, terminated: the text is taken as it is, never as a
// format.
int CopyText(wchar_t* dest, int capacity, const wchar_t* src)
{
    // A null source copies nothing and returns 0, which AddBalloon takes as an empty text.
    int n = 0;
    while (src && n < capacity - 1 && src[n] != 0) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = 0;
    return n;
}

} // namespace

void CFloatingTextRing::Clear()
{
    for (S_FLOATING_TEXT& entry : m_aEntries)
        entry = S_FLOATING_TEXT();
    m_nHead = 0;
    m_nCount = 0;
    m_nFresh = 0;
}

S_FLOATING_TEXT& CFloatingTextRing::Push()
{
    // In a full ring this index is the head, the oldest entry. With head 5 and count 200, slot 205
    // % 200 = 5 is reused and the head moves to 6, which makes the reused slot the last in ring
    // order.
    S_FLOATING_TEXT& slot = m_aEntries[(m_nHead + m_nCount) % kSize];
    if (m_nCount == kSize)
        m_nHead = (m_nHead + 1) % kSize;
    else
        ++m_nCount;
    // Fresh entries are the tail of the ring, so their number may not pass the count; in a full
    // ring of fresh entries each push replaces one of them.
    if (m_nFresh < m_nCount)
        ++m_nFresh;
    slot = S_FLOATING_TEXT();
    return slot;
}

void CFloatingTextRing::AddText(int32_t value, uint32_t flags, float life, int32_t actorId, CColor32 colour,
                                bool withNumber, int32_t directionRange, const S_FLOATING_TEXT_HOOKS& hooks)
{
    S_FLOATING_TEXT& e = Push();
    e.fLife = life;
    e.nActorId = actorId;
    e.nValue = value;
    e.nFlags = flags;
    e.colour = colour;
    e.nDirection = hooks.pfnRandom ? hooks.pfnRandom(directionRange) : 0;
    // The direction indexes a table of drifts, so a hook's result outside 0..3 falls back to 0.
    if (e.nDirection < 0 || e.nDirection > 3)
        e.nDirection = 0;
    if (withNumber && std::swprintf(e.szText, S_FLOATING_TEXT::kTextUnits, L"%d", value) < 0) {
        e.fLife = 0.0f;
        e.szText[0] = 0;
    }
}

void BreakBalloonLines(S_FLOATING_TEXT& e, const S_FLOATING_TEXT_HOOKS& hooks)
{
    constexpr int kLine = S_FLOATING_TEXT::kLineLength;
    const int length = static_cast<int>(std::wcslen(e.szText));
    int pos = 0;
    int lines = 0;
    while (pos < length && lines < S_FLOATING_TEXT::kMaxLines) {
        const int start = pos;
        // A line ends at a break, after 20 characters or at the end of the text. 45 characters
        // without breaks give starts 0, 20, 40 and lengths 20, 20, 5; two breaks in a row give an
        // empty line between them.
        while (pos < length && !IsLineBreak(e.szText[pos]) && pos - start < kLine)
            ++pos;
        e.anLineStart[lines] = start;
        e.anLineLength[lines] = pos - start;
        ++lines;
        const bool more = pos < length;
        // Only a full fifth line with text left over is cut. A fifth line ended by a break stays
        // as it is, and the text after it belongs to no line.
        if (lines == S_FLOATING_TEXT::kMaxLines && pos - start == kLine && more) {
            // Cut: the fifth line ends in the continuation text, when there is one that is
            // shorter than the whole text; it never reaches before the line's start.
            const wchar_t* cont = hooks.pfnContinuation ? hooks.pfnContinuation() : nullptr;
            int n = cont ? static_cast<int>(std::wcslen(cont)) : 0;
            if (n > 0 && n < length) {
                n = std::min(n, kLine);
                for (int i = 0; i < n; ++i)
                    e.szText[start + kLine - n + i] = cont[i];
            }
            // Stays inside the 128 units: four earlier lines take at most 21 each with their
            // break, so start is at most 84 and this index at most 104.
            e.szText[start + kLine] = 0;
            break;
        }
        // The break that ends a line, or follows a full one, belongs to no line.
        if (more && IsLineBreak(e.szText[pos]))
            ++pos;
    }
    e.nValue = lines;
    float widest = 0.0f;
    for (int i = 0; i < lines; ++i) {
        const float w = hooks.pfnMeasure ? hooks.pfnMeasure(e.szText + e.anLineStart[i], e.anLineLength[i]) : 0.0f;
        widest = std::max(widest, w);
    }
    // The box is never narrower than 142: a widest line of 71 or less gives 142, one of 100.7
    // gives 100 + 72 = 172.
    e.nWidth = widest > 71.0f ? static_cast<int32_t>(widest) + 72 : 142;
}

void CFloatingTextRing::AddBalloon(int32_t actorId, const wchar_t* text, int32_t chatType, float life,
                                   const S_FLOATING_TEXT_HOOKS& hooks)
{
    S_FLOATING_TEXT& e = Push();
    e.nFlags = static_cast<uint32_t>(chatType & 0xFF) + kFloatingTextBalloon;
    e.nActorId = actorId;
    e.fLife = life;
    if (CopyText(e.szText, S_FLOATING_TEXT::kTextUnits, text) == 0) {
        e.nValue = 0;
        e.fLife = 0.0f;
        return;
    }
    BreakBalloonLines(e, hooks);
}

void CFloatingTextRing::CreditFresh(float seconds)
{
    // Walks only the tail added since the last count, then empties it, so an entry is credited
    // once.
    for (int32_t i = m_nCount - m_nFresh; i < m_nCount; ++i)
        At(i).fLife += seconds;
    m_nFresh = 0;
}

void CFloatingTextRing::DropExpired(float t)
{
    // Stops at the first entry that still has life, so a shorter-lived one behind it keeps its
    // slot; UpdateRing hides that one once its life is negative.
    while (m_nCount > 0 && m_aEntries[m_nHead].fLife <= t) {
        m_nHead = (m_nHead + 1) % kSize;
        --m_nCount;
    }
    if (m_nCount == 0)
        m_nHead = 0;
}

CFloatingTexts::CFloatingTexts()
{
    // The two rings list at most 400 entries together, so filling the list does not reallocate it.
    m_DrawList.reserve(kDrawListReserve);
    m_Hooks.pfnMeasure = MeasureWithFont;
    m_Hooks.pfnContinuation = ContinuationFromTable;
    m_Hooks.pfnRandom = RandomFromRand;
}

void CFloatingTexts::SetHooks(const S_FLOATING_TEXT_HOOKS& hooks)
{
    m_Hooks = hooks;
}

void CFloatingTexts::Clear()
{
    // The hooks are kept; the draw list has to go with the rings because it points into them.
    m_fElapsed = 0.0f;
    m_CombatRing.Clear();
    m_BalloonRing.Clear();
    m_aReserved[0] = S_FLOATING_TEXT();
    m_aReserved[1] = S_FLOATING_TEXT();
    m_nPendingIndex = -1;
    m_nCurrentIndex = -1;
    m_DrawList.clear();
    m_Anchors.clear();
    m_NameRects.clear();
}

void CFloatingTexts::AddCombatText(int32_t actorId, int32_t value, int32_t kind)
{
    const CColor32 blue(60, 60, 245, 255);
    // Kind 3 is stored as 1 and kind 4 as 9, so those pairs look alike later. Kinds 5 to 7 carry
    // no number and draw a direction of 0 or 1 instead of 0 to 3. Other kinds add nothing, among
    // them 8, 10, 11 and 12, which CombatResultDisplayKind can return.
    switch (kind) {
    case 1:
    case 2:
        m_CombatRing.AddText(value, kFloatingTextCombat + kind, kCombatTextLife, actorId, blue, true, 3, m_Hooks);
        break;
    case 3:
        m_CombatRing.AddText(value, kFloatingTextCombat + 1, kCombatTextLife, actorId, blue, true, 3, m_Hooks);
        break;
    case 4:
    case 9:
        m_CombatRing.AddText(value, kFloatingTextCombat + 9, kCombatTextLife, actorId, CColor32(125, 240, 196, 255),
                             true, 3, m_Hooks);
        break;
    case 5:
        m_CombatRing.AddText(value, kFloatingTextCombat + 5, kCombatTextLife, actorId, CColor32(225, 225, 225, 255),
                             false, 1, m_Hooks);
        break;
    case 6:
    case 7:
        m_CombatRing.AddText(value, kFloatingTextCombat + kind, kCombatTextLife, actorId,
                             CColor32(248, 180, 125, 255), false, 1, m_Hooks);
        break;
    default:
        break;
    }
}

void CFloatingTexts::AddCombatResult(int32_t sourceId, int32_t targetId, int32_t value, int32_t resultCode)
{
    const int32_t kind = CombatResultDisplayKind(resultCode);
    // Result code 4 gives kind 3 and shows over the target; code 26 gives kind 1 and shows over
    // the source.
    if (kind != 0)
        AddCombatText(resultCode == kSwappedResultCode ? sourceId : targetId, value, kind);
}

void CFloatingTexts::AddChatLine(int32_t actorId, const wchar_t* text, int32_t chatType, int32_t forced)
{
    if (!text || text[0] == 0)
        return;
    // A forced line depends on its own option alone and skips the chat type's, so it can show for
    // a type the user has switched off.
    if (forced ? g_UserOptions.OptionBytes[kForcedBalloonOption] == 0 : !IsChatTypeShown(chatType))
        return;
    const float life = static_cast<float>(g_UserOptions.OptionBytes[kBalloonSecondsOption]);
    m_BalloonRing.AddBalloon(actorId, text, chatType, life, m_Hooks);
}

void CFloatingTexts::ClearAnchors()
{
    m_Anchors.clear();
    m_NameRects.clear();
}

void CFloatingTexts::SetAnchor(int32_t actorId, float centreX, float y, float leftX, float depth)
{
    S_TEXT_ANCHOR& a = m_Anchors[actorId];
    a.fCentreX = centreX;
    a.fY = y;
    a.fDepth = depth;
    a.fLeftX = leftX;
    // Update counts the actor's balloons up from here, so an anchor not set again before the next
    // Update would go on from the old count.
    a.nBalloons = 0;
}

void CFloatingTexts::SetNameRect(int32_t actorId, float x, float y, float width, float height)
{
    S_NAME_RECT& r = m_NameRects[actorId];
    // Widens the name by about a pixel on each side after truncation: x 10.6 and width 20 give
    // left 9 and right 31, which covers pixels 9 to 30.
    r.rcName.nLeft = static_cast<int32_t>(x) - 1;
    r.rcName.nTop = static_cast<int32_t>(y) - 1;
    r.rcName.nRight = static_cast<int32_t>(x + width) + 1;
    r.rcName.nBottom = static_cast<int32_t>(y + height) + 1;
    // An empty rectangle contains no point, so only the name itself can be hit.
    r.rcSecond = S_SCREEN_RECT();
}

const S_TEXT_ANCHOR* CFloatingTexts::FindAnchor(int32_t actorId) const
{
    auto it = m_Anchors.find(actorId);
    return it == m_Anchors.end() ? nullptr : &it->second;
}

void CFloatingTexts::AccumulateTime(float dt)
{
    m_fElapsed += dt;
    // Credits the whole elapsed time, not just dt, because Update later subtracts all of it. With
    // 0.5 s gathered, a new 1 s text and dt 0.25, life becomes 1.75; an Update of 0.25 takes 1.0
    // and leaves 0.75, so only the time after this count is lost.
    m_CombatRing.CreditFresh(m_fElapsed);
    m_BalloonRing.CreditFresh(m_fElapsed);
}

void CFloatingTexts::UpdateRing(CFloatingTextRing& ring, float t)
{
    // The order matters: fresh entries are credited before the expiry test, which compares life
    // with t before t is subtracted below.
    ring.CreditFresh(t);
    ring.DropExpired(t);
    for (int32_t i = 0; i < ring.GetCount(); ++i) {
        S_FLOATING_TEXT& e = ring.At(i);
        e.fLife -= t;
        auto it = m_Anchors.find(e.nActorId);
        // An entry without an anchor is hidden but still ages, so it can reappear with what life
        // is left if its actor gets an anchor again.
        if (it == m_Anchors.end() || e.fLife < 0.0f) {
            e.nVisible = 0;
            e.pAnchor = nullptr;
            continue;
        }
        e.pAnchor = &it->second;
        // Counts from 1 in ring order, so an actor's oldest visible balloon gets 1.
        if (e.nFlags & kFloatingTextBalloon)
            e.nStackIndex = ++it->second.nBalloons;
        e.nVisible = 1;
        m_DrawList.push_back(&e);
    }
}

void CFloatingTexts::Update(float dt)
{
    const float t = m_fElapsed + dt;
    m_DrawList.clear();
    // Combat texts are listed first, so at equal depth the stable sort leaves balloons to be drawn
    // after them.
    UpdateRing(m_CombatRing, t);
    UpdateRing(m_BalloonRing, t);
    // Farthest first, so that nearer texts are drawn over them; ties keep their order.
    std::stable_sort(m_DrawList.begin(), m_DrawList.end(), [](const S_FLOATING_TEXT* a, const S_FLOATING_TEXT* b) {
        return a->pAnchor->fDepth > b->pAnchor->fDepth;
    });
}

S_FLOATING_TEXT* CFloatingTexts::AttachReserved(int32_t index)
{
    // The index must be 0 or 1; both callers check it first.
    S_FLOATING_TEXT& e = m_aReserved[index];
    auto it = m_Anchors.find(e.nActorId);
    if (it == m_Anchors.end()) {
        e.nVisible = 0;
        e.pAnchor = nullptr;
        return nullptr;
    }
    e.pAnchor = &it->second;
    e.nVisible = 1;
    return &e;
}

S_FLOATING_TEXT* CFloatingTexts::GetCurrentBalloon(float dt)
{
    if (m_nCurrentIndex != 0 && m_nCurrentIndex != 1)
        return nullptr;
    S_FLOATING_TEXT& e = m_aReserved[m_nCurrentIndex];
    // Each call takes the frame's time off, so call this once per drawn frame and before
    // ResetTime; the pending balloon does not age.
    e.fLife -= m_fElapsed + dt;
    if (e.fLife <= 0.0f) {
        m_nCurrentIndex = -1;
        return nullptr;
    }
    return AttachReserved(m_nCurrentIndex);
}

S_FLOATING_TEXT* CFloatingTexts::GetPendingBalloon()
{
    if (m_nPendingIndex != 0 && m_nPendingIndex != 1)
        return nullptr;
    return AttachReserved(m_nPendingIndex);
}

void CFloatingTexts::PromotePendingBalloon()
{
    // A pending balloon replaces the current one whatever life that has left; with none pending
    // the current one stays.
    if (m_nPendingIndex >= 0) {
        m_nCurrentIndex = m_nPendingIndex;
        m_nPendingIndex = -1;
    }
}

bool CFloatingTexts::HitTestName(int32_t x, int32_t y, int32_t actorId) const
{
    auto it = m_NameRects.find(actorId);
    if (it == m_NameRects.end())
        return false;
    return it->second.rcName.Contains(x, y) || it->second.rcSecond.Contains(x, y);
}

bool IsChatTypeShown(int32_t chatType)
{
    // Keeps the index inside the nine-entry option table; a type outside it counts as not shown.
    if (chatType < 0 || chatType > 8)
        return false;
    return g_UserOptions.OptionBytes[kChatTypeOption[chatType]] != 0;
}

int32_t CombatResultDisplayKind(int32_t code)
{
    switch (code) {
    case 1: case 2: case 3: case 11: case 12: case 26:
        return 1;
    case 4:
        return 3;
    case 5:
        return 2;
    case 6: case 7: case 8: case 15: case 30: case 31:
        return 9;
    case 9:
        return 4;
    case 10:
        return 10;
    case 18:
        return 5;
    case 19:
        return 6;
    case 20:
        return 7;
    case 21:
        return 11;
    case 28:
        return 8;
    case 29:
        return 12;
    default:
        return 0;
    }
}
