#pragma once
// The built-in error shader: magenta on every renderer, drawn in place of a shader that failed
// to build or is not supported. Built once, on first use, from Builtin/Internal-ErrorShader.shader,
// whose text is compiled in at configure time (Language/ErrorShaderText.cpp.in); never null.
#include <memory>

class RuntimeShader;

std::shared_ptr<const RuntimeShader> GetErrorShader();
// The error shader's text.
const char* GetErrorShaderText();
