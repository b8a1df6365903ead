/*
 * Checks that the application path is absolute, that the folder is the path without its last part,
 * and that a path set by hand replaces the process's own until an empty one is set.
 */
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

TEST(ApplicationPaths, AModuleNamedAtStartStandsForTheProcessImage)
{
    // Read before the override, to compare with the path restored at the end.
    const std::string own = GetApplicationPath().c_str();
    SetApplicationPath("/games/Orbit/Orbit.exe");
    EXPECT_EQ("/games/Orbit/Orbit.exe", std::string(GetApplicationPath().c_str()));
    EXPECT_EQ("/games/Orbit", std::string(GetApplicationFolder().c_str()));
    // An empty name gives the process image back.
    SetApplicationPath(KavriStr());
    EXPECT_EQ(own, std::string(GetApplicationPath().c_str()));
}
