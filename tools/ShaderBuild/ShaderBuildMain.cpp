// ShaderBuild <source.asm> <output.bin>
// Assembles Direct3D 9 shader assembly with D3DX and inserts the constant table declared by the
// source's "//@" lines, so the engine can look constants up by name in the compiled code.
#include "tools/DataWriters/ShaderConstantTable.h"

#include <d3dx9.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ShaderBuild <source.asm> <output.bin>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ShaderBuild: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string source = ss.str();

    std::vector<tools::S_SHADER_CONSTANT_DECL> decls;
    std::string error;
    if (!tools::ParseShaderConstantDecls(source, decls, error)) {
        std::fprintf(stderr, "ShaderBuild: %s: %s\n", argv[1], error.c_str());
        return 1;
    }

    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    HRESULT hr = D3DXAssembleShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, 0,
                                    &code, &messages);
    if (FAILED(hr) || !code) {
        std::fprintf(stderr, "ShaderBuild: %s: assembly failed (0x%08lx)\n%s\n", argv[1],
                     static_cast<unsigned long>(hr),
                     messages ? static_cast<const char*>(messages->GetBufferPointer()) : "");
        return 1;
    }
    std::vector<uint32_t> tokens(code->GetBufferSize() / 4);
    std::memcpy(tokens.data(), code->GetBufferPointer(), tokens.size() * 4);
    code->Release();
    if (messages)
        messages->Release();

    std::vector<uint32_t> block, out;
    if (!tools::BuildConstantTableBlock(decls, tokens.empty() ? 0 : tokens[0], block, error) ||
        !tools::InsertConstantTable(tokens, block, out, error)) {
        std::fprintf(stderr, "ShaderBuild: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * 4));
    if (!o) {
        std::fprintf(stderr, "ShaderBuild: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
