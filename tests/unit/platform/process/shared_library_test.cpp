#include "platform/process/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace platform::process {
namespace {

TEST(SharedLibrary, FindsTheFunctionsOfALoadedLibrary) {
    SharedLibrary c("libc.so.6");
    ASSERT_TRUE(c.Loaded()) << c.Failure();
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(c.Find(length, "strlen"));
    EXPECT_EQ(length("four"), 4U);
    EXPECT_EQ(c.Failure(), "");
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamedNotCalled) {
    SharedLibrary missing("libno-such-library-here.so.1");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.Failure().find("libno-such-library-here.so.1"), std::string::npos)
        << missing.Failure();
    decltype(&std::strlen) length = &std::strlen;
    EXPECT_FALSE(missing.Find(length, "strlen"));
    EXPECT_EQ(length, nullptr);

    SharedLibrary c("libc.so.6", SharedLibrary::Release::kKeep);
    ASSERT_TRUE(c.Loaded()) << c.Failure();
    EXPECT_FALSE(c.Find(length, "no_such_function_here"));
    EXPECT_EQ(length, nullptr);
    EXPECT_NE(c.Failure().find("no_such_function_here"), std::string::npos) << c.Failure();
}

TEST(SharedLibrary, AMovedLibraryStaysLoadedInItsNewOwner) {
    SharedLibrary first("libc.so.6");
    SharedLibrary second(std::move(first));
    EXPECT_TRUE(second.Loaded());
    SharedLibrary third("libno-such-library-here.so.1");
    third = std::move(second);
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(third.Find(length, "strlen"));
    EXPECT_EQ(length("ab"), 2U);
}

}  // namespace
}  // namespace platform::process
