#include "Client/Data/BuiltInActorTables.h"

namespace {

constexpr int32_t kProbeXSpecial[4] = {-300000, 300000, -300000, 300000};
constexpr int32_t kProbeXOther[4] = {-400000, 400000, -400000, 400000};
constexpr int32_t kProbeZSpecial[4] = {350000, 350000, -475000, -475000};
constexpr int32_t kProbeZOther[4] = {425000, 425000, -425000, -425000};

// Hair and skin tones with their shadow colours.
constexpr S_COLOUR4 kTable1[kColourTable1Size] = {
    {0.0f, 1.0f, 0.0f, 1.0f},       {0.902f, 0.804f, 0.686f, 1.0f}, {0.863f, 0.725f, 0.588f, 1.0f},
    {0.784f, 0.627f, 0.490f, 1.0f}, {0.667f, 0.510f, 0.373f, 1.0f}, {0.549f, 0.392f, 0.275f, 1.0f},
    {0.431f, 0.294f, 0.196f, 1.0f}, {0.980f, 0.902f, 0.824f, 1.0f}, {0.941f, 0.824f, 0.745f, 1.0f},
    {0.745f, 0.588f, 0.471f, 1.0f}, {0.353f, 0.235f, 0.157f, 1.0f}, {0.235f, 0.157f, 0.118f, 1.0f},
};
constexpr S_COLOUR4 kTable1Paired[kColourTable1Size] = {
    {0.0f, 1.0f, 0.0f, 1.0f},       {0.18f, 0.157f, 0.145f, 1.0f},  {0.169f, 0.141f, 0.125f, 1.0f},
    {0.157f, 0.125f, 0.098f, 1.0f}, {0.133f, 0.102f, 0.075f, 1.0f}, {0.110f, 0.078f, 0.055f, 1.0f},
    {0.086f, 0.059f, 0.039f, 1.0f}, {0.196f, 0.180f, 0.165f, 1.0f}, {0.188f, 0.165f, 0.149f, 1.0f},
    {0.149f, 0.118f, 0.094f, 1.0f}, {0.071f, 0.047f, 0.031f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
};
// Eye colours.
constexpr S_COLOUR4 kTable2[kColourTable2Size] = {
    {0.471f, 0.255f, 0.118f, 1.0f}, {0.314f, 0.196f, 0.098f, 1.0f}, {0.196f, 0.392f, 0.196f, 1.0f},
    {0.235f, 0.314f, 0.549f, 1.0f}, {0.392f, 0.392f, 0.392f, 1.0f}, {0.588f, 0.471f, 0.196f, 1.0f},
    {0.667f, 0.824f, 1.0f, 1.0f},   {0.549f, 0.157f, 0.157f, 1.0f},
};
// Cloth colours with their trim colours; entries 13 to 24 repeat entries 1 to 12.
constexpr S_COLOUR4 kTable3Base[13] = {
    {0.784f, 0.824f, 0.804f, 1.0f}, {0.255f, 0.255f, 0.255f, 1.0f}, {0.706f, 0.157f, 0.157f, 1.0f},
    {0.157f, 0.314f, 0.706f, 1.0f}, {0.196f, 0.549f, 0.235f, 1.0f}, {0.824f, 0.706f, 0.235f, 1.0f},
    {0.471f, 0.235f, 0.549f, 1.0f}, {0.902f, 0.902f, 0.902f, 1.0f}, {0.549f, 0.353f, 0.196f, 1.0f},
    {0.118f, 0.118f, 0.157f, 1.0f}, {0.863f, 0.471f, 0.196f, 1.0f}, {0.392f, 0.627f, 0.706f, 1.0f},
    {0.627f, 0.627f, 0.549f, 1.0f},
};
constexpr S_COLOUR4 kTable3BasePaired[13] = {
    {0.0f, 0.0f, 0.0f, 1.0f},       {1.0f, 0.902f, 0.902f, 1.0f},   {0.902f, 0.824f, 0.471f, 1.0f},
    {0.863f, 0.863f, 0.863f, 1.0f}, {0.706f, 0.588f, 0.353f, 1.0f}, {0.392f, 0.196f, 0.118f, 1.0f},
    {0.863f, 0.784f, 0.392f, 1.0f}, {0.196f, 0.196f, 0.275f, 1.0f}, {0.275f, 0.196f, 0.118f, 1.0f},
    {0.706f, 0.706f, 0.745f, 1.0f}, {0.314f, 0.157f, 0.078f, 1.0f}, {0.118f, 0.235f, 0.314f, 1.0f},
    {0.275f, 0.275f, 0.235f, 1.0f},
};

int Table3Base(int index)
{
    return index <= 12 ? index : index - 12;
}

} // namespace

bool IsSpecialProbeClass(uint32_t actorId)
{
    return (actorId & 0xBF800000u) == 0xA2000000u;
}

const int32_t* GetProbeOffsetsX(uint32_t actorId)
{
    return IsSpecialProbeClass(actorId) ? kProbeXSpecial : kProbeXOther;
}

const int32_t* GetProbeOffsetsZ(uint32_t actorId)
{
    return IsSpecialProbeClass(actorId) ? kProbeZSpecial : kProbeZOther;
}

bool GetColourPair1(int index, S_COLOUR4& colour, S_COLOUR4& paired)
{
    if (index < 0 || index >= kColourTable1Size)
        return false;
    colour = kTable1[index];
    paired = kTable1Paired[index];
    return true;
}

bool GetColour2(int index, S_COLOUR4& colour)
{
    if (index < 0 || index >= kColourTable2Size)
        return false;
    colour = kTable2[index];
    return true;
}

bool GetColourPair3(int index, S_COLOUR4& colour, S_COLOUR4& paired)
{
    if (index < 0 || index >= kColourTable3Size)
        return false;
    colour = kTable3Base[Table3Base(index)];
    paired = kTable3BasePaired[Table3Base(index)];
    return true;
}
