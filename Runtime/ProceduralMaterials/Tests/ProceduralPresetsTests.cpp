/*
 * Checks the preset text written for a list of substance inputs and what reading such text applies
 * to them. The writer tests compare whole strings, built from the same header and footer that most
 * of the reading cases use. The reading tests pass in a setter that records values by input name
 * instead of changing the inputs, so a test can see which lines were accepted. A table of small
 * presets covers the lines that are skipped, and the last test pins how a quoted attribute is
 * split at its commas.
 */
#include <gtest/gtest.h>

#include <map>
#include "Runtime/ProceduralMaterials/ProceduralPresets.h"

namespace
{
// The four numbers go into the scalars whatever the type is, so a test can fill components the
// type does not use and check that they are ignored.
SubstanceInput MakeInput(const char* name, int internalType, std::array<float, 4> value, uint32_t uid = 0)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = uid;
    for (size_t i = 0; i < 4; ++i)
        input.value.scalar[i] = value[i];
    return input;
}

// The count stays 1 for no inputs as well as for three, so it does not count the inputs.
const char* const kHeader =
    "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
const char* const kFooter = " </sbspreset>\n</sbspresets>\n";

// Values are keyed by input name, so a second value for the same input would replace the first and
// the map's size counts distinct inputs.
struct Applied
{
    std::map<std::string, std::array<float, 4>> values;
    // The returned function captures this object's address: the object must stay in place for as
    // long as the setter is used.
    PresetValueSetter Setter()
    {
        return [this](const SubstanceInput& input, const SubstanceValue& v) {
            values[input.name.c_str()] = {v.scalar[0], v.scalar[1], v.scalar[2], v.scalar[3]};
        };
    }
};

TEST(ProceduralPresets, WritesTheHeaderAndFooterAloneWithoutInputs)
{
    EXPECT_EQ(WritePresetText({}), KavriStr(kHeader) + kFooter);
}

TEST(ProceduralPresets, WritesEachTypeAsItsComponents)
{
    // The uid is written as a signed number, so 4294967295 becomes -1. Type 9 has three integer
    // components: 1.7 and -2.2 are cut toward zero to 1 and -2, and the fourth value, 8, is left
    // out. Type 0 writes one float with six decimals, and the image type 5 writes an empty value.
    std::vector<SubstanceInput> inputs = {MakeInput("ints", 9, {1.7f, -2.2f, 3.0f, 8}, 4294967295u),
                                          MakeInput("half", 0, {0.5f, 7, 7, 7}, 12),
                                          MakeInput("albedo", 5, {1, 2, 3, 4}, 3)};
    EXPECT_EQ(WritePresetText(inputs),
              KavriStr(kHeader) + " <presetinput identifier=\"ints\" uid=\"-1\" type=\"9\" value=\"1,-2,3\"/>\n" +
                  " <presetinput identifier=\"half\" uid=\"12\" type=\"0\" value=\"0.500000\"/>\n" +
                  " <presetinput identifier=\"albedo\" uid=\"3\" type=\"5\" value=\"\"/>\n" + kFooter);
}

TEST(ProceduralPresets, ReappliesItsOwnTextExceptTheFixedInputsAndImages)
{
    // The leading "$" alone does not keep an input out: "$randomseed" comes back while
    // "$outputsize" and "$normalformat" do not.
    std::vector<SubstanceInput> inputs = {MakeInput("tint", 3, {0.25f, 0.5f, 0.75f, 1}),
                                          MakeInput("$outputsize", 8, {9, 9, 0, 0}),
                                          MakeInput("$normalformat", 4, {1, 0, 0, 0}), MakeInput("albedo", 5, {}),
                                          MakeInput("$randomseed", 4, {17, 0, 0, 0})};
    Applied applied;
    EXPECT_TRUE(ReadPresetText(WritePresetText(inputs), inputs, applied.Setter()));
    // Exact comparison works because 0.25, 0.5 and 0.75 survive the trip through six decimals
    // unchanged.
    std::map<std::string, std::array<float, 4>> expected = {{"tint", {0.25f, 0.5f, 0.75f, 1}},
                                                            {"$randomseed", {17, 0, 0, 0}}};
    EXPECT_EQ(applied.values, expected);
}

