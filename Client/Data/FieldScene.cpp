/*
 * Keeps the one installed field for the program, with an empty field as its fallback.
 */
#include "Client/Data/FieldScene.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IFieldScene s_NoField;
CServiceSlot<IFieldScene> s_Slot(s_NoField);
} // namespace

IFieldScene& GetFieldScene()
{
    return s_Slot.Get();
}

IFieldScene* SetFieldScene(IFieldScene* pScene)
{
    return s_Slot.Install(pScene);
}
