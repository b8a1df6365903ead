namespace KavriEngine
{
    /// <summary>What a procedural texture's output is for.</summary>
    public enum ProceduralOutputType
    {
        /// <summary>Not told.</summary>
        Unknown = 0,
        /// <summary>Base colour.</summary>
        Diffuse = 1,
        /// <summary>Normal map.</summary>
        Normal = 2,
        /// <summary>Height map.</summary>
        Height = 3,
        /// <summary>Emission.</summary>
        Emissive = 4,
        /// <summary>Specular colour.</summary>
        Specular = 5,
        /// <summary>Opacity.</summary>
        Opacity = 6,
        /// <summary>Smoothness.</summary>
        Smoothness = 7,
        /// <summary>Ambient occlusion.</summary>
        AmbientOcclusion = 8,
        /// <summary>Detail mask.</summary>
        DetailMask = 9,
        /// <summary>Metallic.</summary>
        Metallic = 10,
        /// <summary>Roughness.</summary>
        Roughness = 11
    }
}
