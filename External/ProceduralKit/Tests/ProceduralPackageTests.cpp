/*
 * Checks that packages survive a round trip through bytes and that the reader refuses broken ones
 * with an exact message. Broken input is made in two ways: by spoiling a valid Package before
 * WritePackage, which writes it all the same, or by editing the written bytes. The first kind runs
 * through one parameterised test fed by a table of BadPackage cases; the second has tests of its
 * own for truncated, foreign, trailing and oversized data.
 */
#include <gtest/gtest.h>

#include "External/ProceduralKit/Tests/KitFixtures.h"

using namespace ProceduralKitTests;

namespace
{
// Writes the package, expects the reader to turn it down and returns the reader's message. If the
// read succeeds the expectation fails here and the caller compares whatever error holds.
std::string Refusal(const Package& package)
{
    std::vector<uint8_t> bytes = WritePackage(package);
    Package read;
    std::string error;
    EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), read, error));
    return error;
}

TEST(ProceduralPackage, ReadsBackWhatItWrote)
{
    Package package = TwoOutputPackage();
    package.builtOutputs.push_back({200, kFormatDXT5, 3, Straight(101)});
    std::vector<uint8_t> bytes = WritePackage(package);
    Package read;
    std::string error;
    ASSERT_TRUE(ReadPackage(bytes.data(), bytes.size(), read, error)) << error;
    // Writing the read package again and comparing bytes covers each field that is stored, without
    // a comparison operator for Package.
    EXPECT_EQ(WritePackage(read), bytes);
    EXPECT_EQ(read.inputs[2].name, "tint");
    EXPECT_EQ(read.nodes[0].bindings.size(), 4u);
    EXPECT_EQ(read.builtOutputs[0].channels.slots[3].outputUid, 101u);
}

// Cuts the package at each length from 4 bytes to one short of the whole. Wherever the cut falls,
// the message must be the same and no nodes may be left in the result.
TEST(ProceduralPackage, RefusesEveryTruncationWithOneMessage)
{
    std::vector<uint8_t> bytes = WritePackage(TwoOutputPackage());
    for (size_t size = 4; size < bytes.size(); ++size)
    {
        Package read;
        std::string error;
        EXPECT_FALSE(ReadPackage(bytes.data(), size, read, error));
        EXPECT_EQ(error, "Procedural package refused: it is truncated") << size;
        EXPECT_TRUE(read.nodes.empty());
    }
}

// One way to break the valid fixture package. The text in what also becomes part of the test's
// name, and message is the refusal without its common prefix.
struct BadPackage
{
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(Package&);
    const char* message;
};

class ProceduralPackageRefusal : public testing::TestWithParam<BadPackage>
{
};

// Starts from a fresh valid package and applies one change, so the message can only come from that
// change.
TEST_P(ProceduralPackageRefusal, NamesWhatIsWrong)
{
    Package package = TwoOutputPackage();
    GetParam().spoil(package);
    EXPECT_EQ(Refusal(package), std::string("Procedural package refused: ") + GetParam().message);
}

// The fixture has nodes 0 (constant) and 1 (gradient), so a node pushed by a case becomes node 2.
// An image node made by MakeNode names no input, which is why its message shows UID 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProceduralPackageRefusal,
    testing::Values(
        BadPackage{"cycle",
                   [](Package& p) {
                       // This node is 2 and reads 3; the next one is 3 and reads 2. No output
                       // reaches either of them, so the cycle check has to cover the whole graph
                       // and not just what the outputs use.
                       p.nodes.push_back(MakeNode(NodeKind::Blur, {1}, {3, kNoSource, kNoSource, kNoSource}));
                       p.nodes.push_back(MakeNode(NodeKind::Levels, {}, {2, kNoSource, kNoSource, kNoSource}));
                   },
                   "the graph has a cycle through node 2 (blur)"},
        BadPackage{"self loop", [](Package& p) { p.nodes[1].sources[0] = 1; },
                   "the graph has a cycle through node 1 (gradient)"},
        BadPackage{"oversized",
                   [](Package& p) {
                       // The values are exponents: 2^13 is 8192, one step above the limit of 4096,
                       // which is 2^12.
                       p.inputs[0].value = {13, 2, 0, 0};
                   },
                   "output size 2^13 x 2^2 is larger than 4096 x 4096"},
        BadPackage{"missing source", [](Package& p) { p.nodes[1].sources[1] = 9; },
                   "node 1 (gradient) reads the missing node 9"},
        BadPackage{"unknown kind", [](Package& p) { p.nodes[0].kind = NodeKind(99); },
                   "node 0 has the unknown kind 99"},
        BadPackage{"unbound input", [](Package& p) { p.nodes[0].bindings[0].inputUid = 77; },
                   "node 0 (constant) binds parameter 0 to no scalar input (UID 77)"},
        BadPackage{"image node without an image input",
                   [](Package& p) { p.nodes.push_back(MakeNode(NodeKind::ImageInput)); },
                   "node 2 (imageInput) shows no image input (UID 0)"},
        BadPackage{"duplicate input UID", [](Package& p) { p.inputs[1].uid = 1; }, "input UID 1 is declared twice"},
        BadPackage{"unknown input type", [](Package& p) { p.inputs[2].type = 6; },
                   "input \"tint\" has the unknown type 6"},
        BadPackage{"output of no node", [](Package& p) { p.outputs[0].node = 5; },
                   "output \"color\" names the missing node 5"},
        BadPackage{"built output of no channel",
                   [](Package& p) {
                       p.builtOutputs.push_back({200, 0, 0, Straight(999)});
                   },
                   "built output 200 takes a channel of no output"}),
    [](const testing::TestParamInfo<BadPackage>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "self loop"
        // becomes "self_loop". Two cases must not end up with the same name.
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ProceduralPackage, RefusesForeignAndTrailingBytes)
{
    std::vector<uint8_t> bytes = WritePackage(TwoOutputPackage());
    Package read;
    std::string error;
    // Spoils a copy, so bytes is still a valid package when the trailing byte is added to it
    // below.
    std::vector<uint8_t> foreign = bytes;
    foreign[0] = 'X';
    EXPECT_FALSE(ReadPackage(foreign.data(), foreign.size(), read, error));
    EXPECT_EQ(error, "Procedural package refused: not a procedural package");
    bytes.push_back(0);
    EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), read, error));
    EXPECT_EQ(error, "Procedural package refused: bytes follow its last output");
    EXPECT_FALSE(ReadPackage(nullptr, 0, read, error));
}

TEST(ProceduralPackage, RefusesHugeCountsBeforeReadingThem)
{
    std::vector<uint8_t> bytes = WritePackage(TwoOutputPackage());
    // The count is stored low byte first, so three bytes of 0xFF raise it to at least 16,777,215.
    // The data for so many nodes is not there, yet the expected message is about the limit and not
    // truncation: counts must be checked before the nodes are read.
    bytes[12] = 0xFF; // node count's low byte
    bytes[13] = 0xFF;
    bytes[14] = 0xFF;
    Package read;
    std::string error;
    EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), read, error));
    EXPECT_EQ(error, "Procedural package refused: it declares more inputs, nodes or outputs than a package may");
}
} // namespace
