using System.Runtime.CompilerServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>
    /// Shader variants (a shader, a pass type and keywords) to prepare on the device before they
    /// are first drawn with, so that the first frame that uses them does not stall.
    /// </summary>
    public sealed class ShaderVariantCollection : Object
    {
        /// <summary>One variant: a shader's passes of a type with a set of keywords.</summary>
        public struct ShaderVariant
        {
            /// <summary>The shader.</summary>
            public Shader shader;

            /// <summary>The type of pass.</summary>
            public PassType passType;

            /// <summary>The keywords, by name.</summary>
            public string[] keywords;

            /// <summary>A variant of the shader's passes of that type with those keywords.</summary>
            public ShaderVariant(Shader shader, PassType passType, params string[] keywords)
            {
                this.shader = shader;
                this.passType = passType;
                this.keywords = keywords;
                Internal_CheckVariant(shader, passType, keywords);
            }

            [MethodImpl(MethodImplOptions.InternalCall)]
            static extern void Internal_CheckVariant(Shader shader, PassType passType, string[] keywords);
        }

        /// <summary>A new, empty collection.</summary>
        public ShaderVariantCollection()
        {
            Internal_Create(this);
        }

        /// <summary>The number of shaders with variants in the collection.</summary>
        public extern int shaderCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of variants of every shader together.</summary>
        public extern int variantCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Adds a variant; false when it is already there,
        /// its shader is null or its pass type unknown.
        /// </summary>
        public bool Add(ShaderVariant variant)
        {
            return AddInternal(variant.shader, variant.passType, variant.keywords);
        }

        /// <summary>Removes a variant; false when it was not there.</summary>
        public bool Remove(ShaderVariant variant)
        {
            return RemoveInternal(variant.shader, variant.passType, variant.keywords);
        }

        /// <summary>Whether the collection holds the variant.</summary>
        public bool Contains(ShaderVariant variant)
        {
            return ContainsInternal(variant.shader, variant.passType, variant.keywords);
        }

        /// <summary>Removes every shader and variant.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        /// <summary>Whether <see cref="WarmUp"/> has run since the collection last changed.</summary>
        public extern bool isWarmedUp { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Prepares every variant on the device (once after each change).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void WarmUp();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(ShaderVariantCollection self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool AddInternal(Shader shader, PassType passType, string[] keywords);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool RemoveInternal(Shader shader, PassType passType, string[] keywords);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool ContainsInternal(Shader shader, PassType passType, string[] keywords);
    }
}
