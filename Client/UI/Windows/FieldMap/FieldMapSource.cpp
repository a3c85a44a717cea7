/*
 * Hands out one shared field map source through a slot that starts on the default object.
 */
#include "Client/UI/Windows/FieldMap/FieldMapSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IFieldMapSource s_Default;
CServiceSlot<IFieldMapSource> s_Slot(s_Default);
} // namespace

IFieldMapSource& GetFieldMapSource()
{
    return s_Slot.Get();
}

IFieldMapSource* SetFieldMapSource(IFieldMapSource* source)
{
    return s_Slot.Install(source);
}
