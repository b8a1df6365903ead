namespace KavriEngine
{
    /// <summary>The joints that bend a humanoid's limbs.</summary>
    public enum AvatarIKHint
    {
        /// <summary>The left knee.</summary>
        LeftKnee = 0,

        /// <summary>The right knee.</summary>
        RightKnee = 1,

        /// <summary>The left elbow.</summary>
        LeftElbow = 2,

        /// <summary>The right elbow.</summary>
        RightElbow = 3,
    }
}
