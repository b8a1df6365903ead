/*
 * Emits seeds of two shapes for one target: short marked-up texts stored as a mode byte and UTF-16
 * units, and the start of a font file behind a zero byte. The texts come first and need nothing
 * from the machine; the font seed is left out where the font table has no matching entry.
 */
#include "Tests/Fuzz/Seeds/TextSeeds.h"
#include <fstream>
#include <iterator>
#include <vector>
#include "Runtime/Text/FontFaces.h"

namespace
{
void EmitTextSeed(TextSeedEmitter emit, const std::string& name, uint8_t mode, const std::u16string& text)
{
    std::string input(1, static_cast<char>(mode));
    for (char16_t unit : text)
    {
        // Low byte first whatever the host's order: U+4E00 is stored as 00 4E.
        input.push_back(static_cast<char>(unit & 0xff));
        input.push_back(static_cast<char>(unit >> 8));
    }
    emit("FontAndRichTextFuzzer", name, input.data(), input.size());
}
}

// Texts with every tag, nested and broken, under rich text and wrapping; and the head of an
// installed font file (the target's inputs are at most 64 KB).
void WriteTextSeeds(TextSeedEmitter emit)
{
    EmitTextSeed(emit, "tags", 0x03, u"<b>bold <i>both</i></b> <color=#ff000080>red</color> <size=30>big</size>");
    EmitTextSeed(emit, "quad", 0x13,
                 u"a<quad material=1 size=32 x=0.5 y=0 width=0.5 height=1>b<material=2>c</material>");
    EmitTextSeed(emit, "broken", 0x53, u"<b><i>a</b></i> <color=nosuch>x</color> <x> <size='20'>y</size> <");
    EmitTextSeed(emit, "wrap", 0x35, u"The quick brown fox\tjumps over\nthe lazy dog \u4e00\u00e9");
    const InstalledFontTable& table = GetInstalledFontTable();
    auto found = table.find(FontRef{"DejaVu Sans", 0});
    if (found == table.end())
        return;
    std::ifstream file(found->second.path, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
    // Only ever shortens the file; with the mode byte the seed is at most 65001 bytes.
    bytes.resize(std::min<size_t>(bytes.size(), 65000));
    bytes.insert(bytes.begin(), '\0');
    emit("FontAndRichTextFuzzer", "font-head", bytes.data(), bytes.size());
}
