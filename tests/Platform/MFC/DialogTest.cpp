// Dialogs and buttons of the MFC subset: a modeless dialog made from a template in memory, its
// set-up, data exchange and keys; owner-drawn bitmap buttons drawn by state; the control-colour
// and capture-change handlers; and the application's exit command.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Runs a modeless dialog from a template assembled as 16-bit words in memory and checks how
// messages reach its handlers. The fixture creates and shows the dialog, then pumps the queue,
// before each test body; the dialog counts or records the calls it gets, and the tests compare
// those records. Input that needs the dialog manager is posted and pumped, while drawing and
// colour messages are sent directly and answered at once. A separate test closes a frame window
// through the application's exit command.
constexpr int IDC_PICTURE = 10;
constexpr int IDC_LABEL = 11;

void Put16(std::vector<WORD>& v, WORD w) { v.push_back(w); }
// Low word first, the order in which a DWORD lies in memory on Windows.
void Put32(std::vector<WORD>& v, DWORD d)
{
    v.push_back(static_cast<WORD>(d & 0xFFFF));
    v.push_back(static_cast<WORD>(d >> 16));
}
void PutText(std::vector<WORD>& v, const wchar_t* s)
{
    for (; *s; ++s)
        v.push_back(static_cast<WORD>(*s));
    v.push_back(0);
}
// Each item of a dialog template must start on a DWORD boundary. An odd number of words, as a text
// of odd length can leave, gets one word of padding.
void Align(std::vector<WORD>& v)
{
    if (v.size() % 2)
        v.push_back(0);
}

// One control of a DLGTEMPLATE (class given by its atom).
void PutItem(std::vector<WORD>& v, DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const wchar_t* text)
{
    Align(v);
    Put32(v, style | WS_CHILD | WS_VISIBLE);
    Put32(v, 0);
    for (short n : {x, y, cx, cy})
        Put16(v, static_cast<WORD>(n));
    Put16(v, id);
    // 0xFFFF announces that the next word is a class atom; without it the dialog manager would
    // read a class name string here.
    Put16(v, 0xFFFF);
    Put16(v, atom);
    PutText(v, text);
    Put16(v, 0); // no creation data
}

// A popup dialog with an owner-drawn button, a static text and an OK button.
std::vector<WORD> DialogTemplate()
{
    std::vector<WORD> v;
    Put32(v, WS_POPUP | DS_SETFONT);
    Put32(v, 0);
    // The item count must equal the number of PutItem calls below, since the dialog manager reads
    // exactly that many items.
    Put16(v, 3);
    for (short n : {0, 0, 200, 100})
        Put16(v, static_cast<WORD>(n));
    Put16(v, 0);       // no menu
    Put16(v, 0);       // standard class
    PutText(v, L"");   // no title
    // Point size and typeface are present only because the style has DS_SETFONT; without that flag
    // these words would be taken for the first item.
    Put16(v, 9);
    PutText(v, L"MS Shell Dlg");
    PutItem(v, BS_OWNERDRAW | WS_TABSTOP, 10, 10, 50, 14, IDC_PICTURE, 0x0080, L"Picture");
    PutItem(v, SS_LEFT, 10, 40, 80, 10, IDC_LABEL, 0x0082, L"Label");
    PutItem(v, BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 10, 50, 14, IDOK, 0x0080, L"OK");
    return v;
}

// Returns a bitmap filled with one colour. The caller owns it; the tests hand it to a CBitmap with
// Attach.
HBITMAP SolidBitmap(COLORREF colour, int w, int h)
{
    HDC screen = GetDC(nullptr);
    // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would give
    // a monochrome result.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT rc = {0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(mem, &rc, brush);
    DeleteObject(brush);
    // The bitmap has to leave the DC before it is returned, as a bitmap can be selected into only
    // one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return bmp;
}

// Empties the thread's queue ten times with short sleeps between, so that messages arriving
// slightly later are handled too.
void Pump()
{
    MSG msg;
    for (int i = 0; i < 10; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message taken by pre-translation, such as Enter in a dialog, must not be
            // dispatched as well, or it would be handled twice.
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(5);
    }
}

class CTestDialog : public CDialog {
public:
    int m_nInit = 0;
    int m_nOK = 0;
    int m_nCancel = 0;
    std::vector<BOOL> m_Exchanges;
    std::vector<UINT> m_CtlColors;
    HWND m_hLastColorWnd = nullptr;
    int m_nCaptureChanged = 0;
    CBitmapButton m_Picture;
    CBrush m_Brush{RGB(1, 2, 3)};

