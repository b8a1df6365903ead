#pragma once
// The layout keys text components share (GUIText and TextMesh): the names their anchor,
// alignment and font style are given by, and how the key reference shows them.
#include "Tools/GameBuilder/FieldTable.h"

inline constexpr FieldChoice kTextAnchors[] = {{"upperLeft", 0},  {"upperCenter", 1},  {"upperRight", 2},
                                               {"middleLeft", 3}, {"middleCenter", 4}, {"middleRight", 5},
                                               {"lowerLeft", 6},  {"lowerCenter", 7},  {"lowerRight", 8}};
inline constexpr const char* kTextAnchorType =
    "one of \"upperLeft\", \"upperCenter\", \"upperRight\", \"middleLeft\", \"middleCenter\", \"middleRight\", "
    "\"lowerLeft\", \"lowerCenter\", \"lowerRight\"";
inline constexpr FieldChoice kTextAlignments[] = {{"left", 0}, {"center", 1}, {"right", 2}};
inline constexpr const char* kTextAlignmentType = "one of \"left\", \"center\", \"right\"";
inline constexpr FieldChoice kFontStyles[] = {{"normal", 0}, {"bold", 1}, {"italic", 2}, {"boldAndItalic", 3}};
inline constexpr const char* kFontStyleType = "one of \"normal\", \"bold\", \"italic\", \"boldAndItalic\"";
