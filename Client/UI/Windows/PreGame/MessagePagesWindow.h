#pragma once
// The login phase's message pages (8, 0x40004): a title over a scrolling text view, one page at a
// time; OK (or Enter) shows the next page, and after the last page the window hands the flow back
// to the main-menu panel. Mode 1 pages the login server's text, cut at the marker "^p", and ends
// with a closing page shown once per run; mode 0 pages the web notices, then reports them as read
// and opens the world list.
#include "Client/UI/UIWindow.h"

#include <cstddef>
#include <string>
#include <vector>

class CUILabel;
class CUITextButton;
class CUITextView;

class CMessagePagesWindow : public CUIWindow {
public:
    static constexpr int32_t kOk = 0x50032;
    static constexpr int32_t kBackCommand = 0x50004;
    static constexpr int32_t kLoginCommand = 0x50008;
    static constexpr int32_t kWorldListCommand = 0x50016;

    // Empties both page lists.
    CMessagePagesWindow();

    // Non-zero mode: the login server's pages; 0: the notices. False when a control could not be
    // made (the window is then not used for paging).
    bool Build(TaskPayloadWord mode);

    void Show() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Cuts the text in place into its pages: each "^p" outside a multi-byte character ends a page
    // (its '^' becomes a terminator) and one CR, LF or CR LF after it is skipped; empty pages are
    // dropped. The scan stops at the first terminator or at byte size - 1, which it terminates.
    static void CutPages(char* text, size_t size, std::vector<const char*>& pages);

    // Whether the closing page has been shown in this run.
    static bool IsClosingPageShown();
    // For tests: as at the start of the run.
    static void ResetClosingPage();

    CUILabel* GetTitleLine() const { return m_pTitleLine; }
    CUITextView* GetView() const { return m_pView; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    TaskPayloadWord GetMode() const { return m_nMode; }
    // Pages still waiting in the list of the window's mode.
    size_t GetPagesLeft() const;

private:
    void Fill();
    void NextServerPage();
    void NextNotice();

    CUILabel* m_pTitleLine = nullptr;
    CUITextView* m_pView = nullptr;
    CUITextButton* m_pOk = nullptr;
    TaskPayloadWord m_nMode = 0;
    bool m_bBuilt = false;
};
