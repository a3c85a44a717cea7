/*
 * Keeps the one source the login-phase windows read through; until the program or a test installs
 * its own, a default object answers every query as empty.
 */
#include "Client/UI/Windows/PreGame/PreGameSource.h"

#include "Client/Base/ServiceSlot.h"

// Without the application there is no stored account.
void IPreGameSource::GetAccountId(char* out, int capacity)
{
    if (out != nullptr && capacity > 0)
        out[0] = 0;
}

namespace {
IPreGameSource s_DefaultSource;
CServiceSlot<IPreGameSource> s_Slot(s_DefaultSource);
} // namespace

IPreGameSource& GetPreGameSource()
{
    return s_Slot.Get();
}

IPreGameSource* SetPreGameSource(IPreGameSource* pSource)
{
    return s_Slot.Install(pSource);
}
