// Blends two cubes face by face: _TexA weighted by _value, _TexB by 1 - _value (_BlendValue
// carries the weight as the combiner's constant). With the same cube twice it copies.
Shader "Hidden/CubeBlend" {
    Properties {
        _TexA ("", Cube) = "" {}
        _TexB ("", Cube) = "" {}
        _value ("", Float) = 1
        _BlendValue ("", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Lighting Off
            Fog { Mode Off }
            SetTexture [_TexA] { Combine texture }
            SetTexture [_TexB] { ConstantColor [_BlendValue] Combine previous lerp(constant) texture }
        }
    }
    Fallback Off
}
