#pragma once
// The shader language's token stream, for tools and tests: every token the parser would read,
// with the line it ends on and its value.
#include <cstddef>
#include <string>
#include <vector>

class ShaderErrorList;

struct ShaderToken
{
    int code = 0;     // 258-359 named tokens, otherwise the character (signed byte)
    int line = 0;     // the line counter after the token
    int integer = 0;  // value of the integer-valued tokens
    float number = 0; // value of NUMBER
    std::string text; // value of ID, STRING and BRACKETED
};

// Tokens up to the end of input or the first token of 0 or below (which the parser takes as
// the end; a negative one is included). The scanner's own errors go to the list.
std::vector<ShaderToken> ScanShaderText(const char* text, size_t length, ShaderErrorList& errors);

// "SHADER", "NUMBER", ... for named tokens, "'{'" for characters.
std::string GetShaderTokenName(int code);
// Whether the token carries an integer, a number or a text.
bool ShaderTokenHasInteger(int code);
bool ShaderTokenHasText(int code);
