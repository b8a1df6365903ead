// Collects a directional light's shadow into a screen-sized texture: each pixel's position is
// rebuilt from the camera's depth texture and looked up in the light's cascaded shadow map
// (compared in the sampler). The result is 1 where lit, the light's shadow strength below 1
// where shadowed, fading to 1 towards the shadow distance. The render loops draw it over a
// full-screen quad whose normals are the camera-space rays to the far plane.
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
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
varying vec2 v_uv;
varying vec3 v_ray;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy;
    v_ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2DShadow _ShadowMapTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightShadowData;
uniform vec4 kavri_ShadowFadeCenterAndType;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
void main() {
    // The pixel's position: the ray to the far plane (camera space, z forward) scaled by the
    // depth texture's linear depth, then into world space.
    float depth = texture2D(_CameraDepthTexture, v_uv).r;
    vec3 view = v_ray / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec4 world = _CameraToWorld * vec4(view.xy, -view.z, 1.0);
    // The cascade whose view-depth range holds the pixel.
    vec4 z = vec4(view.z);
    vec4 weights = vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));
    vec4 coord = (_World2Shadow * world) * weights.x + (_World2Shadow1 * world) * weights.y +
                 (_World2Shadow2 * world) * weights.z + (_World2Shadow3 * world) * weights.w;
    float shadow = shadow2D(_ShadowMapTexture, coord.xyz).r;
    shadow = _LightShadowData.x + shadow * (1.0 - _LightShadowData.x);
    // Fading out towards the shadow distance, from the camera or the shadow sphere's centre.
    vec3 fromCentre = world.xyz - kavri_ShadowFadeCenterAndType.xyz;
    float dist = mix(view.z, length(fromCentre), kavri_ShadowFadeCenterAndType.w);
    float fade = clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    gl_FragColor = vec4(min(1.0, shadow + fade));
}
#endif
" }
                SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLSL
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
varying vec2 v_uv;
varying vec3 v_ray;
#ifdef VERTEX
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    v_uv = gl_MultiTexCoord0.xy;
    v_ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2DShadow _ShadowMapTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightShadowData;
uniform vec4 kavri_ShadowFadeCenterAndType;
uniform vec4 kavri_ShadowSplitSpheres0;
uniform vec4 kavri_ShadowSplitSpheres1;
uniform vec4 kavri_ShadowSplitSpheres2;
uniform vec4 kavri_ShadowSplitSpheres3;
uniform vec4 kavri_ShadowSplitSqRadii;
void main() {
    // The pixel's position: the ray to the far plane (camera space, z forward) scaled by the
    // depth texture's linear depth, then into world space.
    float depth = texture2D(_CameraDepthTexture, v_uv).r;
    vec3 view = v_ray / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec4 world = _CameraToWorld * vec4(view.xy, -view.z, 1.0);
    // The first cascade whose sphere holds the pixel.
    vec3 d0 = world.xyz - kavri_ShadowSplitSpheres0.xyz;
    vec3 d1 = world.xyz - kavri_ShadowSplitSpheres1.xyz;
    vec3 d2 = world.xyz - kavri_ShadowSplitSpheres2.xyz;
    vec3 d3 = world.xyz - kavri_ShadowSplitSpheres3.xyz;
    vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    vec4 weights = vec4(lessThan(distances, kavri_ShadowSplitSqRadii));
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    vec4 coord = (_World2Shadow * world) * weights.x + (_World2Shadow1 * world) * weights.y +
                 (_World2Shadow2 * world) * weights.z + (_World2Shadow3 * world) * weights.w;
    float shadow = shadow2D(_ShadowMapTexture, coord.xyz).r;
    shadow = _LightShadowData.x + shadow * (1.0 - _LightShadowData.x);
    // Fading out towards the shadow distance, from the camera or the shadow sphere's centre.
    vec3 fromCentre = world.xyz - kavri_ShadowFadeCenterAndType.xyz;
    float dist = mix(view.z, length(fromCentre), kavri_ShadowFadeCenterAndType.w);
    float fade = clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    gl_FragColor = vec4(min(1.0, shadow + fade));
}
#endif
" }
            }
        }
    }
    Fallback Off
}
