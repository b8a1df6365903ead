#pragma once
// Shader tag names and values ("Queue", "Transparent", "LightMode", ...) interned to small
// integers. Names and values share one registry; texts that differ only in ASCII case are the
// same tag. IDs count up from 0 in the order of first use. The registry is locked, so parses on
// different threads may intern at the same time.
#include <string>

int GetShaderTagID(const char* text);
// "<unknown tag>" for an ID never given.
std::string GetShaderTagName(int id);
// Forgets every tag (shutdown); interning starts again at 0.
void ClearShaderTags();
