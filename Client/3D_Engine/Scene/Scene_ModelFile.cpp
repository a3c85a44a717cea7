// The "_M1G" model-file reader of CScene: one forward pass over the stream into one block of the
// scene pool. Every count and size from the file is checked against the bytes left in its chunk
// and against the free space between the block's two cursors before anything is taken, created
// or read; any failure destroys the partly built model, which releases the Direct3D objects made
// so far and returns the block, and the load answers null.
#include <cmath>
#include <cstring>
#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/Files/InputStream.h"

namespace qel2 {

namespace {

// The first character goes into the lowest byte, which is how a 32-bit read on a little-endian
// machine sees the four file bytes. The casts through uint8_t keep a character above 127 from
// spreading its sign over the other bytes.
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t kFileMagic = Tag('_', 'M', '1', 'G');
constexpr uint32_t kFileVersion = Tag('2', '3', '0', '0');
constexpr uint32_t kCountsChunk = Tag('F', 'M', '1', 'G');
constexpr uint32_t kSkeletonChunk = Tag('S', 'M', '1', 'G');
constexpr uint32_t kMatrixChunk = Tag('M', 'M', '1', 'G');
constexpr uint32_t kGeometryChunk = Tag('G', 'M', '1', 'G');
constexpr uint32_t kClothChunk = Tag('O', 'N', 'U', 'N');
constexpr uint32_t kShapeChunk = Tag('L', 'L', 'O', 'C');
// Geometry versions above these carry the usage words and the long group header.
constexpr uint32_t kUsageVersion = 0x30303430u;
// Compared as a plain number with a strict greater-than, so a file of exactly this version still
// has the short group header.
constexpr uint32_t kLongGroupVersion = 0x30303431u;
constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kChunkHeaderBytes = 12;
// The 12-byte chunk header plus 32 count words: 12 + 128 = 140.
constexpr uint32_t kCountsChunkBytes = 140;
// A 32-bit word and a pointer packed without padding: 8 bytes on 32-bit builds and 12 on 64-bit
// ones, where the pointer may lie on an address that is only a multiple of four.
constexpr uint32_t kVertexBufferRecord = 4 + sizeof(void*);

// The usage word holds Direct3D usage flags: a buffer marked dynamic becomes a dynamic stream.
int StreamKind(uint32_t usage)
{
    return (usage & D3DUSAGE_DYNAMIC) ? 1 : 0;
}

}  // namespace

// State of a single load: a position and limit in the stream, and two cursors that close in on
// each other inside the model's block. Offsets into the block stand in for pointers, and 0 means
// none, because the model object itself occupies the start. A reader that fails just returns false
// without undoing anything; Load then destroys the whole model.
class CModelFileReader {
public:
    CModelFileReader(CScene* scene, IInputStream* stream) : m_pScene(scene), m_pStream(stream) {}
    CModelData* Load();

private:
    // ---- stream, bounded by the current limit (the end of the chunk being read)
    bool Read(void* dst, uint64_t n)
    {
        // The position never passes the limit, so this subtraction cannot wrap, whereas adding n
        // to the position could. The stream takes 32-bit lengths, so a longer request is refused
        // rather than cut. After a short read the position no longer matches the stream, which is
        // why a failed read has to end the load.
        if (n > m_nLimit - m_nPos || n > 0xFFFFFFFFu)
            return false;
        if (n && m_pStream->Read(dst, 0, static_cast<uint32_t>(n)) != n)
            return false;
        m_nPos += n;
        return true;
    }
    bool Skip(uint64_t n)
    {
        if (n > m_nLimit - m_nPos || n > 0xFFFFFFFFu)
            return false;
        if (n && m_pStream->Skip(static_cast<uint32_t>(n)) != n)
            return false;
        m_nPos += n;
        return true;
    }
    bool ReadU32(uint32_t* v) { return Read(v, 4); }
    uint64_t Left() const { return m_nLimit - m_nPos; }
    // A count whose entries take at least `each` file bytes must fit the bytes left.
    bool CountFits(uint32_t count, uint64_t each) const { return uint64_t(count) * each <= Left(); }

    // ---- block cursors; both checked against each other before every take
    uint32_t TakeLow(uint64_t bytes)
    {
        // The start is rounded up to a multiple of four: with the cursor at 101, a take of 10
        // bytes starts at 104 and leaves the cursor at 114. The result 0 can only mean failure,
        // since the cursor starts behind the model object.
        const uint64_t start = (m_nLow + 3) & ~uint64_t(3);
        if (bytes > m_nTop || start > m_nTop - bytes)
            return 0;
        m_nLow = start + bytes;
        return static_cast<uint32_t>(start);
    }
    uint32_t TakeTop(uint64_t bytes)
    {
        // Here the end is rounded down and the bytes are counted back from it: with the cursor at
        // 1003, a take of 16 bytes gives offset 984. The offset is a multiple of four only if the
        // size is one too.
        const uint64_t end = m_nTop & ~uint64_t(3);
        if (bytes > end || end - bytes < m_nLow)
            return 0;
        m_nTop = end - bytes;
        return static_cast<uint32_t>(m_nTop);
    }
    uint8_t* P(uint32_t offset) const { return m_pModel->At<uint8_t>(offset); }
    uint32_t* W(uint32_t offset) const { return m_pModel->At<uint32_t>(offset); }

    bool ReadCounts();
    bool ReadSkeleton(uint32_t chunkSize);
    bool ReadMatrices();
    bool ReadGeometry(uint32_t version);
    bool ReadCloth();
    bool ReadShapes();
    bool ReadSection(uint32_t type, uint32_t size, uint32_t version);
    bool ReadRecords1();
    bool ReadTextureLists();
    bool ReadParamSets();
    bool ReadVertexBuffers(uint32_t version);
    bool ReadLayouts();
    bool ReadPalettes();
    bool ReadIndexBuffers(uint32_t version);
    bool ReadSubmeshes();
    bool ReadGroups(uint32_t version);
    bool ResolvePass(char name[16], int32_t list, uint32_t* pass);
    bool PostProcessGroups(uint32_t version);
    bool ReadClothBlock();
    bool ReadPonytailBlock();

