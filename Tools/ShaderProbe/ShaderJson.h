#pragma once
// JSON forms of the shader language's token stream, parsed form and runtime form.
#include <nlohmann/json.hpp>
#include <vector>

struct ParsedShader;
struct ShaderToken;
class RuntimeShader;
class ShaderErrorList;

nlohmann::ordered_json TokensToJson(const std::vector<ShaderToken>& tokens);
nlohmann::ordered_json ParsedShaderToJson(const ParsedShader& shader);
nlohmann::ordered_json RuntimeShaderToJson(const RuntimeShader& shader);
nlohmann::ordered_json ErrorsToJson(const ShaderErrorList& errors);
