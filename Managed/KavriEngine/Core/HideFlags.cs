using System;

namespace KavriEngine
{
    /// <summary>
    /// Bits of <see cref="Object.hideFlags"/>: whether the authoring tools show, save and let
    /// users edit an object, and whether unloading unused assets may free it. Flags combine.
    /// </summary>
    [Flags]
    public enum HideFlags
    {
        /// <summary>An ordinary object: shown, saved, editable.</summary>
        None = 0,

        /// <summary>Not listed in the authoring tool's hierarchy.</summary>
        HideInHierarchy = 1,

        /// <summary>Not shown in the authoring tool's inspector.</summary>
        HideInInspector = 2,

        /// <summary>Not saved with the scene in the authoring tool; object searches pass over it.</summary>
        DontSaveInEditor = 4,

        /// <summary>Not editable in the authoring tool's inspector.</summary>
        NotEditable = 8,

        /// <summary>Not saved when the game is built.</summary>
        DontSaveInBuild = 16,

        /// <summary>Kept by <see cref="Resources.UnloadUnusedAssets"/> even when nothing uses it.</summary>
        DontUnloadUnusedAsset = 32,

        /// <summary>
        /// Never saved and never unloaded as unused: DontSaveInEditor, DontSaveInBuild and
        /// DontUnloadUnusedAsset.
        /// </summary>
        DontSave = 52,

        /// <summary>Hidden and never saved: DontSave with HideInHierarchy.</summary>
        HideAndDontSave = 61
    }
}
