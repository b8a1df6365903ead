/*
 * Turns packed colour and alpha combiner words into ps_1_1 assembly text. A word is decoded into
 * operands, an operation and a scale, then written as an instruction line plus the constant copies
 * that have to run before it. Stages chain through r0: one stage writes it and the next can read
 * it as its previous result. The lines are collected first and joined afterwards, because a later
 * stage can still add a clamp to the line of the stage before it.
 */
#include "Runtime/GfxDeviceD3D9/D3D9TextureCombinerProgram.h"
#include <vector>

namespace
{
enum CombinerSource
{
    kSourcePrevious = 0,
    kSourceTexture = 1,
    kSourceConstant = 2,
    kSourcePrimary = 3
};

enum CombinerOperation
{
    kOpReplace = 0,
    kOpModulate = 1,
    kOpAdd = 2,
    kOpSubtract = 4,
    kOpDot3 = 6,
    kOpDot3Alpha = 7,
    kOpLerp = 100, // three-argument kinds, kept apart from the two-argument numbers
    kOpMultiplyAdd = 101,
    kOpNone = 102
};

struct Operand
{
    int source;
    int modifier; // 0 none, 1 alpha, 2 one minus, 3 one minus alpha
};

struct DecodedWord
{
    // factor is the third argument; only three-argument words carry it.
    Operand a, b, factor;
    int operation;
    int scale;
};

// Both word forms keep a in bits 16-23, b in bits 0-7 and the scale in bits 24-31. For example
// 0x01030000 gives a source 3, b source 0, operation 0 and scale 1: a replace with the primary
// colour.
DecodedWord Decode(uint32_t word)
{
    DecodedWord d;
    d.a = Operand{int((word >> 16) & 3), int((word >> 18) & 0x3F)};
    d.b = Operand{int(word & 3), int((word >> 2) & 0x3F)};
    d.scale = int((word >> 24) & 0xFF);
    d.factor = Operand{kSourcePrevious, 0};
    // Bit 15 marks a three-argument word. Bits 8-14, otherwise one operation number, then hold the
    // factor source (8-9), its modifier (11-12) and the kind (13-14).
    if (word & 0x8000u)
    {
        const int kind = int((word >> 13) & 3);
        d.operation = kind == 0 ? kOpLerp : (kind == 1 ? kOpMultiplyAdd : kOpNone);
        // Factor modifier: 0 alpha, 1 one minus alpha.
        d.factor = Operand{int((word >> 8) & 3), ((word >> 11) & 3) == 1 ? 3 : 1};
    }
    else
        d.operation = int((word >> 8) & 0x7F);
    return d;
}

struct StageText
{
    // Copies into r1; they must come before line, which reads r1.
    std::string pre;
    std::string line; // empty when the operation writes no instruction
};

std::string SourceRegister(int source, int stage, bool hasVertexColor)
{
    // c0 to c3 belong to the stages, so the primary colour constant takes c4.
    const char* primary = hasVertexColor ? "v0" : "c4";
    switch (source)
    {
        // Stage 0 has no earlier result and reads the primary colour instead.
        case kSourcePrevious: return stage > 0 ? "r0" : primary;
        case kSourceTexture: return "t" + std::to_string(stage);
        case kSourceConstant: return "c" + std::to_string(stage);
        default: return primary;
    }
}

// The operand's text, with the pre-instruction that copies a constant into r1 where ps_1_1
// cannot take the constant as it is.
std::string OperandText(const Operand& operand, int stage, bool hasVertexColor, bool alphaPass, bool dot3,
                        std::string& pre)
{
    const bool oneMinus = operand.modifier == 2 || operand.modifier == 3;
    const std::string suffix = (!alphaPass && (operand.modifier == 1 || operand.modifier == 3)) ? ".a" : "";
    const std::string reg = SourceRegister(operand.source, stage, hasVertexColor);
    const std::string text = (oneMinus ? "1-" : "") + reg + suffix;
    const std::string copy = alphaPass ? "+mov_sat r1.a, c" : "mov_sat r1.rgb, c";
    // In the colour pass 1-c0 queues "mov_sat r1.rgb, c0" and becomes 1-r1. The primary colour in
    // c4 takes the same path.
    if (text.compare(0, 3, "1-c") == 0)
    {
        pre += copy + text.substr(3) + "\n";
        return "1-r1" + suffix;
    }
    // One-minus constants have returned above, so a leading c is a plain constant here.
    if (dot3 && text[0] == 'c')
    {
        pre += copy + text.substr(1) + "\n";
        return "r1" + suffix;
    }
    return text;
}

StageText Instruction(uint32_t word, int stage, bool hasVertexColor, bool alphaPass)
{
    const DecodedWord d = Decode(word);
    StageText out;
    const bool dot3 = d.operation == kOpDot3 || d.operation == kOpDot3Alpha;
    const std::string a = OperandText(d.a, stage, hasVertexColor, alphaPass, dot3, out.pre);
    const std::string b = OperandText(d.b, stage, hasVertexColor, alphaPass, dot3, out.pre);
    const std::string f = OperandText(d.factor, stage, hasVertexColor, alphaPass, dot3, out.pre);
    // Scales other than 2 and 4 add no suffix, which means a factor of 1.
    const char* scale = d.scale == 4 ? "_x4" : (d.scale == 2 ? "_x2" : "");
    std::string destination = std::string(scale) + (alphaPass ? " r0.a" : " r0.rgb");
    if (d.operation == kOpDot3Alpha)
        destination = std::string(scale) + " r0";
    // The plus sign pairs the alpha instruction with the colour instruction before it.
    const std::string start = alphaPass ? "+" : "";
    switch (d.operation)
    {
        case kOpReplace: out.line = start + "mov" + destination + ", " + a; break;
        case kOpModulate: out.line = start + "mul" + destination + ", " + a + ", " + b; break;
        case kOpAdd: out.line = start + "add" + destination + ", " + a + ", " + b; break;
        case kOpSubtract: out.line = start + "sub" + destination + ", " + a + ", " + b; break;
        case kOpLerp: out.line = start + "lrp" + destination + ", " + f + ", " + a + ", " + b; break;
        case kOpMultiplyAdd: out.line = start + "mad" + destination + ", " + a + ", " + f + ", " + b; break;
        case kOpDot3:
        case kOpDot3Alpha:
            // A dot product runs in the colour pipe only; with alpha it fills all four channels.
            if (!alphaPass)
                out.line = "dp3" + destination + ", " + a + ", " + b;
            break;
        // Operations without a case leave the line empty, so this pass writes nothing to r0.
        default: break;
    }
    if (!out.line.empty())
        out.line += "\n";
    return out;
}

bool LerpsByPrevious(uint32_t word)
{
    const DecodedWord d = Decode(word);
    return d.operation == kOpLerp && d.factor.source == kSourcePrevious;
}

void Saturate(std::string& line)
{
    // The first space ends the mnemonic: "mul_x2 r0.rgb" becomes "mul_x2_sat r0.rgb". An empty
    // line has no space and stays empty.
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.find("_sat") == std::string::npos)
        line.insert(space, "_sat");
}
}