    CScene* m_pScene;
    IInputStream* m_pStream;
    uint64_t m_nPos = 0;
    uint64_t m_nLimit = 0;
    uint32_t m_anCounts[32] = {};
    CModelData* m_pModel = nullptr;
    // The bytes from m_nLow up to m_nTop are still free. Variable-sized tables mostly come from
    // the low end, large arrays of fixed records from the top.
    uint64_t m_nLow = 0;
    uint64_t m_nTop = 0;
    // Block offsets of the skeletons in file order; a group names its skeleton by the index in
    // this array.
    uint32_t m_anSkeletons[kMaxModelSkeletons] = {};
    uint32_t m_nSkeletons = 0;
    // Set when the geometry chunk begins, so that a second one is refused and Load knows to run
    // PostProcessGroups.
    bool m_bGeometry = false;
    uint32_t m_nGeometryVersion = 0;
};

CModelData* CScene::LoadModelData(IInputStream* stream, int32_t /*flag*/)
{
    if (!stream || !m_pDevice)
        return nullptr;
    CModelFileReader reader(this, stream);
    return reader.Load();
}

void CScene::DestroyModelData(CModelData* model)
{
    if (!model)
        return;
    // The model object is the first thing in its block, so its own address frees the block. The
    // destructor has to run before that, as the tables through which it finds the Direct3D objects
    // lie in the same block.
    model->~CModelData();
    m_Pool.Free(model);
}

// Checks the file header, sizes and takes the block from the counts chunk, then goes through the
// remaining chunks in file order. Until the block exists a failure can simply return; after that
// each failure has to reach the DestroyModelData call at the end.
CModelData* CModelFileReader::Load()
{
    uint64_t streamBytes = 0;
    // When the stream cannot tell its length, the limit is a huge number, and only short reads and
    // the chunk sizes bound the reader.
    m_nLimit = m_pStream->GetBytesLeft(&streamBytes) ? streamBytes : ~uint64_t(0) >> 1;

    uint32_t header[6];
    if (!Read(header, sizeof(header)) || header[0] != kFileMagic || header[1] != kFileVersion)
        return nullptr;
    // The first chunk cannot start inside the header.
    if (header[3] < kHeaderBytes || !Skip(header[3] - kHeaderBytes))
        return nullptr;
    if (!ReadCounts())
        return nullptr;

    // The counts only decide how much memory is taken. They are not compared with what the chunks
    // later hold; a file with more data than its counts promised fails when the two cursors meet.
    const uint64_t size = uint64_t(ModelBlockSize(m_anCounts)) + ModelBlockWidening(m_anCounts);
    if (size < sizeof(CModelData) || size > 0xFFFFFFF0u)
        return nullptr;
    void* block = m_pScene->GetPool().Alloc(static_cast<uint32_t>(size));
    if (!block)
        return nullptr;
    m_pModel = new (block) CModelData(m_pScene);
    m_pModel->SetRefCount(1);
    // Taking starts behind the model object, which is also what keeps offset 0 free to mean none.
    m_nLow = sizeof(CModelData);
    m_nTop = size;

    const uint64_t fileLimit = m_nLimit;
    bool ok = true;
    // Starts at 1 because the header's chunk number includes the counts chunk, which has been read
    // already.
    for (uint32_t chunk = 1; ok && chunk < header[5]; ++chunk) {
        uint32_t ch[3];
        m_nLimit = fileLimit;
        // A chunk is at least its header and lies inside the stream.
        if (!Read(ch, sizeof(ch)) || ch[2] < kChunkHeaderBytes || ch[2] - kChunkHeaderBytes > Left()) {
            ok = false;
            break;
        }
        const uint64_t chunkStart = m_nPos - kChunkHeaderBytes;
        // The chunk's size counts from its tag, so its end is measured from there. With this limit
        // set, no reader below can run into the next chunk.
        m_nLimit = chunkStart + ch[2];
        switch (ch[0]) {
        case kSkeletonChunk:
            ok = ReadSkeleton(ch[2]);
            break;
        case kMatrixChunk:
            ok = ReadMatrices();
            break;
        case kGeometryChunk:
            ok = !m_bGeometry && ReadGeometry(ch[1]);
            break;
        case kClothChunk:
            ok = ReadCloth();
            break;
        case kShapeChunk:
            ok = ReadShapes();
            break;
        case kCountsChunk:
            ok = false; // only the first chunk gives the counts
            break;
        default:
            break;
        }
        // What a chunk's readers leave of it is skipped.
        ok = ok && Skip(Left());
    }
    // Left until all chunks are in, because items name submeshes and submeshes name palettes by
    // index, and those sections may come later in the file than their users.
    if (ok && m_bGeometry)
        ok = PostProcessGroups(m_nGeometryVersion);
    if (!ok) {
        m_pScene->DestroyModelData(m_pModel);
        return nullptr;
    }
    return m_pModel;
}

bool CModelFileReader::ReadCounts()
{
    uint32_t ch[3];
    if (!Read(ch, sizeof(ch)) || ch[0] != kCountsChunk || ch[2] != kCountsChunkBytes)
        return false;
    return Read(m_anCounts, sizeof(m_anCounts));
}

// Reads one skeleton: the node offset, six 16-bit words, an index table and the node records.
// Header and index table come from one take because GetIndexTable expects the table right behind
// the header; the node records go to the top end of the block. The three counts are signed in the
// file, so negative ones are refused before they are widened.
bool CModelFileReader::ReadSkeleton(uint32_t chunkSize)
{
    if (m_nSkeletons >= kMaxModelSkeletons)
        return false;
    uint32_t nodesAt = 0;
    int16_t w[6];
    if (!ReadU32(&nodesAt) || !Read(w, sizeof(w)))
        return false;
    if (w[2] < 0 || w[3] < 0 || w[4] < 0)
        return false;
    const uint32_t entries = uint32_t(w[3]) + uint32_t(w[4]);
    // Entries are two bytes each and the table is padded to a multiple of four: 5 entries take 10
    // bytes and occupy 12. The padding is read along with the table.
    const uint32_t tableBytes = (entries * 2 + 3) & ~3u;
    const uint32_t nodeBytes = uint32_t(w[2]) * sizeof(S_MODEL_NODE);
    const uint32_t headerAt = TakeLow(sizeof(S_MODEL_SKELETON) + tableBytes);
    if (!headerAt || !Read(P(headerAt) + sizeof(S_MODEL_SKELETON), tableBytes))
        return false;
    // The node records start at the given offset, after the index table and inside the chunk.
    const uint64_t consumed = kChunkHeaderBytes + 4 + 12 + tableBytes;
    if (nodesAt < consumed || nodesAt > chunkSize || !Skip(nodesAt - consumed))
        return false;
    const uint32_t nodes = TakeTop(nodeBytes);
    if ((nodeBytes && !nodes) || !Read(P(nodes), nodeBytes))
        return false;
    S_MODEL_SKELETON* s = reinterpret_cast<S_MODEL_SKELETON*>(P(headerAt));
    std::memcpy(s->anWord, w, sizeof(w));
    s->nNodes = nodes;
    // w5, the nodes that get matrices of their own: the node count less, for every chain after
    // the first, its length plus one (the table holds the lengths). Summed wide, so a result
    // outside the skeleton is refused rather than wrapped back into it.
    const int16_t* table = s->GetIndexTable();
    // With 10 nodes and three chains of which the second and third have lengths 2 and 3, this
    // gives 10 - 3 - 4 = 3. The first chain takes nothing off, so the loop starts at 1.
    int32_t used = w[2];
    for (int32_t i = 1; i < w[4]; ++i)
        used += -1 - int32_t(table[w[3] + i]);
    if (used < 0 || used > w[2])
        return false;
    const int16_t w5 = static_cast<int16_t>(used);
    s->anWord[5] = w5;
    // Entered only after all checks have passed, so a group can refer only to a complete skeleton.
    m_anSkeletons[m_nSkeletons++] = headerAt;
    return true;
}

// Stores a count word followed by that many 64-byte matrices. The stored offset also serves as the
// mark that the chunk was seen, since a successful take never gives 0; a second matrix chunk
// therefore fails the load.
bool CModelFileReader::ReadMatrices()
{
    uint32_t n = 0;
    if (m_pModel->m_nMatrices || !ReadU32(&n) || !CountFits(n, 64))
        return false;
    const uint32_t at = TakeTop(4 + uint64_t(n) * 64);
    if (!at || !Read(P(at) + 4, uint64_t(n) * 64))
        return false;
    *W(at) = n;
    m_pModel->m_nMatrices = at;
    return true;
}

// Reads nine header words, of which words 2 to 4 are the lower and 5 to 7 the upper corner of the
// bounds and word 8 is the number of sections. The sections may come in any order, except that
// groups need their skeletons to have been read from an earlier chunk.
bool CModelFileReader::ReadGeometry(uint32_t version)
{
    m_bGeometry = true;
    m_nGeometryVersion = version;
    uint32_t h[9];
    if (!Read(h, sizeof(h)))
        return false;
    S_VECTOR4 lo, hi;
    std::memcpy(&lo, &h[2], 12);
    std::memcpy(&hi, &h[5], 12);
    lo.w = hi.w = 1.0f;
    m_pModel->SetBounds(&lo, &hi);
    for (uint32_t i = 0; i < h[8]; ++i) {
        // The type is in the low 16 bits of the first word; the high bits are ignored.
        uint32_t sh[2];
        if (!Read(sh, sizeof(sh)) || !ReadSection(sh[0] & 0xFFFF, sh[1], version))
            return false;
    }
    return true;
}

// Known sections are read by their own counts and their size word is not consulted, so each reader
// has to consume its section exactly, or the next section header is read from the wrong place. The
// size serves only to step over types not handled here.
bool CModelFileReader::ReadSection(uint32_t type, uint32_t size, uint32_t version)
{
    switch (type) {
    case 1: return ReadRecords1();
    case 2: return ReadTextureLists();
    case 3: return ReadParamSets();
    case 4: return ReadVertexBuffers(version);
    case 5: return ReadLayouts();
    case 6: return ReadPalettes();
    case 7: return ReadIndexBuffers(version);
    case 8: return ReadSubmeshes();
    case 9: return ReadGroups(version);
    default:
        // The size counts the section from its type word; it cannot be shorter than its header.
        return size >= 8 && Skip(size - 8);
    }
}

// Same layout and rule as the matrix chunk: a count word, then 64-byte records, and at most one
// such section.
bool CModelFileReader::ReadRecords1()
{
    uint32_t n[2];
    if (m_pModel->m_nRecords1 || !Read(n, sizeof(n)) || !CountFits(n[0], 64))
        return false;
    const uint32_t at = TakeTop(4 + uint64_t(n[0]) * 64);
    if (!at || !Read(P(at) + 4, uint64_t(n[0]) * 64))
        return false;
    *W(at) = n[0];
    m_pModel->m_nRecords1 = at;
    return true;
}

// File entries vary in length, but in memory each list takes a full S_MODEL_TEXTURE_LIST, so a
// list is reached by plain indexing. The records are cleared first because a list shorter than the
// maximum fills only part of its items.
bool CModelFileReader::ReadTextureLists()
{
    uint32_t n = 0;
    if (m_pModel->m_nTextureLists || !ReadU32(&n) || !CountFits(n, 16))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * sizeof(S_MODEL_TEXTURE_LIST));
    if (!at)
        return false;
    *W(at) = n;
    S_MODEL_TEXTURE_LIST* lists = reinterpret_cast<S_MODEL_TEXTURE_LIST*>(P(at) + 4);
    std::memset(lists, 0, size_t(n) * sizeof(S_MODEL_TEXTURE_LIST));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t e[4];
        // The items go into a fixed array inside the record, so this bound keeps the read below
        // from running into the next list.
        if (!Read(e, sizeof(e)) || e[1] > kMaxTextureListItems)
            return false;
        lists[i].nCount = static_cast<uint16_t>(e[1]);
        lists[i].nA = static_cast<uint16_t>(e[2]);
        lists[i].nB = static_cast<uint16_t>(e[3]);
        if (!Read(lists[i].anItems, uint64_t(e[1]) * 12))
            return false;
    }
    m_pModel->m_nTextureLists = at;
    return true;
}