struct PresetCase
{
    const char* what;
    KavriStr text;
    bool result;
    size_t applied;
};

class ProceduralPresetReading : public testing::TestWithParam<PresetCase>
{
};

// The return value and the number of applied inputs are checked apart, since a text can be
// accepted as a whole while none of its lines applies.
TEST_P(ProceduralPresetReading, AppliesOnlyWhatMatches)
{
    // Type 2 takes three components, types 0 and 4 take one. The name "typeface" is chosen because
    // it contains the attribute name "type".
    std::vector<SubstanceInput> inputs = {MakeInput("color", 2, {}), MakeInput("typeface", 0, {}),
                                          MakeInput("count", 4, {})};
    Applied applied;
    EXPECT_EQ(ReadPresetText(GetParam().text, inputs, applied.Setter()), GetParam().result) << GetParam().what;
    EXPECT_EQ(applied.values.size(), GetParam().applied) << GetParam().what;
}

KavriStr Line(const char* body) { return KavriStr(" <presetinput ") + body + "/>\n"; }

// Only the refused version returns false; a bad line is skipped without failing the rest. For
// "color", "1,,2" splits into three pieces and is applied, while "1,2," gives two pieces for three
// components and is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProceduralPresetReading,
    testing::Values(
        PresetCase{"version 2.0 is refused",
                   KavriStr("<sbspresets formatversion=\"2.0\" count=\"1\">\n") +
                       Line("identifier=\"count\" uid=\"0\" type=\"4\" value=\"1\"") + kFooter,
                   false, 0},
        PresetCase{"one line applies nothing",
                   "<sbspresets formatversion=\"1.0\"><presetinput identifier=\"count\" type=\"4\" value=\"1\"/>", true,
                   0},
        PresetCase{"two values for three components",
                   kHeader + Line("identifier=\"color\" uid=\"0\" type=\"2\" value=\"1,2\"") + kFooter, true, 0},
        PresetCase{"empty middle value counts",
                   kHeader + Line("identifier=\"color\" uid=\"0\" type=\"2\" value=\"1,,2\"") + kFooter, true, 1},
        PresetCase{"trailing comma adds nothing",
                   kHeader + Line("identifier=\"color\" uid=\"0\" type=\"2\" value=\"1,2,\"") + kFooter, true, 0},
        PresetCase{"a name holding \"type\" hides the type attribute",
                   kHeader + Line("identifier=\"typeface\" uid=\"0\" type=\"0\" value=\"1\"") + kFooter, true, 0},
        PresetCase{"wrong type", kHeader + Line("identifier=\"count\" uid=\"0\" type=\"0\" value=\"1\"") + kFooter,
                   true, 0},
        PresetCase{"unknown input", kHeader + Line("identifier=\"nothing\" uid=\"0\" type=\"4\" value=\"1\"") + kFooter,
                   true, 0},
        PresetCase{"lines after the closing line are not read",
                   KavriStr(kHeader) + kFooter + Line("identifier=\"count\" uid=\"0\" type=\"4\" value=\"1\""), true,
                   0},
        PresetCase{"a good line among bad ones",
                   kHeader + Line("identifier=\"nothing\"") +
                       Line("identifier=\"count\" uid=\"0\" type=\"4\" value=\"3\"") + kFooter,
                   true, 1}));

// A missing attribute and one with an empty value both give an empty list, so a caller cannot tell
// them apart.
TEST(ProceduralPresets, ReadsAttributesAsTheWriterSplitsThem)
{
    EXPECT_EQ(ReadPresetAttribute("value", "value=\"1,,2\""), (std::vector<KavriStr>{"1", "", "2"}));
    EXPECT_EQ(ReadPresetAttribute("value", "value=\"1,2,\""), (std::vector<KavriStr>{"1", "2"}));
    EXPECT_TRUE(ReadPresetAttribute("value", "value=\"\"").empty());
    EXPECT_TRUE(ReadPresetAttribute("value", "value=\"").empty()); // fewer than three characters after the name
    // Without a closing quote the value runs to the end of the text.
    EXPECT_EQ(ReadPresetAttribute("value", "value=\"7"), std::vector<KavriStr>{"7"});
    EXPECT_TRUE(ReadPresetAttribute("uid", "identifier=\"a\"").empty());
}
} // namespace
