#pragma once
// Shared by the resource tests: an in-memory file manager that counts opens, and an engine
// object that counts its destruction.
#include "Client/3D_Engine/Resource.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"

#include <cstdint>
#include <map>
#include <vector>

namespace restest {

using Bytes = std::vector<std::uint8_t>;

// Files by id; a file marked short claims more bytes than it delivers.
class CMemoryFiles : public IFileDataManager {
public:
    std::map<std::uint32_t, Bytes> files;
    std::map<std::uint32_t, std::uint32_t> shortBy;
    std::map<std::uint32_t, int> opens;

    int Load(std::uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(std::uint32_t id) override
    {
        ++opens[id];
        auto it = files.find(id);
        if (it == files.end())
            return nullptr;
        return new CShortStream(it->second, shortBy.count(id) ? shortBy[id] : 0);
    }
    void Close(CSizedInputStream* stream) override { delete stream; }

private:
    class CShortStream : public CMemoryBlockInputStream {
    public:
        CShortStream(const Bytes& bytes, std::uint32_t missing)
            : CMemoryBlockInputStream(bytes.data(), static_cast<std::uint32_t>(bytes.size())),
              m_nClaimed(static_cast<std::uint32_t>(bytes.size()) + missing)
        {
        }
        std::uint32_t GetSize() override { return m_nClaimed; }

    private:
        std::uint32_t m_nClaimed;
    };
};

// An engine object that counts how many of its kind were destroyed.
class CCountedObject : public qel2::CResource {
public:
    static int s_nDestroyed;
    static int s_nCreated;
    CCountedObject() { ++s_nCreated; }
    void Destroy() override
    {
        ++s_nDestroyed;
        delete this;
    }
};

} // namespace restest
