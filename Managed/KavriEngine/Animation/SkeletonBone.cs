namespace KavriEngine
{
    /// <summary>A bone of an avatar's skeleton in its reference pose.</summary>
    public struct SkeletonBone
    {
        // The engine reads these fields by name.

        /// <summary>The name of the bone's transform.</summary>
        public string name;

        /// <summary>The bone's local position.</summary>
        public Vector3 position;

        /// <summary>The bone's local rotation.</summary>
        public Quaternion rotation;

        /// <summary>The bone's local scale.</summary>
        public Vector3 scale;

        /// <summary>Non-zero when the pose was changed from the model's own.</summary>
        public int transformModified;
    }
}
