// Collects a directional light's shadow into a screen-sized texture: each pixel's position is
// rebuilt from the camera's depth texture and looked up in the light's cascaded shadow map
// (compared in the sampler). The result is 1 where lit, the light's shadow strength below 1
// where shadowed, fading to 1 towards the shadow distance. The render loops draw it over a
// full-screen quad whose normals are the camera-space rays to the far plane. The first
// sub-shader reads the map once a pixel (hard shadows); the second, tagged "ShadowmapFilter" =
// "PCF_5x5", averages a 5 x 5 grid of taps for soft shadows and is chosen for soft lights on
// devices that allow them. Both share their body (CollectShadows.glslinc).
Shader "Hidden/Internal-PrePassCollectShadows" {
    Properties {
        _ShadowMapTexture ("", any) = "" {}
    }
    SubShader {
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" } "!!GLSL
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLSL
#define SHADOWS_SPLIT_SPHERES
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLES
#define SHADOWS_SPLIT_SPHERES
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLES3
#version 300 es
#define SHADOWS_SPLIT_SPHERES
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
            }
        }
    }
    SubShader {
        Tags { "ShadowmapFilter" = "PCF_5x5" }
        Pass {
            ZWrite Off
            ZTest Always
            Cull Off
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" } "!!GLSL
#define PCF_5X5
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } "!!GLES
#define PCF_5X5
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#define PCF_5X5
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
                SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLSL
#define PCF_5X5
#define SHADOWS_SPLIT_SPHERES
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLES
#define PCF_5X5
#define SHADOWS_SPLIT_SPHERES
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLES3
#version 300 es
#define PCF_5X5
#define SHADOWS_SPLIT_SPHERES
#include \"GLESPrelude.glslinc\"
#include \"CollectShadows.glslinc\"
" }
            }
        }
    }
    Fallback Off
}
