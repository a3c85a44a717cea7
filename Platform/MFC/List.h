/*
 * Keeps elements in separately allocated nodes that the list owns, and hands out node addresses as
 * opaque POSITION values. Insertions end in Link and single removals in Unlink, so the end
 * pointers, neighbour links and count change together there; RemoveAll frees the whole chain by
 * itself. A walk starts from GetHeadPosition or GetTailPosition and goes on through GetNext or
 * GetPrev until the position becomes null. The macro and the pointer template at the end put typed
 * faces on the same storage.
 */
#pragma once
// List collections: the CList template (a doubly linked list walked by POSITION) and the
// framework's typed lists.
#include "Platform/MFC/Array.h"

template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
protected:
    // pPrev is null in the head node and pNext in the tail node. A POSITION is the address of one
    // of these, so it survives changes to other elements and dies with its own node.
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

    // The element is copied out before Unlink deletes its node. An empty list throws through
    // NonEmpty.
    TYPE RemoveHead()
    {
        CNode* n = NonEmpty(m_pNodeHead);
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    TYPE RemoveTail()
    {
        CNode* n = NonEmpty(m_pNodeTail);
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    POSITION AddHead(ARG_TYPE e) { return Link(new CNode{nullptr, nullptr, e}, nullptr, m_pNodeHead); }
    POSITION AddTail(ARG_TYPE e) { return Link(new CNode{nullptr, nullptr, e}, m_pNodeTail, nullptr); }
    // Walks the other list from its tail, because each AddHead lands in front of the one before:
    // adding {1, 2} to {3} inserts 2, then 1, giving {1, 2, 3}. The other list keeps its elements.
    void AddHead(CList* pNewList)
    {
        if (!pNewList)
            return;
        for (POSITION pos = pNewList->GetTailPosition(); pos;)
            AddHead(pNewList->GetPrev(pos));
    }
    void AddTail(CList* pNewList)
    {
        if (!pNewList)
            return;
        for (POSITION pos = pNewList->GetHeadPosition(); pos;)
            AddTail(pNewList->GetNext(pos));
    }
    void RemoveAll()
    {
        CNode* n = m_pNodeHead;
        while (n) {
            // The successor has to be read before the node holding it is deleted.
            CNode* next = n->pNext;
            delete n;
            n = next;
        }
        m_pNodeHead = m_pNodeTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return ToPos(m_pNodeHead); }
    POSITION GetTailPosition() const { return ToPos(m_pNodeTail); }
    // Moves rPosition on before returning, to null after the tail, so the element just returned
    // can be removed without breaking the walk.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* n = FromPos(rPosition);
        rPosition = ToPos(n->pNext);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = FromPos(rPosition);
        rPosition = ToPos(n->pNext);
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = FromPos(rPosition);
        rPosition = ToPos(n->pPrev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* n = FromPos(rPosition);
        rPosition = ToPos(n->pPrev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return FromPos(position)->data; }
    const TYPE& GetAt(POSITION position) const { return FromPos(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE e) { FromPos(pos)->data = e; }
    void RemoveAt(POSITION position) { Unlink(FromPos(position)); }
    // A null position means the head here and the tail in InsertAfter; it is handled before
    // FromPos, which would throw on it.
    POSITION InsertBefore(POSITION position, ARG_TYPE e)
    {
        if (!position)
            return AddHead(e);
        CNode* at = FromPos(position);
        return Link(new CNode{nullptr, nullptr, e}, at->pPrev, at);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE e)
    {
        if (!position)
            return AddTail(e);
        CNode* at = FromPos(position);
        return Link(new CNode{nullptr, nullptr, e}, at, at->pNext);
    }
    // Starts after startAfter, so passing the last hit finds the next one: in {5, 7, 5} a search
    // for 5 gives the first node, and a second search from there gives the third.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* n = startAfter ? FromPos(startAfter)->pNext : m_pNodeHead;
        for (; n; n = n->pNext)
            if (CompareElements<TYPE>(&n->data, &searchValue))
                return ToPos(n);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* n = m_pNodeHead;
        while (nIndex-- > 0)
            n = n->pNext;
        return ToPos(n);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
            for (CNode* n = m_pNodeHead; n; n = n->pNext)
                SerializeElements<TYPE>(ar, &n->data, 1);
        } else {
            DWORD_PTR count = ar.ReadCount();
            // Checks the stored count against the bytes left before making any node: if an element
            // takes at least 2 bytes, a count of 1000 needs 2000, and with 500 left the load
            // throws.
            if (static_cast<ULONGLONG>(count) * MinArchiveElementSize<TYPE>() > ar.GetRemainingBytes())
                AfxThrowArchiveException(CArchiveException::endOfFile);
            // Elements are appended, so whatever the list held before loading stays in front.
            while (count-- > 0) {
                TYPE v{};
                SerializeElements<TYPE>(ar, &v, 1);
                AddTail(v);
            }
        }
    }

protected:
    static POSITION ToPos(CNode* n) { return reinterpret_cast<POSITION>(n); }
    // Rejects null and the marker that starts a map walk. Other values are taken as node addresses
    // unchecked, so a position must come from this list and its node must still exist.
    static CNode* FromPos(POSITION p)
    {
        if (!p || p == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(p);
    }
    static CNode* NonEmpty(CNode* n)
    {
        if (!n)
            AfxThrowInvalidArgException();
        return n;
    }
    // A null prev or next means that side is an end of the list, so the end pointer moves instead
    // of a neighbour's link. In an empty list both are null and the node becomes head and tail at
    // once.
    POSITION Link(CNode* n, CNode* prev, CNode* next)
    {
        n->pPrev = prev;
        n->pNext = next;
        if (prev)
            prev->pNext = n;
        else
            m_pNodeHead = n;
        if (next)
            next->pPrev = n;
        else
            m_pNodeTail = n;
        ++m_nCount;
        return ToPos(n);
    }
    // Neighbours are joined first, since they are reached through n's own links. Removing the only
    // node leaves both end pointers null.
    void Unlink(CNode* n)
    {
        if (n->pPrev)
            n->pPrev->pNext = n->pNext;
        else
            m_pNodeHead = n->pNext;
        if (n->pNext)
            n->pNext->pPrev = n->pPrev;
        else
            m_pNodeTail = n->pPrev;
        delete n;
        --m_nCount;
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
};

// DECL selects how much run-time class support the list gets. The default block size also gives
// the class a default constructor, which creation by class needs.
#define MFC_DECLARE_TYPED_LIST(class_name, TYPE, ARG_TYPE, DECL)                               \
    class class_name : public CList<TYPE, ARG_TYPE> {                                         \
        DECL(class_name)                                                                      \
    public:                                                                                   \
        explicit class_name(INT_PTR nBlockSize = 10) : CList<TYPE, ARG_TYPE>(nBlockSize) {}   \
    };

// CPtrList is declared DYNAMIC only, without creation by class or the archive operator that SERIAL
// gives the other two.
MFC_DECLARE_TYPED_LIST(CPtrList, void*, void*, DECLARE_DYNAMIC)
MFC_DECLARE_TYPED_LIST(CObList, CObject*, CObject*, DECLARE_SERIAL)
MFC_DECLARE_TYPED_LIST(CStringList, CString, LPCTSTR, DECLARE_SERIAL)

template <class BASE_CLASS, class TYPE> class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
    // The reference forms view the stored pointer slot itself as a TYPE, so assigning through the
    // result changes the list.
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    // This name hides the base's AddHead overload that takes a whole list; the same goes for
    // AddTail.
    POSITION AddHead(TYPE p) { return BASE_CLASS::AddHead(p); }
    POSITION AddTail(TYPE p) { return BASE_CLASS::AddTail(p); }
    TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(pos)); }
    TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(pos)); }
    TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(pos)); }
    void SetAt(POSITION pos, TYPE p) { BASE_CLASS::SetAt(pos, p); }
};
