using System;
using KavriEngine;
using KavriEngine.Rendering;

namespace KavriFuzz
{
    // The rendering API's types, driven by BindingDriver.
    public static class RenderingBindingDriver
    {
        static readonly Type[] Types =
        {
            typeof(GL), typeof(Graphics), typeof(QualitySettings), typeof(RenderSettings), typeof(Shader),
            typeof(Texture), typeof(GeometryUtility), typeof(Camera), typeof(Light), typeof(LineRenderer),
            typeof(TrailRenderer), typeof(Texture2D), typeof(RenderTexture), typeof(Cubemap), typeof(Texture3D),
            typeof(Mesh), typeof(Material), typeof(MaterialPropertyBlock), typeof(CommandBuffer), typeof(Projector),
            typeof(LensFlare), typeof(LODGroup), typeof(ReflectionProbe), typeof(Renderer), typeof(MeshFilter),
            typeof(SkinnedMeshRenderer), typeof(Sprite)
        };

        public static string Run() { return BindingDriver.Run(Types); }
    }
}
