// One level of a probe's reflection chain from the level above it: drawn at half the size, the
// sampler averages the source's texels under each target texel, so every level is a softer
// reflection than the one before.
Shader "Hidden/CubeBlur" {
    Properties {
        _MainTex ("", Cube) = "" {}
        _Texel ("", Float) = 0
        _Level ("", Float) = 0
        _Scale ("", Float) = 1
        _Radius ("", Float) = 3
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Lighting Off
            Fog { Mode Off }
            SetTexture [_MainTex] { Combine texture }
        }
    }
    Fallback Off
}
