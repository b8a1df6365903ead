namespace KavriEngine
{
    /// <summary>How a sub-mesh's indices make primitives.</summary>
    public enum MeshTopology
    {
        /// <summary>Three indices a triangle.</summary>
        Triangles = 0,
        /// <summary>Four indices a quad.</summary>
        Quads = 2,
        /// <summary>Two indices a line.</summary>
        Lines = 3,
        /// <summary>A strip of connected lines.</summary>
        LineStrip = 4,
        /// <summary>One index a point.</summary>
        Points = 5
    }
}
