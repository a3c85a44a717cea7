/*
 * Answers the login-phase windows by reading what the application holds at the moment of the call:
 * its web fetches, login lists and account fields. Nothing is kept here, so an answer changes
 * together with the application's data. Lists are offered as a count and an indexed read, and the
 * indexed reads test the range themselves. The notices' read report is the one call that starts
 * work, and it goes to the login flow's host.
 */
#include "Client/App/Sources/GamePreGameSource.h"

#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameLoginFlowHost.h"
#include "Client/GameState/AccountData.h"
#include "Client/Net/IdCode.h"

#include <cstddef>

namespace {

// The servers' words as the login server's record 30 fills them: the state is the record's
// first byte value, the current and the largest count the two words after it.
int32_t StateOf(const S_WORLD_ENTRY& e) { return e.value7; }
int32_t LoadOf(const S_WORLD_ENTRY& e) { return e.value8; }
int32_t CapacityOf(const S_WORLD_ENTRY& e) { return e.value9; }

} // namespace

const char* CGamePreGameSource::GetLoginServerText()
{
    if (!m_App.HasWebReplyText())
        return nullptr;
    return m_App.GetLoginLists().GetReceiveText();
}

int CGamePreGameSource::GetNoticeCount()
{
    return static_cast<int>(m_App.GetWebFetches().GetNoticeTexts().size());
}

const wchar_t* CGamePreGameSource::GetNoticeText(int index)
{
    const auto& notices = m_App.GetWebFetches().GetNoticeTexts();
    // With two notices, indexes 0 and 1 pass, while -1 and 2 give null.
    if (index < 0 || static_cast<size_t>(index) >= notices.size())
        return nullptr;
    return notices[static_cast<size_t>(index)].WideText.c_str();
}

void CGamePreGameSource::StartNoticeReadReport()
{
    // The report's result only reaches the application's fetch result.
    m_Host.StartNoticeReadRequest();
}

int CGamePreGameSource::GetWorldCount()
{
    return static_cast<int>(m_App.GetWebFetches().GetWorlds().size());
}

bool CGamePreGameSource::GetWorld(int index, S_WEB_WORLD_VIEW& out)
{
    const auto& worlds = m_App.GetWebFetches().GetWorlds();
    if (index < 0 || static_cast<size_t>(index) >= worlds.size())
        return false;
    // From here on the entry exists; on false the caller's view is left untouched and must not be
    // read as a world.
    const S_WEB_NOTICE& w = worlds[static_cast<size_t>(index)];
    out.uId = static_cast<uint32_t>(w.nKey);
    out.nState = w.nValue2;
    out.nYear = w.anDate[0];
    out.nMonth = w.anDate[1];
    out.nDay = w.anDate[2];
    out.uFlags = static_cast<uint32_t>(w.nValue5);
    out.nRating = w.RateDate();
    out.Name = w.Text;
    return true;
}

bool CGamePreGameSource::IsAccountFlagSet()
{
    // The flag is read only when there is an account state; without one the answer is false.
    return m_App.HasAccountState() && m_App.GetAccountFlag() != 0;
}

int CGamePreGameSource::FormatIdCode(uint32_t id, wchar_t* out)
{
    return FormatIdCodeWide(id, out);
}

int CGamePreGameSource::GetServerCount()
{
    // Counts entries that are not in use too, so a caller must walk the whole count and skip the
    // indexes GetServer refuses. With three entries and the middle one unused, GetServer(1) is
    // false and GetServer(2) still succeeds.
    return static_cast<int>(m_App.GetLoginLists().GetServerList().size());
}

bool CGamePreGameSource::GetServer(int index, S_SERVER_VIEW& out)
{
    const auto& servers = m_App.GetLoginLists().GetServerList();
    if (index < 0 || static_cast<size_t>(index) >= servers.size())
        return false;
    const S_WORLD_ENTRY& e = servers[static_cast<size_t>(index)];
    if (e.inUse != 1)
        return false;
    out.nId = static_cast<int32_t>(e.id);
    out.Name = static_cast<const wchar_t*>(e.name);
    out.nState = StateOf(e);
    out.nLoad = LoadOf(e);
    out.nCapacity = CapacityOf(e);
    return true;
}

void CGamePreGameSource::GetAccountId(char* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return;
    // Ending the text first leaves an empty string if the call below writes nothing. The last byte
    // is cleared afterwards, so a completely filled buffer still ends: a capacity of 16 gives at
    // most 15 characters.
    out[0] = 0;
    m_App.GetAccountId(out, capacity);
    out[capacity - 1] = 0;
}

const wchar_t* CGamePreGameSource::GetAgreementText()
{
    return GetAccountData().GetDisplayText().c_str();
}
