// Shader property names handed in by scripts: interned exactly as the engine's own lookups
// intern the same text, on the short ASCII path and through the runtime's UTF-8 conversion.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/ScriptingStringToProperty.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

TEST(ScriptingStringToProperty, NamesInternAsTheNativeLookupOfTheSameText)
{
    const std::string cases[] = {
        "_MainTex",
        "kavri_LightColor0", // built in: a tagged ID
        "",
        std::string(255, 'p'), // the longest name of the stack path
        std::string(256, 'q'),
        std::string(300, 'r'),
        "_Farbe\xC3\xA4", // non-ASCII: through UTF-8
    };
    for (const std::string& text : cases)
    {
        const Tintral::FastPropertyName property =
            ScriptingStringToProperty(ICallString{scripting_string_new(text.c_str())});
        EXPECT_EQ(Tintral::FastPropertyName(text.c_str()), property) << text;
        EXPECT_TRUE(property.IsValid()) << text;
        EXPECT_EQ(text, property.GetName()) << text;
    }
    EXPECT_EQ(int32_t(0x40000000),
              ScriptingStringToProperty(ICallString{scripting_string_new("kavri_LightColor0")}).index);
}

TEST(ScriptingStringToProperty, NullAndUnconvertibleNamesGiveTheInvalidName)
{
    EXPECT_EQ(-1, ScriptingStringToProperty(ICallString{nullptr}).index);
    const uint16_t loneSurrogate[] = {'_', 'A', 0xD800, 'B', 0};
    MonoString* broken = scripting_string_new_utf16(loneSurrogate);
    ASSERT_EQ(4, scripting_string_length(broken));
    EXPECT_EQ(-1, ScriptingStringToProperty(ICallString{broken}).index);
}
