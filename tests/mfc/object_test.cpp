/*
 * Checks the class records that CObject carries at run time, using a small family in which CCircle
 * and CSquare both derive from CShape. The tests follow the records up to CObject and across to a
 * sibling, then create an object through one. A last test pins down which diagnostic macros still
 * run their argument without _DEBUG.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "mfc/object.h"

class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
 public:
  int radius = 3;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
  DECLARE_DYNAMIC(CSquare)
};
IMPLEMENT_DYNAMIC(CSquare, CShape)

namespace {

TEST(RuntimeClass, KnowsNamesSizesAndAncestry) {
  CCircle circle;
  CObject* object = &circle;
  const CRuntimeClass* rc = object->GetRuntimeClass();
  EXPECT_STREQ(rc->m_lpszClassName, "CCircle");
  EXPECT_EQ(rc->m_nObjectSize, (int)sizeof(CCircle));
  EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CShape));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CSquare)));
  // Derivation runs one way: CCircle descends from CShape, so asking the base about its own child
  // must fail.
  EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, object), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, object), &circle);
}

TEST(RuntimeClass, CreatesOnlyDynCreateClasses) {
  CObject* made = RUNTIME_CLASS(CCircle)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(static_cast<CCircle*>(made)->radius, 3);
  delete made;
  // CSquare and CObject have no dynamic creation, so asking their records for an object gives
  // null.
  EXPECT_EQ(RUNTIME_CLASS(CSquare)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(Diagnostics, VerifyEvaluatesItsExpressionInReleaseBuilds) {
  int calls = 0;
  VERIFY(++calls == 1);
  ASSERT_VALID(static_cast<CObject*>(nullptr));  // compiled out without _DEBUG
  // VERIFY has raised calls to 1; if TRACE evaluated its argument too, the count would end at 2.
  TRACE("nothing %d", ++calls);
  EXPECT_EQ(calls, 1);
}

}  // namespace
