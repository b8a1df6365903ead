/*
 * Wraps the generated flex scanner and turns shader text into tokens. A ShaderScanner owns one
 * flex instance over a copy of the text, while the ShaderScanContext attached to it holds the line
 * counter, the token strings and the ended flag. Each token is fetched through ShaderLanglex,
 * which makes the end of input permanent. ScanShaderText drives this loop for callers who want the
 * whole token list, and uses the code tests at the end to decide which member of the scanner's
 * value to read. The context must outlive the scanner that refers to it.
 */
#include "Runtime/Shaders/Language/ShaderScanner.h"
#include <climits>
#include <cstring>
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderScannerInternal.h"
#include "ShaderParser.h"

namespace
{
// Indexed by token code minus SHADER, so the entries must stand in the same order as the token
// codes.
const char* const kShaderTokenNames[] = {"SHADER",
                                         "PASS",
                                         "USEPASS",
                                         "GRABPASS",
                                         "MATRIX",
                                         "MATRIXHALF",
                                         "ZTEST",
                                         "ALPHATEST",
                                         "CULL",
                                         "BLEND",
                                         "BLENDOP",
                                         "COLORMASK",
                                         "SEPARATESPECULAR",
                                         "COMBINE",
                                         "TEXONE",
                                         "LERP",
                                         "DOT3",
                                         "DOT3RGBA",
                                         "SETTEXTURE",
                                         "SUBSHADER",
                                         "TEXGEN",
                                         "LIGHTMAPMODE",
                                         "COLOR",
                                         "CONSTANTCOLOR",
                                         "LIGHTING",
                                         "ALPHATOMASK",
                                         "MATERIAL",
                                         "AMBIENT",
                                         "DIFFUSE",
                                         "SPECULAR",
                                         "EMISSION",
                                         "SHININESS",
                                         "PROPERTIES",
                                         "FLOAT",
                                         "RANGE",
                                         "VECTOR",
                                         "COLORMATERIAL",
                                         "ZWRITE",
                                         "QUAD",
                                         "DOUBLE",
                                         "BINDCHANNELS",
                                         "BIND",
                                         "TAGS",
                                         "FOG",
                                         "OFFSET",
                                         "NAME",
                                         "KEYWORDS",
                                         "PROGRAM",
                                         "CATEGORY",
                                         "FALLBACK",
                                         "DEPENDENCY",
                                         "LOD",
                                         "SUBPROGRAM",
                                         "CUSTOMEDITOR",
                                         "GPUPROGRAMID",
                                         "CONSTBUFFER",
                                         "BINDCB",
                                         "SETBUFFER",
                                         "VECTORINT",
                                         "SCALARINT",
                                         "VECTORBOOL",
                                         "SCALARBOOL",
                                         "VECTORHALF",
                                         "SCALARHALF",
                                         "VECTORSHORT",
                                         "SCALARSHORT",
                                         "DENSITY",
                                         "MODE",
                                         "TRUE",
                                         "FALSE",
                                         "STENCIL",
                                         "REF",
                                         "READMASK",
                                         "WRITEMASK",
                                         "COMP",
                                         "STENCILPASS",
                                         "FAIL",
                                         "ZFAIL",
                                         "COMPFRONT",
                                         "PASSFRONT",
                                         "FAILFRONT",
                                         "ZFAILFRONT",
                                         "COMPBACK",
                                         "PASSBACK",
                                         "FAILBACK",
                                         "ZFAILBACK",
                                         "ID",
                                         "STRING",
                                         "BRACKETED",
                                         "NUMBER",
                                         "CULLMODE",
                                         "BLENDFACTOR",
                                         "BLENDOPVALUE",
                                         "CMPFUNC",
                                         "TEXGENMODE",
                                         "COLORMASKBITS",
                                         "CHANNEL",
                                         "FOGMODE",
                                         "COMBINESRC",
                                         "TEXDIM",
                                         "COLORMATERIALMODE",
                                         "STENCILOP"};
// This catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kShaderTokenNames) / sizeof(kShaderTokenNames[0]) == STENCILOP - SHADER + 1,
              "one name per named token");
}

