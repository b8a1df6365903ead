#pragma once
// Rect transforms, canvases, canvas groups and canvas renderers in a game description, with their
// stored layouts.
//
//   {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
//    "sizeDelta": [0, 0], "pivot": [0.5, 0.5], "position": [...], "rotation": [...], "scale": [...]}
//   {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "camera": "Main Camera", "planeDistance": 100,
//    "pixelPerfect": false, "sortingLayer": "UI", "sortingOrder": 0, "overrideSorting": false, ...}
//   {"type": "CanvasGroup", "alpha": 0.5, "interactable": true, "blocksRaycasts": true,
//    "ignoreParentGroups": false, "enabled": true}
//   {"type": "CanvasRenderer"}
//
// A "RectTransform" takes the place of the object's "Transform" (a game object has one of the
// two); its layout values are finite and its rotation is given as a Transform's. A canvas's
// "camera" names a game object of the scene with a Camera; "sortingLayer" names one of the game's
// sorting layers. A canvas renderer stores nothing of its own: scripts give it its vertices and
// material. Faults name the field.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/UIRecords.h"

class ObjectDataBuilder;
struct GameDescription;
struct GameObjectDescription;
struct SceneDescription;
struct SceneLayout;

// The layout keys of a "RectTransform" component (the pose keys are the Transform's).
void ReadRectLayout(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                    RectLayoutDescription& layout);
// What a RectTransform stores after a Transform's fields.
void WriteRectLayout(const RectLayoutDescription& layout, ObjectDataBuilder& out);

void ReadCanvasComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                         const GameDescription& game, CanvasDescription& canvas);
// Every canvas's camera names a game object of the scene that has a Camera.
void CheckCanvasCameras(const SceneDescription& scene);
void WriteCanvasComponent(const CanvasDescription& canvas, const SceneDescription& scene, const SceneLayout& layout,
                          int64_t gameObjectPathID, ObjectDataBuilder& out);

void ReadCanvasGroupComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              CanvasGroupDescription& group);
void WriteCanvasGroupComponent(const CanvasGroupDescription& group, int64_t gameObjectPathID, ObjectDataBuilder& out);

void ReadCanvasRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place);
void WriteCanvasRendererComponent(int64_t gameObjectPathID, ObjectDataBuilder& out);
