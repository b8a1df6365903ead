namespace KavriEngine
{
    /// <summary>The limbs a humanoid's inverse kinematics reaches with.</summary>
    public enum AvatarIKGoal
    {
        /// <summary>The left foot.</summary>
        LeftFoot = 0,

        /// <summary>The right foot.</summary>
        RightFoot = 1,

        /// <summary>The left hand.</summary>
        LeftHand = 2,

        /// <summary>The right hand.</summary>
        RightHand = 3,
    }
}
