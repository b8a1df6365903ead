// Per-vertex diffuse and specular lighting. The specular highlight is added after the texture
// (SeparateSpecular), so a dark texture still shows it; the texture's alpha is the gloss.
Shader "Kavri/Specular" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _SpecularColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
        _Shininess ("Shininess", Range(0.01, 1)) = 0.08
        _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 300
        Pass {
            Name "BASE"
            Tags { "LightMode" = "Vertex" }
            Material {
                Diffuse [_Color]
                Ambient [_Color]
                Specular [_SpecularColor]
                Shininess [_Shininess]
            }
            Lighting On
            SeparateSpecular On
            SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
        }
    }
    Fallback "Kavri/Diffuse"
}
