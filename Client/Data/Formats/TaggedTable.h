#pragma once
// Tagged game tables: files that begin with an 8-character tag, a list of key columns and
// records that each carry a key tuple and a run of fixed-size elements. A table is a tree of
// ordered maps, one level per key column, whose leaves hold the elements of one key tuple.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IFileDataManager;

// Parse results.
constexpr int kTaggedOk = 0;
constexpr int kTaggedDuplicate = 1;   // a key tuple occurs twice
constexpr int kTaggedNoColumns = 2;   // the column descriptors could not be set (count outside 1..8)
constexpr int kTaggedWrongTag = 3;
constexpr int kTaggedNoMemory = 5;
constexpr int kTaggedTruncated = 6;   // a header, key, count or element run past the end

constexpr int32_t kTaggedMaxColumns = 8;
constexpr uint32_t kTaggedHeaderSize = 20;
constexpr uint32_t kTaggedColumnSize = 20;
constexpr uint32_t kTaggedColumnFlagOffset = 16;
constexpr uint32_t kTaggedTableFileBase = 0x01050000u;

// One key column descriptor as stored in the file.
#pragma pack(push, 1)
struct S_TAGGED_COLUMN {
    uint8_t abUnused[16]; // +0 not read
    uint32_t nPresent;    // +16 1: every record carries a value for this column
};
#pragma pack(pop)
static_assert(sizeof(S_TAGGED_COLUMN) == 20, "a key column descriptor is 20 bytes");

// A key value with its present flag.
struct S_TAGGED_KEY {
    int32_t nPresent;
    int32_t nValue;
};

// The nine tags: their text, element size and file number (file id 0x01050000 + number).
namespace TaggedTag {
struct Mtt  { static constexpr const char* kTag = "MTT10001"; static constexpr uint32_t kElementSize = 64;  static constexpr uint32_t kFileNumber = 0x13; };
struct Skt  { static constexpr const char* kTag = "SKT10001"; static constexpr uint32_t kElementSize = 88;  static constexpr uint32_t kFileNumber = 0x19; };
struct Cmt  { static constexpr const char* kTag = "CMT10001"; static constexpr uint32_t kElementSize = 208; static constexpr uint32_t kFileNumber = 0x12; };
struct Mtrt { static constexpr const char* kTag = "MTRT0001"; static constexpr uint32_t kElementSize = 1;   static constexpr uint32_t kFileNumber = 0x1B; };
struct Pcp  { static constexpr const char* kTag = "PCP10001"; static constexpr uint32_t kElementSize = 8;   static constexpr uint32_t kFileNumber = 0x17; };
struct Pct  { static constexpr const char* kTag = "PCT10001"; static constexpr uint32_t kElementSize = 24;  static constexpr uint32_t kFileNumber = 0x18; };
struct Mst  { static constexpr const char* kTag = "MST10001"; static constexpr uint32_t kElementSize = 36;  static constexpr uint32_t kFileNumber = 0x14; };
struct Npc2 { static constexpr const char* kTag = "NPC20001"; static constexpr uint32_t kElementSize = 4;   static constexpr uint32_t kFileNumber = 0x15; };
struct Npct { static constexpr const char* kTag = "NPCT0001"; static constexpr uint32_t kElementSize = 28;  static constexpr uint32_t kFileNumber = 0x11; };
} // namespace TaggedTag

// A node of the key tree. Branches hold children only; leaves hold elements only.
class CTaggedTableNode {
public:
    explicit CTaggedTableNode(int32_t leafFlag);
    virtual ~CTaggedTableNode();
    CTaggedTableNode(const CTaggedTableNode&) = delete;
    CTaggedTableNode& operator=(const CTaggedTableNode&) = delete;

    // Releases and destroys every child (any key, negative ones too), then empties the map.
    virtual void Release();
    // Adds the leaves below this node to counter.
    virtual void CountLeaves(int32_t& counter) const;

    bool IsLeaf() const { return m_nLeaf != 0; }
    int32_t GetLargestKey() const { return m_nLargestKey; }
    CTaggedTableNode* FindChild(int32_t key) const;
    // Enters child under key (which must be free) and raises the largest key.
    void AddChild(int32_t key, std::unique_ptr<CTaggedTableNode> child);

    // Nodes alive in the process, for checks that a clear freed everything.
    static size_t CountLiveNodes();

protected:
    std::map<int32_t, std::unique_ptr<CTaggedTableNode>> m_Children;
    int32_t m_nLargestKey = 0;
    int32_t m_nLeaf;
};

