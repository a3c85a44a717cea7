#pragma once
// The bench programs' sample Data folder: written into a temporary folder of the program's own
// and opened with the program's resource manager (the caller registers the builders it needs).

#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench_support {

// <prefix><process id> under the temporary folder.
inline std::filesystem::path BenchFolder(const wchar_t* prefix)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::filesystem::path(temp) / (std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()));
}

// Opens the Data folder written at root with `resources`; false (with a line on stderr) when the
// writing (`written`, with its error) or the opening failed.
inline bool OpenWrittenFolder(bool written, const std::string& error, const std::filesystem::path& root,
                              CFileDataManager& files, CResourceManager& resources)
{
    if (!written) {
        std::fprintf(stderr, "cannot write the data folder: %s\n", error.c_str());
        return false;
    }
    if (!files.OpenIndexTables(root.wstring()) || !resources.Init(&files, kResourceTypeCount)) {
        std::fprintf(stderr, "cannot open the data folder\n");
        return false;
    }
    return true;
}

// Writes the sample Data folder under the temporary folder as <prefix><process id> into root and
// opens it with the program's resource manager.
inline bool OpenSampleDataFolder(const wchar_t* prefix, CFileDataManager& files, std::filesystem::path& root)
{
    root = BenchFolder(prefix);
    std::string error;
    const bool written = tools::BuildSampleData(root.string(), error);
    return OpenWrittenFolder(written, error, root, files, g_ResourceManager);
}

// The smaller folder of the field draw benches: the sample shader files and the sample models
// only, written the same way and opened with `resources`.
inline bool OpenShaderAndModelFolder(const wchar_t* prefix, CFileDataManager& files, CResourceManager& resources,
                                     std::filesystem::path& root)
{
    root = BenchFolder(prefix);
    tools::CDataFolderWriter writer(root.string());
    tools::AddSampleShaders(writer);
    tools::AddSampleModels(writer);
    std::string error;
    const bool written = writer.Finish(error);
    return OpenWrittenFolder(written, error, root, files, resources);
}

} // namespace bench_support