// Builds a table of block offsets, one for each set, and behind it the sets with their parameters'
// names and values. A parameter's name and value are taken separately and rounded to four bytes
// each, so they are found by their offsets and not by adding up lengths.
bool CModelFileReader::ReadParamSets()
{
    uint32_t n = 0;
    if (m_pModel->m_nParamSets || !ReadU32(&n) || !CountFits(n, 4))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * 4);
    if (!at)
        return false;
    *W(at) = 0;
    m_pModel->m_nParamSets = at;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t m = 0;
        if (!ReadU32(&m) || !CountFits(m, 16))
            return false;
        const uint32_t set = TakeLow(4 + uint64_t(m) * sizeof(S_MODEL_PARAM));
        if (!set)
            return false;
        *W(set) = m;
        // The set is listed and counted before its parameters are read.
        W(at)[1 + i] = set;
        *W(at) = i + 1;
        S_MODEL_PARAM* params = reinterpret_cast<S_MODEL_PARAM*>(P(set) + 4);
        for (uint32_t k = 0; k < m; ++k) {
            uint32_t p[4];
            if (!Read(p, sizeof(p)) || uint64_t(p[0]) < 16 + uint64_t(p[1]))
                return false;
            // The first word is the size of the whole parameter: 16 bytes of header, the name,
            // then the value. A size of 40 with a name of 8 bytes leaves 16 for the value. The
            // check above keeps this from going below zero.
            const uint32_t valueSize = p[0] - 16 - p[1];
            params[k] = {valueSize, p[1], p[2], p[3], 0, 0};
            if (p[1] > Left() || valueSize > Left() - p[1])
                return false;
            if (p[1]) {
                const uint32_t name = TakeLow(p[1]);
                if (!name || !Read(P(name), p[1]))
                    return false;
                // Set only once the bytes are in; an empty name or value keeps offset 0.
                params[k].nName = name;
            }
            if (valueSize) {
                const uint32_t value = TakeLow(valueSize);
                if (!value || !Read(P(value), valueSize))
                    return false;
                params[k].nValue = value;
            }
        }
    }
    return true;
}

