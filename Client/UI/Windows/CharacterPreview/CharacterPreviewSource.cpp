/*
 * Supplies the default random number and keeps the one replaceable source that callers reach
 * through a slot.
 */
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"

#include "Client/Base/ServiceSlot.h"

#include <cstdlib>

int32_t ICharacterPreviewSource::RandomInt(int32_t n)
{
    // The 64-bit product cannot overflow, and dividing by RAND_MAX + 1 keeps the result at n or
    // below.
    return static_cast<int32_t>(static_cast<int64_t>(std::rand()) * (static_cast<int64_t>(n) + 1) / (RAND_MAX + 1LL));
}

namespace {
ICharacterPreviewSource s_DefaultSource;
CServiceSlot<ICharacterPreviewSource> s_Slot(s_DefaultSource);
} // namespace

ICharacterPreviewSource& GetCharacterPreviewSource()
{
    return s_Slot.Get();
}

ICharacterPreviewSource* SetCharacterPreviewSource(ICharacterPreviewSource* pSource)
{
    return s_Slot.Install(pSource);
}
