#pragma once
// The content windows of the info popup hub share this base: Fill builds the window from the
// prompt record (true when it was built), Reset forgets the child pointers, and the common
// handler turns the window's notification 13 (0x4002C) into the hub's cancel (0x40021) while the
// notice queue is active. The layout helpers measure with the UI font at size 14 and size the
// window in steps of 14 pixels.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class IInfoPopupSource;
class CUILabel;
class CUITextButton;
class CUITextView;

class CInfoPopupContent : public CUIWindow {
public:
    static constexpr int32_t kCommandCancelNotice = 0x4002C;
    static constexpr int32_t kCommandCancel = 0x40021;
    static constexpr float kTextSize = 14.0f;
    // The widest prompt block, in pixels.
    static constexpr int kPromptWrap = 294;

    CInfoPopupContent(int32_t classCode, int32_t id) : CUIWindow(classCode, id) {}
    virtual bool Fill(IInfoPopupSource& source) = 0;
    virtual void Reset() {}
    // Prints "ui-rect info-prompt-..." for the buttons, rows and slots, so a script can click them.
    virtual void PrintRects() const {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // Reset, then the window's own destruction: no child pointer outlives the children.
    void OnDestroy() override;

    // 14 x trunc((x + 13) / 14).
    static int Round14(int x);
    // The prompt block: Round14(min(width(prompt) + 14, 294)).
    static int PromptBlock(const wchar_t* prompt);
    // W = 60 + Round14(T - 60).
    static int WindowWidth(int t);
    static int TextWidth(const wchar_t* text);

    CUITextView* GetPromptView() const { return m_pPromptView; }

protected:
    // The skins, notification 13 to itself, nothing else; every kind starts here.
    void BeginLayout();
    // The prompt's text view at (x, y) with the client width w - 60; false when it cannot be made.
    bool AddPromptView(const wchar_t* prompt, int width, float x, float y, bool white);
    // The title bar (W - 24 by 22) with its centred label at (x, y).
    bool AddTitleBar(const wchar_t* title, int width, float x, float y);
    // A label of text size 14, w by 14 at (x, y), in the captions' gold when asked; not shown.
    CUILabel* AddTextLabel(const wchar_t* text, float x, float y, float w, bool gold);
    // A 96 x 24 text button (or of the given size) sending the command to the listener (null:
    // the window itself), added to the tab order.
    CUITextButton* AddButton(const wchar_t* caption, float x, float y, int32_t command, CUIElement* listener,
                             float w = 96.0f, float h = 24.0f, int32_t arg = 0);
    // The Cancel button of an OK/Cancel pair: sends the hub 0x40021.
    CUITextButton* AddCancelButton(float x, float y, float w = 96.0f, float h = 24.0f, int32_t arg = 0);
    // Gives the window its size and centres it on the screen.
    void FinishLayout(int width, float height);
    // The hub (the window's parent once shown).
    CUIElement* Hub() const;
    // The bottom edge of the prompt view.
    float PromptBottom() const;
    // Hands a command to the hub at once with payload word 0 replaced.
    void HandToHub(const S_TASK_MESSAGE& msg, TaskPayloadWord word0);

    CUITextView* m_pPromptView = nullptr;
};
