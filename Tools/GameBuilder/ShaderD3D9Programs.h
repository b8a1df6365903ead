#pragma once
// What a game's shader carries for the Direct3D 9 device. A pass's programs reach that device
// as the "d3d9 " sub-programs of its shader text: vs_2_0/vs_3_0 assembly in "vp", ps_2_0/ps_3_0
// assembly in "fp", which the device assembles when the pass is loaded. The builder cannot make
// them from another device's programs (it runs no Direct3D 9 assembler), so it stores the text as
// written, refuses a "d3d9 " text that is not its stage's assembly, and, when no sub-shader runs
// on Direct3D 9, names the passes that have programs but none for it (that device then takes the
// shader's fallback).
#include <string>
#include <vector>

struct ShaderD3D9Programs
{
    // "sub-shader 1, pass 2" (with the pass's name when it has one), one per pass with programs
    // but no Direct3D 9 program for some stage; empty when some sub-shader has none such.
    std::vector<std::string> passesWithout;
    // The first "d3d9 " text that is not its stage's assembly, naming the pass and the stage;
    // empty when there is none.
    std::string fault;
};

ShaderD3D9Programs CheckShaderD3D9Programs(const std::string& text);
