// The render-target and surface caches over a real device whose wrapper can report a lost
// device: nothing is created while the device is lost, and creation works again afterwards.
#include "Client/3D_Engine/DeviceFixture.h"

#include "Client/Render/Passes/RenderTargetCache.h"

namespace CALYXO_TEST_FILE {

namespace {

using test3d::DeviceTest;

TEST_F(DeviceTest, TheTargetAndSurfaceCachesCreateNothingWhileTheDeviceIsLost)
{
    CRenderTargetCache targets;
    CSurfaceCache surfaces;
    for (HRESULT lost : {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}) {
        m_pCounting->m_hrCooperativeLevel = lost;
        m_pCounting->ResetCounts();
        S_RENDER_TARGET target;
        CResourceRef depth;
        EXPECT_FALSE(targets.Acquire(m_pDevice, target, 32, 32, 1, 1));
        EXPECT_FALSE(surfaces.Acquire(m_pDevice, depth, 32, 32, qel2::FORMAT_D24S8, 0));
        EXPECT_TRUE(target.texture.IsEmpty());
        EXPECT_TRUE(depth.IsEmpty());
        EXPECT_EQ(0u, targets.GetCount()) << "the entry made for the creation is taken out again";
        EXPECT_EQ(0u, surfaces.GetCount());
        EXPECT_EQ(0, m_pCounting->Calls("CreateTexture"));
        EXPECT_EQ(0, m_pCounting->Calls("CreateDepthStencilSurface"));
    }

    m_pCounting->m_hrCooperativeLevel = D3D_OK;
    S_RENDER_TARGET target;
    CResourceRef depth;
    ASSERT_TRUE(targets.Acquire(m_pDevice, target, 32, 32, 1, 1));
    ASSERT_TRUE(surfaces.Acquire(m_pDevice, depth, 32, 32, qel2::FORMAT_D24S8, 0));
    EXPECT_EQ(1u, targets.GetCount());
    EXPECT_EQ(1u, surfaces.GetCount());
    targets.Release(target.texture);
    surfaces.Release(depth);
    targets.Clear();
    surfaces.Clear();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
