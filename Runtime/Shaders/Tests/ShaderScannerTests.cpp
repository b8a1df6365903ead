// The shader language's scanner: keywords in any case, the states that switch keyword sets,
// numbers, strings, comments, directives and the line counter.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderScanner.h"

namespace
{
// "NAME" or "NAME:value" per token, separated by blanks.
std::string DescribeShaderTokens(const std::string& text, ShaderErrorList& errors)
{
    // Expected strings are compared whole, so the value's form depends on the kind of token:
    // numbers print with %g, text tokens print their text, integer tokens print their integer, and
    // the rest print the bare name. A token's text may itself hold blanks, as in
    // "BRACKETED:_Bracket Name(1,2).x", so the result cannot be split back into tokens at blanks.
    std::string out;
    for (const ShaderToken& token : ScanShaderText(text.data(), text.size(), errors))
    {
        if (!out.empty())
            out += ' ';
        out += GetShaderTokenName(token.code);
        // NUMBER is tested by name before the two kinds below because its value sits in
        // token.number. %g keeps the expected text short: 0.5 prints as ":0.5" and 1.0 as ":1",
        // where std::to_string would pad both with zeros.
        if (GetShaderTokenName(token.code) == "NUMBER")
        {
            char number[32];
            std::snprintf(number, sizeof(number), ":%g", double(token.number));
            out += number;
        }
        else if (ShaderTokenHasText(token.code))
            out += ":" + token.text;
        else if (ShaderTokenHasInteger(token.code))
            out += ":" + std::to_string(token.integer);
    }
    return out;
}

// A text that must scan without any message, and the description its tokens must give.
struct ScannerCase
{
    // As a C string it ends at its first NUL, so a NUL inside a text needs its own test further
    // down.
    const char* text;
    // The value after the colon is the one the scanner chose for the word. ColorMask RGB gives 14
    // and ColorMask a gives 1, so the three colour bits are 8 + 4 + 2 and alpha is bit 1. A byte
    // without a token name appears as "character" and its signed value: 0xE9 is 233, and 233 - 256
    // = -23.
    const char* tokens;
};

class ShaderScannerTokens : public testing::TestWithParam<ScannerCase>
{
};

// The description has to be built first, because that scan is what fills the error list checked
// after it.
TEST_P(ShaderScannerTokens, MatchTheLanguage)
{
    ShaderErrorList errors;
    EXPECT_EQ(DescribeShaderTokens(GetParam().text, errors), GetParam().tokens) << GetParam().text;
    EXPECT_EQ(errors.Size(), 0u);
}

// Many cases pin where a keyword set starts and ends. In "ZTest LEqual Less" the first comparison
// ends the state, so Less is a plain ID, but Off does not end it and Less is still a CMPFUNC. One
// is TEXONE inside SetTexture braces and BLENDFACTOR:1 after them. "Previous Alpha" is one source
// with a single blank, and a source plus an ID with two. Numbers take a leading minus but neither
// a plus nor an exponent, so 1.5e3 splits into 1.5 and e3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderScannerTokens,
    testing::Values(
        ScannerCase{"SHADER shader Shader Shaders", "SHADER SHADER SHADER ID:Shaders"},
        ScannerCase{"Passes Colors", "ID:Passes ID:Colors"}, ScannerCase{"ColorMask 0", "COLORMASK:0 COLORMASKBITS:0"},
        ScannerCase{"ColorMask RGB ColorMask a", "COLORMASK:0 COLORMASKBITS:14 COLORMASK:0 COLORMASKBITS:1"},
        ScannerCase{"ColorMask [_Mask] 0", "COLORMASK:0 BRACKETED:_Mask COLORMASKBITS:0"},
        ScannerCase{"Blend SrcAlpha OneMinusSrcAlpha", "BLEND BLENDFACTOR:5 BLENDFACTOR:10"},
        ScannerCase{"Blend One ConstantColor", "BLEND BLENDFACTOR:1 BLENDFACTOR:1"},
        ScannerCase{"BlendOp RevSub, LogicalOrInverted", "BLENDOP BLENDOPVALUE:2 ',' BLENDOPVALUE:20"},
        ScannerCase{"ZTest LEqual Less", "ZTEST CMPFUNC:4 ID:Less"},
        ScannerCase{"ZTest Off Less", "ZTEST FALSE CMPFUNC:2"},
        ScannerCase{"AlphaTest Greater 0.5", "ALPHATEST CMPFUNC:5 NUMBER:0.5"},
        ScannerCase{"Cull Front Back", "CULL CULLMODE:1 CULLMODE:2"},
        ScannerCase{"SetTexture [_MainTex] { Combine texture * previous Double }",
                    "SETTEXTURE BRACKETED:_MainTex '{' COMBINE COMBINESRC:1 '*' COMBINESRC:0 DOUBLE '}'"},
        ScannerCase{"SetTexture [_T] { combine Previous Alpha, Previous  Alpha }",
                    "SETTEXTURE BRACKETED:_T '{' COMBINE COMBINESRC:4 ',' COMBINESRC:0 ID:Alpha '}'"},
        ScannerCase{"SetTexture [_T] { Combine One - Texture Lerp(Primary) Constant Quad } One",
                    "SETTEXTURE BRACKETED:_T '{' COMBINE TEXONE '-' COMBINESRC:1 LERP '(' COMBINESRC:3 ')' "
                    "COMBINESRC:2 QUAD '}' BLENDFACTOR:1"},
        ScannerCase{"SetTexture [_T] { TexGen CubeNormal Combine }",
                    "SETTEXTURE BRACKETED:_T '{' TEXGEN TEXGENMODE:0 COMBINE '}'"},
        ScannerCase{"Bind \"Vertex\", vertex", "BIND STRING:Vertex ',' CHANNEL:0"},
        ScannerCase{"Bind \"a\", texcoord5 Bind \"b\", ATTR15",
                    "BIND STRING:a ',' CHANNEL:9 BIND STRING:b ',' CHANNEL:27"},
        ScannerCase{"-.5 1.5e3 +1", "NUMBER:-0.5 NUMBER:1.5 ID:e3 '+' NUMBER:1"},
        ScannerCase{"- x 2D 2", "'-' ID:x TEXDIM:2 NUMBER:2"},
        ScannerCase{"Fog { Mode Exp2 Color (1,1,1,1) Range 0, 1 } Mode",
                    "FOG '{' MODE FOGMODE:3 COLOR '(' NUMBER:1 ',' NUMBER:1 ',' NUMBER:1 ',' NUMBER:1 ')' RANGE "
                    "NUMBER:0 ',' NUMBER:1 '}' ID:Mode"},
        ScannerCase{"Stencil { Ref 2 Comp NotEqual Pass IncrWrap ZFailBack Invert } Pass",
                    "STENCIL '{' REF NUMBER:2 COMP CMPFUNC:6 STENCILPASS STENCILOP:6 ZFAILBACK STENCILOP:5 '}' PASS"},
        ScannerCase{"ColorMaterial junk ( 1 AmbientAndDiffuse Emission", "COLORMATERIAL COLORMATERIALMODE:2 EMISSION"},
        ScannerCase{"/* a /* b */ c */ Pass", "PASS"},
        ScannerCase{"/* a **/ Pass // UsePass\nGrabPass", "PASS GRABPASS"},
        ScannerCase{"[_Bracket Name(1,2).x] [ x]", "BRACKETED:_Bracket Name(1,2).x '[' ID:x ']'"},
        ScannerCase{"#pragma #LINEx \"\"", "ID:#pragma ID:#LINEx STRING:"},
        ScannerCase{"Float Int Vector MatrixHalf ScalarShort Keywords",
                    "FLOAT FLOAT VECTOR MATRIXHALF SCALARSHORT KEYWORDS"},
        ScannerCase{"Pass { } \xE9 Pass", "PASS '{' '}' character -23"}, ScannerCase{"", ""}));

