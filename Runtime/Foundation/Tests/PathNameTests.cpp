/*
 * Pins the path helpers with tables of input and expected text, covering joins, extensions,
 * components, separators, splitting, prefixes, containment and folder names. Paths are treated as
 * plain strings, and no test creates a file. Tables with the common shapes use the two structs
 * below, while tests needing flags or several results declare their own. Empty strings, lone
 * slashes and trailing slashes appear throughout, because there the helpers differ in ways callers
 * may depend on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Foundation/Utility/PathNameUtility.h"

namespace
{
// Two inputs and the expected output, for the functions that join.
struct Pair
{
    const char* a;
    const char* b;
    const char* result;
};
struct One
{
    const char* in;
    const char* out;
};
}

TEST(PathName, AppendPathNameJoinsWithExactlyOneSeparator)
{
    // A separator is added only if both sides have text and neither supplies one. If both supply
    // one, a single one is dropped, which turns "/" and "/" into "/".
    const Pair cases[] = {
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        {"/", "/", "/"},
        {"a//", "/b", "a//b"}, // only one separator is dropped
        {"Data", "Managed/x.dll", "Data/Managed/x.dll"},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(c.result, AppendPathName(c.a, c.b)) << '"' << c.a << "\" + \"" << c.b << '"';

    // Only a backslash counts as a separator in this form: "a/" does not end in one, so joining it
    // with "b" gives "a/\b".
    const Pair backslash[] = {{"a\\", "\\b", "a\\b"}, {"a", "b", "a\\b"}, {"a/", "b", "a/\\b"}, {"", "b", "b"}};
    for (const Pair& c : backslash)
        EXPECT_EQ(c.result, AppendPathNameWithBackslash(c.a, c.b)) << '"' << c.a << "\" + \"" << c.b << '"';
}

TEST(PathName, ExtensionsAreFoundAddedAndRemoved)
{
    // The extension follows the last dot of the last component. The dot in "dir.d/file" belongs to
    // the folder and is ignored, while a name starting with its only dot is all extension.
    const One get[] = {
        {"x.tar.gz", "gz"}, {"dir.d/file", ""},    {"file", ""}, {"a/b.txt", "txt"},
        {"file.", ""},      {".hidden", "hidden"}, {"", ""},
    };
    for (const One& c : get)
        EXPECT_EQ(c.out, GetPathNameExtension(c.in)) << c.in;

    // "file." loses its dot even though its extension is empty, so removing and appending an empty
    // extension does not restore it.
    const One remove[] = {
        {"x.tar.gz", "x.tar"}, {"dir.d/file", "dir.d/file"},
        {"file", "file"},      {"a/b.txt", "a/b"},
        {"file.", "file"},     {"", ""},
    };
    for (const One& c : remove)
        EXPECT_EQ(c.out, DeletePathNameExtension(c.in)) << c.in;

    // An empty extension adds no dot, but an empty name still gets one.
    const Pair append[] = {{"level0", "assets", "level0.assets"}, {"a/b", "", "a/b"}, {"", "txt", ".txt"}};
    for (const Pair& c : append)
        EXPECT_EQ(c.result, AppendPathNameExtension(c.a, c.b)) << c.a;
}

TEST(PathName, LastComponentIsSplitOffAndRemoved)
{
    // A path ending in a slash has an empty last component, not the folder's name.
    const One last[] = {{"a/b/c.txt", "c.txt"}, {"file", "file"}, {"a/b/", ""}, {"/", ""}, {"", ""}};
    for (const One& c : last)
        EXPECT_EQ(c.out, GetLastPathNameComponent(c.in)) << c.in;

    // Removes the last component with the slash before it. For "a/b/" that is just the trailing
    // slash, and "/file" becomes empty, not "/".
    const One parent[] = {{"a/b/", "a/b"}, {"a/b/c", "a/b"}, {"file", ""}, {"/file", ""}, {"", ""}};
    for (const One& c : parent)
        EXPECT_EQ(c.out, DeleteLastPathNameComponent(c.in)) << c.in;

    // The pointer form looks only within the given length.
    const char text[] = "a/bc/def";
    // The result points into the given text. The whole string yields "def" at index 5; the first 4
    // characters, "a/bc", yield index 2; with no separator in range the start itself is returned.
    EXPECT_EQ(text + 5, GetLastPathNameComponent(text, std::strlen(text)));
    EXPECT_EQ(text + 2, GetLastPathNameComponent(text, 4));
    EXPECT_EQ(text, GetLastPathNameComponent(text, 1));
}

TEST(PathName, StripLeadingSlashDropsOnlyASingleSlash)
{
    // A lone "/" is kept, and so is a double slash, which leaves "//server/x" whole.
    const One cases[] = {{"/a/b", "a/b"}, {"a/b", "a/b"}, {"/", "/"}, {"//server/x", "//server/x"}, {"", ""}};
    for (const One& c : cases)
        EXPECT_EQ(c.out, StripLeadingSlash(c.in)) << c.in;
}

TEST(PathName, SlashConversionsWorkInPlace)
{
    KavriStr path("a/b\\c/d");
    ConvertSlashesToBackslashes(path);
    EXPECT_EQ("a\\b\\c\\d", path);

    // An array and not a literal, because the conversion writes into the caller's buffer.
    char text[] = "C:\\Data\\x/y";
    ConvertBackslashesToSlashes(text);
    EXPECT_STREQ("C:/Data/x/y", text);
    // Null is accepted and ignored.
    ConvertBackslashesToSlashes(nullptr);
}

TEST(PathName, SplitStringSkipsEmptyParts)
{
    struct Case
    {
        const char* text;
        char separator;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"/a//b/", '/', {"a", "b"}}, {"a/b/c", '/', {"a", "b", "c"}}, {"///", '/', {}}, {"", '/', {}},
        {"x;y", ';', {"x", "y"}},
    };
    for (const Case& c : cases)
    {
        const PathComponents parts = SplitString(c.text, std::strlen(c.text), c.separator);
        // Copied into the expected type so that one comparison covers the number, order and
        // content of the parts.
        std::vector<std::string> got(parts.begin(), parts.end());
        EXPECT_EQ(c.parts, got) << c.text;
    }
    // Only the given length is looked at.
    EXPECT_EQ(1u, SplitString("ab/cd", 2, '/').size());
}

TEST(PathName, SkipPathPrefixSkipsThePrefixAndFollowingSeparators)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        // When true the prefix counts only at the very start; when false it may occur later, and
        // everything up to its end is skipped.
        bool anchored;
        const char* rest;
    };
    // A missing prefix is not an error. Skipping then starts at the beginning, so
    // "archive:/CAB-1/file" comes back unchanged, while any run of mixed slashes and backslashes
    // at that point is dropped.
    const Case cases[] = {
        {"archive:/CAB-1/file", "archive:", true, "CAB-1/file"},
        {"archive:/CAB-1/file", "CAB-1", true, "archive:/CAB-1/file"}, // not at the start
        {"archive:/CAB-1/file", "CAB-1", false, "file"},
        {"mem:/\\//x", "mem:", true, "x"},
        {"/abs/path", "zzz", false, "abs/path"}, // no prefix: separators at the start still go
        {"abc", "", true, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.rest, SkipPathPrefix(c.path, c.prefix, std::strlen(c.prefix), c.anchored))
            << c.path << " / " << c.prefix;
}

TEST(PathName, IsPathUnderFolderComparesWithoutCaseAtComponentBoundaries)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool under;
    };
    // "Assets/Resources" begins with "Assets/Res", but the next character is "o" and not a
    // separator, so it lies outside. A folder counts as under itself, and an empty folder contains
    // every path.
    const Case cases[] = {
        {"assets/res/x", "Assets/Res", true},
        {"ASSETS/RES", "Assets/Res", true},
        {"Assets/Resources", "Assets/Res", false},
        {"Assets/Res/", "Assets/Res/", true},
        {"Assets/Resx", "Assets/", true}, // a folder ending in "/" ends at a boundary
        {"Assets", "Assets/Res", false},  // shorter than the folder
        {"anything", "", true},
        {"", "", true},
        {"Ässets/x", "ässets", false}, // only ASCII letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.under, IsPathUnderFolder(c.path, c.folder)) << c.path << " in " << c.folder;
}

TEST(PathName, FolderNamesAreMadeSafeByTheCurrentAndLegacyRules)
{
    struct Case
    {
        const char* name;
        const char* safe;
        // The older rule keeps the offending character and overwrites the one after it.
        const char* legacy;
    };
    // For "a..b" the old rule finds the dot at index 1 and writes index 2, then finds the original
    // dot at index 2 and writes index 3, giving "a.__". Both rules work on bytes, so the two-byte
    // accented letter plus "!" becomes three underscores under the current rule.
    const Case cases[] = {
        {"A&B", "A_B", "A&_"},
        {"Plain Name 2", "Plain Name 2", "Plain Name 2"},
        {"End.", "End_", "End."}, // a bad last character changes nothing in the old rule
        {"a..b", "a__b", "a.__"}, // each character is tested before the rule writes over it
        {"x/y", "x_y", "x/_"},
        {"tab\there", "tab\there", "tab\there"},
        {"caf\xC3\xA9!", "caf___", "caf\xC3__"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.safe, MakeFolderNameSafe(c.name)) << c.name;
        EXPECT_EQ(c.legacy, MakeFolderNameSafeLegacy(c.name)) << c.name;
    }
}
