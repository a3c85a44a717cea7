#pragma once
// The clan creation window (type 44): the emblem choice of the own player's badge class and the
// name field of the new clan.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIComboBox;
class CUIEditBox;
class CUITextButton;

class CClanCreateWindow : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 44;
    static constexpr int kNameUnits = 10;

    CClanCreateWindow(int32_t classCode, int32_t id);
    ~CClanCreateWindow() override;

    void Build();
    // Enters the window and its found button under the clan controller's binding ids.
    void Bind();
    void Unbind();
    void OnDestroy() override;
    // Lists the emblems of the own player's badge class and shows the window when there is one.
    void FillEmblems();
    // The emblem chosen (its row key), 0 without a choice.
    int32_t GetSelectedEmblem() const;
    const wchar_t* GetName() const;

    CUIComboBox* GetEmblemChoice() const { return m_pEmblems; }
    CUIEditBox* GetNameField() const { return m_pName; }
    CUITextButton* GetFoundButton() const { return m_pFound; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    CUIComboBox* m_pEmblems = nullptr;
    CUIEditBox* m_pName = nullptr;
    CUITextButton* m_pFound = nullptr;
    CUITextButton* m_pCancel = nullptr;
    int32_t m_nBound = 0;
};