    BOOL OnInitDialog() override
    {
        ++m_nInit;
        return CDialog::OnInitDialog();
    }
    // Neither this nor OnCancel calls the base class, which would end the dialog; it stays open so
    // that one test can press both keys.
    void OnOK() override { ++m_nOK; }
    void OnCancel() override { ++m_nCancel; }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        m_Exchanges.push_back(pDX->m_bSaveAndValidate);
        // The first exchange, run by the base OnInitDialog, attaches m_Picture to the control;
        // later ones find it already attached.
        DDX_Control(pDX, IDC_PICTURE, m_Picture);
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        m_CtlColors.push_back(nCtlColor);
        m_hLastColorWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
        // Only static controls get the dialog's own brush, so a test can tell from the returned
        // handle which branch ran. The brush stays owned by the dialog.
        if (nCtlColor == CTLCOLOR_STATIC)
            return m_Brush;
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    afx_msg void OnCaptureChanged(CWnd* pWnd)
    {
        ++m_nCaptureChanged;
        CDialog::OnCaptureChanged(pWnd);
    }
    DECLARE_MESSAGE_MAP()
};

// One colour entry serves the whole WM_CTLCOLOR family; the handler gets the kind as a number, for
// example CTLCOLOR_STATIC for WM_CTLCOLORSTATIC.
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Template = DialogTemplate();
        // The result is stored, and each test asserts it first, so a failed creation stops the
        // test before it uses a missing window.
        m_bCreated = m_Dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_Template.data())) != FALSE;
        if (m_bCreated) {
            m_Dialog.ShowWindow(SW_SHOW);
            m_Dialog.SetForegroundWindow();
        }
        Pump();
    }
    void TearDown() override
    {
        // The window is destroyed while the dialog object still exists; the check covers a dialog
        // that was never created.
        if (m_Dialog.GetSafeHwnd())
            m_Dialog.DestroyWindow();
    }
    std::vector<WORD> m_Template;
    CTestDialog m_Dialog;
    bool m_bCreated = false;
};

} // namespace

TEST_F(DialogTest, CreationRunsOnInitDialogOnceAndBindsTheControls)
{
    ASSERT_TRUE(m_bCreated);
    EXPECT_EQ(m_Dialog.m_nInit, 1);
    ASSERT_EQ(m_Dialog.m_Exchanges, std::vector<BOOL>{FALSE});
    EXPECT_EQ(m_Dialog.m_Picture.GetSafeHwnd(), ::GetDlgItem(m_Dialog, IDC_PICTURE));
    // The permanent map holds only handles attached to a C++ object, so a temporary wrapper made
    // for a lookup could not satisfy this.
    EXPECT_EQ(CWnd::FromHandlePermanent(m_Dialog.m_Picture.GetSafeHwnd()), &m_Dialog.m_Picture);
    EXPECT_EQ(CWnd::FromHandlePermanent(m_Dialog.GetSafeHwnd()), &m_Dialog);
    // A second exchange saves, and binds nothing twice.
    EXPECT_TRUE(m_Dialog.UpdateData(TRUE));
    EXPECT_EQ(m_Dialog.m_Exchanges, (std::vector<BOOL>{FALSE, TRUE}));
}

TEST_F(DialogTest, EnterAndEscapeReachOnOKAndOnCancelThroughTheDialogManager)
{
    ASSERT_TRUE(m_bCreated);
    struct S_CASE {
        WPARAM key;
        int ok, cancel;
    };
    // The counts add up over both keys: Enter gives 1 and 0, then Escape leaves the first at 1 and
    // raises the second to 1.
    for (const S_CASE& c : {S_CASE{VK_RETURN, 1, 0}, S_CASE{VK_ESCAPE, 1, 1}}) {
        HWND target = ::GetDlgItem(m_Dialog, IDOK);
        ::SetFocus(target);
        // Posted rather than sent, because only queued messages pass through the pre-translation
        // in Pump that turns these keys into commands.
        PostMessageW(target, WM_KEYDOWN, c.key, 1);
        PostMessageW(target, WM_KEYUP, c.key, 0xC0000001);
        Pump();
        EXPECT_EQ(m_Dialog.m_nOK, c.ok);
        EXPECT_EQ(m_Dialog.m_nCancel, c.cancel);
    }
}

