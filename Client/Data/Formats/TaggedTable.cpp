/*
 * Builds a tree of ordered maps from a tagged table file and looks up element runs by key tuple.
 * Parse checks the header, has SetColumns replace the old contents with an empty root, then reads
 * record after record into a leaf that Insert hangs under one branch per leading key column.
 * Lookups walk the same levels, so keys must come in column order. Leaves own copies of their
 * elements, so the file buffer can go once parsing ends.
 */
#include "Client/Data/Formats/TaggedTable.h"

#include "Client/Data/Files/WholeFileRead.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

size_t s_nLiveNodes = 0;

// Copies the bytes because a field may lie at an unaligned address; the value is taken in the
// machine's own byte order.
int32_t ReadI32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

} // namespace

CTaggedTableNode::CTaggedTableNode(int32_t leafFlag) : m_nLeaf(leafFlag)
{
    ++s_nLiveNodes;
}

CTaggedTableNode::~CTaggedTableNode()
{
    // In a destructor this call reaches the base version even for a leaf, whose own members are
    // already destroyed by then.
    Release();
    --s_nLiveNodes;
}

size_t CTaggedTableNode::CountLiveNodes()
{
    return s_nLiveNodes;
}

void CTaggedTableNode::Release()
{
    // Walks the map itself rather than every key up to the largest: a key of 2^31-1 would
    // otherwise take billions of steps, and negative keys would never be freed.
    for (auto& child : m_Children) {
        if (child.second)
            child.second->Release();
        child.second.reset();
    }
    m_Children.clear();
}

void CTaggedTableNode::CountLeaves(int32_t& counter) const
{
    for (const auto& child : m_Children)
        if (child.second)
            child.second->CountLeaves(counter);
}

CTaggedTableNode* CTaggedTableNode::FindChild(int32_t key) const
{
    const auto it = m_Children.find(key);
    return it == m_Children.end() ? nullptr : it->second.get();
}

void CTaggedTableNode::AddChild(int32_t key, std::unique_ptr<CTaggedTableNode> child)
{
    // The largest key starts at 0, so it stays 0 while only negative keys are entered.
    if (key > m_nLargestKey)
        m_nLargestKey = key;
    // Assigning over a taken key would destroy the subtree already there, which is why Insert
    // looks first.
    m_Children[key] = std::move(child);
}

void CTaggedTableLeaf::Release()
{
    m_Elements.clear();
}

void CTaggedTableLeaf::CountLeaves(int32_t& counter) const
{
    ++counter;
}

void CTaggedTableLeaf::Append(const uint8_t* elements, uint32_t count)
{
    const size_t bytes = static_cast<size_t>(count) * m_nElementSize;
    if (bytes)
        m_Elements.insert(m_Elements.end(), elements, elements + bytes);
}

// The pointer leads into the leaf's own storage, and a later Append may move it. With 4-byte
// elements and 12 bytes held, i = 2 gives offset 8 and i = 3 gives null.
const uint8_t* CTaggedTableLeaf::GetElement(uint32_t i) const
{
    if (i >= GetElementCount())
        return nullptr;
    return m_Elements.data() + static_cast<size_t>(i) * m_nElementSize;
}

int CTaggedTable::SetColumns(int32_t count, const S_TAGGED_COLUMN* columns)
{
    // Old contents go even when the new count is then refused. columns must not point into this
    // table's own descriptors, which are freed here.
    Clear();
    if (count < 1 || count > kTaggedMaxColumns || !columns)
        return kTaggedNoColumns;
    try {
        m_Columns.assign(columns, columns + count);
        m_pRoot = std::make_unique<CTaggedTableBranch>();
    } catch (const std::bad_alloc&) {
        Clear();
        return kTaggedNoMemory;
    }
    m_nColumns = count;
    return kTaggedOk;
}

// Takes over the leaf; on any failure the leaf is destroyed. keys must hold one entry per column.
// A missing root or a null leaf gives the same result as failed memory.
int CTaggedTable::Insert(const S_TAGGED_KEY* keys, std::unique_ptr<CTaggedTableLeaf> leaf)
{
    if (!m_pRoot || m_nColumns < 1 || !leaf)
        return kTaggedNoMemory;
    // Checked before any branch is made, so a duplicate leaves the tree as it was.
    if (FindByKeys(keys))
        return kTaggedDuplicate;
    CTaggedTableNode* node = m_pRoot.get();
    try {
        for (int32_t i = 0; i < m_nColumns - 1; ++i) {
            CTaggedTableNode* child = node->FindChild(keys[i].nValue);
            if (!child) {
                auto branch = std::make_unique<CTaggedTableBranch>();
                child = branch.get();
                node->AddChild(keys[i].nValue, std::move(branch));
            }
            node = child;
        }
        node->AddChild(keys[m_nColumns - 1].nValue, std::move(leaf));
    } catch (const std::bad_alloc&) {
        // Drops the whole table, earlier records included, rather than keep a path of branches
        // without a leaf.
        Clear();
        return kTaggedNoMemory;
    }
    return kTaggedOk;
}