ShaderScanner::ShaderScanner(ShaderScanContext& context, const char* text, size_t length)
{
    // An empty text replaces null, and the length search below then stops at its terminator
    // whatever length was passed.
    if (!text)
        text = "";
    // A NUL ends the text; flex takes an int length.
    size_t used = strnlen(text, length);
    // Flex allocates two more bytes than the text for its end markers, so two are kept free to
    // stop that sum from overflowing an int. Longer text is cut.
    if (used > size_t(INT_MAX) - 2)
        used = size_t(INT_MAX) - 2;
    // The context is attached before any scanning, since ShaderLanglex gets it back from the
    // handle. The scan_bytes call copies the text, so the caller's buffer may go away afterwards.
    ShaderLangScanlex_init_extra(&context, &m_Scanner);
    ShaderLangScan_scan_bytes(text, int(used), m_Scanner);
}

// Destroying the flex instance also frees its copy of the text; copying a ShaderScanner is
// disabled so this happens once.
ShaderScanner::~ShaderScanner() { ShaderLangScanlex_destroy(m_Scanner); }

int ShaderScanner::Next(SHADERLANGSTYPE* value) { return ShaderLanglex(value, m_Scanner); }

// The flag is tested before flex runs, so a scan ended by Fail or by the end of input is not
// resumed. Only a code of 0 sets it here; a negative code does not.
int ShaderLanglex(SHADERLANGSTYPE* value, yyscan_t scanner)
{
    ShaderScanContext* context = ShaderLangScanget_extra(scanner);
    if (context->ended)
        return 0;
    int code = ShaderLangScanlex(value, scanner);
    if (code == 0)
        context->ended = true;
    return code;
}

std::vector<ShaderToken> ScanShaderText(const char* text, size_t length, ShaderErrorList& errors)
{
    // The context is declared before the scanner and so destroyed after it. Its arena is freed on
    // return, which is why token texts are copied into std::string members.
    ShaderScanContext context;
    context.errors = &errors;
    ShaderScanner scanner(context, text, length);
    std::vector<ShaderToken> tokens;
    for (;;)
    {
        SHADERLANGSTYPE value;
        // Clearing the value gives defined contents even for tokens for which the scanner sets
        // nothing.
        std::memset(&value, 0, sizeof(value));
        int code = scanner.Next(&value);
        if (code == 0)
            break;
        ShaderToken token;
        token.code = code;
        // Read after the token was scanned, so a token that spans several lines carries its last
        // line.
        token.line = context.line;
        // The value is a union, so the code decides which member may be read. Tokens without a
        // value, such as braces, keep the defaults.
        if (code == NUMBER)
            token.number = value.f;
        else if (ShaderTokenHasText(code))
            token.text = value.s;
        else if (ShaderTokenHasInteger(code))
            token.integer = value.i;
        tokens.push_back(std::move(token));
        // A byte of 128 or more becomes a negative code when char is signed: 0xC3 is -61. It is
        // stored first and then ends the list, whereas a 0 is not stored.
        if (code < 0)
            break;
    }
    return tokens;
}

std::string GetShaderTokenName(int code)
{
    if (code >= SHADER && code <= STENCILOP)
        return kShaderTokenNames[code - SHADER];
    // Covers the printable characters without the blank: 123 gives '{' in quotes, while 32 or a
    // negative code is written as a number, such as "character 32".
    if (code > 32 && code < 127)
        return std::string("'") + char(code) + "'";
    return "character " + std::to_string(code);
}

// Relies on the value tokens from CULLMODE to STENCILOP having consecutive codes at the end of the
// list. COLORMASK lies outside that run and is tested by itself. A new integer token must be
// placed inside the run or added here.
bool ShaderTokenHasInteger(int code) { return code == COLORMASK || (code >= CULLMODE && code <= STENCILOP); }

// NUMBER belongs to neither group, as its value is a float and ScanShaderText handles it first.
bool ShaderTokenHasText(int code) { return code == ID || code == STRING || code == BRACKETED; }
