/*
 * Resolves a file id to a pack entry or a loose file, then either opens it as a stream or queues
 * it on the background loader. The id picks an archive, whose index table is asked first and whose
 * loose-file map second. OpenIndexTables has to run before lookups, because it sets the folder
 * that paths start from and fills the tables. Direct opens use a pack list apart from the
 * worker's, so the two threads share no open pack.
 */
#include "Client/Data/FileDataManager.h"

#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/Files/FileInputStream.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"

#include <windows.h>

#include <new>

namespace {

// The first call only measures and the second fills. The length is passed explicitly, so no
// terminating null is counted; an empty text is answered early because MultiByteToWideChar fails
// on length 0.
std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int count = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
    return wide;
}

} // namespace

CFileDataManager::~CFileDataManager()
{
    m_Loader.Stop();
    m_MainPacks.Clear();
}

std::wstring CFileDataManager::BuildPath(const std::string& relative) const
{
    std::wstring path = m_ProgramFolder;
    // A folder C:\Game and a relative Data/0006 give C:\Game\Data\0006; an empty folder gets no
    // separator, so the path stays relative.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    std::wstring tail = Widen(relative);
    for (wchar_t& c : tail) {
        if (c == L'/')
            c = L'\\';
    }
    return path + tail;
}

bool CFileDataManager::OpenIndexTables(const std::wstring& programFolder)
{
    m_ProgramFolder = programFolder;
    // The keys are addresses of strings reached through the tables, so one left from before a
    // reload could match a different string at the same address.
    m_PackPaths.clear();
    const std::string dataFolder = datafile::kDataFolderName;
    for (int i = 0; i < datafile::kArchiveCount; ++i) {
        const std::wstring path = BuildPath(dataFolder + "\\" + datafile::kIndexTableNames[i]);
        m_aTables[i].Load(path.c_str(), datafile::kDataFolderName, false, true, &m_anTableResults[i]);
    }
    const std::wstring looseFolder = BuildPath(dataFolder + "\\" + datafile::kLooseDescriptorFolder);
    const std::wstring extension = Widen(datafile::kLooseDescriptorExtension);
    return m_aLooseMaps[datafile::kLooseArchive - 1].ScanFolder(looseFolder.c_str(), extension.c_str(), false,
                                                                true, &m_nScanResult);
}

int CFileDataManager::FindUnreadIndexTable() const
{
    for (int i = 0; i < datafile::kArchiveCount; ++i)
        if (m_anTableResults[i] != DATAFILE_OK || m_aTables[i].GetIdCount() == 0)
            return i + 1;
    return 0;
}

CFileIndexTable* CFileDataManager::GetIndexTable(std::uint32_t id)
{
    return datafile::IsArchiveId(id) ? &m_aTables[datafile::ArchiveOfId(id) - 1] : nullptr;
}

CLooseFileMap* CFileDataManager::GetLooseFileMap(std::uint32_t id)
{
    return datafile::IsArchiveId(id) ? &m_aLooseMaps[datafile::ArchiveOfId(id) - 1] : nullptr;
}

bool CFileDataManager::FindPackedFile(std::uint32_t id, std::wstring& path, std::uint32_t& entryNumber)
{
    CFileIndexTable* table = GetIndexTable(id);
    if (!table)
        return false;
    const S_PACK_ENTRY_REF* ref = table->Find(id);
    if (!ref || !ref->packPath)
        return false;
    auto cached = m_PackPaths.find(ref->packPath);
    if (cached == m_PackPaths.end())
        cached = m_PackPaths.emplace(ref->packPath, BuildPath(*ref->packPath)).first;
    path = cached->second;
    entryNumber = ref->entryNumber;
    return true;
}

bool CFileDataManager::FindLooseFile(std::uint32_t id, std::wstring& path)
{
    CLooseFileMap* map = GetLooseFileMap(id);
    if (!map)
        return false;
    const std::string* relative = map->Find(id);
    if (!relative)
        return false;
    path = BuildPath(*relative);
    return true;
}

CMemoryBlockInputStream* CFileDataManager::OpenPackedEntry(std::uint32_t id)
{
    // A member string: assigning the path reuses its storage instead of allocating per open.
    std::wstring& path = m_LookupPath;
    std::uint32_t entryNumber = 0;
    if (!FindPackedFile(id, path, entryNumber))
        return nullptr;
    CPackFile* pack = m_MainPacks.Find(path);
    if (!pack) {
        // Dropped before the next open, so reads that alternate between two packs reopen a file
        // each time.
        m_MainPacks.Clear();
        std::unique_ptr<CPackFile> opened(new (std::nothrow) CPackFile(0));
        if (!opened || !opened->Open(path.c_str()))
            return nullptr;
        pack = opened.get();
        m_MainPacks.Add(std::move(opened));
    }
    CPackEntryHandle handle;
    // An empty entry counts as missing, which sends Open on to the loose file.
    if (!pack->GetEntry(entryNumber, handle) || handle.size == 0)
        return nullptr;
    CMemoryBlockInputStream* stream = new (std::nothrow) CMemoryBlockInputStream(handle.buffer);
    handle.Release();
    return stream;
}

// Unlike QueueFileLoad, this falls back to the loose file even when a table names the id but its
// pack or entry cannot be read. The caller owns the stream and hands it to Close.
CSizedInputStream* CFileDataManager::Open(std::uint32_t id)
{
    if (CMemoryBlockInputStream* packed = OpenPackedEntry(id))
        return packed;
    std::wstring path;
    if (!FindLooseFile(id, path))
        return nullptr;
    CFileInputStream* file = new (std::nothrow) CFileInputStream();
    if (!file)
        return nullptr;
    if (!file->Open(path.c_str())) {
        delete file;
        return nullptr;
    }
    return file;
}

void CFileDataManager::Close(CSizedInputStream* stream)
{
    if (!stream)
        return;
    stream->Close();
    delete stream;
}

int CFileDataManager::QueueFileLoad(std::uint32_t id, IFileRequest* request)
{
    std::wstring path;
    std::uint32_t entryNumber = 0;
    // The lookup alone decides: once a table names the id, a pack that later fails to open is
    // reported as failed and no loose file is tried.
    if (FindPackedFile(id, path, entryNumber))
        return m_Loader.QueueEntry(path, entryNumber, id, request) ? 1 : 0;
    if (FindLooseFile(id, path))
        return m_Loader.QueueFile(path, id, request) ? 1 : 0;
    return 0;
}

// Returns the request's own code if it is already abandoned, 1 if the read was queued, or what
// Finish returns after a failure. Only the queued case is completed later, by the loader.
int CFileDataManager::Load(std::uint32_t id, IFileRequest* request)
{
    if (!request)
        return 0;
    if (const int abandoned = request->IsAbandoned(id))
        return abandoned;
    if (const int queued = QueueFileLoad(id, request))
        return queued;
    request->OnFailed(id, 1);
    return request->Finish(id);
}
