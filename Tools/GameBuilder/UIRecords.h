#pragma once
// The records of rect transforms' layouts, canvases, canvas groups and canvas renderers: plain
// data the description's reader fills and the writers read (UIWriters.h: the JSON form, the
// reading and the stored layout). They are part of the game description (GameDescription.h),
// which includes them; the header includes no reader or writer.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"

// What a RectTransform stores beyond a Transform's pose.
struct RectLayoutDescription
{
    float anchorMin[2] = {0.5f, 0.5f};
    float anchorMax[2] = {0.5f, 0.5f};
    float anchoredPosition[2] = {0, 0};
    float sizeDelta[2] = {100, 100};
    float pivot[2] = {0.5f, 0.5f};
};

struct CanvasDescription
{
    bool enabled = true;
    int32_t renderMode = 2; // 0 screen-space overlay, 1 screen-space camera, 2 world space
    std::string camera;     // the game object whose Camera a screen-space camera canvas uses
    float planeDistance = 100;
    bool pixelPerfect = false;
    bool receivesEvents = true;
    bool overrideSorting = false;
    bool overridePixelPerfect = false;
    std::string sortingLayer; // a sorting layer's name, empty for the default
    int32_t sortingLayerID = 0;
    int16_t sortingOrder = 0;
    DescriptionReading::Place place; // for faults found when the scene is written
};

struct CanvasGroupDescription
{
    bool enabled = true;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};
