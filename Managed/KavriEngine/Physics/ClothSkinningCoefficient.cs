namespace KavriEngine
{
    /// <summary>How far one cloth particle may move from its skinned position, and how far it keeps
    /// outside the skinned surface.</summary>
    public struct ClothSkinningCoefficient
    {
        /// <summary>The distance from the skinned position (0: the particle is fixed).</summary>
        public float maxDistance;

        /// <summary>The distance kept outside the skinned surface.</summary>
        public float collisionSphereDistance;
    }
}
