using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A shader asset: how the device draws with a material. Also the home of the global shader
    /// values and keywords every material sees unless it sets its own.
    /// </summary>
    public sealed class Shader : Object
    {
        /// <summary>The loaded shader whose text gives that name ("Custom/Glow"), or null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Shader FindBuiltin(string name);

        /// <summary>
        /// False when the shader could not be built for
        /// this device (it draws with the error shader).
        /// </summary>
        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Turns a keyword on for every material (unknown names are created).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EnableKeyword(string keyword);

        /// <summary>Turns a global keyword off.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisableKeyword(string keyword);

        /// <summary>Whether a global keyword is on.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsKeywordEnabled(string keyword);

        /// <summary>
        /// The highest sub-shader level of detail this shader
        /// uses; -1 follows <see cref="globalMaximumLOD"/>.
        /// </summary>
        public extern int maximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The highest sub-shader level of detail of every shader without its own limit.</summary>
        public static extern int globalMaximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The render queue of the sub-shader in use (2000 is "Geometry").</summary>
        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // 0 batched, 1 never, 2 not while fading between levels of detail.
        internal extern int disableBatching { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Sets a global colour (as given: no colour-space conversion).</summary>
        public static void SetGlobalColor(string propertyName, Color color)
        {
            INTERNAL_CALL_SetGlobalColor(PropertyToID(propertyName), ref color);
        }

        /// <summary>Sets a global colour by property ID (see <see cref="PropertyToID"/>).</summary>
        public static void SetGlobalColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetGlobalColor(nameID, ref color);
        }

        /// <summary>Sets a global vector.</summary>
        public static void SetGlobalVector(string propertyName, Vector4 vec)
        {
            SetGlobalColor(propertyName, vec);
        }

        /// <summary>Sets a global vector by property ID.</summary>
        public static void SetGlobalVector(int nameID, Vector4 vec)
        {
            SetGlobalColor(nameID, vec);
        }

        /// <summary>Sets a global float.</summary>
        public static void SetGlobalFloat(string propertyName, float value)
        {
            SetGlobalFloat(PropertyToID(propertyName), value);
        }

        /// <summary>Sets a global float by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalFloat(int nameID, float value);

        /// <summary>Sets a global float from an integer.</summary>
        public static void SetGlobalInt(string propertyName, int value)
        {
            SetGlobalFloat(propertyName, value);
        }

        /// <summary>Sets a global float from an integer, by property ID.</summary>
        public static void SetGlobalInt(int nameID, int value)
        {
            SetGlobalFloat(nameID, value);
        }

        /// <summary>Sets a global matrix.</summary>
        public static void SetGlobalMatrix(string propertyName, Matrix4x4 mat)
        {
            INTERNAL_CALL_SetGlobalMatrix(PropertyToID(propertyName), ref mat);
        }

        /// <summary>Sets a global matrix by property ID.</summary>
        public static void SetGlobalMatrix(int nameID, Matrix4x4 mat)
        {
            INTERNAL_CALL_SetGlobalMatrix(nameID, ref mat);
        }

        /// <summary>Sets a global texture; null leaves the property without one.</summary>
        public static void SetGlobalTexture(string propertyName, Texture tex)
        {
            SetGlobalTexture(PropertyToID(propertyName), tex);
        }

        /// <summary>Sets a global texture by property ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTexture(int nameID, Texture tex);

        /// <summary>Sets a global compute buffer (null: none).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalBuffer(string propertyName, ComputeBuffer buffer);

        /// <summary>Kept for older scripts: does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTexGenMode(string propertyName, TexGenMode mode);

        /// <summary>Kept for older scripts: does nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);

        /// <summary>The ID of a shader property name, the same for the same name all run long.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);

        /// <summary>
        /// Prepares every keyword variant of every loaded
        /// shader on the device (logs the count and the time).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WarmupAllShaders();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalColor(int nameID, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetGlobalMatrix(int nameID, ref Matrix4x4 mat);
    }
}
