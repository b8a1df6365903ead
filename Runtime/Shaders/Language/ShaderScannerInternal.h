#pragma once
// The generated scanner's entry points and a scope that owns one scanner over one text.
#include <cstddef>
#include "Runtime/Shaders/Language/ShaderParseContext.h"
#include "ShaderParser.h"

#ifndef YY_TYPEDEF_YY_SCANNER_T
#define YY_TYPEDEF_YY_SCANNER_T
typedef void* yyscan_t;
#endif
struct yy_buffer_state;
int ShaderLangScanlex_init_extra(ShaderScanContext* context, yyscan_t* scanner);
int ShaderLangScanlex_destroy(yyscan_t scanner);
yy_buffer_state* ShaderLangScan_scan_bytes(const char* bytes, int length, yyscan_t scanner);
ShaderScanContext* ShaderLangScanget_extra(yyscan_t scanner);
int ShaderLangScanlex(SHADERLANGSTYPE* value, yyscan_t scanner);
int ShaderLanglex(SHADERLANGSTYPE* value, yyscan_t scanner);
int ShaderLangparse(ShaderParseContext* ctx, yyscan_t scanner);

// Copies the text (up to a NUL) and scans it; the context keeps the line and the strings.
class ShaderScanner
{
public:
    ShaderScanner(ShaderScanContext& context, const char* text, size_t length);
    ~ShaderScanner();
    ShaderScanner(const ShaderScanner&) = delete;
    ShaderScanner& operator=(const ShaderScanner&) = delete;

    // The next token code (0 at the end, and from then on).
    int Next(SHADERLANGSTYPE* value);
    yyscan_t Handle() const { return m_Scanner; }

private:
    yyscan_t m_Scanner = nullptr;
};
