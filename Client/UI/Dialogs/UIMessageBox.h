#pragma once
// The modal dialog of the UI: an optional title, a wrapped message in a text view and up to
// eight buttons in one row. Pressing a button closes (or hides) the box and sends that button's
// task message to the box's owner.
#include "Client/Base/TaskMessage.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"

#include <string>
#include <vector>

class CUITextButton;
class CUITextView;

struct S_UI_MESSAGE_BOX_DESC {
    static constexpr int kMaxButtons = 8;

    const wchar_t* pszTitle = nullptr;              // null: no title
    const wchar_t* pszText = nullptr;
    int32_t nButtonCount = 0;                       // at most kMaxButtons
    const wchar_t* const* ppszButtonTexts = nullptr;
    S_TASK_MESSAGE aCommands[kMaxButtons];
    CUIElement::S_BINDING_ENTRY aBindings[kMaxButtons];
    CUIPoint ButtonSize = CUIPoint(68.0f, 24.0f);
    float fFontSize = 14.0f;

    S_UI_MESSAGE_BOX_DESC();
    // Defaults, then the given values; the count is cut to kMaxButtons. With an owner, every
    // button's command goes to the owner as 0x3000A with argument 0 = the button's index.
    void Init(const CUIElement* owner, const wchar_t* title, const wchar_t* text, int buttonCount,
              const wchar_t* const* buttonTexts);
    void SetButtonCommand(int index, const CUIElement* owner, int32_t command);
};

class CUIMessageBox : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 37;
    static constexpr float kTextViewMargin = 8.0f;
    static constexpr float kButtonGap = 4.0f;
    static constexpr float kButtonHeight = 24.0f;

    // The horizontal layout of a box: text area, box width and where the button row starts.
    struct S_LAYOUT {
        float fTextArea;
        float fBoxWidth;
        float fFirstButtonX;
        float fButtonWidth;
    };
    // textWidth < 0: an empty text.
    static S_LAYOUT ComputeLayout(float textWidth, bool wide, int buttonCount, float buttonWidth, float paddingX);

    CUIMessageBox(int32_t classCode, int32_t id, const S_UI_MESSAGE_BOX_DESC& desc);
    ~CUIMessageBox() override;

    // ---- Virtual slots ----
    void OnDestroy() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_MESSAGE_BOX; }

    void BuildForShow(bool close, bool wide);
    void Build(const S_UI_MESSAGE_BOX_DESC& desc, bool close);
    // Replaces the text of a built box and lays it out again; ignored when the box is not built
    // or the text is null or empty.
    void SetMessage(const wchar_t* text);
    // The message button `index` sends when it is clicked (an owner that is no element, such as
    // a window controller); ignored for an index outside the description's buttons.
    void SetButtonMessage(int index, const S_TASK_MESSAGE& msg)
    {
        if (index >= 0 && index < m_Desc.nButtonCount)
            m_Desc.aCommands[index] = msg;
    }

    bool IsBuilt() const { return m_nBuilt != 0; }
    bool IsWide() const { return m_nWide != 0; }
    CUITextView* GetTextView() const { return m_pTextView; }
    int GetButtonCount() const { return static_cast<int>(m_Buttons.size()); }
    CUITextButton* GetButton(int i) const;
    const S_UI_MESSAGE_BOX_DESC& GetDescription() const { return m_Desc; }

private:
    void CopyDescription(const S_UI_MESSAGE_BOX_DESC& desc);
    float ButtonWidth() const;
    float TextWidth(const wchar_t* text) const;
    void PlaceButtonsAndSize(const S_LAYOUT& layout, float paddingY);
    void CentreOnScreen();

    S_UI_MESSAGE_BOX_DESC m_Desc;
    // Own copies of the description's texts.
    std::wstring m_Title;
    std::wstring m_Text;
    std::vector<std::wstring> m_ButtonTexts;
    std::vector<const wchar_t*> m_ButtonTextPtrs;
    CUITextView* m_pTextView = nullptr;
    std::vector<CUITextButton*> m_Buttons;
    int32_t m_nBuilt = 0;
    int32_t m_nWide = 0;
};
