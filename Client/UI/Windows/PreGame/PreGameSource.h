#pragma once
// What the login-phase windows read from the application: the login server's text, the notices
// and worlds of the web authentication, the account flag, the servers of the chosen world, the
// stored account id and the account's agreement text; and the one thing they start there, the
// notices' read report. The program installs its source at game set-up; tests install fakes; the
// default answers "nothing there".
#include <cstdint>
#include <string>

// One world of the web authentication's first list, as the world list reads it.
struct S_WEB_WORLD_VIEW {
    uint32_t uId = 0;
    int32_t nState = 0;
    int32_t nYear = 0;
    int32_t nMonth = 0;
    int32_t nDay = 0;
    uint32_t uFlags = 0;
    // How the date stands to the server's date: 0 later than three days ahead, 1 today, 2 one to
    // three days ahead, 3 past, 4 open-ended, 5 none.
    int32_t nRating = 0;
    std::string Name; // UTF-8, may be empty
};

// One server of the chosen world.
struct S_SERVER_VIEW {
    int32_t nId = 0;
    std::wstring Name;
    int32_t nState = 0;
    int32_t nLoad = 0;
    int32_t nCapacity = 0;
};

class IPreGameSource {
public:
    // The login server's text: at most this many bytes before its terminator.
    static constexpr int kLoginTextBytes = 8192;

    virtual ~IPreGameSource() = default;

    // The login server's text (UTF-8, terminated), or null when it sent none.
    virtual const char* GetLoginServerText() { return nullptr; }
    virtual int GetNoticeCount() { return 0; }
    virtual const wchar_t* GetNoticeText(int /*index*/) { return nullptr; }
    // Reports every notice of the list as read; the result is not awaited.
    virtual void StartNoticeReadReport() {}

    virtual int GetWorldCount() { return 0; }
    virtual bool GetWorld(int /*index*/, S_WEB_WORLD_VIEW& /*out*/) { return false; }
    // The account flag that came with the login server's account state (false without one).
    virtual bool IsAccountFlagSet() { return false; }
    // The 8-character code of an id into out (9 units); 0 when the id forms no code.
    virtual int FormatIdCode(uint32_t /*id*/, wchar_t* /*out*/) { return 0; }

    virtual int GetServerCount() { return 0; }
    virtual bool GetServer(int /*index*/, S_SERVER_VIEW& /*out*/) { return false; }

    // The account id the application keeps (UTF-8, terminated, cut to capacity - 1 bytes).
    virtual void GetAccountId(char* out, int capacity);
    // The account data's display text (the agreement), empty without one.
    virtual const wchar_t* GetAgreementText() { return L""; }
};

// The source in force; never null.
IPreGameSource& GetPreGameSource();
// Installs the source (null restores the default); returns the previous one.
IPreGameSource* SetPreGameSource(IPreGameSource* pSource);
