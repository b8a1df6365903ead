// Finding the script file and line in a stack trace.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

TEST(StackTraceLocation, PicksTheFirstRelevantLocation)
{
    struct Case
    {
        const char* trace;
        const char* file;
        int line;
    };
    const Case cases[] = {
        // A drive-letter file outside the project, then a relative one: the relative one.
        {"A:B() (at C:\\Outside\\Lib.cs:10)\nC:D() (at Assets/Game.cs:42)\n", "Assets/Game.cs", 42},
        // Only drive-letter files: the first, with forward slashes, the drive's colon skipped.
        {"A:B() (at C:\\Outside\\Lib.cs:10)\n", "C:/Outside/Lib.cs", 10},
        // A project-local first location wins at once.
        {"A:B() (at Assets/First.cs:3)\nC:D() (at Assets/Second.cs:4)\n", "Assets/First.cs", 3},
        // No digits after the colon: line 0.
        {"A:B() (at Assets/Game.cs:x)\n", "Assets/Game.cs", 0},
        // No location at all, and a location without a colon: nothing changes.
        {"A:B()\n", "unchanged", 99},
        {"A:B() (at Assets/Game.cs)", "unchanged", 99},
    };
    for (const Case& item : cases)
    {
        KavriStr file("unchanged");
        int line = 99;
        ExtractFileAndLineFromStackTrace(KavriStr(item.trace), line, file);
        EXPECT_EQ(item.file, std::string(file.c_str())) << item.trace;
        EXPECT_EQ(item.line, line) << item.trace;
    }
}

TEST(StackTraceLocation, FindsSuccessiveLocations)
{
    const KavriStr trace("x (at a.cs:1) y (at b.cs:22)");
    size_t position = 0;
    int line = 0;
    KavriStr file;
    ASSERT_TRUE(FindNextStackTraceLocation(trace, position, line, file));
    EXPECT_EQ("a.cs", std::string(file.c_str()));
    EXPECT_EQ(1, line);
    ASSERT_TRUE(FindNextStackTraceLocation(trace, position, line, file));
    EXPECT_EQ("b.cs", std::string(file.c_str()));
    EXPECT_EQ(22, line);
    EXPECT_FALSE(FindNextStackTraceLocation(trace, position, line, file));
}