// Creates one Direct3D stream per buffer and reads the vertices straight into it, so they never
// pass through the block. What the block keeps is a packed record of one word and the stream
// pointer.
bool CModelFileReader::ReadVertexBuffers(uint32_t version)
{
    uint32_t n = 0;
    const uint32_t headerWords = version > kUsageVersion ? 4 : 3;
    if (m_pModel->m_nVertexBuffers || !ReadU32(&n) || !CountFits(n, headerWords * 4))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * kVertexBufferRecord);
    if (!at)
        return false;
    *W(at) = 0;
    // The table is linked to the model with a count of 0, which then rises by one per finished
    // record. If a later buffer fails, the destructor sees only records that have been written.
    m_pModel->m_nVertexBuffers = at;
    for (uint32_t i = 0; i < n; ++i) {
        // Older files have no usage word; the 0 that stays in its place gives a static stream.
        uint32_t h[4] = {0, 0, 0, 0};
        if (!Read(h, headerWords * 4))
            return false;
        // Multiplied in 64 bits so that it cannot wrap. Once the product fits the bytes left of a
        // chunk, whose own size is a 32-bit word, the narrowing cast below loses nothing.
        const uint64_t bytes = uint64_t(h[1]) * h[2];
        if (bytes > Left())
            return false;
        uint8_t* record = P(at) + 4 + i * kVertexBufferRecord;
        *reinterpret_cast<uint32_t*>(record) = h[1];
        CDX9VertexStream* stream = nullptr;
        if (bytes) {
            stream = m_pScene->GetDevice()->CreateVertexStream(nullptr, static_cast<uint32_t>(bytes), StreamKind(h[3]));
            if (!stream)
                return false;
        }
        // Stored and counted before it is filled, so that a failed lock or read still leaves the
        // stream where the model's destructor releases it. An empty buffer stores a null pointer.
        StoreBlockPointer(record + 4, stream);
        *W(at) = i + 1;
        if (stream) {
            void* p = nullptr;
            IDirect3DVertexBuffer9* vb = stream->GetBuffer();
            // Offset and size 0 lock the whole buffer. Direct3D 9 allows the discard flag only on
            // dynamic buffers, so static ones are locked with 0.
            if (FAILED(vb->Lock(0, 0, &p, stream->IsDynamic() ? D3DLOCK_DISCARD : 0)) || !p)
                return false;
            // The result is kept until after Unlock, so that a short read does not leave the
            // buffer locked when it is released.
            const bool read = Read(p, bytes);
            vb->Unlock();
            if (!read)
                return false;
        }
    }
    return true;
}

