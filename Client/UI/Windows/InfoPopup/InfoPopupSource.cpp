/*
 * Connects the popup hub to its data and its windows. GetInfoPopupSource returns whatever source
 * the slot holds, with a default one behind it that has empty answers, so callers need no null
 * check. The same interface makes the content window for a kind, which lets an installed source
 * replace the windows too.
 */
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Windows/InfoPopup/InfoChoicePopup.h"
#include "Client/UI/Windows/InfoPopup/InfoListPopup.h"
#include "Client/UI/Windows/InfoPopup/InfoPickPopup.h"
#include "Client/UI/Windows/InfoPopup/InfoTextPopup.h"
#include "Client/UI/Windows/InfoPopup/InfoValuesPopup.h"

#include <new>

const wchar_t* IInfoPopupSource::GetPromptText()
{
    return L"";
}

CInfoPopupContent* IInfoPopupSource::CreateContent(int kind, int32_t id)
{
    const int32_t classCode = kTaskClassUI;
    switch (kind) {
    case 1: return new (std::nothrow) CInfoChoicePopup(classCode, id);
    case 2: return new (std::nothrow) CInfoTextPopup(classCode, id);
    case 3: return new (std::nothrow) CInfoNumberPopup(classCode, id);
    case 4: return new (std::nothrow) CInfoListPopup(classCode, id);
    case 5: return new (std::nothrow) CInfoValuesPopup(classCode, id);
    case 6: return new (std::nothrow) CInfoPickPopup(classCode, id);
    // Null stands for an unknown kind as well as for failed allocation; the hub shows nothing in
    // both cases.
    default: return nullptr;
    }
}

namespace {
// Must stay above the slot, which is constructed from it.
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
