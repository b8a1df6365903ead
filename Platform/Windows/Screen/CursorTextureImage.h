#pragma once
// A texture as the cursor code takes it (CursorTexture, Cursors.h): its device ID, its instance
// ID and its pixels turned top to bottom, the way a game's texture becomes its cursor, whether a
// script sets it or the player settings name it as the default. Main thread only.
#include <cstdint>
#include <vector>
#include "Platform/Windows/Screen/Cursors.h"

class Texture2D;

// The texture's pixels go into storage (which must outlive the answer's use); pixels that cannot
// be read stay transparent.
CursorTexture MakeCursorTexture(const Texture2D& texture, std::vector<uint8_t>& storage);
