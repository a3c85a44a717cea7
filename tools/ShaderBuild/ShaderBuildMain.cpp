// ShaderBuild <source.vsa|.psa> <output.bin>
// ShaderBuild --pack <manifest> <output.lhsk>
// The first form assembles Direct3D 9 shader assembly with D3DX and inserts the constant table
// declared by the source's "//@" lines, so the engine can look constants up by name. The second
// packs a shader file from a manifest (see ShaderManifest.h), assembling its programs the same way.
#include "tools/DataWriters/ShaderAssembler.h"
#include "tools/DataWriters/ShaderFileWriter.h"
#include "tools/ShaderBuild/ShaderManifest.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadText(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool WriteBytes(const char* path, const void* data, size_t size)
{
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(o);
}

} // namespace

int main(int argc, char** argv)
{
    const bool pack = argc == 4 && std::strcmp(argv[1], "--pack") == 0;
    if (argc != 3 && !pack) {
        std::fprintf(stderr, "usage: ShaderBuild <source.asm> <output.bin>\n"
                             "       ShaderBuild --pack <manifest> <output.lhsk>\n");
        return 2;
    }
    const char* input = pack ? argv[2] : argv[1];
    const char* output = pack ? argv[3] : argv[2];
    std::string text, error;
    if (!ReadText(input, text)) {
        std::fprintf(stderr, "ShaderBuild: cannot read %s\n", input);
        return 1;
    }
    if (pack) {
        std::string folder(input);
        const size_t slash = folder.find_last_of("/\\");
        folder = slash == std::string::npos ? "." : folder.substr(0, slash);
        tools::S_SHADER_WRITER_DESC desc;
        if (!tools::ParseShaderManifest(text, folder, desc, error)) {
            std::fprintf(stderr, "ShaderBuild: %s: %s\n", input, error.c_str());
            return 1;
        }
        const std::vector<uint8_t> file = tools::WriteShaderFile(desc);
        if (!WriteBytes(output, file.data(), file.size())) {
            std::fprintf(stderr, "ShaderBuild: cannot write %s\n", output);
            return 1;
        }
        return 0;
    }
    std::vector<uint32_t> code;
    if (!tools::AssembleShaderSource(text, code, error)) {
        std::fprintf(stderr, "ShaderBuild: %s: %s\n", input, error.c_str());
        return 1;
    }
    if (!WriteBytes(output, code.data(), code.size() * 4)) {
        std::fprintf(stderr, "ShaderBuild: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
