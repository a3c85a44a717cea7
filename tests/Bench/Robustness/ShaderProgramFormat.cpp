// Plain shader program files (the programs of the shader table's pairs): read through the table's
// cached program loading, checked token by token and created on the runner's device.
#include "RobustnessFormats.h"

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace robust {

namespace {

// Serves the case's bytes as every file.
class CCaseFiles : public IFileDataManager {
public:
    int Load(uint32_t, IFileRequest*) override { return 0; }
    CSizedInputStream* Open(uint32_t) override { return new CMemoryBlockInputStream(m_pBytes, m_nSize); }
    void Close(CSizedInputStream* stream) override { delete stream; }
    const uint8_t* m_pBytes = nullptr;
    uint32_t m_nSize = 0;
};

// The engine system the table allocates its read buffers from (the device's own one).
alignas(16) uint8_t g_systemBlock[1u << 20];
qel2::CDX9System* g_pSystem = nullptr;

SSeed ProgramSeed(const tools::Bytes& bytes)
{
    SSeed s;
    s.bytes = bytes;
    // Version token, the constant-table comment token and the first instruction tokens after it.
    s.fields = {{0, 4, false}, {4, 4, false}};
    const uint32_t comment = bytes.size() >= 8 ? (U32At(bytes.data() + 4) >> 16) & 0x7FFF : 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint64_t at = 8 + 4 * uint64_t(comment) + 4 * i;
        if (at + 4 <= bytes.size())
            s.fields.push_back({static_cast<uint32_t>(at), 4, false});
    }
    return s;
}

} // namespace

SFormat ShaderProgramFormat()
{
    SFormat f;
    f.name = "program";
    tools::CDataFolderWriter samples("unused");
    tools::AddSampleSkyPrograms(samples);
    // Vertex programs carry mode 0, pixel programs mode 1.
    for (uint32_t index : {8u, 7u, 2u, 3u}) {
        const tools::Bytes* bytes = samples.FindFile(kShaderFileGroup | index);
        if (!bytes)
            continue;
        SSeed s = ProgramSeed(*bytes);
        s.mode = (index == 2 || index == 3) ? 1 : 0;
        f.seeds.push_back(std::move(s));
    }
    f.prepare = [](std::string& reason) {
        qel2::CDX9GraphicsDevice* device = RobustnessDevice(reason);
        if (device && !g_pSystem)
            g_pSystem = qel2::CDX9System::Create(g_systemBlock, sizeof(g_systemBlock));
        return device && g_pSystem;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        std::string reason;
        CCaseFiles files;
        files.m_pBytes = p;
        files.m_nSize = static_cast<uint32_t>(n);
        CShaderTable table;
        table.SetSources(g_pSystem, RobustnessDevice(reason), &files);
        const bool pixel = (variant & 0xFF) == 1;
        result.accepted = pixel ? table.LoadPixelShader(1) != nullptr : table.LoadVertexShader(1) != nullptr;
        table.Release();
    };
    return f;
}

} // namespace robust
