// The terrain layer shader's parameter set 5 on the real device: the opaque pass takes its
// first entry, the blend pass its second.
#include "Client/3D_Engine/DeviceFixture.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using test3d::DeviceTest;

// One lighting entry, the given parameter-set-5 entries, one pass per combination, no programs.
std::vector<uint8_t> LayerShaderFile(size_t set5Entries)
{
    tools::S_SHADER_WRITER_DESC d;
    d.lightingSets = {{}};
    for (size_t i = 0; i < set5Entries; ++i)
        d.set5.push_back({static_cast<int8_t>(i), 0, 0});
    d.passes.assign(set5Entries ? set5Entries : 1, {-1, -1, 0});
    d.samplerTables = {{}};
    return tools::WriteShaderFile(d);
}

TEST_F(DeviceTest, TheTerrainPassesPickTheirEntryOfTheLayerShadersParameterSetFive)
{
    struct Case {
        size_t entries;
        int32_t afterBlend, afterOpaque, afterBlendAgain;
    };
    const Case cases[] = {
        {2, 1, 0, 1},
        {1, 0, 0, 0},   // no second entry: the blend pass keeps the first
        {3, 1, 0, 1},
    };
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::Create(m_pDevice, nullptr);
    ASSERT_NE(nullptr, manager);
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = LayerShaderFile(c.entries);
        qel2::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size())));
        qel2::CShaderFile* file = qel2::CShaderFile::Load(&stream, &m_pDevice->GetPool());
        ASSERT_NE(nullptr, file) << c.entries;
        qel2::CShader* shader = qel2::CShader::Create<qel2::CShader>(m_pDevice, nullptr, file, manager, false);
        ASSERT_NE(nullptr, shader) << c.entries;
        SelectLayerParamSet(*shader, 9);
        EXPECT_EQ(c.afterBlend, shader->GetSelectedIndex(5)) << c.entries;
        SelectLayerParamSet(*shader, 1);
        EXPECT_EQ(c.afterOpaque, shader->GetSelectedIndex(5)) << c.entries;
        SelectLayerParamSet(*shader, 9);
        EXPECT_EQ(c.afterBlendAgain, shader->GetSelectedIndex(5)) << c.entries;
        shader->Release();
        file->Release();
    }
    manager->Release();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
