#pragma once
// The build driver: shader text -> parsed shader -> runtime shader. A parse leaves its problems
// in the error list with their lines; a text with errors gives no runtime shader (callers draw
// with the error shader instead). Builds share no state, so several may run at once on
// different threads (property names, keywords and tags are interned under locks).
//
// The scanner (Language/ShaderLexer.l, flex) and the grammar (Language/ShaderParser.y, bison)
// are generated at build time into the build folder (<build>/Runtime/Shaders/Language). The
// scanner is reentrant and the parser pure: a parse keeps everything in its own context.
// Property names and keywords are interned under a lock of the parser's own (other code still
// interns them on the main thread only), tags under the tag registry's lock.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"

class RuntimeShader;

// (shader name, found) pairs of the shaders a build looked up by name.
using ShaderDependencyList = std::vector<std::pair<std::string, bool>>;

// Skips a leading UTF-8 signature. Null after a syntax error or an exhausted parser stack.
std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, const ShaderBuildTarget& target,
                                              ShaderErrorList& errors);

// Clears the list's parse records, parses, and when nothing went wrong makes the runtime
// shader; the parsed shader is handed back in parsedOut (null when the parse failed).
std::shared_ptr<RuntimeShader> BuildShaderFromText(const char* text, size_t length, const ShaderBuildTarget& target,
                                                   ShaderErrorList& errors,
                                                   std::unique_ptr<ParsedShader>* parsedOut = nullptr,
                                                   ShaderDependencyList* dependencies = nullptr);

std::shared_ptr<RuntimeShader> CreateRuntimeShader(const ParsedShader& parsed, const ShaderBuildTarget& target,
                                                   ShaderErrorList& errors, ShaderDependencyList* dependencies);

// Whether a sub-program's platform string names the target's renderer (null matches all).
bool PlatformStringMatches(const ShaderBuildTarget& target, const char* platform);
