#pragma once
// The binding of the main window to the system's input method: one context of our own,
// attached only while an edit box wants text, copies of the ten composition parts and of the
// candidate list read on the window's input-method messages, and the conversion status. All
// calls go through IImeApi.
#include "Client/UI/Input/ImeApi.h"

#include <cstdint>
#include <string>
#include <vector>

// Composition-string kinds in the order the parts are kept.
enum EUIImePart : int {
    UI_IME_COMP_STR,
    UI_IME_COMP_READ_STR,
    UI_IME_RESULT_STR,
    UI_IME_RESULT_READ_STR,
    UI_IME_COMP_CLAUSE,
    UI_IME_COMP_READ_CLAUSE,
    UI_IME_RESULT_CLAUSE,
    UI_IME_RESULT_READ_CLAUSE,
    UI_IME_COMP_ATTR,
    UI_IME_COMP_READ_ATTR,
    UI_IME_PART_COUNT
};

// The system's composition-string bit of each part, in part order.
constexpr uint32_t kImePartBits[UI_IME_PART_COUNT] = {0x8, 0x1, 0x800, 0x200, 0x20, 0x4, 0x1000, 0x400, 0x10, 0x2};

struct S_UI_IME_COMPOSITION {
    std::vector<uint8_t> aParts[UI_IME_PART_COUNT];
    int32_t nCursor = -1;
};

// The candidates of a system candidate list that lie wholly inside the bytes it reported.
struct S_UI_IME_CANDIDATES {
    std::vector<std::wstring> aTexts;
    uint32_t uCount = 0;      // as the list gives it
    uint32_t uSelection = 0;
    uint32_t uPageStart = 0;
    uint32_t uPageSize = 0;
};

class CUIIme {
public:
    // Window messages the binding answers.
    static constexpr unsigned kMsgInputLangChange = 0x51;
    static constexpr unsigned kMsgStartComposition = 0x10D;
    static constexpr unsigned kMsgEndComposition = 0x10E;
    static constexpr unsigned kMsgComposition = 0x10F;
    static constexpr unsigned kMsgSetContext = 0x281;
    static constexpr unsigned kMsgNotify = 0x282;
    static constexpr unsigned kMsgImeChar = 0x286;
    // Notifications of kMsgNotify.
    static constexpr uintptr_t kNotifyChangeCandidate = 3;
    static constexpr uintptr_t kNotifyCloseCandidate = 4;
    static constexpr uintptr_t kNotifyOpenCandidate = 5;
    static constexpr uintptr_t kNotifySetOpenStatus = 8;
    // NotifyIme actions and indices.
    static constexpr uint32_t kActionCompositionStr = 0x15;
    static constexpr uint32_t kActionSetCandidatePageStart = 0x16;
    static constexpr uint32_t kCancel = 0x4;
    static constexpr uint32_t kCursorPos = 0x80;
    // Native, full shape, roman: the mode set at start.
    static constexpr uint32_t kStartConversion = 25;
    // The system's candidate-list header: size, style, count, selection, page start, page size.
    static constexpr uint32_t kCandidateHeaderBytes = 24;

    explicit CUIIme(IImeApi* pApi = nullptr) : m_pApi(pApi) {}

    // Tests install a fake; null goes back to imm32.
    void SetApi(IImeApi* pApi) { m_pApi = pApi; }
    IImeApi& Api() { return m_pApi != nullptr ? *m_pApi : GetSystemImeApi(); }

    void Init(void* hWnd);
    void Shutdown();
    void Enable(bool bEnable);
    void SetFocusState(bool bFocus);
    bool HasContext();
    bool IsOpen();
    bool IsInitialised() const { return m_hWnd != nullptr; }
    bool Notify(uint32_t action, uint32_t index, uint32_t value);
    void CancelComposition() { Notify(kActionCompositionStr, kCancel, 0); }
    void RefreshConversionStatus();
    void GetConversionStatus(uint32_t* pConversion, uint32_t* pSentence) const;
    void SetConversionStatus(uint32_t conversion, uint32_t sentence);

    // The stored candidate list when it holds more than its header, else null.
    const std::vector<uint8_t>* GetCandidateBuffer() const;
    // The stored candidates; false without a list.
    bool GetCandidates(S_UI_IME_CANDIDATES& out) const;
    const S_UI_IME_COMPOSITION& GetComposition() const { return m_Composition; }
    uint32_t GetProperty() const { return m_uProperty; }
    uint16_t GetLanguage() { return Api().GetLayoutLanguage(); }
    bool IsComposing() const { return m_nComposing != 0; }
    void* GetOwnContext() const { return m_hOwnContext; }

    // 0 when handled, 1 when the window's own handling should run too.
    int HandleMessage(unsigned message, uintptr_t wParam, intptr_t& lParam);

    // Reads a candidate list laid out as the system gives it.
    static bool ParseCandidates(const std::vector<uint8_t>& buffer, S_UI_IME_CANDIDATES& out);

private:
    void ReadComposition(uint32_t bits);
    void ReadCandidates();
    void ClearComposition();

    IImeApi* m_pApi = nullptr;
    void* m_hWnd = nullptr;
    void* m_hOwnContext = nullptr;
    void* m_hDefaultContext = nullptr;
    uint32_t m_uProperty = 0;
    int32_t m_nComposing = 0;
    std::vector<uint8_t> m_Candidates;
    S_UI_IME_COMPOSITION m_Composition;
    uint32_t m_uConversion = 0;
    uint32_t m_uSentence = 0;
};

extern CUIIme g_UIIme;