// Each layout holds a declaration pointer, a count and that many words from the file. The vertex
// elements themselves are read only into a local array, since they are not needed once the
// declaration has been created.
bool CModelFileReader::ReadLayouts()
{
    uint32_t n = 0;
    if (m_pModel->m_nLayouts || !ReadU32(&n) || !CountFits(n, 8))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * 4);
    if (!at)
        return false;
    *W(at) = 0;
    m_pModel->m_nLayouts = at;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t m = 0;
        if (!ReadU32(&m) || !CountFits(m, 4))
            return false;
        const uint32_t layout = TakeLow(sizeof(void*) + 4 + uint64_t(m) * 4);
        if (!layout)
            return false;
        uint8_t* p = P(layout);
        StoreBlockPointer<CDX9VertexDeclaration>(p, nullptr);
        *reinterpret_cast<uint32_t*>(p + sizeof(void*)) = m;
        uint32_t k = 0;
        // The element count is checked before the elements are read, because they go into a fixed
        // array on the stack.
        if (!Read(p + sizeof(void*) + 4, uint64_t(m) * 4) || !ReadU32(&k) || k > uint32_t(kMaxVertexElements))
            return false;
        S_DX9_VERTEX_ELEMENT elements[kMaxVertexElements];
        if (!Read(elements, uint64_t(k) * 8))
            return false;
        CDX9VertexDeclaration* decl = m_pScene->GetDevice()->CreateVertexDeclaration(elements, k);
        if (!decl)
            return false;
        // The pointer is written before the layout enters the table, so a listed layout has its
        // declaration, and a failed creation leaves nothing to release.
        StoreBlockPointer(p, decl);
        W(at)[1 + i] = layout;
        *W(at) = i + 1;
    }
    return true;
}

// A table of block offsets to the palettes, each a count word followed by 12-byte entries.
// PostProcessGroups later uses the first word of each entry.
bool CModelFileReader::ReadPalettes()
{
    uint32_t n = 0;
    if (m_pModel->m_nPalettes || !ReadU32(&n) || !CountFits(n, 4))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * 4);
    if (!at)
        return false;
    *W(at) = 0;
    m_pModel->m_nPalettes = at;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t m = 0;
        if (!ReadU32(&m) || !CountFits(m, 12))
            return false;
        const uint32_t palette = TakeLow(4 + uint64_t(m) * 12);
        if (!palette || !Read(P(palette) + 4, uint64_t(m) * 12))
            return false;
        *W(palette) = m;
        W(at)[1 + i] = palette;
        *W(at) = i + 1;
    }
    return true;
}

// Works like the vertex buffers, except that the table holds bare stream pointers without a word
// beside them and that the file pads the index data to a multiple of four.
bool CModelFileReader::ReadIndexBuffers(uint32_t version)
{
    uint32_t n = 0;
    const uint32_t headerWords = version > kUsageVersion ? 3 : 2;
    if (m_pModel->m_nIndexBuffers || !ReadU32(&n) || !CountFits(n, headerWords * 4))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * sizeof(void*));
    if (!at)
        return false;
    *W(at) = 0;
    m_pModel->m_nIndexBuffers = at;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t h[3] = {0, 0, 0};
        // Only 16-bit and 32-bit indices are accepted; the width is given in bits, so the byte
        // size below divides it by 8.
        if (!Read(h, headerWords * 4) || (h[1] != 16 && h[1] != 32))
            return false;
        const uint64_t bytes = uint64_t(h[0]) * (h[1] / 8);
        // Five 16-bit indices take 10 bytes and are followed by 2 bytes of padding. The stream is
        // created without the padding, which is skipped after the fill.
        const uint64_t padding = (bytes % 4) ? 4 - bytes % 4 : 0;
        if (bytes + padding > Left())
            return false;
        CDX9IndexStream* stream = nullptr;
        if (bytes) {
            stream = m_pScene->GetDevice()->CreateIndexStream(nullptr, static_cast<uint32_t>(bytes), h[1] == 32 ? 2 : 1,
                                                               StreamKind(h[2]));
            if (!stream)
                return false;
        }
        StoreBlockPointer(P(at) + 4 + i * sizeof(void*), stream);
        *W(at) = i + 1;
        if (stream) {
            void* p = nullptr;
            IDirect3DIndexBuffer9* ib = stream->GetBuffer();
            if (FAILED(ib->Lock(0, 0, &p, stream->IsDynamic() ? D3DLOCK_DISCARD : 0)) || !p)
                return false;
            const bool read = Read(p, bytes);
            ib->Unlock();
            if (!read)
                return false;
        }
        if (!Skip(padding))
            return false;
    }
    return true;
}

// A submesh is a 36-byte header whose last word counts the 20-byte records behind it. Header and
// records are kept together in one take, in the file's own layout.
bool CModelFileReader::ReadSubmeshes()
{
    uint32_t n = 0;
    if (m_pModel->m_nSubmeshes || !ReadU32(&n) || !CountFits(n, 36))
        return false;
    const uint32_t at = TakeLow(4 + uint64_t(n) * 4);
    if (!at)
        return false;
    *W(at) = 0;
    m_pModel->m_nSubmeshes = at;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t h[9];
        if (!Read(h, sizeof(h)) || !CountFits(h[8], 20))
            return false;
        const uint32_t sub = TakeLow(sizeof(h) + uint64_t(h[8]) * 20);
        if (!sub || !Read(P(sub) + sizeof(h), uint64_t(h[8]) * 20))
            return false;
        std::memcpy(P(sub), h, sizeof(h));
        W(at)[1 + i] = sub;
        *W(at) = i + 1;
    }
    return true;
}

