namespace KavriEngine
{
    /// <summary>How a vertex of a skinned mesh follows up to four bones: a weight and a bone index for each.</summary>
    public struct BoneWeight
    {
        // The engine fills managed arrays of this record as it is laid out here.

        /// <summary>The weight of the first bone (the four add up to 1).</summary>
        public float weight0;

        /// <summary>The weight of the second bone (the four add up to 1).</summary>
        public float weight1;

        /// <summary>The weight of the third bone (the four add up to 1).</summary>
        public float weight2;

        /// <summary>The weight of the fourth bone (the four add up to 1).</summary>
        public float weight3;

        /// <summary>The index of the first bone in the mesh's bone list.</summary>
        public int boneIndex0;

        /// <summary>The index of the second bone in the mesh's bone list.</summary>
        public int boneIndex1;

        /// <summary>The index of the third bone in the mesh's bone list.</summary>
        public int boneIndex2;

        /// <summary>The index of the fourth bone in the mesh's bone list.</summary>
        public int boneIndex3;
    }
}
