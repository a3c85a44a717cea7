#pragma once
// The ten small programs the program carries inside itself (assembled from ShaderCode/ at build
// time): the vertex programs of the effect primitives (ribbon, billboard, rotated billboard,
// streak, sprite, band), the screen-quad vertex program of the post-effect passes, and the
// modulate, texture and colour pixel programs. Each is held by a small object with the handles
// of its constants, looked up by name once after creation.
#include <cstdint>

#include <d3dx9shader.h>

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9HLVertexShader;
} // namespace qel2

enum EBuiltinProgram : int {
    BUILTIN_RIBBON = 0,
    BUILTIN_BILLBOARD,
    BUILTIN_ROTATED_BILLBOARD,
    BUILTIN_STREAK,
    BUILTIN_SPRITE,
    BUILTIN_BAND,
    BUILTIN_SCREEN_QUAD,
    BUILTIN_MODULATE,
    BUILTIN_TEXTURE,
    BUILTIN_COLOR,
    kBuiltinProgramCount
};

// Constant handles by program, in the order the programs declare them.
enum ERibbonConstant : int { RIBBON_POSITION, RIBBON_TEXCOORD, RIBBON_L2W, RIBBON_W2C, RIBBON_COLOR, RIBBON_OFFSET };
enum EBillboardConstant : int {
    BILLBOARD_W2V,
    BILLBOARD_V2C,
    BILLBOARD_POSITION,
    BILLBOARD_TEXCOORD,
    BILLBOARD_COLOR,
    BILLBOARD_SIZE,
    BILLBOARD_ROTATION // rotated billboards only
};
enum EStreakConstant : int { STREAK_W2V, STREAK_V2C, STREAK_POSITION, STREAK_VECTOR, STREAK_COLOR };
enum ESpriteConstant : int { SPRITE_L2W, SPRITE_W2C, SPRITE_TEXCOORD, SPRITE_COLOR, SPRITE_SIZE };
enum EBandConstant : int { BAND_POSITION, BAND_W2C, BAND_COLOR, BAND_ZVALUE };
enum EScreenQuadConstant : int { SCREEN_QUAD_TEXCOORD };
enum ETexturePixelConstant : int { PIXEL_TEXTURE };
enum EColorPixelConstant : int { PIXEL_COLOR };

constexpr int kMaxBuiltinHandles = 7;

class CBuiltinProgram {
public:
    CBuiltinProgram() = default;
    ~CBuiltinProgram() { Release(); }
    CBuiltinProgram(const CBuiltinProgram&) = delete;
    CBuiltinProgram& operator=(const CBuiltinProgram&) = delete;

    // Creates the program from its code and looks every named constant up; false (nothing
    // kept) when the program cannot be made or a name is missing from its constant table.
    bool Create(qel2::CDX9GraphicsDevice* device, const uint32_t* code, bool pixel, const char* const* names,
                int count);
    void Release();

    qel2::CDX9HLVertexShader* GetVertexShader() const { return m_pVertex; }
    qel2::CDX9HLPixelShader* GetPixelShader() const { return m_pPixel; }
    D3DXHANDLE GetHandle(int index) const { return index >= 0 && index < m_nHandles ? m_ahHandles[index] : nullptr; }
    int GetHandleCount() const { return m_nHandles; }
    // The device the program was last bound to (set by the primitives' Begin).
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;

private:
    qel2::CDX9HLVertexShader* m_pVertex = nullptr;
    qel2::CDX9HLPixelShader* m_pPixel = nullptr;
    D3DXHANDLE m_ahHandles[kMaxBuiltinHandles] = {};
    int m_nHandles = 0;
};

// Releases any programs made before, then makes all ten; false when any cannot be made or misses
// a constant (the others made are kept until ReleaseBuiltinPrograms).
bool CreateBuiltinPrograms(qel2::CDX9GraphicsDevice* device);
// Releases the programs and deletes their objects; safe to call twice.
void ReleaseBuiltinPrograms();
// The program object, null when it was not made.
CBuiltinProgram* GetBuiltinProgram(EBuiltinProgram program);
// The programs the post-effect passes use.
inline CBuiltinProgram* GetScreenQuadProgram() { return GetBuiltinProgram(BUILTIN_SCREEN_QUAD); }
inline CBuiltinProgram* GetTexturePixelProgram() { return GetBuiltinProgram(BUILTIN_TEXTURE); }
inline CBuiltinProgram* GetColorPixelProgram() { return GetBuiltinProgram(BUILTIN_COLOR); }