class CTaggedTableBranch : public CTaggedTableNode {
public:
    CTaggedTableBranch() : CTaggedTableNode(0) {}
};

// The elements of one key tuple, copied from the file in file order.
class CTaggedTableLeaf : public CTaggedTableNode {
public:
    explicit CTaggedTableLeaf(uint32_t elementSize) : CTaggedTableNode(1), m_nElementSize(elementSize) {}
    void Release() override;
    void CountLeaves(int32_t& counter) const override;

    void Append(const uint8_t* elements, uint32_t count);
    uint32_t GetElementSize() const { return m_nElementSize; }
    uint32_t GetElementCount() const
    {
        return m_nElementSize ? static_cast<uint32_t>(m_Elements.size() / m_nElementSize) : 0;
    }
    // Element i, or null past the end.
    const uint8_t* GetElement(uint32_t i) const;
    const std::vector<uint8_t>& GetBytes() const { return m_Elements; }

private:
    uint32_t m_nElementSize;
    std::vector<uint8_t> m_Elements;
};

class CTaggedTable {
public:
    CTaggedTable() = default;
    ~CTaggedTable() { Clear(); }
    CTaggedTable(const CTaggedTable&) = delete;
    CTaggedTable& operator=(const CTaggedTable&) = delete;

    // Checks the tag and builds the table from a whole file of size bytes (results above).
    // Records inserted before a failure stay in the table.
    int Parse(const char* tag, uint32_t elementSize, const uint8_t* data, size_t size);
    template <class Tag>
    int Parse(const uint8_t* data, size_t size)
    {
        return Parse(Tag::kTag, Tag::kElementSize, data, size);
    }
    // 1 when Parse gives 0, else 0.
    template <class Tag>
    int Load(const uint8_t* data, size_t size)
    {
        return Parse<Tag>(data, size) == kTaggedOk ? 1 : 0;
    }

    // Stores C and a copy of the descriptors and creates an empty root. 0, or 5 (the table is
    // then cleared); 2 for a count outside 1..8.
    int SetColumns(int32_t count, const S_TAGGED_COLUMN* columns);
    // 0 on success, 1 when the tuple is already present, 5 when a branch cannot be created.
    int Insert(const S_TAGGED_KEY* keys, std::unique_ptr<CTaggedTableLeaf> leaf);
    // The leaf for C key pairs (present flags not consulted), or null.
    const CTaggedTableLeaf* FindByKeys(const S_TAGGED_KEY* keys) const;
    // The leaf for count plain key values; null unless count equals C.
    const CTaggedTableLeaf* FindValues(const int32_t* values, int32_t count) const;

    const CTaggedTableLeaf* Find2Keys(const int32_t* q) const { return FindValues(q, 2); }
    const CTaggedTableLeaf* Find3Keys(const int32_t* q) const { return FindValues(q, 3); }
    const CTaggedTableLeaf* Find4Keys(const int32_t* q) const { return FindValues(q, 4); }
    const CTaggedTableLeaf* Find6Keys(const int32_t* q) const { return FindValues(q, 6); }
    const CTaggedTableLeaf* FindMtrt(const int32_t* q) const { return FindValues(q, 6); }
    const CTaggedTableLeaf* Find7Keys(const int32_t* q) const { return FindValues(q, 7); }
    const CTaggedTableLeaf* Find8Keys(const int32_t* q) const { return FindValues(q, 8); }
    // The query holds two triples (q0..q2, q3..q5); the table interleaves them.
    const CTaggedTableLeaf* FindMtt(const int32_t* q) const;

    // Releases the whole tree and the descriptors; C becomes 0.
    void Clear();

    bool IsLoaded() const { return m_pRoot != nullptr; }
    int32_t GetColumnCount() const { return m_nColumns; }
    const std::vector<S_TAGGED_COLUMN>& GetColumns() const { return m_Columns; }
    int32_t CountLeaves() const;

private:
    std::unique_ptr<CTaggedTableNode> m_pRoot;
    int32_t m_nColumns = 0;
    std::vector<S_TAGGED_COLUMN> m_Columns;
};

// Reads file 0x01050000 + fileNumber whole and loads it into table: 1 on success, 0 when the
// file does not open, cannot be read whole or does not parse.
int ReadTaggedTableFile(const char* tag, uint32_t elementSize, CTaggedTable& table, IFileDataManager& files,
                        uint32_t fileNumber);
template <class Tag>
int ReadTaggedTableFile(CTaggedTable& table, IFileDataManager& files, uint32_t fileNumber = Tag::kFileNumber)
{
    return ReadTaggedTableFile(Tag::kTag, Tag::kElementSize, table, files, fileNumber);
}
