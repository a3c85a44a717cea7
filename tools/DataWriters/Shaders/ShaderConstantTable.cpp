/*
 * Reads constant declarations from shader source text, lays them out as a binary constant table
 * and splices that table into assembled tokens. Parsing yields declarations and ends by checking
 * them against the registers the source defines itself; building turns them into a block of 32-bit
 * words; inserting wraps the block in a comment token. The type table in the anonymous namespace
 * is shared by parsing, register counting and building, so a new type has to be added only there.
 */
#include "tools/DataWriters/Shaders/ShaderConstantTable.h"

#include <cstring>
#include <sstream>

namespace tools {

namespace {

// Layout of the constant table as compiled shader code carries it (all 32-bit little-endian).
// Header, 28 bytes: size, creator, version, constant count, constant-info offset, flags, target.
// Constant info, 20 bytes: name offset, register set (u16), register index (u16), register count
// (u16), reserved (u16), type-info offset, default-value offset.
// Type info, 16 bytes: class, type, rows, columns, elements, struct members (all u16), member-info offset.
// Every offset is counted from the first byte after the 'CTAB' code.
constexpr uint32_t kHeaderSize = 28;
constexpr uint32_t kConstantInfoSize = 20;
constexpr uint32_t kTypeInfoSize = 16;

enum : uint16_t { kRsBool = 0, kRsInt4 = 1, kRsFloat4 = 2, kRsSampler = 3 };
enum : uint16_t { kPcScalar = 0, kPcVector = 1, kPcMatrixRows = 2, kPcObject = 4 };
enum : uint16_t { kPtBool = 1, kPtInt = 2, kPtFloat = 3, kPtSampler2D = 12, kPtSampler3D = 13, kPtSamplerCube = 14 };

// One row per type name accepted in a declaration. registersPerElement follows the row count for
// matrices, since a register holds one row: float4x3 takes 4 registers, float3x4 takes 3.
// registerSet is the letter the declared register must start with.
struct TypeShape {
    const char* name;
    uint16_t cls, type, rows, columns, registersPerElement;
    char registerSet;
};

const TypeShape kTypes[] = {
    {"float", kPcScalar, kPtFloat, 1, 1, 1, 'c'},
    {"float2", kPcVector, kPtFloat, 1, 2, 1, 'c'},
    {"float3", kPcVector, kPtFloat, 1, 3, 1, 'c'},
    {"float4", kPcVector, kPtFloat, 1, 4, 1, 'c'},
    {"float4x4", kPcMatrixRows, kPtFloat, 4, 4, 4, 'c'},
    {"float4x3", kPcMatrixRows, kPtFloat, 4, 3, 4, 'c'},
    {"float3x4", kPcMatrixRows, kPtFloat, 3, 4, 3, 'c'},
    {"int", kPcScalar, kPtInt, 1, 1, 1, 'i'},
    {"int4", kPcVector, kPtInt, 1, 4, 1, 'i'},
    {"bool", kPcScalar, kPtBool, 1, 1, 1, 'b'},
    {"sampler2D", kPcObject, kPtSampler2D, 1, 1, 1, 's'},
    {"sampler3D", kPcObject, kPtSampler3D, 1, 1, 1, 's'},
    {"samplerCUBE", kPcObject, kPtSamplerCube, 1, 1, 1, 's'},
};

const TypeShape* FindType(const std::string& name)
{
    for (const TypeShape& t : kTypes)
        if (name == t.name)
            return &t;
    return nullptr;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns the offset at which the zero-terminated string starts. The vector may reallocate as it
// grows, so callers keep offsets into it, not pointers.
uint32_t AppendString(std::vector<uint8_t>& b, const std::string& s)
{
    uint32_t at = static_cast<uint32_t>(b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return at;
}

} // namespace

// Appends to out without clearing it, and declarations read before a bad line stay there when it
// returns false. The text after "//@" is split at white space, so an array type must be written
// without spaces, as in float4[8].
bool ParseShaderConstantDecls(const std::string& source, std::vector<S_SHADER_CONSTANT_DECL>& out,
                              std::string& error)
{
    std::istringstream lines(source);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        size_t at = line.find("//@");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 3));
        std::string name, type, reg;
        if (!(words >> name >> type >> reg)) {
            error = "line " + std::to_string(lineNo) + ": expected <name> <type> <register>";
            return false;
        }
        S_SHADER_CONSTANT_DECL d;
        d.name = name;
        size_t bracket = type.find('[');
        if (bracket != std::string::npos) {
            size_t close = type.find(']', bracket);
            unsigned long n = 0;
            try {
                n = std::stoul(type.substr(bracket + 1, close - bracket - 1));
            } catch (...) {
                // Zero marks text that is not a number; the range check below then rejects it
                // together with a real 0.
                n = 0;
            }
            if (close == std::string::npos || n == 0 || n > 256) {
                error = "line " + std::to_string(lineNo) + ": bad array length in '" + type + "'";
                return false;
            }
            d.elements = static_cast<uint16_t>(n);
            // The brackets are cut off before the lookup because the type table holds only element
            // types: "float4[8]" leaves elements = 8 and type "float4".
            type = type.substr(0, bracket);
        }
        const TypeShape* shape = FindType(type);
        if (!shape) {
            error = "line " + std::to_string(lineNo) + ": unknown type '" + type + "'";
            return false;
        }
        d.type = type;
        if (reg.size() < 2 || reg[0] != shape->registerSet) {
            error = "line " + std::to_string(lineNo) + ": register '" + reg + "' does not suit type " + type;
            return false;
        }
        unsigned long index = 0;
        try {
            index = std::stoul(reg.substr(1));
        } catch (...) {
            error = "line " + std::to_string(lineNo) + ": bad register '" + reg + "'";
            return false;
        }
        if (index > 4095) {
            error = "line " + std::to_string(lineNo) + ": register out of range";
            return false;
        }
        d.registerSet = shape->registerSet;
        d.registerIndex = static_cast<uint16_t>(index);
        out.push_back(d);
    }
    // Runs after the whole source is read, so a definition is caught even when it stands above the
    // declaration it collides with.
    return CheckDefinedConstants(source, out, error);
}

