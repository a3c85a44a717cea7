/*
 * Resets the registered states through their virtual Clear, in the order they registered.
 */
#include "Client/GameState/FeatureStates.h"

void CFeatureStates::ClearAll()
{
    for (CFeatureState* state : m_States)
        state->Clear();
}
