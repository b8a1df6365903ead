using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A texture that receives one output of a procedural material.</summary>
    public sealed class ProceduralTexture : Texture
    {
        ProceduralTexture()
        {
        }

        /// <summary>The output type of this texture.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ProceduralOutputType GetProceduralOutputType();

        /// <summary>The material that generates this texture.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ProceduralMaterial GetProceduralMaterial();

        /// <summary>Whether the output keeps an alpha channel.</summary>
        public extern bool hasAlpha { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether a generated output has been uploaded.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasBeenGenerated();

        /// <summary>The texture's format: the baked one for materials that keep their baked
        /// data, else the generated one.</summary>
        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The pixels of a readable RAW output; the whole texture whatever the block
        /// asked.</summary>
        public Color32[] GetPixels32(int x, int y, int blockWidth, int blockHeight)
        {
            return GetPixels32();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Color32[] GetPixels32();
    }
}