bool CheckDefinedConstants(const std::string& source, const std::vector<S_SHADER_CONSTANT_DECL>& decls,
                           std::string& error)
{
    // A value the program defines itself ("def c20, ...") replaces whatever the engine sets in
    // that register, so a definition inside a declared constant silently overrides part of it.
    std::istringstream lines(source);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // Dropping everything from "//" on keeps commented-out definitions and the "//@" lines
        // themselves from being matched.
        std::istringstream words(line.substr(0, line.find("//")));
        std::string op, reg;
        if (!(words >> op >> reg))
            continue;
        char set = 0;
        if (op == "def")
            set = 'c';
        else if (op == "defi")
            set = 'i';
        else if (op == "defb")
            set = 'b';
        else
            continue;
        // The register is read up to white space, so "def c20, 1, 0, 0, 0" gives "c20," with the
        // comma attached.
        if (!reg.empty() && reg.back() == ',')
            reg.pop_back();
        unsigned long index = 0;
        if (reg.size() < 2 || reg[0] != set)
            continue;
        try {
            index = std::stoul(reg.substr(1));
        } catch (...) {
            continue;
        }
        // A declaration covers registerIndex up to, but not including, registerIndex plus its
        // register count. With float4[8] at c8 that is c8 to c15, so "def c10" fails and "def c16"
        // passes. Equal numbers in different register sets do not collide.
        for (const S_SHADER_CONSTANT_DECL& d : decls) {
            if (d.registerSet != set || index < d.registerIndex ||
                index >= static_cast<unsigned long>(d.registerIndex) + ShaderConstantRegisterCount(d))
                continue;
            error = "line " + std::to_string(lineNo) + ": '" + op + " " + reg + "' lies inside " + d.name;
            return false;
        }
    }
    return true;
}

// Registers per element times array length: float4x4[2] gives 4 * 2 = 8. A type missing from the
// table counts as one register per element.
uint16_t ShaderConstantRegisterCount(const S_SHADER_CONSTANT_DECL& decl)
{
    const TypeShape* shape = FindType(decl.type);
    return static_cast<uint16_t>((shape ? shape->registersPerElement : 1) * decl.elements);
}

