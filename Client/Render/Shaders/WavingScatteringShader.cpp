#include "Client/Render/Shaders/WavingScatteringShader.h"

#include "Client/3D_Engine/Shaders/ParamBlock.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSamples = 60;
constexpr int kRowsPerComponent = 15;
constexpr float kPulseEnd = 0.1f;

} // namespace

float WavingSine(float x)
{
    return std::sin(2.0f * kPi * x);
}

float WavingPulse(float x)
{
    if (x < 0.0f || x > kPulseEnd)
        return 1.0f;
    return 1.0f + std::sin(20.0f * kPi * x) * std::exp(-10.0f * x);
}

void BuildWavingTable(float (*f)(float x), float out[kWavingTableRows][4])
{
    float samples[kSamples];
    for (int k = 0; k < kSamples; ++k)
        samples[k] = f(static_cast<float>(k) / kSamples);
    for (int j = 0; j < kRowsPerComponent; ++j)
        for (int i = 0; i < 4; ++i)
            out[j][i] = samples[kRowsPerComponent * i + j];
    out[15][0] = samples[15];
    out[15][1] = samples[30];
    out[15][2] = samples[45];
    out[15][3] = samples[0];
}

bool SetUpWavingBlock(qel2::CWavingAnimationShader& shader, const S_VECTOR4& cycle, float wind)
{
    CParamBlock* block = shader.GetWavingBlock();
    if (!block)
        return false;
    const int32_t tables[2] = {qel2::WBR_ANIM, qel2::WBR_OSCI};
    float (*const functions[2])(float) = {WavingSine, WavingPulse};
    for (int t = 0; t < 2; ++t) {
        S_PARAM_ROW* row = block->GetRow(tables[t]);
        if (!row || !row->value.ext.pMemory || row->value.ext.nBytes < sizeof(float) * 4 * kWavingTableRows)
            return false;
        float table[kWavingTableRows][4];
        BuildWavingTable(functions[t], table);
        // Re-binding the row to its storage marks it changed for the next upload.
        std::memcpy(row->value.ext.pMemory, table, sizeof(table));
        block->SetArrayRef(tables[t], row->value.ext.pMemory, sizeof(table));
    }
    // The block's first row takes the cycle vector and its last the wind value: the engine's
    // waving descriptor owns the layout, and there row 0 is the four-float row and row 5 a single
    // float, whatever their names say.
    const float cycleValues[4] = {cycle.x, cycle.y, cycle.z, cycle.w};
    block->SetVector(qel2::WBR_WIND, cycleValues);
    block->SetFloat(qel2::WBR_CYCLE, wind);
    return true;
}

bool CWavingScatteringShader::Begin()
{
    const bool result = qel2::CWavingAnimationShader::Begin();
    m_Inputs = WriteScatteringRows(*this, kWavingScatterFirstRow);
    return result;
}
