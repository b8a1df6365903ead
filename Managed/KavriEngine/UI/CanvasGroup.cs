using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Fades a part of a UI hierarchy as a whole and says whether it takes input.</summary>
    public sealed class CanvasGroup : Behaviour
    {
        /// <summary>The opacity multiplied into every element below the group.</summary>
        public extern float alpha
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the elements below react to input.</summary>
        public extern bool interactable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the elements below take part in hit tests.</summary>
        public extern bool blocksRaycasts
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the groups above leave this one alone.</summary>
        public extern bool ignoreParentGroups
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether a hit test at the point may stop at the group: it blocks raycasts.</summary>
        public bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            return blocksRaycasts;
        }
    }
}
