// Meshes built, read and combined by scripts through the mesh bindings.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

// Each row runs one managed method and checks its returned text, a logged fragment, or both. A
// method that reports several messages has a row for each and runs afresh every time: "Unreadable"
// runs three times, with its text compared only in the first.
TEST(MeshBindings, ScriptsBuildReadAndCombineMeshes)
{
    struct Case
    {
        const char* method;
        const char* expected;
        const char* logged; // a fragment of what is reported, or null
    };
    const Case cases[] = {
        {"VerticesAndChannels",
         "4 (1.0, 1.0, 0.0) (1.0, 0.0) [0,2,1,2,3,1] 0 0 0 0|(0 0 -1000) (500 500 0) (500 500 0) 1 4 (5.0, 6.0) 4|"
         "0 (1000 2000 3000) True|0 0",
         nullptr},
        // A topology index out of range (negative included) is logged and reads as Triangles.
        {"SubMeshes", "3 [0,1,2] [0,1,1,3] Lines Triangles Triangles 3|1 [3,2,1]",
         "Failed getting topology. Submesh index is out of bounds."},
        {"SubMeshes", nullptr, "subMeshCount can't be set to negative value"},
        // Bone weights and bind poses stay reachable; nothing else does.
        {"Unreadable", "False 0 0 4 2 2 4", "Not allowed to access vertices on mesh 'Rock'"},
        {"Unreadable", nullptr, "Not allowed to access uv3 on mesh 'Rock'"},
        {"Unreadable", nullptr, "Not allowed to call RecalculateNormals() on mesh 'Rock'"},
        {"Combining", "True True 8 1 (6.0, 1.0, 0.0) 2 (1.0, 1.0, 0.0) [4,6,5,6,7,5]", nullptr},
        {"BlendShapes", "0 -1", nullptr},
        {"TooFewVertices", "4 4", "Mesh.vertices is too small."},
    };
    for (const Case& c : cases)
    {
        // Made inside the loop and before the call, so a row's fragment is looked for in the log
        // of its own run and not met by an earlier row's message.
        KavriTestSupport::LogCapture log;
        const std::string result = RunManaged((std::string("KavriBindingTests.MeshTests::") + c.method).c_str());
        // Comparing a std::string with a null char pointer is undefined, so rows without an
        // expected text must skip the comparison.
        if (c.expected != nullptr)
            EXPECT_EQ(c.expected, result) << c.method;
        // A null fragment leaves the log unchecked; an unexpected message does not fail such a
        // row.
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.method << ": " << log.Text();
    }
}

// A raised exception comes back from RunManaged as "type: message", so misuse is compared like any
// other result. An empty message leaves the text ending in a colon and a space.
TEST(MeshBindings, MisuseRaises)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {"BlendShapeNameBelowZero", "System.ArgumentException: Blend shape data index out of range."},
        {"BlendShapeNameAtCount", "System.ArgumentException: Blend shape data index out of range."},
        {"VerticesOfDestroyed", "System.NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.MeshTests::") + c.method).c_str()))
            << c.method;
}
