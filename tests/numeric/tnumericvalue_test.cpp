#include <gtest/gtest.h>

#include "numeric/tdouble.h"
#include "numeric/tlength.h"
#include "numeric/tscalar.h"

namespace kelvo {
namespace {

TEST(NumericValue, DefaultIsUndefinedZeroAndRealConstructorDefines) {
    EXPECT_EQ(TScalar().IsDefined(), 0);
    EXPECT_EQ(TScalar().GetValue(), 0.0);
    EXPECT_EQ(TDouble(2.5).IsDefined(), 1);
    EXPECT_EQ(TLength(2.5).GetValue(), 2.5);
}

} // namespace
} // namespace kelvo