// A text and the line that its last token must report.
struct ScannerLineCase
{
    const char* text;
    int lastLine; // the line counter after the last token
};

class ShaderScannerLines : public testing::TestWithParam<ScannerLineCase>
{
};

// The texts mix line break styles, breaks inside strings and comments, and #LINE directives that
// overwrite the counter.
TEST_P(ShaderScannerLines, CountLineBreaksOnce)
{
    ShaderErrorList errors;
    std::string text = GetParam().text;
    std::vector<ShaderToken> tokens = ScanShaderText(text.data(), text.size(), errors);
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().line, GetParam().lastLine) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderScannerLines,
                         testing::Values(ScannerLineCase{"Pass", 1}, ScannerLineCase{"\n\nPass", 3},
                                         ScannerLineCase{"\r\n\n\r\rPass", 4}, ScannerLineCase{"\"a\nb\nc\"", 3},
                                         ScannerLineCase{"/*\r\n\r\n*/Pass", 3}, ScannerLineCase{"#LINE 40\nPass", 40},
                                         ScannerLineCase{"#LINE 40\r\nPass", 41}, ScannerLineCase{"#line\t7 Pass", 7},
                                         ScannerLineCase{"\n#LINE\nPass", 0},
                                         ScannerLineCase{"ColorMaterial\n\nEmission", 1},
                                         ScannerLineCase{"#warning look here\nPass", 1}));

