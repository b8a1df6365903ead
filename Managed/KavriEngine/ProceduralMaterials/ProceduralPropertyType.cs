namespace KavriEngine
{
    /// <summary>The kind of value of a procedural material's input.</summary>
    public enum ProceduralPropertyType
    {
        /// <summary>A boolean.</summary>
        Boolean = 0,
        /// <summary>A float.</summary>
        Float = 1,
        /// <summary>Two floats.</summary>
        Vector2 = 2,
        /// <summary>Three floats.</summary>
        Vector3 = 3,
        /// <summary>Four floats.</summary>
        Vector4 = 4,
        /// <summary>A colour without alpha.</summary>
        Color3 = 5,
        /// <summary>A colour with alpha.</summary>
        Color4 = 6,
        /// <summary>One of a list of items.</summary>
        Enum = 7,
        /// <summary>An image.</summary>
        Texture = 8
    }
}
