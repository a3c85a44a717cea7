#pragma once
// The input method's candidate list drawn by the UI: one page of the candidates in a framed
// text list, the selected one marked, with a "position / count" indicator in its corner.
#include "Client/UI/Input/UIImeCandidatePages.h"
#include "Client/UI/Lists/UITextList.h"

class CUIIme;
class CUINumberLabel;

class CUIImeCandidateList : public CUITextList {
public:
    static constexpr int kFrameSkin = 15;
    static constexpr int kSelectionSkin = 14;
    static constexpr int kCutMarkText = 276;

    explicit CUIImeCandidateList(CUIIme& ime);

    bool Create() override;
    void OnDestroy() override;

    void Refresh();
    void SetRows(int32_t selection, int32_t rows, int32_t widthChars, int32_t count);
    void PlacePageIndicator();
    void OnOpen();
    void ResetCandidates();

    CUINumberLabel* GetPageIndicator() const { return m_pPageIndicator; }
    const CUIImeCandidatePages& GetPages() const { return m_Pages; }

private:
    CUIIme& m_Ime;
    CUINumberLabel* m_pPageIndicator = nullptr;
    CUIImeCandidatePages m_Pages;
};
