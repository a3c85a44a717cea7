#pragma once
// The clan relation window (type code 42): the own clan's four relation counts, the declaration
// line (a caption, the relation text and two buttons), and the status of the relation with
// another clan (its emblem, name, numbers and state, a status text and three action buttons),
// with the relation text's input sub-window. Every refresh rebuilds what it shows from the
// relation state; the window keeps nothing of its own. The program builds none.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CClanRelationController;
class CClanRelationInputWindow;
class CUIImage;
class CUILabel;
class CUINumberLabel;
class CUITextButton;

class CClanRelationWindow : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 42;
    static constexpr int kCounts = 4;
    static constexpr uint32_t kEmblemTable = 0xC9179539u;
    static constexpr uint32_t kEmblemTextTable = 0xD12EA0A9u;
    static constexpr uint32_t kStateTable = 0x3099A864u;
    static constexpr int32_t kFirstEmblemImage = 1944;
    static constexpr uint32_t kLastEmblemValue = 25;
    static constexpr int kEmblemTextChars = 7;

    CClanRelationWindow(int32_t classCode, int32_t id);

    // Builds the labels, buttons, the emblem image and the input sub-window as children.
    void Build();

    void ShowCounts();
    void ShowDeclaration();
    void ShowStatus();
    // open 1 / 0 with which 1 (the declaration window) or 0 (the input sub-window).
    void SetDialogState(int open, int which);
    void Toggle();

    CUILabel* GetCountLabel(int n) const { return n >= 0 && n < kCounts ? m_apCounts[n] : nullptr; }
    CUILabel* GetCaptionLabel() const { return m_pCaption; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUITextButton* GetDeclareButton(int n) const { return n == 0 ? m_pDeclare : (n == 1 ? m_pDeclareSecond : nullptr); }
    CUILabel* GetStatusLabel() const { return m_pStatus; }
    CUIImage* GetEmblemImage() const { return m_pEmblem; }
    CUILabel* GetEmblemTextLabel() const { return m_pEmblemText; }
    CUILabel* GetOtherClanLabel() const { return m_pOtherClan; }
    CUINumberLabel* GetNumberLabel() const { return m_pNumber; }
    CUINumberLabel* GetUnsignedLabel() const { return m_pUnsigned; }
    CUILabel* GetStateLabel() const { return m_pState; }
    CUITextButton* GetActionButton(int n) const { return n >= 0 && n < 3 ? m_apActions[n] : nullptr; }
    CClanRelationInputWindow* GetInputWindow() const { return m_pInput; }

private:
    static CClanRelationController* Controller();
    // The controller's pending value after refreshing binding 0x120014 (0 without a controller).
    static int32_t NotifyPending();
    static void ControllerNotify(int32_t n);
    bool IsInputShown() const;
    void DisableButtons();

    CUILabel* m_apCounts[kCounts] = {};
    CUILabel* m_pCaption = nullptr;
    CUILabel* m_pName = nullptr;
    CUITextButton* m_pDeclare = nullptr;
    CUITextButton* m_pDeclareSecond = nullptr;
    CUILabel* m_pStatus = nullptr;
    CUIImage* m_pEmblem = nullptr;
    CUILabel* m_pEmblemText = nullptr;
    CUILabel* m_pOtherClan = nullptr;
    CUINumberLabel* m_pNumber = nullptr;
    CUINumberLabel* m_pUnsigned = nullptr;
    CUILabel* m_pState = nullptr;
    CUITextButton* m_apActions[3] = {};
    CClanRelationInputWindow* m_pInput = nullptr;
};
