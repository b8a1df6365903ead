#pragma once
// What one scan of a shader text keeps between tokens (internal to the scanner and parser):
// the line counter, the string arena the token texts are copied into, and where the scanner's
// own messages go. One context per scan, so scans on different threads share nothing.
#include <cstddef>
#include <memory>
#include <vector>
#include "Runtime/Foundation/Strings/WordUtilities.h"

class ShaderErrorList;

// Token texts live here until the parse ends; the parser copies what it keeps. Blocks of
// 32768 bytes; a text longer than a block gets a block of its own.
class ShaderStringArena
{
public:
    char* Copy(const char* text, size_t length);

private:
    std::vector<std::unique_ptr<char[]>> m_Blocks;
    std::vector<std::unique_ptr<char[]>> m_Large;
    size_t m_Used = 0;
    size_t m_Capacity = 0;
};

struct ShaderScanContext
{
    int line = 1;
    ShaderErrorList* errors = nullptr;
    ShaderStringArena arena;
    bool ended = false; // the scanner returned 0; later calls return 0 again
    int commentDepth = 0;
    int commentReturnState = 0;

    char* CopyString(const char* text, size_t length) { return arena.Copy(text, length); }
    // "#LINE" with optional blanks, digits and one consumed character: the line counter becomes
    // the digits' value (0 without digits).
    void SetLineFromDirective(const char* text);
    // "#warning" or "#error" (keywordLength characters), blanks, the message and the line break.
    // False (the scan ends) when there is no message.
    bool AddDirectiveMessage(const char* text, size_t keywordLength, bool warning);
    // Reports "Parse error: <message>" at the current line and ends the scan.
    int Fail(const char* message);
    void ReportParseError(const char* message);
};

// R 8, G 4, B 2, A 1 (either case); 0 adds nothing.
int ShaderColorMaskBits(const char* text);
int ShaderCountLineFeeds(const char* text, size_t length);
