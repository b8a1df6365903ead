#pragma once
// Direct3D 11 shader bytecode as shader passes carry it and as the device inspects it: the text
// form of a program (a profile tag, then two letters 'a'-'p' per byte), the checksum of a DXBC
// container, and the vertex input signature cut out of a container.
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a program text for a device of the given feature-level index (0 = 9.1 ... 5 = 11.0):
// the tag ("s_dx11", "s_4_0", "s_5_0" from 10.0; "s_4_0_level_9_1" and "s_4_0_level_9_3" below)
// after the first letter is skipped with its separator, every character of code 96 or lower
// between byte pairs is skipped. Answers the shader model: 0 for level 9.1 profiles and tags the
// level does not know (then nothing is skipped), 2 for level 9.3, 4 or 5.
int DecodeProgramBytecode(const char* text, int featureLevelIndex, std::vector<uint8_t>& bytes);

// The 16-byte checksum a DXBC container holds in its bytes 4 to 19, computed over its bytes 20 to
// the end: MD5's compression with a final block of its own.
void ComputeDXBCChecksum(const uint8_t* data, size_t size, uint8_t checksum[16]);

// The vertex input signature of a shader as a container of its own: "DXBC", the checksum,
// version 1, the total size, one chunk at offset 36, the "ISGN" chunk copied whole. False (and
// `container` empty) when the bytecode is no container or has no "ISGN" chunk.
bool ExtractInputSignatureContainer(const uint8_t* bytecode, size_t size, std::vector<uint8_t>& container);
