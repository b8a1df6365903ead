#pragma once
// The ps_1_1 assembly text of up to four texture-combiner stages, from their colour and alpha
// combiner words. Plain text: the device assembles it and caches one shader per distinct words.
#include <cstdint>
#include <string>

// Colour and alpha word of a pass without stages: replace with the primary colour, scale 1.
const uint32_t kD3D9DefaultCombinerWord = 0x01030000u;

// stageCount 0 stands for one default stage; stages beyond four are not generated.
std::string BuildTextureCombinerProgram(int stageCount, const uint32_t* colorWords, const uint32_t* alphaWords,
                                        bool hasVertexColor, bool addSpecular);
