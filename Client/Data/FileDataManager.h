#pragma once
// Client/Data/ holds what of Data needs neither the engine nor a device: the data files (packs,
// index tables, loose files, the background loader), the game's tables, the field's seams and
// the blob caches that the tables, the collision meshes and the typed blocks are kept in.
//
// The data-file manager: resolves file ids through the six index tables (pack entries) and
// archive 6's loose-file map, opens them as streams on the main thread and queues background
// reads on the file loader. The program folder is a parameter so tests can point it anywhere.
#include "Client/Data/Formats/FileIndexTable.h"
#include "Client/Data/FileLoader.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/LooseFileMap.h"
#include "Client/Data/PackFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CMemoryBlockInputStream;

class CFileDataManager : public IFileDataManager {
public:
    CFileDataManager() = default;
    virtual ~CFileDataManager();

    // Reads Data\0001.tbl .. 0006.tbl under programFolder and scans Data\0006 for loose-file
    // descriptors. Table failures leave that archive (partly) empty; the result is the scan's.
    bool OpenIndexTables(const std::wstring& programFolder);
    const std::wstring& GetProgramFolder() const { return m_ProgramFolder; }
    // The last OpenIndexTables' codes (EDataFileResult): the load of table 1..6 and the
    // descriptor scan. The program goes on regardless; the data tools report them.
    int GetIndexTableResult(int archive) const
    {
        return archive >= 1 && archive <= 6 ? m_anTableResults[archive - 1] : DATAFILE_OK;
    }
    int GetDescriptorScanResult() const { return m_nScanResult; }
    // The first archive (1..6) whose index table could not be read whole or lists no file at
    // all (a zero-length table reads as empty), 0 when every table was read and lists files.
    int FindUnreadIndexTable() const;

    int Load(std::uint32_t id, IFileRequest* request) override;
    CSizedInputStream* Open(std::uint32_t id) override;
    void Close(CSizedInputStream* stream) override;

    CFileIndexTable* GetIndexTable(std::uint32_t id);
    CLooseFileMap* GetLooseFileMap(std::uint32_t id);
    virtual bool FindPackedFile(std::uint32_t id, std::wstring& path, std::uint32_t& entryNumber);
    virtual bool FindLooseFile(std::uint32_t id, std::wstring& path);
    // The stream shares the entry's bytes, so it stays valid after later opens.
    CMemoryBlockInputStream* OpenPackedEntry(std::uint32_t id);
    virtual int QueueFileLoad(std::uint32_t id, IFileRequest* request);

    // The loader's result message (0x8001) handler: wParam is the code, lParam the slot.
    void OnFileLoaded(LPARAM slot, int code) { m_Loader.OnFileLoaded(slot, code); }
    CFileLoader& GetFileLoader() { return m_Loader; }
    CPackFileList& GetMainPackList() { return m_MainPacks; }

    // programFolder + "\" + relative, with '/' turned into '\'.
    std::wstring BuildPath(const std::string& relative) const;

private:
    CFileIndexTable m_aTables[6];
    int m_anTableResults[6] = {};
    int m_nScanResult = 0;
    CLooseFileMap m_aLooseMaps[6];
    CPackFileList m_MainPacks;        // at most one open pack on the main thread
    CFileLoader m_Loader;
    std::wstring m_ProgramFolder;
    // Full pack paths by the tables' relative path strings, so a lookup does not rebuild
    // the same path for every entry; emptied whenever the tables are reloaded.
    std::unordered_map<const std::string*, std::wstring> m_PackPaths;
    std::wstring m_LookupPath;
};
