#include "Client/Visual/Effects/PrecipitationDrawObjects.h"

#include "Shared/StandIn/StandIn.h"

bool CStreakFieldShader::Draw(qel2::CDX9GraphicsDevice*, CGameCamera*)
{
    CALYXO_STAND_IN("precipitation draw objects: the streak and flake fields initialise and draw nothing");
    return true;
}

bool CStreakFieldShader::Init(qel2::CDX9GraphicsDevice*, bool)
{
    CALYXO_STAND_IN("precipitation draw objects: the streak and flake fields initialise and draw nothing");
    return true;
}

bool CFlakeFieldShader::Draw(qel2::CDX9GraphicsDevice*, CGameCamera*)
{
    CALYXO_STAND_IN("precipitation draw objects: the streak and flake fields initialise and draw nothing");
    return true;
}

bool CFlakeFieldShader::Init(qel2::CDX9GraphicsDevice*, bool)
{
    CALYXO_STAND_IN("precipitation draw objects: the streak and flake fields initialise and draw nothing");
    return true;
}
