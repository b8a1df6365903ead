#pragma once
// The records of a scene's render settings and projector components: plain data the description's
// reader fills and the writers read (RenderSettingsWriters.h: the JSON form, the reading and the
// stored layout). They are part of the game description (GameDescription.h), which includes them;
// the header includes no reader or writer, so the description never reaches one.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/MaterialRecords.h"

struct RenderSettingsDescription
{
    int32_t ambientMode = 0; // 0 skybox, 1 trilight, 3 flat
    float ambientSkyColor[4] = {0.212f, 0.227f, 0.259f, 1.0f};
    float ambientEquatorColor[4] = {0.114f, 0.125f, 0.133f, 1.0f};
    float ambientGroundColor[4] = {0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    int32_t fogMode = 3; // 1 linear, 2 exponential, 3 exponential squared
    float fogColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    std::string skybox; // the sky material as named; empty for none
    // The sky's diffuse light in the "skybox" mode, linear and in gamma space (27 floats: nine
    // coefficients of red, green, blue), baked from a six-sided sky (SkyAmbientProbe.h); zeros
    // otherwise.
    float ambientProbe[27] = {};
    float ambientProbeInGamma[27] = {};
};

struct ProjectorComponentDescription
{
    bool enabled = true;
    float nearClip = 0.1f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
    std::string material;             // as named; empty for none
    MaterialReference materialTarget; // where it is stored (path ID 0: none)
};