// Turns a pass name into a slot index by its hash. If no slot has that name, the scene's fallback
// gets one chance to rewrite the 16 bytes, and the lookup is repeated with the result. A name that
// is still unknown fails the whole load, so the scene's passes have to be named before a model is
// read.
bool CModelFileReader::ResolvePass(char name[16], int32_t list, uint32_t* pass)
{
    char copy[17];
    std::memcpy(copy, name, 16);
    copy[16] = 0;
    int32_t found = m_pScene->FindPass(HashPassName(copy));
    if (found < 0 && m_pScene->m_pfnFallback) {
        m_pScene->m_pfnFallback(name, list, m_pScene->m_nFallbackUser);
        std::memcpy(copy, name, 16);
        found = m_pScene->FindPass(HashPassName(copy));
    }
    if (found < 0)
        return false;
    *pass = static_cast<uint32_t>(found);
    return true;
}

// Reads the groups of both lists into one table of offsets, with each group's item table behind
// its record. Palette offsets and sizes stay 0 here, and for files with the short header the
// ranges too are still to be worked out; PostProcessGroups fills them in.
bool CModelFileReader::ReadGroups(uint32_t version)
{
    uint32_t n = 0;
    const uint32_t headerWords = version > kLongGroupVersion ? 9 : 5;
    if (m_pModel->m_nGroups || !ReadU32(&n) || !CountFits(n, headerWords * 4))
        return false;
    const uint32_t at = TakeLow(sizeof(S_MODEL_GROUP_BLOCK) + uint64_t(n) * 4);
    if (!at)
        return false;
    S_MODEL_GROUP_BLOCK* block = reinterpret_cast<S_MODEL_GROUP_BLOCK*>(P(at));
    *block = {0, 0, 0, 0, 0};
    m_pModel->m_nGroups = at;
    uint32_t* table = reinterpret_cast<uint32_t*>(block + 1);
    for (uint32_t i = 0; i < n; ++i) {
        // The short header fills only the first five words. The preset values then stand for two
        // empty ranges, with -1 as first index and 0 as count.
        uint32_t g[9] = {0, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};
        if (!Read(g, headerWords * 4))
            return false;
        // The skeleton must have been read already; the list is 0 or 1.
        if (g[0] >= m_nSkeletons || g[1] > 1)
            return false;
        const uint64_t items = uint64_t(g[3]) + g[4];
        // Each item takes at least its name and three words in the file.
        if (items * 28 > Left())
            return false;
        const uint32_t rec = TakeLow(sizeof(S_MODEL_GROUP) + items * 4);
        if (!rec)
            return false;
        S_MODEL_GROUP* group = reinterpret_cast<S_MODEL_GROUP*>(P(rec));
        const S_MODEL_SKELETON* skeleton = m_pModel->At<S_MODEL_SKELETON>(m_anSkeletons[g[0]]);
        *group = {m_anSkeletons[g[0]], skeleton->nNodes, g[3], g[4], 0, int32_t(g[5]), g[6], int32_t(g[7]), g[8], g[2]};
        uint32_t* itemTable = reinterpret_cast<uint32_t*>(group + 1);
        std::memset(itemTable, 0, size_t(items) * 4);
        for (uint32_t k = 0; k < items; ++k) {
            char name[16];
            uint32_t w[3];
            if (!Read(name, 16) || !Read(w, sizeof(w)) || !CountFits(w[2], 4))
                return false;
            const uint32_t item = TakeLow(sizeof(S_MODEL_ITEM) + uint64_t(w[2]) * 4);
            if (!item)
                return false;
            S_MODEL_ITEM* it = reinterpret_cast<S_MODEL_ITEM*>(P(item));
            *it = {0, w[0], w[1], 0, w[2]};
            // The submesh indices are stored without a check, because their section may not have
            // been read yet; PostProcessGroups checks them. The pass is resolved at once, so an
            // item never holds a pass name.
            if (!Read(it + 1, uint64_t(w[2]) * 4) || !ResolvePass(name, int32_t(g[1]), &it->nPass))
                return false;
            itemTable[k] = item;
        }
        // List 0 fills the table from the front, list 1 from the back (turned round below).
        if (g[1] == 0)
            table[block->nList0++] = rec;
        else
            table[n - 1 - block->nList1++] = rec;
        block->nTotal = i + 1;
    }
    // List 1 was filled from the back and so stands in reverse. If groups 0 to 4 belong to lists
    // 0, 1, 0, 1, 1, the table holds 0, 2, 4, 3, 1 and swapping its last three entries from the
    // outside in gives 0, 2, 1, 3, 4. With no groups the wrapped j is never used.
    for (uint32_t i = 0, j = n - 1; block->nList1 && i < block->nList1 / 2; ++i, --j) {
        const uint32_t t = table[block->nList0 + i];
        table[block->nList0 + i] = table[j];
        table[j] = t;
    }
    // Both lists share the one table, so list 1 starts right where list 0 ends.
    block->nFirstList0 = at + static_cast<uint32_t>(sizeof(S_MODEL_GROUP_BLOCK));
    block->nFirstList1 = block->nFirstList0 + block->nList0 * 4;
    return true;
}