bool BuildConstantTableBlock(const std::vector<S_SHADER_CONSTANT_DECL>& decls, uint32_t versionToken,
                             std::vector<uint32_t>& out, std::string& error)
{
    const uint32_t count = static_cast<uint32_t>(decls.size());
    // The fixed part is sized up front and zeroed, so fields not written below, such as the
    // default-value and member-info offsets, stay 0. For two constants the infos start at 28, the
    // type infos at 28 + 2 * 20 = 68 and the strings at 68 + 2 * 16 = 100.
    std::vector<uint8_t> b(kHeaderSize + count * (kConstantInfoSize + kTypeInfoSize), 0);
    const uint32_t infoAt = kHeaderSize;
    const uint32_t typeAt = infoAt + count * kConstantInfoSize;

    for (uint32_t i = 0; i < count; ++i) {
        const S_SHADER_CONSTANT_DECL& d = decls[i];
        const TypeShape* shape = FindType(d.type);
        if (!shape) {
            error = "unknown type '" + d.type + "' of " + d.name;
            return false;
        }
        uint16_t set = kRsFloat4;
        switch (d.registerSet) {
        case 'b': set = kRsBool; break;
        case 'i': set = kRsInt4; break;
        case 's': set = kRsSampler; break;
        default: set = kRsFloat4; break;
        }
        const size_t ci = infoAt + i * kConstantInfoSize;
        const size_t ti = typeAt + i * kTypeInfoSize;
        Put16(b, ci + 4, set);
        Put16(b, ci + 6, d.registerIndex);
        Put16(b, ci + 8, ShaderConstantRegisterCount(d));
        // Each constant gets its own type info, even when two share a type, so record i of one
        // array always pairs with record i of the other.
        Put32(b, ci + 12, static_cast<uint32_t>(ti));
        Put16(b, ti + 0, shape->cls);
        Put16(b, ti + 2, shape->type);
        Put16(b, ti + 4, shape->rows);
        Put16(b, ti + 6, shape->columns);
        Put16(b, ti + 8, d.elements);
    }
    // Names go behind the fixed records, so those keep their computed places; the name offset is
    // known only once the string has been appended.
    for (uint32_t i = 0; i < count; ++i)
        Put32(b, infoAt + i * kConstantInfoSize, AppendString(b, decls[i].name));

    // The high half of the version token tells vertex from pixel shaders and the low two bytes are
    // the major and minor version: 0xFFFE0200 gives "vs_2_0".
    const char* prefix = (versionToken & 0xFFFF0000u) == 0xFFFE0000u ? "vs" : "ps";
    std::string target = std::string(prefix) + "_" + std::to_string((versionToken >> 8) & 0xFF) + "_" +
                         std::to_string(versionToken & 0xFF);
    uint32_t creatorAt = AppendString(b, "Calyxo shader builder");
    uint32_t targetAt = AppendString(b, target);
    Put32(b, 0, kHeaderSize);
    Put32(b, 4, creatorAt);
    Put32(b, 8, versionToken);
    Put32(b, 12, count);
    Put32(b, 16, count ? infoAt : 0);
    Put32(b, 20, 0);
    Put32(b, 24, targetAt);
    // Padding to a multiple of 4 lets the loop below copy whole words without reading past the
    // end.
    while (b.size() % 4)
        b.push_back(0);

    out.clear();
    // The code is put in front only now, so that indexes into b could serve directly as table
    // offsets.
    out.push_back(0x42415443u); // 'CTAB'
    for (size_t i = 0; i < b.size(); i += 4) {
        uint32_t w = 0;
        std::memcpy(&w, &b[i], 4);
        out.push_back(w);
    }
    return true;
}

// out must be a different vector from code and block, because it is cleared before they are
// copied. When a check fails, out is left as it was.
bool InsertConstantTable(const std::vector<uint32_t>& code, const std::vector<uint32_t>& block,
                         std::vector<uint32_t>& out, std::string& error)
{
    // The mask ignores the lowest bit of the high half, so both 0xFFFE (vertex) and 0xFFFF (pixel)
    // version tokens pass.
    if (code.size() < 2 || (code[0] & 0xFFFE0000u) != 0xFFFE0000u || code.back() != 0x0000FFFFu) {
        error = "input is not shader code (version token or end token missing)";
        return false;
    }
    // The comment token has 15 bits for its length in words, hence the limit of 0x7FFF.
    if (block.size() > 0x7FFF) {
        error = "constant table too large for one comment token";
        return false;
    }
    out.clear();
    out.push_back(code[0]);
    // The low half marks a comment and the high half holds the block's word count, which excludes
    // this token itself: a block of 40 words gives 0x0028FFFE. A wrong count would make a reader
    // resume in the middle of the table.
    out.push_back(0x0000FFFEu | (static_cast<uint32_t>(block.size()) << 16));
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), code.begin() + 1, code.end());
    return true;
}

} // namespace tools
