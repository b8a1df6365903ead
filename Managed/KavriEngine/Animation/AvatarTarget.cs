namespace KavriEngine
{
    /// <summary>The body parts target matching moves to a target.</summary>
    public enum AvatarTarget
    {
        /// <summary>The root.</summary>
        Root = 0,

        /// <summary>The body's centre of mass.</summary>
        Body = 1,

        /// <summary>The left foot.</summary>
        LeftFoot = 2,

        /// <summary>The right foot.</summary>
        RightFoot = 3,

        /// <summary>The left hand.</summary>
        LeftHand = 4,

        /// <summary>The right hand.</summary>
        RightHand = 5,
    }
}
