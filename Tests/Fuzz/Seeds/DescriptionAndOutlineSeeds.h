#pragma once
// Seeds of the game description target (the sample game's and the round-trip tests'
// descriptions, and small ones of every component kind) and of the sprite outline target (shapes
// with holes, islands and soft edges).
#include <cstddef>
#include <string>

typedef void (*DescriptionSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);

void WriteGameDescriptionSeeds(DescriptionSeedEmitter emit);
void WriteSpriteOutlineSeeds(DescriptionSeedEmitter emit);
