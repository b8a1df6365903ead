#pragma once
// The legacy GUI layer and its screen-space elements:
//   {"type": "GUILayer", "enabled": true}                 (on a camera: it draws the elements)
//   {"type": "GUIText", "text": "Score: 0", "font": "Fonts/Sans", "anchor": "upperLeft",
//    "alignment": "left", "pixelOffset": [8, -8], "lineSpacing": 1, "tabSize": 4, "fontSize": 0,
//    "fontStyle": "normal", "richText": true, "pixelCorrect": true, "color": [1, 1, 1, 1],
//    "enabled": true}
//   {"type": "GUITexture", "texture": "Textures/Badge", "color": [0.5, 0.5, 0.5, 0.5],
//    "pixelInset": [-32, -32, 64, 64], "border": [0, 0, 0, 0], "enabled": true}
// The game object's position places an element in viewport units (0 to 1). "font" names one of
// the game's fonts (none: the player's default font), "texture" one of its textures; "border" is
// left, right, top and bottom in pixels. Every fault names the scene, the object, the component
// and the field.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GUIElementRecords.h"

struct GameDescription;
class ObjectDataBuilder;

bool ReadGUILayerComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place);
void WriteGUILayerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out);
void ReadGUITextComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                          const GameDescription& game, GUITextDescription& text);
void WriteGUITextComponent(const GameDescription& game, const GUITextDescription& text, int64_t gameObjectPathID,
                           int32_t resourcesFileIndex, ObjectDataBuilder& out);
void ReadGUITextureComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                             const GameDescription& game, GUITextureDescription& texture);
void WriteGUITextureComponent(const GameDescription& game, const GUITextureDescription& texture,
                              int64_t gameObjectPathID, int32_t resourcesFileIndex, ObjectDataBuilder& out);
