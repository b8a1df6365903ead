#pragma once
// The rows the renderer components' field tables share, each declared once: every renderer's
// record derives from RendererDescription, and a kind's table takes the rows for its own record
// (kRendererEnabled<LineRendererDescription>, ...). The mesh, line, trail and billboard renderers
// name their sorting layer ("sortingLayer"), the sprite and skinned mesh renderers give its unique
// ID ("sortingLayerID"). "materials" is read by the kind's reader (the names are resolved against
// the game's materials), so it is a row without a member.
#include <cstdint>
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/RendererRecords.h"

inline constexpr FieldChoice kRendererCastShadowsModes[] = {{"off", 0}, {"on", 1}, {"twoSided", 2}, {"shadowsOnly", 3}};
inline constexpr FieldChoice kRendererReflectionProbeUsages[] = {
    {"off", 0}, {"blend", 1}, {"blendAndSkybox", 2}, {"simple", 3}};

template<class Renderer>
inline constexpr Field<Renderer> kRendererEnabled = MemberField<Renderer, bool>("enabled", "boolean", "starts enabled",
                                                                                &Renderer::enabled);
template<class Renderer>
inline constexpr Field<Renderer> kRendererCastShadows =
    ChoiceField<Renderer, int32_t>("castShadows", "one of \"off\", \"on\", \"twoSided\", \"shadowsOnly\"",
                                   "how it casts shadows", &Renderer::castShadows, kRendererCastShadowsModes);
template<class Renderer>
inline constexpr Field<Renderer> kRendererReceiveShadows = MemberField<Renderer, bool>("receiveShadows", "boolean",
                                                                                       "receives shadows",
                                                                                       &Renderer::receiveShadows);
template<class Renderer>
inline constexpr Field<Renderer> kRendererUseLightProbes = MemberField<Renderer, bool>("useLightProbes", "boolean",
                                                                                       "lit by light probes",
                                                                                       &Renderer::useLightProbes);
template<class Renderer>
inline constexpr Field<Renderer> kRendererReflectionProbes = ChoiceField<Renderer, int32_t>(
    "reflectionProbes", "one of \"off\", \"blend\", \"blendAndSkybox\", \"simple\"", "how reflection probes apply",
    &Renderer::reflectionProbeUsage, kRendererReflectionProbeUsages);
template<class Renderer>
inline constexpr Field<Renderer> kRendererSortingLayer = MemberField<Renderer, std::string>("sortingLayer", "string",
                                                                                            "sorting layer name",
                                                                                            &Renderer::sortingLayer);
template<class Renderer>
inline constexpr Field<Renderer> kRendererSortingLayerID = MemberField<Renderer, int32_t>("sortingLayerID", "integer",
                                                                                          "sorting layer's unique ID",
                                                                                          &Renderer::sortingLayerID,
                                                                                          INT32_MIN, INT32_MAX);
template<class Renderer>
inline constexpr Field<Renderer> kRendererSortingOrder = MemberField<Renderer, int16_t>(
    "sortingOrder", "integer", "order within the sorting layer", &Renderer::sortingOrder, -32768, 32767);
template<class Renderer>
inline constexpr Field<Renderer> kRendererMaterials = OwnField<Renderer>("materials", "array of strings",
                                                                         "material resource paths");
