/*
 * Keeps strings in a linked list whose nodes are carved from blocks, which saves an allocation per
 * string. NewNode takes a node from the free list, adding a block when that is empty, and AddTail
 * links it in. Nodes belong to their blocks and are released only all together by RemoveAll, which
 * the destructor also uses.
 */
#include "Shared/UString/UStringList.h"

#include "Platform/MFC/Exception.h"

#include <new>

IMPLEMENT_SERIAL(CUStringList, CObject, 0)

CUStringList::CUStringList(int32_t blockSize)
    : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0), m_pNodeFree(nullptr), m_pBlocks(nullptr),
      m_nBlockSize(blockSize > 0 ? blockSize : 10)
{
}

CUStringList::~CUStringList() { RemoveAll(); }

// Sets the new node's own links and raises the count, but leaves the neighbours, head and tail to
// the caller.
CUStringList::CNode* CUStringList::NewNode(CNode* prev, CNode* next)
{
    if (!m_pNodeFree) {
        CBlock* block = nullptr;
        try {
            block = new CBlock;
            block->pNodes = new CNode[static_cast<size_t>(m_nBlockSize)];
        } catch (const std::bad_alloc&) {
            // If the node array failed, the block header must go too; if the header itself failed,
            // this deletes null, which does nothing. The block joins the chain only once both
            // exist.
            delete block;
            AfxThrowMemoryException();
        }
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        // Pushed from last to first, so the nodes are handed out in ascending order, starting with
        // index 0.
        for (int32_t i = m_nBlockSize - 1; i >= 0; --i) {
            block->pNodes[i].pNext = m_pNodeFree;
            m_pNodeFree = &block->pNodes[i];
        }
    }
    CNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pPrev = prev;
    node->pNext = next;
    node->data.Empty();
    ++m_nCount;
    return node;
}

POSITION CUStringList::AddTail(const wchar_t* text)
{
    CNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = text;
    if (m_pNodeTail)
        m_pNodeTail->pNext = node;
    else
        m_pNodeHead = node;
    m_pNodeTail = node;
    return reinterpret_cast<POSITION>(node);
}

// Deleting the blocks destroys used and free nodes alike, so the free list must be reset with head
// and tail, and every POSITION handed out becomes invalid. The block size stays, and the list can
// be filled again.
void CUStringList::RemoveAll()
{
    while (m_pBlocks) {
        CBlock* next = m_pBlocks->pNext;
        delete[] m_pBlocks->pNodes;
        delete m_pBlocks;
        m_pBlocks = next;
    }
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_nCount = 0;
}

const CStringW& CUStringList::GetNext(POSITION& pos) const
{
    CNode* node = reinterpret_cast<CNode*>(pos);
    if (!node)
        AfxThrowInvalidArgException();
    // Advance before returning, so the caller's loop can test pos for null; a null pos on entry
    // throws.
    pos = reinterpret_cast<POSITION>(node->pNext);
    return node->data;
}

void CUStringList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
        for (CNode* n = m_pNodeHead; n; n = n->pNext)
            ar << n->data;
        return;
    }
    DWORD_PTR count = ar.ReadCount();
    if (count > 0x7FFFFFFF || count > ar.GetRemainingBytes())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    while (count--) {
        CStringW text;
        ar >> text;
        AddTail(text);
    }
}
