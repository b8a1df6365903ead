// A texture property whose default is the built-in flat normal map ("bump"), shown as it is.
Shader "Tests/Bump Default Texture" {
    Properties {
        _BumpMap ("Normals", 2D) = "bump" {}
    }
    SubShader {
        Pass {
            Lighting Off
            SetTexture [_BumpMap] { Combine texture }
        }
    }
    Fallback Off
}
