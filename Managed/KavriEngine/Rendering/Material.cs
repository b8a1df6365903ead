using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A shader with its property values and keywords. Colours are given and read in gamma space;
    /// properties are named ("_Color") or given by ID (<see cref="Shader.PropertyToID"/>).
    /// </summary>
    public class Material : Object
    {
        /// <summary>
        /// A material for a new shader built from shader text
        /// (text that does not build gives the error shader).
        /// </summary>
        public Material(string contents)
        {
            Internal_CreateWithString(this, contents);
        }

        /// <summary>A material for the shader, with the shader's default values.</summary>
        public Material(Shader shader)
        {
            Internal_CreateWithShader(this, shader);
        }

        // For the engine-made kinds (procedural materials), whose wrappers the engine creates.
        internal Material()
        {
        }

        /// <summary>A material with the source's shader and stored values (not its keywords or queue).</summary>
        public Material(Material source)
        {
            Internal_CreateWithMaterial(this, source);
        }

        /// <summary>The shader; setting null keeps the values and draws with the error shader.</summary>
        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Property IDs stay the same all run long: the common names are looked up once.
        static int s_ColorID = -1;
        static int s_MainTexID = -1;

        static int ColorID
        {
            get { return s_ColorID != -1 ? s_ColorID : (s_ColorID = Shader.PropertyToID("_Color")); }
        }

        static int MainTexID
        {
            get { return s_MainTexID != -1 ? s_MainTexID : (s_MainTexID = Shader.PropertyToID("_MainTex")); }
        }

        /// <summary>The "_Color" colour.</summary>
        public Color color
        {
            get { return GetColor(ColorID); }
            set { SetColor(ColorID, value); }
        }

        /// <summary>The "_MainTex" texture.</summary>
        public Texture mainTexture
        {
            get { return GetTexture(MainTexID); }
            set { SetTexture(MainTexID, value); }
        }

        /// <summary>The "_MainTex" texture's offset.</summary>
        public Vector2 mainTextureOffset
        {
            get { return GetTextureOffset("_MainTex"); }
            set { SetTextureOffset("_MainTex", value); }
        }

        /// <summary>The "_MainTex" texture's scale.</summary>
        public Vector2 mainTextureScale
        {
            get { return GetTextureScale("_MainTex"); }
            set { SetTextureScale("_MainTex", value); }
        }

        /// <summary>Sets a colour property.</summary>
        public void SetColor(string propertyName, Color color)
        {
            SetColor(Shader.PropertyToID(propertyName), color);
        }

        /// <summary>Sets a colour property by ID.</summary>
        public void SetColor(int nameID, Color color)
        {
            INTERNAL_CALL_SetColor(this, nameID, ref color);
        }

        /// <summary>A colour property; (0, 0, 0, 0) when the material has none of that name.</summary>
        public Color GetColor(string propertyName)
        {
            return GetColor(Shader.PropertyToID(propertyName));
        }

        /// <summary>A colour property by ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor(int nameID);

        /// <summary>Sets a vector property.</summary>
        public void SetVector(string propertyName, Vector4 vector)
        {
            SetColor(propertyName, vector);
        }

        /// <summary>Sets a vector property by ID.</summary>
        public void SetVector(int nameID, Vector4 vector)
        {
            SetColor(nameID, vector);
        }

        /// <summary>A vector property; zero when the material has none of that name.</summary>
        public Vector4 GetVector(string propertyName)
        {
            return GetColor(propertyName);
        }

        /// <summary>A vector property by ID.</summary>
        public Vector4 GetVector(int nameID)
        {
            return GetColor(nameID);
        }

        /// <summary>Sets a texture property (null: none).</summary>
        public void SetTexture(string propertyName, Texture texture)
        {
            SetTexture(Shader.PropertyToID(propertyName), texture);
        }

        /// <summary>Sets a texture property by ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int nameID, Texture texture);

        /// <summary>A texture property; null when none is set or the material stores no such name.</summary>
        public Texture GetTexture(string propertyName)
        {
            return GetTexture(Shader.PropertyToID(propertyName));
        }

        /// <summary>A texture property by ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(int nameID);

        /// <summary>Sets a texture property's offset.</summary>
        public void SetTextureOffset(string propertyName, Vector2 offset)
        {
            INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset);
        }

        /// <summary>A texture property's offset; (0, 0) for an unknown name.</summary>
        public Vector2 GetTextureOffset(string propertyName)
        {
            Vector2 offset;
            Internal_GetTextureOffset(this, propertyName, out offset);
            return offset;
        }

        /// <summary>Sets a texture property's scale.</summary>
        public void SetTextureScale(string propertyName, Vector2 scale)
        {
            INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale);
        }

        /// <summary>A texture property's scale; (1, 1) for an unknown name.</summary>
        public Vector2 GetTextureScale(string propertyName)
        {
            Vector2 scale;
            Internal_GetTextureScale(this, propertyName, out scale);
            return scale;
        }

        /// <summary>Sets a matrix property (matrices are never stored with the asset).</summary>
        public void SetMatrix(string propertyName, Matrix4x4 matrix)
        {
            SetMatrix(Shader.PropertyToID(propertyName), matrix);
        }

        /// <summary>Sets a matrix property by ID.</summary>
        public void SetMatrix(int nameID, Matrix4x4 matrix)
        {
            INTERNAL_CALL_SetMatrix(this, nameID, ref matrix);
        }

        /// <summary>A matrix property; the identity when the material has none of that name.</summary>
        public Matrix4x4 GetMatrix(string propertyName)
        {
            return GetMatrix(Shader.PropertyToID(propertyName));
        }

        /// <summary>A matrix property by ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Matrix4x4 GetMatrix(int nameID);

        /// <summary>Sets a float property.</summary>
        public void SetFloat(string propertyName, float value)
        {
            SetFloat(Shader.PropertyToID(propertyName), value);
        }

        /// <summary>Sets a float property by ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(int nameID, float value);

        /// <summary>A float property; 0 when the material has none of that name.</summary>
        public float GetFloat(string propertyName)
        {
            return GetFloat(Shader.PropertyToID(propertyName));
        }

        /// <summary>A float property by ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetFloat(int nameID);

        /// <summary>Sets a float property from an integer.</summary>
        public void SetInt(string propertyName, int value)
        {
            SetFloat(propertyName, value);
        }

        /// <summary>Sets a float property from an integer, by ID.</summary>
        public void SetInt(int nameID, int value)
        {
            SetFloat(nameID, value);
        }

        /// <summary>A float property as an integer (truncated).</summary>
        public int GetInt(string propertyName)
        {
            return (int)GetFloat(propertyName);
        }

        /// <summary>A float property as an integer, by ID.</summary>
        public int GetInt(int nameID)
        {
            return (int)GetFloat(nameID);
        }

        /// <summary>Sets a compute buffer property (null: none).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBuffer(string propertyName, ComputeBuffer buffer);

        /// <summary>Whether the material has a property of that name (of any kind).</summary>
        public bool HasProperty(string propertyName)
        {
            return HasProperty(Shader.PropertyToID(propertyName));
        }

        /// <summary>Whether the material has a property of that ID.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasProperty(int nameID);

        /// <summary>
        /// A sub-shader tag's value ("RenderType"): of the sub-shader in use, or with searchFallbacks
        /// of the first sub-shader that has it; defaultValue when none has it.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

        /// <summary>A sub-shader tag's value, or "" when none has it.</summary>
        public string GetTag(string tag, bool searchFallbacks)
        {
            return GetTag(tag, searchFallbacks, "");
        }

        /// <summary>Blends every property between two materials' values (t clamped to 0 to 1).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Lerp(Material start, Material end, float t);

        /// <summary>The passes of the sub-shader in use.</summary>
        public extern int passCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Sets up pass <paramref name="pass"/> of the material for drawing now
        /// (the immediate drawing of <see cref="Graphics"/>); false when it cannot.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetPass(int pass);

        /// <summary>
        /// The queue the material draws in: its own when 0 or
        /// more, else the shader's; set -1 to follow the shader.
        /// </summary>
        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Takes every stored and current value of the other material (null: logs an error).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyPropertiesFromMaterial(Material mat);

        /// <summary>Turns a keyword on for this material.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void EnableKeyword(string keyword);

        /// <summary>Turns a keyword off for this material.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableKeyword(string keyword);

        /// <summary>Whether a keyword is on for this material.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsKeywordEnabled(string keyword);

        /// <summary>The material's keywords, sorted; setting null or an empty array turns them all off.</summary>
        public extern string[] shaderKeywords
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the material takes part in global illumination (5 for a new material).</summary>
        public extern MaterialGlobalIlluminationFlags globalIlluminationFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithString(Material self, string contents);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithShader(Material self, Shader shader);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWithMaterial(Material self, Material source);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureOffset(Material mat, string name, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureScale(Material mat, string name, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);
    }
}
