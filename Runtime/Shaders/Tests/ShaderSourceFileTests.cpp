/*
 * Checks that reading a shader file replaces its include lines with the named files' text, or
 * fails with a message that says why. One temporary folder holds the included files for the whole
 * run, and the main file is rewritten for each row of a table before it is read. A row expects
 * either an exact text or a part of the error message.
 */
#include "Runtime/Shaders/Language/ShaderSourceFile.h"

#include <gtest/gtest.h>
#include <filesystem>
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Exactly one of expected and errorContains is set; a null expected is what marks a row as a
// failure.
struct IncludeCase
{
    const char* what;
    const char* mainText;
    const char* expected;      // the expanded text, when it reads
    const char* errorContains; // the message, when it fails
};

TEST(ShaderSourceFile, IncludesExpandInPlaceOrFailWithTheLine)
{
    // The file that includes itself would never finish expanding, so a depth limit of 8 files ends
    // it with an error.
    const IncludeCase cases[] = {
        {"no include", "Shader \"S\" {}\n", "Shader \"S\" {}\n", nullptr},
        {"an include line becomes the file's text", "A\n#define X\n#include \"Body.glsl\"\nB\n",
         "A\n#define X\nbody 1\nbody 2\nB\n", nullptr},
        {"escaped quotes inside a program's text", "\"!!GLSL\n#include \\\"Body.glsl\\\"\n\" }\n",
         "\"!!GLSL\nbody 1\nbody 2\n\" }\n", nullptr},
        {"indented, in a subfolder, nested", "  #include \"Parts/Outer.glsl\"\n", "outer\ninner\n", nullptr},
        {"a body without its last newline keeps the next line apart", "#include \"NoNewline.glsl\"\nB\n", "last\nB\n",
         nullptr},
        {"a quote elsewhere on the line is not an include", "x = \"#include \\\"Body.glsl\\\"\";\n",
         "x = \"#include \\\"Body.glsl\\\"\";\n", nullptr},
        {"missing file", "A\n#include \"Missing.glsl\"\n", nullptr, "main.shader:2: cannot read"},
        {"outside the folder", "#include \"../Body.glsl\"\n", nullptr, "must name a file in the shader's folder"},
        {"absolute", "#include \"/etc/hostname\"\n", nullptr, "must name a file in the shader's folder"},
        {"includes itself", "#include \"main.shader\"\n", nullptr, "nest deeper than 8 files"},
    };
    TemporaryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::create_directories(folder / "Parts");
    TemporaryFolder::WriteFile(folder / "Body.glsl", "body 1\nbody 2\n");
    TemporaryFolder::WriteFile(folder / "NoNewline.glsl", "last");
    // Inner.glsl exists in Parts and not beside main.shader, so this nested include is found from
    // the folder of the file that names it.
    TemporaryFolder::WriteFile(folder / "Parts/Outer.glsl", "outer\n#include \"Inner.glsl\"\n");
    TemporaryFolder::WriteFile(folder / "Parts/Inner.glsl", "inner\n");
    for (const IncludeCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        TemporaryFolder::WriteFile(folder / "main.shader", test.mainText);
        std::string text, error;
        const bool read = ReadShaderSourceFile(folder / "main.shader", text, error);
        if (test.expected != nullptr)
        {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(text, test.expected);
        }
        else
        {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(test.errorContains), std::string::npos) << error;
        }
    }
    std::string text, error;
    // A main file that cannot be read is reported the same way as a missing include.
    EXPECT_FALSE(ReadShaderSourceFile(folder / "absent.shader", text, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}
} // namespace
