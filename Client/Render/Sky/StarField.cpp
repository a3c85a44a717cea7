/*
 * Loads the star points from a data file into a vertex stream and draws them as additive point
 * sprites. Init creates what is missing, refills the stream and looks up the constants of vertex
 * program 6; Draw depends on all of that and on m_pParams, from which it takes time and
 * visibility. CountStarPoints checks the file's header before Init hands any bytes to the device.
 * Draw changes shared device state and sets it back before returning true from a full draw.
 */
#include "Client/Render/Sky/StarField.h"

#include <cstring>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Sky/SkyLayers.h"

namespace {

constexpr uint32_t kPointList = 0;
constexpr uint32_t kAdditiveBlend = 0x04110400u;

} // namespace

int64_t CountStarPoints(const uint8_t* data, size_t size)
{
    // The size test also keeps the subtraction below from wrapping round.
    if (!data || size <= 4)
        return -1;
    uint32_t n;
    // Copied byte by byte because data need not be aligned for a 32-bit read.
    std::memcpy(&n, data, 4);
    const uint64_t room = (static_cast<uint64_t>(size) - 4) / kStarVertexSize;
    // The count must fit the bytes present, as the caller uploads that many records: 11 points
    // announced with room for 10 give -1. Bytes left over after the last record are accepted.
    if (n == 0 || n > room)
        return -1;
    return n;
}

CStarField::~CStarField()
{
    if (m_pDeclaration)
        m_pDeclaration->Release();
    if (m_pStream)
        m_pStream->Release();
}

bool CStarField::Init(qel2::CDX9GraphicsDevice* device, IFileDataManager* files)
{
    if (!device)
        return false;
    // A repeated Init keeps the declaration and the texture set but reads the points again.
    if (!m_pDeclaration) {
        // The second number is the byte offset in a record. The file's bytes are uploaded
        // unchanged, so the offsets 0, 12, 16 and 20 have to match its layout.
        const qel2::S_DX9_VERTEX_ELEMENT elements[4] = {
            {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, 0, 0, D3DDECLUSAGE_PSIZE, 0},
            {0, 16, 14, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 20, 3, 0, D3DDECLUSAGE_NORMAL, 0},
        };
        m_pDeclaration = device->CreateVertexDeclaration(elements, 4);
    }
    bool loaded = false;
    if (CSizedInputStream* stream = files ? files->Open(kStarPointsFileId) : nullptr) {
        const uint32_t size = stream->GetSize();
        std::vector<uint8_t> bytes;
        if (size > 4) {
            bytes.resize(size);
            const uint32_t read = stream->Read(bytes.data(), 0, size);
            // A file that cannot be read whole is a damaged file, not a sky without stars: the
            // set-up fails and no points are taken from it.
            if (read == size) {
                const int64_t n = CountStarPoints(bytes.data(), bytes.size());
                if (n > 0) {
                    // The old stream goes once the new data has passed its checks; a missing or
                    // damaged file leaves it in place, though Init then returns false.
                    if (m_pStream)
                        m_pStream->Release();
                    // The points start after the 4-byte count. The product fits 32 bits, because
                    // CountStarPoints limited n to what the file holds.
                    m_pStream = device->CreateVertexStream(bytes.data() + 4,
                                                           static_cast<uint32_t>(n * kStarVertexSize), 0);
                    m_nCount = m_pStream ? static_cast<uint32_t>(n) : 0;
                    loaded = m_pStream != nullptr;
                }
            }
        }
        // Closed on every path once opened, including the ones that take no points.
        files->Close(stream);
    }
    // The order of the names is the order in which Draw uses the handles. A missing program does
    // not fail Init, but Draw returns false while a handle is null.
    if (qel2::CDX9HLVertexShader* program = g_GraphicsTask.GetShaderTable().GetVertexProgram(6)) {
        const char* names[4] = {"g_matL2W", "g_matW2V", "g_matV2C", "g_vData1"};
        for (int i = 0; i < 4; ++i)
            m_ahConstants[i] = program->GetConstantByName(names[i]);
    }
    if (m_Texture.GetRef().IsEmpty())
        AcquireResource0(kStarTextureSetId, m_Texture.GetRef(), 0);
    return m_pDeclaration && loaded && !m_Texture.GetRef().IsEmpty();
}

bool CStarField::Draw(qel2::CDX9GraphicsDevice* device, const qel2::CCamera* camera, float skyRadius)
{
    if (!m_pParams)
        return false;
    // Invisible stars count as success and skip the resource checks, so by day Draw returns true
    // even without a stream.
    if (m_pParams->fVisibility <= 0.0f)
        return true;
    if (!device || !camera || !m_pStream || !m_pDeclaration || m_nCount == 0)
        return false;
    for (const char* handle : m_ahConstants)
        if (!handle)
            return false;
    qel2::CDX9HLVertexShader* program = g_GraphicsTask.GetShaderTable().GetVertexProgram(6);
    if (!program)
        return false;
    qel2::CDX9SentStates* d3d = &device->GetSentStates();
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Stars are tested against the depth already drawn but leave none behind, so they cannot hide
    // what is drawn later.
    device->SetZWriteEnable(false);
    device->SetZEnable(true);
    device->SetAlphaBlendEnable(0, true);
    device->SetAlphaTestEnable(false);
    device->SetBlendMode(kAdditiveBlend);
    device->SetPointSpriteEnable(true);
    device->SetVertexShader(program);
    // Without a pixel shader the fixed texture stage set above applies and multiplies texture and
    // vertex colour.
    device->SetPixelShader(nullptr);
    S_MATRIX44 world = {};
    // A plain scale without translation: a point at distance 1 from the origin moves out to
    // skyRadius.
    world.m[0][0] = world.m[1][1] = world.m[2][2] = skyRadius;
    world.m[3][3] = 1.0f;
    device->SetVertexShaderMatrix(m_ahConstants[0], &world.m[0][0]);
    device->SetVertexShaderMatrix(m_ahConstants[1], &camera->mView.m[0][0]);
    device->SetVertexShaderMatrix(m_ahConstants[2], &camera->mProjection.m[0][0]);
    const float data[4] = {m_pParams->fTime, m_pParams->fVisibility, 0.0f, 0.0f};
    device->SetVertexShaderVector(m_ahConstants[3], data);
    m_Texture.Bind(*device, 0, 0);
    device->SetVertexDeclaration(m_pDeclaration);
    device->SetVertexStream(0, m_pStream, static_cast<uint32_t>(kStarVertexSize), 0);
    device->Draw(kPointList, 0, m_nCount);
    // Later draws would inherit the sprite mode, the blending and the vertex program, so they are
    // put back here.
    device->SetPointSpriteEnable(false);
    device->SetZWriteEnable(true);
    device->SetBlendMode(qel2::kStandardBlendMode);
    device->SetDefaultRenderStates();
    device->SetVertexShader(nullptr);
    return true;
}
