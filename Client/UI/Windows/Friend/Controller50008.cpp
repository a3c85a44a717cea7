/*
 * Implements a controller without behaviour: commands, bindings and notifications change nothing,
 * and the factory hands its id to the constructor, so one class serves several ids.
 */
#include "Client/UI/Windows/Friend/Controller50008.h"

CController50008::CController50008(int32_t controllerId) : CUIController(UI_CONTROLLER_CLASS_CODE, controllerId)
{
}

int CController50008::OnCommand(const S_TASK_MESSAGE& /*msg*/)
{
    return 1;
}

int CController50008::OnBoundControl(const S_BINDING_ENTRY& /*entry*/)
{
    return 0;
}

void CController50008::Notify(int32_t /*bindingId*/, int /*force*/)
{
}

CUIController* MakeController50008(int32_t controllerId)
{
    return new CController50008(controllerId);
}
