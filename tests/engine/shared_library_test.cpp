#include "engine/shared_library.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The C maths library stands in for a library opened at run time: it is on every system the game runs on.
TEST(SharedLibrary, BindsFunctionsByNameAndSaysTheFirstThingMissing) {
    SharedLibrary maths("libm.so.6");
    double (*cosine)(double) = nullptr;
    maths.bind(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(maths.problem(), "");

    double (*missing)(double) = &std::sqrt;
    maths.bind(missing, "no_such_function");
    EXPECT_EQ(missing, nullptr) << "a missing function is bound to nothing";
    maths.bind(missing, "another_missing_function");
    EXPECT_EQ(maths.problem(), "libm.so.6 has no no_such_function") << "the first one missing is told";
    maths.bind(cosine, "cos");
    EXPECT_NE(cosine, nullptr) << "what is there still binds";
}

TEST(SharedLibrary, ALibraryThatIsNotThereBindsNothingAndSaysWhy) {
    SharedLibrary absent("libarrowdash-no-such-library.so.0");
    double (*cosine)(double) = &std::cos;
    absent.bind(cosine, "cos");
    EXPECT_EQ(cosine, nullptr);
    EXPECT_EQ(absent.problem().rfind("cannot open libarrowdash-no-such-library.so.0: ", 0), 0u)
        << absent.problem();
}

}  // namespace
}  // namespace engine
