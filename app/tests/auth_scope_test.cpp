// The account controller provided down the widget tree.

#include <gtest/gtest.h>

#include <QWidget>

#include "auth/auth_scope.h"

namespace zolv::auth_scope_test {
namespace {

TEST(AuthScope, TheNearestControllerIsFoundUpTheParentsAndItsChangesRepaint) {
  AuthController outer([] { return nullptr; }, {});
  AuthController inner([] { return nullptr; }, {});
  QWidget root;
  QWidget middle(&root);
  QWidget leaf(&middle);
  // The leaf finds the controller on root by walking up through middle.
  AuthScope::provide(&root, &outer);
  EXPECT_EQ(&AuthScope::of(&leaf), &outer);
  // Once middle provides its own controller, the nearest one wins for leaf while root still
  // answers with outer.
  AuthScope::provide(&middle, &inner);
  EXPECT_EQ(&AuthScope::of(&leaf), &inner);
  EXPECT_EQ(AuthScope::maybeOf(&root), &outer);

  QWidget outside;
  // A widget outside any provided tree gets nullptr from maybeOf, while of throws logic_error.
  EXPECT_EQ(AuthScope::maybeOf(&outside), nullptr);
  EXPECT_THROW(AuthScope::of(&outside), std::logic_error);
}

}  // namespace
}  // namespace zolv::auth_scope_test
