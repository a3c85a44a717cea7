/*
 * Keeps one process-wide slot for the friend source, declared after the default object it is
 * constructed with.
 */
#include "Client/UI/Windows/Friend/FriendListSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IFriendListSource s_DefaultSource;
CServiceSlot<IFriendListSource> s_Slot(s_DefaultSource);
} // namespace

IFriendListSource& GetFriendListSource()
{
    return s_Slot.Get();
}

IFriendListSource* SetFriendListSource(IFriendListSource* pSource)
{
    return s_Slot.Install(pSource);
}
