#pragma once
// The stages the two character cameras frame the make actor by: the make-camera mode (0 to 3)
// and the select-camera mode (0 to 2) that the character preview task keeps. The program installs
// the preview task's answer at game set-up; without one both are 0.
#include <cstdint>

class ICharacterMakeStages {
public:
    virtual ~ICharacterMakeStages() = default;
    virtual int32_t GetMakeCameraMode() { return 0; }
    virtual int32_t GetSelectCameraMode() { return 0; }
};

ICharacterMakeStages& GetCharacterMakeStages();
// Installs the stages (null restores the default); returns the previous ones (null for the default).
ICharacterMakeStages* SetCharacterMakeStages(ICharacterMakeStages* pStages);
