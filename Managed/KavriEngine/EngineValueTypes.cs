namespace KavriEngine
{
    // Records that native code fills into managed arrays of these element types.
    public struct Resolution
    {
        public int width, height, refreshRate;
    }

    public struct BoneWeight
    {
        public float weight0, weight1, weight2, weight3;
        public int boneIndex0, boneIndex1, boneIndex2, boneIndex3;
    }

    public struct Particle
    {
        public Vector3 position, velocity;
        public float energy, startEnergy, size, rotation, angularVelocity;
        public Color32 color;
    }

    public struct CharacterInfo
    {
        public int index, size, style;
        public Rect uv, vert;
        public float width;
        public bool flipped;
    }
}

namespace KavriEngine.Rendering
{
    public struct SphericalHarmonicsL2
    {
        public float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
        public float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
        public float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;
    }

    public struct ReflectionProbeBlendInfo
    {
        public System.IntPtr probe;
        public float weight;
    }
}
