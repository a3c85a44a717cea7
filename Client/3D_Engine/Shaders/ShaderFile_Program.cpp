#include "Client/3D_Engine/Shaders/ShaderFile.h"

#include <algorithm>

// The check a compiled program passes before it is handed to the device and to D3DX. Both read
// the program up to its end token without a length: the device walks it instruction by
// instruction, D3DX (looking for the constant table) word by word, taking every word whose low
// half is 0xFFFE for a comment to skip. So the program is walked both ways here, and every
// structure either walk will read must lie inside the bytes.

namespace qel2 {

namespace {

constexpr uint32_t kConstantTableTag = 0x42415443u; // "CTAB"

// True when [offset, offset + size) lies in an image of total bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A zero-terminated string at offset inside a constant table of size bytes.
bool StringFits(const uint8_t* table, uint32_t size, uint32_t offset)
{
    if (offset >= size)
        return false;
    for (uint32_t i = offset; i < size; ++i)
        if (!table[i])
            return true;
    return false;
}

// Limits of a constant table's type tree: nesting depth and the constants the D3DX reader
// expands it into (every array element and structure member is one), so that a table whose
// type records point back at themselves or claim huge arrays is refused.
constexpr uint32_t kMaxTypeDepth = 8;
constexpr uint64_t kMaxExpandedConstants = 4096;

// Counts the constants one type record expands into; false when a record or a member list does
// not lie inside the table, or the limits are passed.
bool TypeFits(const uint8_t* table, uint32_t size, uint32_t offset, uint32_t depth, uint64_t& expanded)
{
    constexpr uint32_t kTypeInfoSize = 16, kMemberInfoSize = 8;
    if (depth > kMaxTypeDepth || !Inside(offset, kTypeInfoSize, size))
        return false;
    const uint8_t* t = table + offset;
    const uint16_t cls = ReadU16(t), type = ReadU16(t + 2), rows = ReadU16(t + 4), columns = ReadU16(t + 6);
    const uint32_t elements = std::max<uint32_t>(ReadU16(t + 8), 1);
    const uint32_t members = ReadU16(t + 10);
    const uint32_t memberAt = ReadU32(t + 12);
    if (cls > 5 || type > 20 || rows > 4 || columns > 4)
        return false;
    uint64_t perElement = 1;
    if (members) {
        if (!Inside(memberAt, uint64_t(members) * kMemberInfoSize, size))
            return false;
        for (uint32_t m = 0; m < members; ++m) {
            const uint8_t* info = table + memberAt + m * kMemberInfoSize;
            uint64_t sub = 0;
            if (!StringFits(table, size, ReadU32(info)) || !TypeFits(table, size, ReadU32(info + 4), depth + 1, sub))
                return false;
            perElement += sub;
            if (perElement > kMaxExpandedConstants)
                return false;
        }
    }
    expanded = perElement * elements + (elements > 1 ? 1 : 0);
    return expanded <= kMaxExpandedConstants;
}

// The constant table ("CTAB" comment) that D3DX reads before a program is used: header,
// constant records, names, type trees and default values must lie inside the comment.
bool ConstantTableFits(const uint8_t* table, uint32_t size)
{
    constexpr uint32_t kHeaderSize = 28, kConstantInfoSize = 20;
    if (size < kHeaderSize || ReadU32(table) != kHeaderSize)
        return false;
    if (!StringFits(table, size, ReadU32(table + 4)) || !StringFits(table, size, ReadU32(table + 24)))
        return false;
    const uint32_t count = ReadU32(table + 12);
    const uint32_t infoAt = ReadU32(table + 16);
    if (!count)
        return true;
    if (!Inside(infoAt, uint64_t(count) * kConstantInfoSize, size))
        return false;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = table + infoAt + uint64_t(i) * kConstantInfoSize;
        const uint32_t registers = ReadU16(c + 8);
        const uint32_t defaults = ReadU32(c + 16);
        uint64_t expanded = 0;
        if (!StringFits(table, size, ReadU32(c)) || ReadU16(c + 4) > 3 ||
            !TypeFits(table, size, ReadU32(c + 12), 0, expanded))
            return false;
        if (defaults && !Inside(defaults, uint64_t(registers) * 16, size))
            return false;
        total += expanded;
        if (total > kMaxExpandedConstants)
            return false;
    }
    return true;
}

// Instruction opcodes with raw values after their destination register.
constexpr uint32_t kOpDcl = 31, kOpSgn = 34, kOpSinCos = 37, kOpDefB = 47, kOpDefI = 48, kOpDef = 81;
constexpr uint32_t kOpLast = 96; // the highest opcode of shader models 1 to 3
constexpr uint32_t kOpPhase = 0xFFFD;

// Parameter tokens of each opcode 0..96 in shader models 2 and 3 (destination and sources,
// without relative-address and predicate tokens); -1 where the opcode does not exist there.
constexpr int8_t kParamCount[kOpLast + 1] = {
    0, 2, 3, 3, 4, 3, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2,     // 0 nop .. 15 log
    2, 3, 4, 2, 3, 3, 3, 3, 3, 1, 2, 2, 0, 0, 1, 2,     // 16 lit .. 31 dcl
    3, 3, 4, 2, 2, 4, 1, 0, 1, 2, 0, 0, 0, 2, 2, 2,     // 32 pow .. 47 defb
    5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 48 defi .. 63
    -1, 1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 2,    // 64 texcoord .. 79 logp
    4, 5, -1, -1, -1, -1, -1, -1, 4, 3, 4, 2, 2, 5, 3, 3,          // 80 cnd .. 95 texldl
    1};                                                            // 96 breakp

// Parameter tokens of the shader model 1 instructions (destination and sources; a
// relative-addressed source there has no address token), -1 for opcodes the model lacks.
int32_t ModelOneParamCount(uint32_t op, uint32_t minor, bool pixel)
{
    if (op == kOpPhase)
        return pixel && minor >= 4 ? 0 : -1;
    if (op <= 24 || op == kOpDef)
        return kParamCount[op];
    if (op == kOpDcl)
        return pixel ? -1 : 2;
    if (!pixel)
        return op == 78 || op == 79 ? 2 : -1; // expp, logp
    switch (op) {
    case 64: case 66: return minor >= 4 ? 2 : 1; // texcoord / texcrd, tex / texld
    case 65: case 87: return 1;                  // texkill, texdepth
    case 67: case 68: case 69: case 70: case 71: case 72: case 73: case 74: case 77:
    case 82: case 83: case 84: case 85: case 86: return 2;
    case 76: case 89: return 3;                  // texm3x3spec, bem
    case 80: case 88: return 4;                  // cnd, cmp
    default: return -1;
    }
}

// A register parameter: bit 31 set, a register type the shader models know and an index below
// that type's largest register file.
bool RegisterFits(uint32_t token, uint32_t major, bool pixel)
{
    if (!(token & 0x80000000u))
        return false;
    const uint32_t type = ((token >> 28) & 7) | ((token >> 8) & 0x18);
    const uint32_t index = token & 0x7FF;
    uint32_t limit = 0;
    switch (type) {
    case 0: limit = 32; break;                                           // temporaries
    case 1: limit = pixel ? (major >= 3 ? 10 : 2) : 16; break;           // inputs
    case 2: limit = pixel ? (major >= 3 ? 224 : (major >= 2 ? 32 : 8)) : 256; break; // constants
    case 3: limit = pixel ? 8 : 1; break;                                // textures / address
    case 4: limit = 3; break;                                            // position, fog, size
    case 5: limit = 2; break;                                            // colour outputs
    case 6: limit = 12; break;                                           // texture outputs
    case 7: case 14: limit = 16; break;                                  // integer, bool constants
    case 8: limit = 4; break;                                            // colour targets
    case 9: case 15: case 19: limit = 1; break;                          // depth, loop, predicate
    case 10: limit = 16; break;                                          // samplers
    case 17: limit = 2; break;                                           // position, face
    case 18: limit = 2048; break;                                        // labels
    default: return false;
    }
    return index < limit;
}

// A word the device reads as part of an instruction that D3DX, walking word by word, would take
// for a comment and skip by its length.
bool LooksLikeComment(uint32_t token) { return (token & 0xFFFF) == 0xFFFE; }

// Checks the instruction at token i as the device reads it; next receives the token after it.
const char* CheckInstruction(const uint8_t* p, uint32_t i, uint32_t words, uint32_t major, uint32_t minor, bool pixel,
                             uint32_t* next)
{
    const uint32_t token = ReadU32(p + 4 * i);
    const uint32_t op = token & 0xFFFF;
    if (token & 0x80000000u)
        return "a parameter token stands where an instruction belongs";
    if (major < 2) {
        // Shader model 1 has no lengths: the device takes the opcode's parameters, each marked
        // by bit 31 (def: the destination and four raw values).
        const int32_t count = ModelOneParamCount(op, minor, pixel);
        if (count < 0)
            return "an opcode shader model 1 does not have";
        if (uint32_t(count) > words - i - 1)
            return "an instruction runs past the end of the program";
        for (uint32_t k = i + 1; k <= i + uint32_t(count); ++k) {
            const uint32_t param = ReadU32(p + 4 * k);
            if (LooksLikeComment(param))
                return "an instruction word whose low half is 0xFFFE";
            const bool raw = op == kOpDef && k > i + 1;
            const bool usage = op == kOpDcl && k == i + 1;
            if (usage && !(param & 0x80000000u))
                return "a declaration without its marker bit";
            if (!raw && !usage && !RegisterFits(param, major, pixel))
                return "a register the shader model does not have";
        }
        *next = i + 1 + uint32_t(count);
        return nullptr;
    }
    if (op > kOpLast || kParamCount[op] < 0)
        return "an opcode the shader models do not have";
    const uint32_t length = (token >> 24) & 0xF;
    if (length > words - i - 1)
        return "an instruction runs past the end of the program";
    const uint32_t end = i + 1 + length;
    for (uint32_t k = i + 1; k < end; ++k)
        if (LooksLikeComment(ReadU32(p + 4 * k)))
            return "an instruction word whose low half is 0xFFFE";
    uint32_t k = i + 1;
    if (op == kOpDef || op == kOpDefI || op == kOpDefB) {
        // The destination, then raw values.
        if (length != uint32_t(kParamCount[op]) || !RegisterFits(ReadU32(p + 4 * k), major, pixel))
            return "a constant definition of the wrong length or register";
        *next = end;
        return nullptr;
    }
    if (op == kOpDcl) {
        // The usage token, then the declared register.
        if (length != 2 || !(ReadU32(p + 4 * k) & 0x80000000u) || !RegisterFits(ReadU32(p + 4 * (k + 1)), major, pixel))
            return "a declaration of the wrong length or register";
        *next = end;
        return nullptr;
    }
    // sincos and sgn take two scratch registers in shader model 2 only.
    const uint32_t params = (op == kOpSinCos || op == kOpSgn) && length < 4 ? 2 : uint32_t(kParamCount[op]);
    for (uint32_t n = 0; n < params; ++n) {
        if (k >= end)
            return "an instruction shorter than its parameters";
        const uint32_t param = ReadU32(p + 4 * k++);
        if (!RegisterFits(param, major, pixel))
            return "a register the shader model does not have";
        // A relative-addressed register is followed by its address register.
        if (param & 0x2000) {
            if (k >= end || !RegisterFits(ReadU32(p + 4 * k++), major, pixel))
                return "a relative address without its address register";
        }
    }
    // A predicated instruction carries its predicate register last.
    if (token & 0x10000000u) {
        if (k >= end || !RegisterFits(ReadU32(p + 4 * k++), major, pixel))
            return "a predicated instruction without its predicate register";
    }
    if (k != end)
        return "an instruction longer than its parameters";
    *next = end;
    return nullptr;
}

// The device's walk from the token after the version: instructions, comments (skipped by their
// length; a constant table among them must hold together) and the end token. tokens receives
// the program's length with the end token.
const char* WalkAsDevice(const uint8_t* p, uint32_t words, uint32_t major, uint32_t minor, bool pixel,
                         uint32_t* tokens)
{
    uint32_t i = 1;
    while (i < words) {
        const uint32_t token = ReadU32(p + 4 * i);
        if (token == 0x0000FFFFu) {
            *tokens = i + 1;
            return nullptr;
        }
        if (LooksLikeComment(token)) {
            const uint32_t length = (token >> 16) & 0x7FFF;
            if (length > words - i - 1)
                return "a comment runs past the end of the program";
            if (length >= 1 && ReadU32(p + 4 * (i + 1)) == kConstantTableTag &&
                !ConstantTableFits(p + 4 * (i + 2), 4 * (length - 1)))
                return "a constant table that does not hold together";
            i += 1 + length;
            continue;
        }
        const char* problem = CheckInstruction(p, i, words, major, minor, pixel, &i);
        if (problem)
            return problem;
    }
    return "no end token inside the program";
}

// D3DX's walk for the constant table: from the token after the version, the end token stops it,
// a word whose low half is 0xFFFE is a comment skipped by its length (the first whose next word
// is "CTAB" is the table, and the walk stops there), every other word moves it on by one.
// table receives the token where the table's bytes start (0 for none) and tableWords its size.
const char* WalkAsD3DX(const uint8_t* p, uint32_t words, uint32_t* table, uint32_t* tableWords)
{
    *table = 0;
    *tableWords = 0;
    uint32_t i = 1;
    while (i < words) {
        const uint32_t token = ReadU32(p + 4 * i);
        if (token == 0x0000FFFFu)
            return nullptr;
        if (!LooksLikeComment(token)) {
            ++i;
            continue;
        }
        // D3DX reads the word after every comment token, even an empty comment's.
        if (i + 1 >= words)
            return "a comment runs past the end of the program";
        const uint32_t length = (token >> 16) & 0x7FFF;
        if (ReadU32(p + 4 * (i + 1)) == kConstantTableTag) {
            // An empty comment would give the table a size of minus one word.
            if (length < 1 || length > words - i - 1)
                return "the constant table's comment does not hold it";
            *table = i + 2;
            *tableWords = length - 1;
            return nullptr;
        }
        if (length > words - i - 1)
            return "a comment runs past the end of the program";
        i += 1 + length;
    }
    return "no end token inside the program";
}

// Why the program cannot be handed over, or null with its length in tokens.
const char* CheckProgram(const uint8_t* code, uint64_t bytes, bool pixel, uint32_t flags, uint32_t* tokens)
{
    if (!code || bytes < 8 || bytes > 0x7FFFFFFF)
        return "the program is missing or not 8 bytes to 2 GB long";
    const uint32_t version = ReadU32(code);
    if (!IsKnownProgramVersion(version, pixel))
        return pixel ? "not a pixel program of a shader model Direct3D 9 defines"
                     : "not a vertex program of a shader model Direct3D 9 defines";
    const uint32_t words = static_cast<uint32_t>(bytes / 4);
    if (const char* problem = WalkAsDevice(code, words, (version >> 8) & 0xFF, version & 0xFF, pixel, tokens))
        return problem;
    uint32_t table = 0, tableWords = 0;
    if (const char* problem = WalkAsD3DX(code, words, &table, &tableWords))
        return problem;
    if (table && !ConstantTableFits(code + 4 * uint64_t(table), 4 * tableWords))
        return "a constant table that does not hold together";
    if (!table && (flags & kProgramNeedsConstantTable))
        return "no constant table";
    return nullptr;
}

} // namespace

bool IsKnownProgramVersion(uint32_t version, bool pixel)
{
    if ((version >> 16) != (pixel ? 0xFFFFu : 0xFFFEu))
        return false;
    switch (version & 0xFFFF) {
    case 0x0101: case 0x0200: case 0x0201: case 0x0300: return true;   // 1_1, 2_0, 2_x, 3_0
    case 0x0102: case 0x0103: case 0x0104: return pixel;                // ps_1_2 .. ps_1_4
    default: return false;
    }
}

uint32_t MeasureProgramTokens(const uint8_t* code, uint64_t bytes, bool pixel, uint32_t flags, const char** reason)
{
    uint32_t tokens = 0;
    const char* problem = CheckProgram(code, bytes, pixel, flags, &tokens);
    if (reason)
        *reason = problem;
    return problem ? 0 : tokens;
}

} // namespace qel2