const CTaggedTableLeaf* CTaggedTable::FindByKeys(const S_TAGGED_KEY* keys) const
{
    if (!m_pRoot || m_nColumns < 1)
        return nullptr;
    const CTaggedTableNode* node = m_pRoot.get();
    for (int32_t i = 0; i < m_nColumns; ++i) {
        node = node->FindChild(keys[i].nValue);
        if (!node)
            return nullptr;
    }
    return node->IsLeaf() ? static_cast<const CTaggedTableLeaf*>(node) : nullptr;
}

const CTaggedTableLeaf* CTaggedTable::FindValues(const int32_t* values, int32_t count) const
{
    // The count limit also keeps the copy below within the fixed keys array.
    if (!values || count != m_nColumns || count < 1 || count > kTaggedMaxColumns)
        return nullptr;
    S_TAGGED_KEY keys[kTaggedMaxColumns];
    for (int32_t i = 0; i < count; ++i)
        keys[i] = {1, values[i]};
    return FindByKeys(keys);
}

const CTaggedTableLeaf* CTaggedTable::FindMtt(const int32_t* q) const
{
    if (!q)
        return nullptr;
    // A query of 10, 11, 12, 20, 21, 22 is looked up as 10, 20, 11, 21, 12, 22.
    const int32_t values[6] = {q[0], q[3], q[1], q[4], q[2], q[5]};
    return FindValues(values, 6);
}

void CTaggedTable::Clear()
{
    if (m_pRoot) {
        m_pRoot->Release();
        m_pRoot.reset();
    }
    m_Columns.clear();
    m_Columns.shrink_to_fit();
    m_nColumns = 0;
}

int32_t CTaggedTable::CountLeaves() const
{
    int32_t counter = 0;
    if (m_pRoot)
        m_pRoot->CountLeaves(counter);
    return counter;
}

int CTaggedTable::Parse(const char* tag, uint32_t elementSize, const uint8_t* data, size_t size)
{
    // Failures up to the SetColumns call leave the table's previous contents in place.
    if (!data || size < 8)
        return kTaggedTruncated;
    if (std::memcmp(data, tag, 8) != 0)
        return kTaggedWrongTag;
    if (size < kTaggedHeaderSize)
        return kTaggedTruncated;
    const int32_t columns = ReadI32(data + 12);
    const int32_t records = ReadI32(data + 16);
    if (columns < 1 || columns > kTaggedMaxColumns)
        return kTaggedNoColumns;
    // Two columns put the first record at 20 + 2 x 20 = 60. From here on pos never exceeds size,
    // so size - pos cannot wrap.
    const uint64_t recordsAt = kTaggedHeaderSize + static_cast<uint64_t>(kTaggedColumnSize) * columns;
    if (recordsAt > size)
        return kTaggedTruncated;
    S_TAGGED_COLUMN descriptors[kTaggedMaxColumns];
    std::memcpy(descriptors, data + kTaggedHeaderSize, static_cast<size_t>(kTaggedColumnSize) * columns);
    const int set = SetColumns(columns, descriptors);
    // Failed memory at this stage is reported as kTaggedNoColumns; kTaggedNoMemory from Parse
    // therefore means a failure while adding records.
    if (set != kTaggedOk)
        return set == kTaggedNoMemory ? kTaggedNoColumns : set;

    S_TAGGED_KEY keys[kTaggedMaxColumns];
    uint64_t pos = recordsAt;
    for (int32_t r = 0; r < records; ++r) {
        for (int32_t j = 0; j < columns; ++j) {
            // A column without values contributes key 0.
            keys[j] = {0, 0};
            if (m_Columns[j].nPresent != 1)
                continue;
            if (size - pos < 4)
                return kTaggedTruncated;
            keys[j] = {1, ReadI32(data + pos)};
            pos += 4;
        }
        if (size - pos < 4)
            return kTaggedTruncated;
        const int32_t count = ReadI32(data + pos);
        pos += 4;
        // The 64-bit product cannot wrap. With two present columns, 8-byte elements and a count of
        // 3, a record takes 8 + 4 + 24 = 36 bytes, moving pos from 60 to 96.
        const uint64_t bytes = static_cast<uint64_t>(count < 0 ? 0 : count) * elementSize;
        if (count < 0 || bytes > size - pos)
            return kTaggedTruncated;
        std::unique_ptr<CTaggedTableLeaf> leaf;
        try {
            leaf = std::make_unique<CTaggedTableLeaf>(elementSize);
            leaf->Append(data + pos, static_cast<uint32_t>(count));
        } catch (const std::bad_alloc&) {
            // Earlier records stay in this case, whereas failed memory inside Insert clears the
            // table.
            return kTaggedNoMemory;
        }
        pos += bytes;
        const int inserted = Insert(keys, std::move(leaf));
        if (inserted != kTaggedOk)
            return inserted;
    }
    return kTaggedOk;
}

int ReadTaggedTableFile(const char* tag, uint32_t elementSize, CTaggedTable& table, IFileDataManager& files,
                        uint32_t fileNumber)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeDataFile(files, kTaggedTableFileBase + fileNumber, bytes))
        return 0;
    // The exact parse result is lost here, and after a 0 the table may hold the records read
    // before the failure.
    return table.Parse(tag, elementSize, bytes.data(), bytes.size()) == kTaggedOk ? 1 : 0;
}
