// Copies a texture as it is: the material of Graphics.Blit without a material of its own (and of
// image filter chains and command buffers copying into a target).
Shader "Hidden/BlitCopy" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Lighting Off
            SetTexture [_MainTex] { Combine texture }
        }
    }
    Fallback Off
}
