/*
 * Builds the error shader from its text on the first call and returns the same shared object
 * afterwards; the error list is local and is dropped.
 */
#include "Runtime/Shaders/Language/ErrorShader.h"
#include <cstring>
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"

std::shared_ptr<const RuntimeShader> GetErrorShader()
{
    static const std::shared_ptr<const RuntimeShader> shader = [] {
        ShaderErrorList errors;
        const char* text = GetErrorShaderText();
        return std::shared_ptr<const RuntimeShader>(
            BuildShaderFromText(text, std::strlen(text), ShaderBuildTarget(), errors));
    }();
    return shader;
}