// A text that must leave exactly one record, with the tokens that are still delivered beside it.
struct ScannerMessageCase
{
    const char* text;
    const char* message;
    int line;
    // True for a #warning that was read whole. An #error, a directive without its end and an open
    // comment are recorded as errors.
    bool warning;
    const char* tokens; // read before the scan ended
};

class ShaderScannerMessages : public testing::TestWithParam<ScannerMessageCase>
{
};

// A complete #warning or #error does not stop the scan, so the Pass after it is still read; an
// unterminated one ends it.
TEST_P(ShaderScannerMessages, AreRecordedWithTheirLine)
{
    ShaderErrorList errors;
    EXPECT_EQ(DescribeShaderTokens(GetParam().text, errors), GetParam().tokens);
    // Fatal, because the checks below index the first record.
    ASSERT_EQ(errors.Size(), 1u) << GetParam().text;
    EXPECT_EQ(errors.Records()[0].message, GetParam().message);
    EXPECT_EQ(errors.Records()[0].line, GetParam().line);
    EXPECT_EQ(errors.Records()[0].warning, GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderScannerMessages,
    testing::Values(ScannerMessageCase{"Pass\n#warning  look here \nPass", "look here ", 2, true, "PASS PASS"},
                    ScannerMessageCase{"#error broken\r\nPass", "broken", 1, false, "PASS"},
                    ScannerMessageCase{"Pass #warning\nPass", "Parse error: #warning not terminated", 1, false, "PASS"},
                    ScannerMessageCase{"#error at the end", "Parse error: #error not terminated", 1, false, ""},
                    ScannerMessageCase{"Pass /* open\n /* nested */\n",
                                       "Parse error: Block comment not closed (EOF in comment)", 3, false, "PASS"}));

TEST(ShaderScanner, StopsAtANulByte)
{
    const char text[] = "Pass\0Pass";
    ShaderErrorList errors;
    // sizeof counts the terminator, so 10 - 1 = 9 bytes are passed: four letters, the NUL and four
    // more letters. The given length reaches past the NUL, yet one token comes back, so the NUL
    // itself ends the scan.
    std::vector<ShaderToken> tokens = ScanShaderText(text, sizeof(text) - 1, errors);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(GetShaderTokenName(tokens[0].code), "PASS");
}
}
