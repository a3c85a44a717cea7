#pragma once
// The bench programs' sample Data folder: written into a temporary folder of the program's own
// and opened with the program's resource manager (the caller registers the builders it needs).

#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceManager.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench_support {

// Writes the sample Data folder under the temporary folder as <prefix><process id> into root and
// opens it; false (with a line on stderr) when either fails.
inline bool OpenSampleDataFolder(const wchar_t* prefix, CFileDataManager& files, std::filesystem::path& root)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root = std::filesystem::path(temp) / (std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()));
    std::string error;
    if (!tools::BuildSampleData(root.string(), error)) {
        std::fprintf(stderr, "cannot write the data folder: %s\n", error.c_str());
        return false;
    }
    if (!files.OpenIndexTables(root.wstring()) || !g_ResourceManager.Init(&files, kResourceTypeCount)) {
        std::fprintf(stderr, "cannot open the data folder\n");
        return false;
    }
    return true;
}

// The smaller folder of the field draw benches: the sample shader files and the sample models
// only, written as <prefix><process id> under the temporary folder and opened with `resources`.
inline bool OpenShaderAndModelFolder(const wchar_t* prefix, CFileDataManager& files, CResourceManager& resources,
                                     std::filesystem::path& root)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root = std::filesystem::path(temp) / (std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()));
    tools::CDataFolderWriter writer(root.string());
    tools::AddSampleShaders(writer);
    tools::AddSampleModels(writer);
    std::string error;
    if (!writer.Finish(error)) {
        std::fprintf(stderr, "cannot write the data folder: %s\n", error.c_str());
        return false;
    }
    if (!files.OpenIndexTables(root.wstring()) || !resources.Init(&files, kResourceTypeCount)) {
        std::fprintf(stderr, "cannot open the data folder\n");
        return false;
    }
    return true;
}

} // namespace bench_support