std::string BuildTextureCombinerProgram(int stageCount, const uint32_t* colorWords, const uint32_t* alphaWords,
                                        bool hasVertexColor, bool addSpecular)
{
    const uint32_t defaultWord = kD3D9DefaultCombinerWord;
    if (stageCount <= 0)
    {
        // The caller's arrays are not read in this case, so they may be null.
        stageCount = 1;
        colorWords = alphaWords = &defaultWord;
    }
    // ps_1_1 has four texture registers, t0 to t3.
    if (stageCount > 4)
        stageCount = 4;
    std::string text = "ps_1_1\n";
    // ps_1_1 wants its texture instructions ahead of the arithmetic ones, so they are written for
    // all stages first.
    for (int stage = 0; stage < stageCount; ++stage)
        text += "tex t" + std::to_string(stage) + "\n";
    std::vector<StageText> colors, alphas;
    for (int stage = 0; stage < stageCount; ++stage)
    {
        colors.push_back(Instruction(colorWords[stage], stage, hasVertexColor, false));
        alphas.push_back(Instruction(alphaWords[stage], stage, hasVertexColor, true));
        // A lerp by the previous result needs that result clamped to 0..1.
        if (stage > 0 && LerpsByPrevious(colorWords[stage]))
            Saturate(colors[stage - 1].line);
        if (stage > 0 && LerpsByPrevious(alphaWords[stage]))
            Saturate(alphas[stage - 1].line);
    }
    for (int stage = 0; stage < stageCount; ++stage)
        text += colors[stage].pre + alphas[stage].pre + colors[stage].line + alphas[stage].line;
    // ps_1_1 outputs r0, so this comes last; it changes the colour and keeps the alpha.
    if (addSpecular)
        text += "add r0.rgb, r0, v1";
    return text;
}
