namespace KavriEngine
{
    /// <summary>The kind of an off-mesh link: placed by hand, or found while baking (a drop or a jump).</summary>
    public enum OffMeshLinkType
    {
        /// <summary>Placed by hand.</summary>
        LinkTypeManual = 0,
        /// <summary>A drop found while baking.</summary>
        LinkTypeDropDown = 1,
        /// <summary>A jump across a gap found while baking.</summary>
        LinkTypeJumpAcross = 2,
    }
}
