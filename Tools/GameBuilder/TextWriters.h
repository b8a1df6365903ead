#pragma once
// Text mesh components: a text drawn in the scene by the object's MeshRenderer.
//   {"type": "TextMesh", "text": "Hello", "font": "Fonts/Sans", "characterSize": 0.1,
//    "anchor": "middleCenter", "alignment": "center", "offsetZ": 0, "lineSpacing": 1,
//    "tabSize": 4, "fontSize": 0, "fontStyle": "normal", "richText": true,
//    "color": [1, 1, 1, 1]}
// "font" is the resource path of one of the game's fonts; without it the player's default font
// draws the text. A font no entry of "fonts" has is a fault naming the scene, the object, the
// component and the field.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/TextRecords.h"

struct GameDescription;
class ObjectDataBuilder;

void ReadTextMeshComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                           const GameDescription& game, TextMeshDescription& textMesh);
void WriteTextMeshComponent(const GameDescription& game, const TextMeshDescription& textMesh, int64_t gameObjectPathID,
                            int32_t resourcesFileIndex, ObjectDataBuilder& out);
