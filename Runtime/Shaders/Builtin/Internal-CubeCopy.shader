// Copies one level of one face of a cube into another cube: the quad's corners carry the face's
// lookup directions, and the sampler picks the source level matching the target's size.
Shader "Hidden/CubeCopy" {
    Properties {
        _MainTex ("", Cube) = "" {}
        _Level ("", Float) = 0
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
