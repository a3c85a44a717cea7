#pragma once
// The texture-factor shader: its commit makes one colour the device's texture factor and lets
// stage 0 take that colour with the texture's alpha (the actors' tint flashes draw with it).
#include <cstdint>

#include "Client/3D_Engine/Shaders/Shader.h"

// The colour (0..1 floats) as 0xAARRGGBB, each channel trunc(value x 255).
uint32_t TextureFactorOf(const float colour[4]);

class CTextureFactorShader : public qel2::CShader {
public:
    CTextureFactorShader() = default;
    // Kept for the next Commit.
    void SetColour(float red, float green, float blue, float alpha)
    {
        m_afColour[0] = red;
        m_afColour[1] = green;
        m_afColour[2] = blue;
        m_afColour[3] = alpha;
    }
    const float* GetColour() const { return m_afColour; }
    void Commit() override;

protected:
    ~CTextureFactorShader() override = default;

private:
    float m_afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
