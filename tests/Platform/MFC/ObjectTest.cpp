// Run-time class information: names, base chains, IsKindOf through two levels, dynamic
// creation by class and by registered name.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <memory>

namespace CALYXO_TEST_FILE {

// Named, not anonymous: the run-time class macros define functions the tests may not call.
namespace mfc_object_test {

// Declared dynamic only: it has a name and a base link but no way to be created, which is why
// CreateObject on it is expected to give null further down.
class CTestBase : public CObject {
    DECLARE_DYNAMIC(CTestBase)
};
IMPLEMENT_DYNAMIC(CTestBase, CObject)

class CTestMiddle : public CTestBase {
    DECLARE_DYNCREATE(CTestMiddle)
public:
    // The initial value doubles as proof of construction: reading 5 from an object made by
    // CreateObject shows that its constructor ran.
    int m_nValue = 5;
};
IMPLEMENT_DYNCREATE(CTestMiddle, CTestBase)

class CTestLeaf : public CTestMiddle {
    DECLARE_SERIAL(CTestLeaf)
public:
    CString m_strName;
    // Loading must read the fields in the order in which storing wrote them, since the archive
    // holds only the values. m_nValue is inherited from CTestMiddle, which does not serialise it
    // itself.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_strName << m_nValue;
        else
            ar >> m_strName >> m_nValue;
    }
};
// The 3 is the schema number that the first test reads back through m_wSchema.
IMPLEMENT_SERIAL(CTestLeaf, CTestMiddle, 3)

class COther : public CObject {
    // Shares only CObject with the other classes, so it serves as the sideways case for IsKindOf.
    DECLARE_DYNAMIC(COther)
};
IMPLEMENT_DYNAMIC(COther, CObject)

} // namespace mfc_object_test

namespace {

using namespace mfc_object_test;

TEST(RuntimeClass, NamesAndBasesFollowTheDeclarations)
{
    CTestLeaf leaf;
    CRuntimeClass* rc = leaf.GetRuntimeClass();
    ASSERT_EQ(rc, RUNTIME_CLASS(CTestLeaf));
    EXPECT_STREQ(rc->m_lpszClassName, "CTestLeaf");
    EXPECT_EQ(rc->m_wSchema, 3u);
    ASSERT_NE(rc->m_pBaseClass, nullptr);
    EXPECT_STREQ(rc->m_pBaseClass->m_lpszClassName, "CTestMiddle");
    EXPECT_STREQ(rc->m_pBaseClass->m_pBaseClass->m_lpszClassName, "CTestBase");
    EXPECT_STREQ(rc->m_pBaseClass->m_pBaseClass->m_pBaseClass->m_lpszClassName, "CObject");
    // The chain from CTestLeaf takes three steps to reach CObject, and a fourth gives null, which
    // marks the root.
    EXPECT_EQ(rc->m_pBaseClass->m_pBaseClass->m_pBaseClass->m_pBaseClass, nullptr);
    EXPECT_TRUE(leaf.IsSerializable());
    CTestMiddle middle;
    // Being creatable is not enough: only the class with a SERIAL declaration counts as
    // serialisable.
    EXPECT_FALSE(middle.IsSerializable());
}

TEST(RuntimeClass, IsKindOfHoldsThroughTwoLevelsAndNotSideways)
{
    CTestLeaf leaf;
    CTestMiddle middle;
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(CTestLeaf)));
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(CTestMiddle)));
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(CTestBase)));
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(leaf.IsKindOf(RUNTIME_CLASS(COther)));
    EXPECT_FALSE(middle.IsKindOf(RUNTIME_CLASS(CTestLeaf)));
    // The static type is now plain CObject, so both casts below must decide from the object's
    // run-time class.
    CObject* p = &middle;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestBase, p), &middle);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestLeaf, p), nullptr);
    // The framework's own classes carry their names too.
    CFrameWnd* frame = new CFrameWnd;
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_STREQ(frame->GetRuntimeClass()->m_lpszClassName, "CFrameWnd");
    // No window was ever created for this frame, so no window destruction will delete it and the
    // test has to.
    delete frame;
}

TEST(RuntimeClass, CreatesObjectsByClassAndByRegisteredName)
{
    // CreateObject returns a heap object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestMiddle)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestMiddle)));
    EXPECT_EQ(static_cast<CTestMiddle*>(made.get())->m_nValue, 5);
    EXPECT_EQ(RUNTIME_CLASS(CTestBase)->CreateObject(), nullptr);

    // Serialisable classes are registered by name when the program starts.
    EXPECT_EQ(CRuntimeClass::FromName("CTestLeaf"), RUNTIME_CLASS(CTestLeaf));
    // The narrow and the wide overload must find the same class object.
    EXPECT_EQ(CRuntimeClass::FromName(L"CTestLeaf"), RUNTIME_CLASS(CTestLeaf));
    EXPECT_EQ(CRuntimeClass::FromName("CStringArray"), RUNTIME_CLASS(CStringArray));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CTestLeaf"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetRuntimeClass(), RUNTIME_CLASS(CTestLeaf));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
