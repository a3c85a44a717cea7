#include "Client/GameState/FeatureStates.h"

void CFeatureStates::ClearAll()
{
    for (CFeatureState* state : m_apStates)
        state->Clear();
}
