#pragma once
// The look of single-skin characters (model type 3): the template's body with the textures of
// its appearance number (MST10001), no parts.
#include "Client/Actor/Looks/ActorLook.h"

class CSingleSkinLook : public CActorLook {
public:
    bool Init(CActorModel& model, CCharacter& character) override;
    const S_PART_SET* GetPartSet() const override { return &m_Set; }

private:
    S_PART_SET m_Set;
};
