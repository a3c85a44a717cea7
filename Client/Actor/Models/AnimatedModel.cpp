/*
 * Runs a timed window: SetTimedFlag arms it, and UpdateTimedFlag adds up time, raising then
 * clearing the active word.
 */
#include "Client/Actor/Models/AnimatedModel.h"

void CAnimatedModel::SetTimedFlag(float start, float length)
{
    m_fTimedStart = start;
    m_fTimedLength = length;
    m_fTimedElapsed = 0.0f;
}

void CAnimatedModel::UpdateTimedFlag(float dt)
{
    // A length of about zero means no window is armed.
    if (m_fTimedLength >= -kTimedFlagEpsilon && m_fTimedLength <= kTimedFlagEpsilon)
        return;
    m_fTimedElapsed += dt;
    if (m_fTimedElapsed >= m_fTimedStart)
        m_nTimedActive = 1;
    if (m_fTimedElapsed >= m_fTimedStart + m_fTimedLength) {
        m_fTimedStart = m_fTimedLength = m_fTimedElapsed = 0.0f;
        m_nTimedActive = 0;
    }
}
