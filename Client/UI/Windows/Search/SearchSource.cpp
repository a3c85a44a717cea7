/*
 * Keeps the current search source in a slot whose fallback is a do-nothing default object.
 */
#include "Client/UI/Windows/Search/SearchSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
ISearchSource s_Default;
CServiceSlot<ISearchSource> s_Slot(s_Default);
} // namespace

ISearchSource& GetSearchSource()
{
    return s_Slot.Get();
}

ISearchSource* SetSearchSource(ISearchSource* source)
{
    return s_Slot.Install(source);
}
