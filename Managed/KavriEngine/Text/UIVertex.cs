namespace KavriEngine
{
    /// <summary>A vertex of the UI's generated meshes.</summary>
    public struct UIVertex
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The vertex position.</summary>
        public Vector3 position;

        /// <summary>The vertex normal.</summary>
        public Vector3 normal;

        /// <summary>The vertex colour.</summary>
        public Color32 color;

        /// <summary>The first texture coordinates.</summary>
        public Vector2 uv0;

        /// <summary>The second texture coordinates.</summary>
        public Vector2 uv1;

        /// <summary>The tangent, with the handedness of the binormal in w.</summary>
        public Vector4 tangent;
    }
}
