/*
 * Keeps a running time for a precipitation field: MakeCells sets it to zero and Update adds each
 * frame's step, without using the camera.
 */
#include "Client/Visual/Effects/EffectFamilies.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "Client/Visual/Field/PlacedEmitters.h"
#include "Shared/StandIn/StandIn.h"

void CPrecipitationField::MakeCells()
{
    m_fTime = 0.0f;
    CALYXO_STAND_IN("precipitation fields: no cells of particles are made or drawn");
}

void CPrecipitationField::DestroyCells() {}

void CPrecipitationField::Update(float dt, CGameCamera*)
{
    m_fTime += dt;
}
