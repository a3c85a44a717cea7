#pragma once
// A device, a scene and small skeletons and motions written by the data writers, for the motion
// and model-instance tests.
#include <vector>

#include <gtest/gtest.h>

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "DeviceFixture.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

namespace test3d {

class PoseTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pScene = qel2::CreateScene(m_pDevice, 1u << 20, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        // The program's pass names, which the sample models' items use.
        const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                                "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                                "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
        for (int i = 0; i < 22; ++i)
            m_pScene->SetPassName(i, passes[i]);
        m_nFree = m_pScene->GetPool().GetLargestFreeBlock();
    }
    void TearDown() override
    {
        for (qel2::CResource* r : m_Held)
            r->Release();
        if (m_pScene)
            m_pScene->Release();
        DeviceTest::TearDown();
    }

    // A model whose one list-0 group uses the one skeleton given; held until tear-down.
    qel2::CModelData* LoadSkeleton(const tools::S_M1G_SKELETON& skeleton)
    {
        tools::S_M1G_MODEL m;
        m.skeletons.push_back(skeleton);
        m.bGeometry = true;
        m.geometryVersion = "2000";
        tools::S_M1G_GROUP g;
        m.groups.push_back(g);
        const std::vector<uint8_t> bytes = tools::WriteM1gFile(m);
        qel2::CByteArrayInputStream stream;
        stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
        qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
        if (model)
            m_Held.push_back(model);
        return model;
    }

    qel2::CMotionData* LoadMotion(const std::vector<uint8_t>& bytes)
    {
        qel2::CByteArrayInputStream stream;
        stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
        qel2::CMotionData* motion = m_pScene->LoadMotionData(&stream);
        if (motion)
            m_Held.push_back(motion);
        return motion;
    }

    // A skeleton of nodes with the given parents (table entry i names node i).
    static tools::S_M1G_SKELETON Chain(const std::vector<int32_t>& parents, bool scaled = false)
    {
        tools::S_M1G_SKELETON s;
        s.nWord0 = scaled ? 1 : 0;
        for (size_t i = 0; i < parents.size(); ++i) {
            s.table0.push_back(int16_t(i));
            tools::S_M1G_NODE n;
            n.nParent = parents[i];
            s.nodes.push_back(n);
        }
        s.table1 = {int16_t(parents.size() ? parents.size() - 1 : 0)};
        return s;
    }

    qel2::CScene* m_pScene = nullptr;
    uint32_t m_nFree = 0;
    std::vector<qel2::CResource*> m_Held;
};

} // namespace test3d
