#pragma once
// The night sky's stars: a static point list from data file 0x0404000C drawn as additive point
// sprites with the star program of shader slot 6, scaled by the sky radius.
#include <cstddef>
#include <cstdint>

#include "Client/Render/Resources/TextureSet.h"

struct S_STAR_FIELD;

namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9VertexDeclaration;
class CDX9VertexStream;
} // namespace qel2

class IFileDataManager;

constexpr uint32_t kStarPointsFileId = 0x0404000Cu;
constexpr uint32_t kStarTextureSetId = 0x0404000Bu;
constexpr size_t kStarVertexSize = 36;

// The number of stars a point file of size bytes holds, or -1 when it holds none it can back:
// the count must be above 0 and n x 36 must fit in what follows it.
int64_t CountStarPoints(const uint8_t* data, size_t size);

class CStarField {
public:
    explicit CStarField(const S_STAR_FIELD* params) : m_pParams(params) {}
    ~CStarField();
    CStarField(const CStarField&) = delete;
    CStarField& operator=(const CStarField&) = delete;

    // The declaration, the points (a missing, tiny, empty or short file fails), the stream, the
    // slot-6 program's constants and the texture; true when declaration, points and texture exist.
    bool Init(qel2::CDX9GraphicsDevice* device, IFileDataManager* files);
    // True when drawn or when the stars are not visible (nothing then touched); false when
    // something it needs is missing.
    bool Draw(qel2::CDX9GraphicsDevice* device, const qel2::CCamera* camera, float skyRadius);
    uint32_t GetPointCount() const { return m_nCount; }

private:
    const S_STAR_FIELD* m_pParams;
    qel2::CDX9VertexDeclaration* m_pDeclaration = nullptr;
    qel2::CDX9VertexStream* m_pStream = nullptr;
    uint32_t m_nCount = 0;
    const char* m_ahConstants[4] = {}; // g_matL2W, g_matW2V, g_matV2C, g_vData1 (constant handles)
    CTextureSet m_Texture;
};
