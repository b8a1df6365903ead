// A texture property that names no default texture, shown as it is: while nothing is assigned
// to it, it shows the engine's default 2D texture.
Shader "Tests/No Default Texture" {
    Properties {
        _MainTex ("Texture", 2D) = "" {}
    }
    SubShader {
        Pass {
            Lighting Off
            SetTexture [_MainTex] { Combine texture }
        }
    }
    Fallback Off
}
