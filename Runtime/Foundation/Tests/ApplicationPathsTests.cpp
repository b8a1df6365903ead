#include <gtest/gtest.h>

#include <string>
#include "Runtime/Foundation/Utility/ApplicationPaths.h"

TEST(ApplicationPaths, NameTheRunningExecutableAndItsFolder)
{
    std::string path = GetApplicationPath().c_str();
    std::string folder = GetApplicationFolder().c_str();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(path, folder + "/FoundationTests");
}
