// The light material of the light pre-pass path: each light drawn into the light buffer, over
// the pixels the loop's stencil test lets through. Pass 0 for LDR buffers (cleared to white:
// each light multiplies in 2^-light, so the exponents add up and the final passes read the sum
// back with -log2), pass 1 for HDR buffers (cleared to black, each light adds). The light buffer
// holds the diffuse light in RGB and the specular highlight's brightness in A.
// The first sub-shader lights per pixel on OpenGL: each pixel's position comes back from the
// camera's depth texture, its normal and gloss from the normals texture; directional, point and
// spot lights (the light keywords) fall off as in the forward passes. Elsewhere the second
// sub-shader gives each pixel the light's colour evenly (fixed-function).
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
        _ShadowMapTexture ("", any) = "" {}
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Program "vp" {
                SubProgram "opengl " { Keywords { "DIRECTIONAL" } "!!GLSL
#define LIGHT_DIRECTIONAL
uniform vec4 _ScreenParams;
uniform mat4 kavri_CameraInvProjection;
uniform mat4 _CameraToWorld;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    vec4 view = kavri_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 world = (_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    vec4 normalGloss = texture2D(_CameraNormalsTexture, uv);
    vec3 n = normalize(normalGloss.xyz * 2.0 - 1.0);
    float gloss = normalGloss.a;
#ifdef LIGHT_DIRECTIONAL
    vec3 l = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 towards = _LightPos.xyz - world;
    float d2 = dot(towards, towards) * _LightPos.w;
    float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    vec3 l = normalize(towards);
#endif
#ifdef LIGHT_SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;
#endif
    float diffuse = max(0.0, dot(n, l)) * atten;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - world));
    float highlight = gloss > 0.0 ? pow(max(0.0, dot(n, halfway)), gloss * 128.0) * atten : 0.0;
    vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragColor = exp2(-light);
}
#endif
" }
                SubProgram "opengl " { Keywords { "POINT" } "!!GLSL
#define LIGHT_POINT
uniform vec4 _ScreenParams;
uniform mat4 kavri_CameraInvProjection;
uniform mat4 _CameraToWorld;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    vec4 view = kavri_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 world = (_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    vec4 normalGloss = texture2D(_CameraNormalsTexture, uv);
    vec3 n = normalize(normalGloss.xyz * 2.0 - 1.0);
    float gloss = normalGloss.a;
#ifdef LIGHT_DIRECTIONAL
    vec3 l = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 towards = _LightPos.xyz - world;
    float d2 = dot(towards, towards) * _LightPos.w;
    float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    vec3 l = normalize(towards);
#endif
#ifdef LIGHT_SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;
#endif
    float diffuse = max(0.0, dot(n, l)) * atten;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - world));
    float highlight = gloss > 0.0 ? pow(max(0.0, dot(n, halfway)), gloss * 128.0) * atten : 0.0;
    vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragColor = exp2(-light);
}
#endif
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define LIGHT_SPOT
uniform vec4 _ScreenParams;
uniform mat4 kavri_CameraInvProjection;
uniform mat4 _CameraToWorld;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    vec4 view = kavri_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 world = (_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    vec4 normalGloss = texture2D(_CameraNormalsTexture, uv);
    vec3 n = normalize(normalGloss.xyz * 2.0 - 1.0);
    float gloss = normalGloss.a;
#ifdef LIGHT_DIRECTIONAL
    vec3 l = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 towards = _LightPos.xyz - world;
    float d2 = dot(towards, towards) * _LightPos.w;
    float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    vec3 l = normalize(towards);
#endif
#ifdef LIGHT_SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;
#endif
    float diffuse = max(0.0, dot(n, l)) * atten;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - world));
    float highlight = gloss > 0.0 ? pow(max(0.0, dot(n, halfway)), gloss * 128.0) * atten : 0.0;
    vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragColor = exp2(-light);
}
#endif
" }
            }
        }
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "opengl " { Keywords { "DIRECTIONAL" } "!!GLSL
#define LIGHT_DIRECTIONAL
uniform vec4 _ScreenParams;
uniform mat4 kavri_CameraInvProjection;
uniform mat4 _CameraToWorld;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    vec4 view = kavri_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 world = (_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    vec4 normalGloss = texture2D(_CameraNormalsTexture, uv);
    vec3 n = normalize(normalGloss.xyz * 2.0 - 1.0);
    float gloss = normalGloss.a;
#ifdef LIGHT_DIRECTIONAL
    vec3 l = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 towards = _LightPos.xyz - world;
    float d2 = dot(towards, towards) * _LightPos.w;
    float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    vec3 l = normalize(towards);
#endif
#ifdef LIGHT_SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;
#endif
    float diffuse = max(0.0, dot(n, l)) * atten;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - world));
    float highlight = gloss > 0.0 ? pow(max(0.0, dot(n, halfway)), gloss * 128.0) * atten : 0.0;
    vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragColor = light;
}
#endif
" }
                SubProgram "opengl " { Keywords { "POINT" } "!!GLSL
#define LIGHT_POINT
uniform vec4 _ScreenParams;
uniform mat4 kavri_CameraInvProjection;
uniform mat4 _CameraToWorld;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    vec4 view = kavri_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 world = (_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    vec4 normalGloss = texture2D(_CameraNormalsTexture, uv);
    vec3 n = normalize(normalGloss.xyz * 2.0 - 1.0);
    float gloss = normalGloss.a;
#ifdef LIGHT_DIRECTIONAL
    vec3 l = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 towards = _LightPos.xyz - world;
    float d2 = dot(towards, towards) * _LightPos.w;
    float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    vec3 l = normalize(towards);
#endif
#ifdef LIGHT_SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;
#endif
    float diffuse = max(0.0, dot(n, l)) * atten;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - world));
    float highlight = gloss > 0.0 ? pow(max(0.0, dot(n, halfway)), gloss * 128.0) * atten : 0.0;
    vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragColor = light;
}
#endif
" }
                SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#define LIGHT_SPOT
uniform vec4 _ScreenParams;
uniform mat4 kavri_CameraInvProjection;
uniform mat4 _CameraToWorld;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    vec4 view = kavri_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
    vec3 world = (_CameraToWorld * vec4(view.xyz / view.w, 1.0)).xyz;
    vec4 normalGloss = texture2D(_CameraNormalsTexture, uv);
    vec3 n = normalize(normalGloss.xyz * 2.0 - 1.0);
    float gloss = normalGloss.a;
#ifdef LIGHT_DIRECTIONAL
    vec3 l = -_LightDir.xyz;
    float atten = 1.0;
#else
    vec3 towards = _LightPos.xyz - world;
    float d2 = dot(towards, towards) * _LightPos.w;
    float atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
    vec3 l = normalize(towards);
#endif
#ifdef LIGHT_SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;
#endif
    float diffuse = max(0.0, dot(n, l)) * atten;
    vec3 halfway = normalize(l + normalize(_WorldSpaceCameraPos.xyz - world));
    float highlight = gloss > 0.0 ? pow(max(0.0, dot(n, halfway)), gloss * 128.0) * atten : 0.0;
    vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071)));
    gl_FragColor = light;
}
#endif
" }
            }
        }
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Color [_LightColor]
        }
        Pass {
            ZWrite Off
            Blend One One
            Color [_LightColor]
        }
    }
    Fallback Off
}
