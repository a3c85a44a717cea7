#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

const wchar_t* IInfoPopupSource::GetPromptText()
{
    return L"";
}

CInfoPopupContent* IInfoPopupSource::CreateContent(int /*kind*/, int32_t /*id*/)
{
    CALYXO_STAND_IN("info popup content windows (choice list, text, number, table, values, pick): not built");
    return nullptr;
}

namespace {
IInfoPopupSource s_DefaultSource;
CServiceSlot<IInfoPopupSource> s_Slot(s_DefaultSource);
} // namespace

IInfoPopupSource& GetInfoPopupSource()
{
    return s_Slot.Get();
}

IInfoPopupSource* SetInfoPopupSource(IInfoPopupSource* pSource)
{
    return s_Slot.Install(pSource);
}