TEST_F(DialogTest, BitmapButtonsDrawTheBitmapOfTheirState)
{
    ASSERT_TRUE(m_bCreated);
    CBitmapButton& b = m_Dialog.m_Picture;
    b.m_bitmap.Attach(SolidBitmap(RGB(10, 20, 30), 40, 20));
    b.m_bitmapSel.Attach(SolidBitmap(RGB(200, 0, 0), 40, 20));
    b.m_bitmapFocus.Attach(SolidBitmap(RGB(0, 200, 0), 40, 20));
    b.m_bitmapDisabled.Attach(SolidBitmap(RGB(0, 0, 200), 40, 20));
    // Takes the size from the normal bitmap, so the button changes from its template size to 40 x
    // 20 pixels.
    b.SizeToContent();
    CRect rc;
    b.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 40);
    EXPECT_EQ(rc.Height(), 20);

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 40, 20);
    HGDIOBJ old = SelectObject(mem, target);
    struct S_CASE {
        UINT state;
        COLORREF expected;
    };
    // Selected together with focus expects the red bitmap, which fixes that the pressed state wins
    // over focus.
    const S_CASE cases[] = {
        {0, RGB(10, 20, 30)},
        {ODS_SELECTED, RGB(200, 0, 0)},
        {ODS_SELECTED | ODS_FOCUS, RGB(200, 0, 0)},
        {ODS_FOCUS, RGB(0, 200, 0)},
        {ODS_DISABLED, RGB(0, 0, 200)},
    };
    for (const S_CASE& c : cases) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = IDC_PICTURE;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = c.state;
        dis.hwndItem = b.GetSafeHwnd();
        dis.hDC = mem;
        dis.rcItem = {0, 0, 40, 20};
        // Sent to the dialog as the button's parent, which passes it on to the button. The drawing
        // goes to the memory DC, where the centre pixel can be read whatever is on the screen.
        EXPECT_TRUE(m_Dialog.SendMessage(WM_DRAWITEM, IDC_PICTURE, reinterpret_cast<LPARAM>(&dis)));
        EXPECT_EQ(GetPixel(mem, 20, 10), c.expected) << "state " << c.state;
    }
    // Without a pressed bitmap a pressed button shows its normal one.
    b.m_bitmapSel.DeleteObject();
    // The last case left the target blue, so reading the normal colour proves that this message
    // really drew.
    DRAWITEMSTRUCT dis = {ODT_BUTTON, IDC_PICTURE, 0, ODA_DRAWENTIRE, ODS_SELECTED, b.GetSafeHwnd(), mem, {0, 0, 40, 20}, 0};
    m_Dialog.SendMessage(WM_DRAWITEM, IDC_PICTURE, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(GetPixel(mem, 20, 10), RGB(10, 20, 30));
    SelectObject(mem, old);
    DeleteObject(target);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(DialogTest, ControlColourMessagesReachOneHandlerWithTheirKind)
{
    ASSERT_TRUE(m_bCreated);
    HWND label = ::GetDlgItem(m_Dialog, IDC_LABEL);
    HDC dc = GetDC(label);
    const LRESULT brush = m_Dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(m_Dialog.m_Brush));
    EXPECT_EQ(m_Dialog.m_hLastColorWnd, label);
    HWND ok = ::GetDlgItem(m_Dialog, IDOK);
    const LRESULT other = m_Dialog.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ok));
    EXPECT_NE(reinterpret_cast<HBRUSH>(other), static_cast<HBRUSH>(m_Dialog.m_Brush));
    ReleaseDC(label, dc);
    ASSERT_GE(m_Dialog.m_CtlColors.size(), 2u);
    // Painting during set-up may already have recorded colours, so only the last two entries, made
    // by the two sends above, are compared.
    EXPECT_EQ(m_Dialog.m_CtlColors[m_Dialog.m_CtlColors.size() - 2], static_cast<UINT>(CTLCOLOR_STATIC));
    EXPECT_EQ(m_Dialog.m_CtlColors.back(), static_cast<UINT>(CTLCOLOR_BTN));
}

TEST_F(DialogTest, LosingTheCaptureReachesOnCaptureChanged)
{
    ASSERT_TRUE(m_bCreated);
    m_Dialog.SetCapture();
    // Read after SetCapture so that only the release counts. WM_CAPTURECHANGED is sent straight to
    // the window, so no pumping is needed.
    const int before = m_Dialog.m_nCaptureChanged;
    ::ReleaseCapture();
    EXPECT_EQ(m_Dialog.m_nCaptureChanged, before + 1);
}

namespace {

// Adds no handlers of its own, so the exit command has to be dealt with by CWinApp.
class CExitApp : public CWinApp {
};

} // namespace

TEST(AppExitCommand, ClosesTheMainWindow)
{
    CExitApp app;
    // Allocated with new because a frame window deletes itself once destroyed; afterwards the test
    // uses only the saved handle.
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"exit command test", WS_OVERLAPPEDWINDOW));
    HWND h = frame->GetSafeHwnd();
    app.m_pMainWnd = frame;
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    // Discards what closing left in the queue, so that a WM_QUIT, if posted, cannot reach the
    // message loop of a later test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace CALYXO_TEST_FILE
