#pragma once
// Kind 5 of the info popup: a title bar, the prompt, up to eight value rows (a caption and a
// formatted line each, with a separator) and up to six item slots, closed by OK, which lets the
// notice queue go on. Lines are formatted into 32-character texts; a longer one stays empty.
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"

#include <string>

class CUIIconSlot;
class CUILabel;

class CInfoValuesPopup : public CInfoPopupContent {
public:
    static constexpr int kLines = 8;
    static constexpr int kLineCapacity = 32;
    static constexpr int kMaxItems = 6;
    static constexpr int32_t kCommandItemHover = 0x4001A;
    static constexpr int32_t kCommandOk = 0x4001B;

    CInfoValuesPopup(int32_t classCode, int32_t id) : CInfoPopupContent(classCode, id) {}
    bool Fill(IInfoPopupSource& source) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void PrintRects() const override;
    void OnDestroy() override;

    // The eight line texts of a record (empty where the value word is 0 or the text too long).
    static void MakeLines(IInfoPopupSource& source, std::wstring (&lines)[kLines]);
    // Text id of each line's caption; 0 for the lines that are never shown.
    static int CaptionOf(int line);

    int GetShownRowCount() const { return m_nShownRows; }
    CUILabel* GetRowCaption(int k) const { return k >= 0 && k < kLines ? m_apCaptions[k] : nullptr; }
    CUILabel* GetRowValue(int k) const { return k >= 0 && k < kLines ? m_apValues[k] : nullptr; }
    int GetSlotCount() const { return m_nSlots; }
    CUIIconSlot* GetSlot(int m) const { return m >= 0 && m < m_nSlots ? m_apSlots[m] : nullptr; }
    CUITextButton* GetOkButton() const { return m_pOk; }

private:
    CUILabel* m_apCaptions[kLines] = {};
    CUILabel* m_apValues[kLines] = {};
    int m_nShownRows = 0;
    CUIIconSlot* m_apSlots[kMaxItems] = {};
    int m_nSlots = 0;
    CUITextButton* m_pOk = nullptr;
};
