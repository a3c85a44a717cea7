#pragma once
// The fixture of the cloth tests that simulate on a real scene: a small device, a scene on it, a
// cloth work set on a counting allocator, the models the test loads from written files and the
// objects it makes (destroyed first when the test ends; no allocation may outlive them).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClothFixtures.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace clothtest {

template <class TObject>
class ClothSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // The solver runs on a real scene: without a window or a device the tests fail.
        ASSERT_TRUE(m_Device.Open(100, why)) << why;
        m_pScene = qel2::CreateScene(m_Device.Device(), 1u << 20, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        InitClothWorkUser(&m_Set);
        SetClothWorkAllocator(&m_Set, &m_Allocator);
    }
    void TearDown() override
    {
        for (TObject* o : m_Objects)
            o->Destroy();
        if (m_Set.holder)
            ReleaseClothWorkUser(&m_Set);
        EXPECT_EQ(m_Allocator.m_nLive, 0);
        for (qel2::CModelData* model : m_Models)
            model->Release();
        ReleaseSceneData();
        if (m_pScene)
            m_pScene->Release();
    }
    // What a test loaded on the scene besides models, released before the scene goes.
    virtual void ReleaseSceneData() {}

    qel2::CModelData* Load(const tools::S_M1G_MODEL& m)
    {
        const std::vector<uint8_t> bytes = tools::WriteM1gFile(m);
        qel2::CByteArrayInputStream stream;
        stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
        qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
        if (model)
            m_Models.push_back(model);
        return model;
    }

    testing_support::SmallDevice m_Device;
    qel2::CScene* m_pScene = nullptr;
    CTestAllocator m_Allocator;
    qel2::S_CLOTH_WORK_USER m_Set = {};
    std::vector<qel2::CModelData*> m_Models;
    std::vector<TObject*> m_Objects;
};

} // namespace clothtest
