#pragma once
// The UI interaction mode: none, one of the controllers' target picks and placements (1 to 4, 6),
// or 5 while the UI manager drags an icon; the mode arguments its owner sets; and the Escape
// cascade that ends the first thing in progress.
#include <cstdint>

enum EUIMode : uint16_t {
    UI_MODE_NONE = 0,
    UI_MODE_TARGET_1 = 1,
    UI_MODE_TARGET_2 = 2,
    UI_MODE_GROUP_PLACEMENT = 3,
    UI_MODE_TARGET_4 = 4,
    UI_MODE_DRAG = 5,
    UI_MODE_NO_CANCEL = 6,
};

class CUIMode {
public:
    static CUIMode& Get();

    uint16_t GetMode() const { return m_uMode; }
    // Enters a mode; with cancel, leaving another mode first ends what that mode was doing.
    void Set(uint16_t mode, bool cancel);
    void SetArgs(int32_t n, float f0, float f1, float f2);
    // Leaves the mode only while it is the current one.
    void Clear(uint16_t mode);
    // Leaves modes 1-4 and 6 with cancel; true when it did.
    bool Cancel();
    bool IsTargeting() const { return m_uMode == UI_MODE_TARGET_2 || m_uMode == UI_MODE_GROUP_PLACEMENT; }
    // Ends the first thing in progress; a right click only ends a drag. True when something was.
    bool HandleEscape(bool rightClick);

    int32_t GetDragWord() const { return m_nDragWord; }
    void SetDragWord(int32_t n) { m_nDragWord = n; }
    int32_t GetArgInt() const { return m_nArg; }
    float GetArgFloat(int i) const { return m_afArgs[i < 0 ? 0 : (i > 2 ? 2 : i)]; }

    // Back to no mode without cancelling anything (start-up and tests).
    void Reset();

private:
    CUIMode() = default;

    uint16_t m_uMode = UI_MODE_NONE;
    int32_t m_nDragWord = 0;
    int32_t m_nArg = 0;
    float m_afArgs[3] = {};
};
