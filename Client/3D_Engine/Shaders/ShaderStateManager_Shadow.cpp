// The state manager's shadow matrices: world to shadow texture and projection to shadow texture.
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include "Client/3D_Engine/Scene/EngineMath.h"

#include <algorithm>

namespace qel2 {

void CShaderStateManager::SetShadowMatrices(const S_MATRIX44* matrices, uint32_t count)
{
    CParamBlock* t = m_apOwn[SSB_TRANSFORMS];
    if (!t || !matrices || count == 0)
        return;
    // "mW2S" and "mP2S" hold two matrices each.
    count = std::min<uint32_t>(count, 2);
    t->SetMatrixArray(TR_W2S, 0, count, &matrices[0].m[0][0]);
    // A singular "mW2P" has no projection space to start from: "mP2S" keeps its matrices.
    S_MATRIX44 inverse;
    if (!InvertMatrix44IfRegular(&inverse, m_mW2P))
        return;
    S_MATRIX44 p2s[2];
    for (uint32_t i = 0; i < count; ++i)
        MatrixMultiply(&p2s[i], matrices[i], inverse); // inverse("mW2P") first, then the shadow matrix
    t->SetMatrixArray(TR_P2S, 0, count, &p2s[0].m[0][0]);
}

} // namespace qel2
