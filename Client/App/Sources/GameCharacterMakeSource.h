#pragma once
// What the character make screens take from the program beyond the look operations: the actor
// under the pointer, through the graphics task's pick.
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

class CGameCharacterMakeSource : public ICharacterMakeSource {
public:
    int32_t PickActor(int32_t x, int32_t y) override;
};

// Installs the source for the make screens (and removes it again).
void InstallGameCharacterMakeSource();
void RemoveGameCharacterMakeSource();
