using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A material whose textures are generated at run time from a procedural package and
    /// named inputs. Setting an input queues the change; it reaches the textures with the next
    /// rebuild (RebuildTextures) of the same frame.</summary>
    public sealed class ProceduralMaterial : Material
    {
        internal ProceduralMaterial()
        {
        }

        /// <summary>The description of every input, in input order.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ProceduralPropertyDescription[] GetProceduralPropertyDescriptions();

        /// <summary>Whether an input has the name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasProceduralProperty(string inputName);

        /// <summary>A boolean input; false when no input has the name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetProceduralBoolean(string inputName);

        /// <summary>Sets a boolean input.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetProceduralBoolean(string inputName, bool value);

        /// <summary>A float input; 0 when no input has the name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetProceduralFloat(string inputName);

        /// <summary>Sets a float input.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetProceduralFloat(string inputName, float value);

        /// <summary>A vector input; zeros when no input has the name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector4 GetProceduralVector(string inputName);

        /// <summary>Sets a vector input.</summary>
        public void SetProceduralVector(string inputName, Vector4 value)
        {
            INTERNAL_CALL_SetProceduralVector(this, inputName, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetProceduralVector(ProceduralMaterial self, string inputName,
                                                                     ref Vector4 value);

        /// <summary>A colour input; zeros when no input has the name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetProceduralColor(string inputName);

        /// <summary>Sets a colour input.</summary>
        public void SetProceduralColor(string inputName, Color value)
        {
            INTERNAL_CALL_SetProceduralColor(this, inputName, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetProceduralColor(ProceduralMaterial self, string inputName,
                                                                    ref Color value);

        /// <summary>The position of the enumeration item the input holds; -1 when none.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetProceduralEnum(string inputName);

        /// <summary>Sets an enumeration input to the item at the index; nothing outside the items.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetProceduralEnum(string inputName, int value);

        /// <summary>The texture of an image input; null otherwise.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture2D GetProceduralTexture(string inputName);

        /// <summary>Sets the texture of an image input.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetProceduralTexture(string inputName, Texture2D value);

        /// <summary>Whether the input is kept cached by the generator.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsProceduralPropertyCached(string inputName);

        /// <summary>Keeps the input cached by the generator, or not.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CacheProceduralProperty(string inputName, bool value);

        /// <summary>Uncaches every input and drops what the generator keeps for the material.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ClearCache();

        /// <summary>How much memory the generator may keep for the material.</summary>
        public extern ProceduralCacheSize cacheSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Milliseconds between animation updates; 0 or less disables them.</summary>
        public extern int animationUpdateRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Queues the material's generation with its inputs as they are.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RebuildTextures();

        /// <summary>Generates the material and waits for it.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool RebuildTexturesImmediately();

        /// <summary>Whether the generator is working on the material.</summary>
        public extern bool isProcessing { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Drops every queued generation.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopRebuilds();

        /// <summary>Whether every texture of the material is in the generated-texture cache.</summary>
        public extern bool isCachedDataAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the material is generated when it loads.</summary>
        public extern bool isLoadTimeGenerated
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>When the material is generated.</summary>
        public extern ProceduralLoadingBehavior loadingBehavior { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Always true: the generator runs on every platform.</summary>
        public static extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How many processor cores the generator may use.</summary>
        public static extern ProceduralProcessorUsage substanceProcessorUsage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The values of every input as preset text; setting it applies the text and
        /// rebuilds.</summary>
        public extern string preset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The generated textures, in order.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture[] GetGeneratedTextures();

        /// <summary>The generated texture of the name; null when none.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ProceduralTexture GetGeneratedTexture(string textureName);

        /// <summary>Whether RAW outputs keep a copy that GetPixels32 reads.</summary>
        public extern bool isReadable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
