// The generated C header declares every function of the declaration table with the table's very
// signature. Only the table's macros and the generated header are seen here, so a function missing
// from the header does not compile either.
#include "cantabo_flat_table.h"
#include "cantabo_types.h"

#include <cantabo/cantabo_c.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace Cantabo
{
#define TEST_SAME_SIGNATURE(X, RESULT, FUNCTION, CALL, PARAMETERS) \
	static_assert(std::is_same<decltype(&X##_##FUNCTION), RESULT(*) PARAMETERS>::value, #X "_" #FUNCTION);
CANTABO_FLAT_FUNCTIONS(TEST_SAME_SIGNATURE)
#undef TEST_SAME_SIGNATURE
} // namespace Cantabo

TEST(CHeader, ResultTextAndConstantsComeFromTheEngine)
{
	EXPECT_STREQ(Cantabo::Cantabo_resultText(CANTABO_INVALID_PARAMETER), "Some parameter is invalid");
	EXPECT_STREQ(Cantabo::Cantabo_resultText(99), "Other error");
	EXPECT_EQ(CANTABO_OTHER_ERROR, (int)Cantabo::OTHER_ERROR);
	EXPECT_EQ(CANTABO_RESAMPLE_CATMULL_ROM, (int)Cantabo::RESAMPLE_CATMULL_ROM);
}
