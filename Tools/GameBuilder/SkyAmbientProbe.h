#pragma once
// The ambient light a scene in the "skybox" ambient mode is lit by: the spherical harmonics of
// its six-sided sky ("Kavri/Skybox 6 Sided"), baked by the builder as the render settings'
// ambient probe (the player evaluates the stored probe per object; it projects the sky itself
// only when the sky changes at run time).
//
// Each face counts as its texture's mean colour (white without one) times the material's _Tint,
// doubled, as the sky shader draws it, over the face's solid angle. The probe holds the
// diffuse light of that sky (its irradiance over pi, truncated to the nine coefficients), so a
// sky of one colour gives exactly that colour in every direction. The gamma probe is made from
// the colours as they are, the linear one from their linear values.
#include <string>
#include "Tools/GameBuilder/GameDescription.h"

// The probes of every scene whose render settings ask for the sky's ambient light and name a
// six-sided sky material of the game (after the textures' files are read); others keep zeros.
// False with a one-line error naming the place when a face's texture has no colour to average
// (a compressed, half, float or alpha-only format).
bool BakeSkyAmbientProbes(const std::string& descriptionPath, GameDescription& game, std::string& error);
