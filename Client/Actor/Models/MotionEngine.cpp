/*
 * Keeps the installed motion engine in one slot, with a do-nothing engine as the fallback until
 * one is installed.
 */
#include "Client/Actor/Models/MotionEngine.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IMotionEngine s_NoEngine;
CServiceSlot<IMotionEngine> s_Slot(s_NoEngine);
} // namespace

IMotionEngine& GetMotionEngine()
{
    return s_Slot.Get();
}

IMotionEngine* SetMotionEngine(IMotionEngine* pEngine)
{
    return s_Slot.Install(pEngine);
}
