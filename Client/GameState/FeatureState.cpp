/*
 * Registers from the base constructor, when the derived part does not exist yet, so the owner may
 * store the address but not call Clear.
 */
#include "Client/GameState/FeatureState.h"

#include "Client/GameState/FeatureStates.h"

CFeatureState::CFeatureState(CFeatureStates& owner)
{
    owner.Register(*this);
}
