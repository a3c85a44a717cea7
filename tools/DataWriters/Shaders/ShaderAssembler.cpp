/*
 * Turns shader assembly text into token code with a constant table. The declarations are parsed
 * first, so a bad one fails before D3DX runs; the assembled tokens are then copied out of the D3DX
 * buffer, and the table is built from the declarations and placed among them. The caller's code
 * vector is written only by the last step, once its checks have passed.
 */
#include "tools/DataWriters/Shaders/ShaderAssembler.h"

#include "tools/DataWriters/Shaders/ShaderConstantTable.h"

#include <d3dx9.h>

#include <cstdio>
#include <cstring>

namespace tools {

bool AssembleShaderSource(const std::string& source, std::vector<uint32_t>& code, std::string& error)
{
    std::vector<S_SHADER_CONSTANT_DECL> decls;
    if (!ParseShaderConstantDecls(source, decls, error))
        return false;
    ID3DXBuffer* assembled = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXAssembleShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, 0,
                                          &assembled, &messages);
    if (FAILED(hr) || !assembled) {
        char text[32];
        std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(hr));
        error = std::string("assembly failed (") + text + ")";
        if (messages)
            error += std::string(": ") + static_cast<const char*>(messages->GetBufferPointer());
        if (messages)
            messages->Release();
        if (assembled)
            assembled->Release();
        return false;
    }
    std::vector<uint32_t> tokens(assembled->GetBufferSize() / 4);
    std::memcpy(tokens.data(), assembled->GetBufferPointer(), tokens.size() * 4);
    assembled->Release();
    if (messages)
        messages->Release();
    std::vector<uint32_t> block;
    // The table needs the version token for its target name. Empty output passes 0 here and is
    // then refused by InsertConstantTable.
    return BuildConstantTableBlock(decls, tokens.empty() ? 0 : tokens[0], block, error) &&
           InsertConstantTable(tokens, block, code, error);
}

} // namespace tools
