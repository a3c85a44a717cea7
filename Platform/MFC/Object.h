#pragma once
// The root of the framework's object model: CObject with run-time class information.
// A class declares DECLARE_DYNAMIC (name and base), DECLARE_DYNCREATE (plus creation by class)
// or DECLARE_SERIAL (plus a schema number and registration by name for archives), and defines
// the matching IMPLEMENT_ macro in one source file.
#include "Platform/MFC/AfxDefs.h"

class CObject;
class CArchive;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF: not serialisable
    CObject* (PASCAL* m_pfnCreateObject)(); // null: no dynamic creation
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass; // registration list of serialisable classes

    // A new object of this class, or null when the class cannot be created by class.
    CObject* CreateObject();
    // Whether this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    BOOL IsSerializable() const { return m_wSchema != 0xFFFF; }

    // Registered (serialisable) classes, found by name; null when none matches.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);

    // The class's name and schema in an archive (used by CArchive's object records).
    void Store(CArchive& ar) const;
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
};

// Adds a class to the registration list when the program's static objects are built.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};
void AFXAPI AfxClassInit(CRuntimeClass* pNewClass);

// A schema or'ed with this flag accepts objects stored with any schema; Serialize then asks
// the archive (GetObjectSchema) which one it is reading.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                           \
public:                                                                                       \
    static CRuntimeClass class##class_name;                                                   \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                         \
    DECLARE_DYNAMIC(class_name)                                                               \
    static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name)                                                            \
    DECLARE_DYNCREATE(class_name)                                                             \
    friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, wSchema, pfnNew)             \
    CRuntimeClass class_name::class##class_name = {#class_name,                               \
        static_cast<int>(sizeof(class class_name)), wSchema, pfnNew,                          \
        RUNTIME_CLASS(base_class_name), nullptr};                                             \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                        \
    IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                      \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }                    \
    IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }                    \
    IMPLEMENT_RUNTIMECLASS_BODY(class_name, base_class_name, wSchema, class_name::CreateObject) \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                \
    CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb)                              \
    {                                                                                         \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));             \
        return ar;                                                                            \
    }

class CObject {
public:
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    BOOL IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }
    BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

protected:
    CObject() = default;

private:
    // Framework objects are not copied implicitly.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Checked down-casts by run-time class: DYNAMIC_DOWNCAST answers null when the object is of
// another class; STATIC_DOWNCAST casts without a check in release builds.
CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
#define DYNAMIC_DOWNCAST(class_name, object)                                                  \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