// Finishes the groups in three steps: it checks the indices between sections, lays out the
// palettes of list 0, and copies that layout to list 1. The checks have to come first, since the
// later steps follow the indices without looking at them again.
bool CModelFileReader::PostProcessGroups(uint32_t version)
{
    const CModelData* model = m_pModel;
    const uint32_t submeshes = model->GetSubmeshCount();
    const uint32_t palettes = model->GetPaletteCount();
    // Every item's submeshes exist, and so does every submesh's palette.
    for (int list = 0; list < 2; ++list) {
        for (uint32_t g = 0, n = model->GetGroupCount(list); g < n; ++g) {
            const S_MODEL_GROUP* group = model->GetGroup(list, g);
            for (uint32_t i = 0; i < group->nItems0 + group->nItems1; ++i) {
                const S_MODEL_ITEM* item = model->GetItem(group, i);
                for (uint32_t s = 0; s < item->nSubmeshCount; ++s) {
                    const uint32_t index = item->GetSubmeshes()[s];
                    if (index >= submeshes || model->GetSubmesh(index)->anWord[2] >= palettes)
                        return false;
                }
            }
        }
    }
    for (uint32_t g = 0, n = model->GetGroupCount(0); g < n; ++g) {
        S_MODEL_GROUP* group = const_cast<S_MODEL_GROUP*>(model->GetGroup(0, g));
        uint64_t total = 0;
        uint32_t lo[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        uint32_t hi[2] = {0, 0};
        bool any[2] = {false, false};
        for (uint32_t i = 0; i < group->nItems0 + group->nItems1; ++i) {
            S_MODEL_ITEM* item = const_cast<S_MODEL_ITEM*>(model->GetItem(group, i));
            // An item's palettes start where those of the items before it end. If the first item's
            // submeshes have palettes of 4 and 6 entries and the second item's one of 3, the
            // offsets are 0 and 10 and the group's size is 13.
            item->nPaletteOffset = static_cast<uint32_t>(total);
            for (uint32_t s = 0; s < item->nSubmeshCount; ++s) {
                uint32_t count = 0;
                const uint32_t* entries = model->GetPalette(model->GetSubmesh(item->GetSubmeshes()[s])->anWord[2], &count);
                total += count;
                if (total > 0xFFFFFFFFu)
                    return false;
                for (uint32_t e = 0; e < count; ++e) {
                    // The top bit of an entry's first word chooses one of two ranges and the other
                    // 31 bits are the value. The words 5, 9 and 0x80000002 give range 0 from 5
                    // with count 5 and range 1 from 2 with count 1.
                    const uint32_t word = entries[e * 3];
                    const int side = (word & 0x80000000u) ? 1 : 0;
                    const uint32_t value = word & 0x7FFFFFFFu;
                    any[side] = true;
                    if (value < lo[side])
                        lo[side] = value;
                    if (value > hi[side])
                        hi[side] = value;
                }
            }
        }
        group->nPaletteSize = static_cast<uint32_t>(total);
        // The short group header gives no ranges: they come from the palette entries.
        if (version <= kLongGroupVersion) {
            // The count spans from the lowest to the highest value, including values between them
            // that no entry uses. A range without entries gets -1 and 0, as in the preset of
            // ReadGroups.
            group->nRange0First = any[0] ? int32_t(lo[0]) : -1;
            group->nRange0Count = any[0] ? hi[0] - lo[0] + 1 : 0;
            group->nRange1First = any[1] ? int32_t(lo[1]) : -1;
            group->nRange1Count = any[1] ? hi[1] - lo[1] + 1 : 0;
        }
    }
    // Group k of list 1 mirrors group k of list 0 and takes its palette layout.
    for (uint32_t g = 0, n = model->GetGroupCount(1); g < n; ++g) {
        S_MODEL_GROUP* group = const_cast<S_MODEL_GROUP*>(model->GetGroup(1, g));
        const S_MODEL_GROUP* twin = model->GetGroup(0, g);
        // A list 1 group may have fewer items than its twin but not more, as each item takes its
        // offset from the twin's item at the same index. A group without a twin fails the load.
        if (!twin || group->nItems0 + group->nItems1 > twin->nItems0 + twin->nItems1)
            return false;
        group->nPaletteSize = twin->nPaletteSize;
        for (uint32_t i = 0; i < group->nItems0 + group->nItems1; ++i)
            const_cast<S_MODEL_ITEM*>(model->GetItem(group, i))->nPaletteOffset =
                model->GetItem(twin, i)->nPaletteOffset;
    }
    return true;
}

// The low 16 bits of each type word choose the reader: 1 for the cloth block, 2 for the ponytail
// block. Each of the two may occur once per model.
bool CModelFileReader::ReadCloth()
{
    uint32_t k = 0;
    if (!ReadU32(&k) || !CountFits(k, 4))
        return false;
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t type = 0;
        if (!ReadU32(&type))
            return false;
        if ((type & 0xFFFF) == 1 && !ReadClothBlock())
            return false;
        if ((type & 0xFFFF) == 2 && !ReadPonytailBlock())
            return false;
    }
    return true;
}

