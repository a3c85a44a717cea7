#pragma once
// A serialisable doubly linked list of UTF-16 strings on the framework's object model.
#include "Platform/MFC/Archive.h"
#include "Platform/MFC/Object.h"
#include "Platform/MFC/String.h"

#include <cstdint>

class CUStringList : public CObject {
    DECLARE_SERIAL(CUStringList)
public:
    // Nodes are allocated blockSize at a time (10 for lists made by the runtime class).
    explicit CUStringList(int32_t blockSize = 10);
    ~CUStringList() override;
    CUStringList(const CUStringList&) = delete;
    CUStringList& operator=(const CUStringList&) = delete;

    int32_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    POSITION AddTail(const wchar_t* text);
    void RemoveAll();

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    // The string at pos; pos moves to the next node (null after the tail).
    const CStringW& GetNext(POSITION& pos) const;

    // Storing: the count, then the strings from head to tail. Loading appends what it reads
    // (strings already in the list stay).
    void Serialize(CArchive& ar) override;

private:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        CStringW data;
    };
    struct CBlock {
        CBlock* pNext;
        CNode* pNodes;
    };

    CNode* NewNode(CNode* prev, CNode* next);

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int32_t m_nCount;
    CNode* m_pNodeFree;
    CBlock* m_pBlocks;
    int32_t m_nBlockSize;
};
