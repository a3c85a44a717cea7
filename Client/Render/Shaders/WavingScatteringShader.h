#pragma once
// The waving vegetation shader with scattering fog: the engine's waving shader whose Begin also
// writes the scattering rows, into rows 8 to 12 of its block (the rows its file's accessories
// supply after the eight waving material rows). Also the set-up the waving creators give the
// shared waving block: the sine and pulse tables and the cycle and wind of the environment.
#include <cstdint>

#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"
#include "Client/Render/Shaders/ScatteringShader.h"

class CParamBlock;

// Row of "mW2Vz" in a waving scattering shader; "ldir", "insc", "sfog", "pr1" follow.
constexpr int32_t kWavingScatterFirstRow = 8;
constexpr int kWavingTableRows = 16;

// The 60-sample table of f(k / 60) laid out for the programs: sample 15 i + j in component i of
// row j for rows 0..14, and row 15 = samples 15, 30, 45, 0 for the wrap-around.
void BuildWavingTable(float (*f)(float x), float out[kWavingTableRows][4]);
// sin(2 pi x): the "animF" table's function.
float WavingSine(float x);
// 1 + sin(20 pi x) exp(-10 x) for x up to 0.1, else 1: the "osciF" table's damped pulse.
float WavingPulse(float x);
// Fills the waving block of a waving shader: both tables, the cycle and the wind. False without
// a waving block.
bool SetUpWavingBlock(qel2::CWavingAnimationShader& shader, const S_VECTOR4& cycle, float wind);

class CWavingScatteringShader : public qel2::CWavingAnimationShader {
public:
    CWavingScatteringShader() = default;
    bool Begin() override;
    const S_SCATTERING_INPUTS& GetInputs() const { return m_Inputs; }

protected:
    ~CWavingScatteringShader() override = default;
    S_SCATTERING_INPUTS m_Inputs = {};
};