// Reads the cloth pieces, each an 84-byte header followed by its arrays. The header is kept as it
// stands, and the offsets beside it tell where each array went; an array with no entries keeps
// offset 0.
bool CModelFileReader::ReadClothBlock()
{
    const uint64_t start = m_nPos;
    uint32_t h[2];
    if (m_pModel->m_nCloth || !Read(h, sizeof(h)) || h[0] < 8 || h[0] > Left() + 8 || !CountFits(h[1], 84))
        return false;
    const uint64_t saved = m_nLimit;
    // The block's size counts from its own size word. With the start at 1000 and a size of 500,
    // reading stops at 1500. The check above has made sure that this lies within the chunk.
    m_nLimit = start + h[0];
    const uint32_t at = TakeLow(4 + uint64_t(h[1]) * sizeof(S_MODEL_CLOTH));
    if (!at)
        return false;
    *W(at) = h[1];
    std::memset(P(at) + 4, 0, size_t(h[1]) * sizeof(S_MODEL_CLOTH));
    m_pModel->m_nCloth = at;
    S_MODEL_CLOTH* cloth = reinterpret_cast<S_MODEL_CLOTH*>(P(at) + 4);
    for (uint32_t i = 0; i < h[1]; ++i) {
        S_MODEL_CLOTH& c = cloth[i];
        if (!Read(c.anData, 84))
            return false;
        // Widened to 64 bits so that the products in the next check cannot wrap. The 40 bytes per
        // n are 16 for a position and 24 for the neighbours.
        const uint64_t n = c.anData[1], m = c.anData[2];
        const uint64_t n34 = uint64_t(c.anData[3]) + c.anData[4], n5 = c.anData[5];
        if (n * 40 + m * 48 + n34 * 4 + n5 * 4 > Left())
            return false;
        if (n) {
            // The arrays have to be read in the file's order, whichever end of the block each one
            // goes to.
            if (!(c.nPositions = TakeTop(n * 16)) || !Read(P(c.nPositions), n * 16))
                return false;
            if (!(c.nNeighbours = TakeLow(n * 24)) || !Read(P(c.nNeighbours), n * 24))
                return false;
        }
        if (m && (!(c.nMArray = TakeTop(m * 48)) || !Read(P(c.nMArray), m * 48)))
            return false;
        if (n34 && (!(c.nIndices34 = TakeLow(n34 * 4)) || !Read(P(c.nIndices34), n34 * 4)))
            return false;
        if (n5 && (!(c.nIndices5 = TakeLow(n5 * 4)) || !Read(P(c.nIndices5), n5 * 4)))
            return false;
    }
    // Bytes left over in the block are skipped while the narrow limit still holds, so that the
    // next type word is read from the right place. Only then does the chunk's limit come back; the
    // failure returns above leave it narrowed, as the load ends with them.
    const bool ok = Skip(Left());
    m_nLimit = saved;
    return ok;
}

// Bounded by its size word in the same way as the cloth block. Each record is 64 bytes, with the
// number of 32-byte nodes in word 2 and of 4-byte indices in word 3.
bool CModelFileReader::ReadPonytailBlock()
{
    const uint64_t start = m_nPos;
    uint32_t h[2];
    if (m_pModel->m_nPonytails || !Read(h, sizeof(h)) || h[0] < 8 || h[0] > Left() + 8 || !CountFits(h[1], 64))
        return false;
    const uint64_t saved = m_nLimit;
    m_nLimit = start + h[0];
    const uint32_t at = TakeLow(4 + uint64_t(h[1]) * sizeof(S_MODEL_PONYTAIL));
    if (!at)
        return false;
    *W(at) = h[1];
    std::memset(P(at) + 4, 0, size_t(h[1]) * sizeof(S_MODEL_PONYTAIL));
    m_pModel->m_nPonytails = at;
    S_MODEL_PONYTAIL* tails = reinterpret_cast<S_MODEL_PONYTAIL*>(P(at) + 4);
    for (uint32_t i = 0; i < h[1]; ++i) {
        S_MODEL_PONYTAIL& t = tails[i];
        if (!Read(t.anData, 64))
            return false;
        const uint64_t n = t.anData[2], k = t.anData[3];
        if (n * 32 + k * 4 > Left())
            return false;
        if (n && (!(t.nNodes = TakeTop(n * 32)) || !Read(P(t.nNodes), n * 32)))
            return false;
        if (k && (!(t.nIndices = TakeLow(k * 4)) || !Read(P(t.nIndices), k * 4)))
            return false;
    }
    const bool ok = Skip(Left());
    m_nLimit = saved;
    return ok;
}

// Reads the groups of collision shapes, 96 bytes or 24 floats per shape, and rescales their axes
// in place so that users find them at their given lengths.
bool CModelFileReader::ReadShapes()
{
    uint32_t x = 0;
    if (!ReadU32(&x))
        return false;
    // A first word of 0 means that the chunk holds no shapes, which is not an error.
    if (x == 0)
        return true;
    uint32_t h[3];
    if (m_pModel->m_nShapes || !Read(h, sizeof(h)) || !CountFits(h[2], 8))
        return false;
    const uint32_t c = h[2];
    const uint32_t at = TakeLow(4 + uint64_t(c) * sizeof(S_MODEL_SHAPE_GROUP));
    if (!at)
        return false;
    *W(at) = 0;
    m_pModel->m_nShapes = at;
    S_MODEL_SHAPE_GROUP* groups = reinterpret_cast<S_MODEL_SHAPE_GROUP*>(P(at) + 4);
    for (uint32_t i = 0; i < c; ++i) {
        uint32_t g[2];
        if (!Read(g, sizeof(g)) || !CountFits(g[1], 96))
            return false;
        // The shape offset stays 0 until the shapes have been read, and for a group without shapes
        // it remains so.
        groups[i] = {g[0], g[1], 0};
        if (g[1]) {
            const uint32_t shapes = TakeTop(uint64_t(g[1]) * 96);
            if (!shapes || !Read(P(shapes), uint64_t(g[1]) * 96))
                return false;
            groups[i].nShapes = shapes;
            // Each axis row's first three components scaled to the length the record gives.
            float* f0 = reinterpret_cast<float*>(P(shapes));
            for (uint32_t s = 0; s < g[1]; ++s) {
                float* f = f0 + s * 24;
                for (int r = 0; r < 3; ++r) {
                    // The rows start at floats 8, 12 and 16, and their wanted lengths are floats
                    // 4, 5 and 6. A row of (3, 0, 4) has length 5; with a wanted length of 10 the
                    // factor is 2 and the row becomes (6, 0, 8).
                    float* row = f + 8 + 4 * r;
                    const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
                    // A row of zero or non-finite length fails the load: scaling it would divide
                    // by zero.
                    if (!(length > 0.0f) || !std::isfinite(length))
                        return false;
                    const float k = f[4 + r] / length;
                    for (int j = 0; j < 4; ++j)
                        row[j] *= k;
                }
            }
        }
        *W(at) = i + 1;
    }
    return true;
}

}  // namespace qel2
