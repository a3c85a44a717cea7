// The pixel-program holder and the texture reference that world rendering keeps.
#include "DeviceFixture.h"

#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Device/RenderHolders.h"
#include "Support/ShaderFiles.h"

namespace CALYXO_TEST_FILE {

using namespace qel2;
using test3d::DeviceTest;

TEST_F(DeviceTest, APixelProgramHolderSetsItsVectorOnlyWithShaderAndHandle)
{
    std::vector<uint32_t> code = testing_support::LoadBuiltShader("StatePS");
    ASSERT_FALSE(code.empty());
    CDX9HLPixelShader* ps = m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(code.data()));
    ASSERT_NE(ps, nullptr);
    m_pDevice->SetPixelShader(ps);
    const float v[4] = {0.25f, 0.5f, 0.75f, 1};
    {
        // With no shader there is nothing to look the name up in, so SetVector must report false.
        CPixelShaderProgram none(m_pDevice, nullptr, "cFog");
        EXPECT_FALSE(none.SetVector(v));
        CPixelShaderProgram unknown(m_pDevice, ps, "noSuchConstant");
        EXPECT_FALSE(unknown.SetVector(v));
        // Counting restarts here so that the single expected constant upload can come only from
        // the holder below.
        m_pCounting->ResetCounts();
        CPixelShaderProgram fog(m_pDevice, ps, "cFog");
        EXPECT_TRUE(fog.SetVector(v));
        EXPECT_EQ(m_pCounting->Calls("SetPixelShaderConstantF"), 1);
        float back[4] = {};
        // Reads register 1, where this program keeps cFog, from the real device; the third
        // component must come back as the 0.75 in v.
        m_pCounting->Real()->GetPixelShaderConstantF(1, back, 1);
        EXPECT_EQ(back[2], 0.75f);
    }
    // Unbind first: the Release below expects zero, so no other reference to the program may
    // remain.
    m_pDevice->SetPixelShader(nullptr);
    EXPECT_EQ(ps->Release(), 0);
}

TEST_F(DeviceTest, ATextureReferenceBindsOnlyWhenItHoldsATexture)
{
    CTextureRef ref;
    EXPECT_FALSE(ref.BindToStage(m_pDevice, 0));
    CDX9Texture* tex = m_pDevice->CreateTexture(4, 4, 1, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(tex, nullptr);
    ref.Set(tex);
    // Drops the creation reference; from here the texture lives on through ref, which the later
    // checks rely on.
    tex->Release();
    m_pCounting->ResetCounts();
    EXPECT_TRUE(ref.BindToStage(m_pDevice, 1));
    EXPECT_EQ(m_pCounting->Calls("SetTexture"), 1);
    IDirect3DBaseTexture9* bound = nullptr;
    m_pCounting->Real()->GetTexture(1, &bound);
    EXPECT_EQ(bound, ref.Get()->GetEntry().pTexture);
    // GetTexture added a reference to what it returned, so it is given back here.
    if (bound)
        bound->Release();
    // Stage 1 is cleared before ref lets go of the texture.
    m_pDevice->SetTexContext(1, nullptr);
    ref.Set(nullptr);
}

}  // namespace CALYXO_TEST_FILE
