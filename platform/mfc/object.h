// CObject and run-time class information: what IsKindOf, RUNTIME_CLASS and
// the dynamic-creation macros of the system's classes rest on.
#pragma once

#include "base/wintypes.h"
#include "mfc/diagnostics.h"

class CObject;
class CArchive;
class CDumpContext;

struct PELKO_API CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class, or NULL when the class is not dynamically creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class PELKO_API CObject {
 public:
  static const CRuntimeClass classCObject;

  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  // MFC's three overridable services; the layer keeps no archive or dump
  // context, so the defaults do nothing and derived classes may override them.
  virtual void Serialize(CArchive& /*ar*/) {}
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext& /*dc*/) const {}

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) ((CRuntimeClass*)(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                  \
 public:                                             \
  static const CRuntimeClass class##class_name;      \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define PELKO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                           \
  const CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name), schema, \
                                                       create, RUNTIME_CLASS(base_class_name)};          \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  PELKO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                 \
  CObject* class_name::CreateObject() { return new class_name; }        \
  PELKO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Checked downcast: NULL when the object is not of the class.
#define DYNAMIC_DOWNCAST(class_name, object) \
  ((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

#ifdef _DEBUG
#define ASSERT_VALID(pOb) ((pOb)->AssertValid())
#else
#define ASSERT_VALID(pOb) ((void)0)
#endif
