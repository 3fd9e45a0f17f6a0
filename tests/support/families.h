#pragma once
// The child families every work-list trial runs for.
#include <gtest/gtest.h>

#include "support/element_children.h"
#include "support/structure_children.h"

namespace zeb::test {

using ChildFamilies = ::testing::Types<StructureChildren, ElementChildren>;

}  // namespace zeb::test
