namespace KavriEngine
{
    /// <summary>
    /// The shapes <see cref="GameObject.CreatePrimitive"/> makes: each is a game object with a
    /// mesh filter holding the built-in mesh of the shape, a collider and a mesh renderer.
    /// </summary>
    public enum PrimitiveType
    {
        /// <summary>A sphere with a sphere collider.</summary>
        Sphere = 0,

        /// <summary>A capsule with a capsule collider 2 units high.</summary>
        Capsule = 1,

        /// <summary>A cylinder with a capsule collider 2 units high.</summary>
        Cylinder = 2,

        /// <summary>A cube with a box collider.</summary>
        Cube = 3,

        /// <summary>A flat plane with a mesh collider.</summary>
        Plane = 4,

        /// <summary>A flat square with a mesh collider.</summary>
        Quad = 5
    }
}
