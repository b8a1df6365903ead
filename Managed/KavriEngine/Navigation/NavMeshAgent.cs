using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Lets its game object walk on the navigation mesh: given a destination it plans a path and
    /// walks it, moving and turning its transform.
    /// </summary>
    public sealed class NavMeshAgent : Behaviour
    {
        /// <summary>Where the agent walks to; setting it plans a new path.</summary>
        public Vector3 destination
        {
            get
            {
                Vector3 value;
                INTERNAL_get_destination(out value);
                return value;
            }
            set { INTERNAL_set_destination(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_destination(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_destination(ref Vector3 value);

        /// <summary>How far short of the destination the agent stops.</summary>
        public extern float stoppingDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The agent's velocity.</summary>
        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
            set { INTERNAL_set_velocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_velocity(ref Vector3 value);

        /// <summary>Where the agent's transform stands after the last move.</summary>
        public Vector3 nextPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_nextPosition(out value);
                return value;
            }
            set { INTERNAL_set_nextPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_nextPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_nextPosition(ref Vector3 value);

        /// <summary>The next corner the agent walks toward.</summary>
        public Vector3 steeringTarget
        {
            get
            {
                Vector3 value;
                INTERNAL_get_steeringTarget(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_steeringTarget(out Vector3 value);

        /// <summary>The velocity the agent wants to walk at.</summary>
        public Vector3 desiredVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_desiredVelocity(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_desiredVelocity(out Vector3 value);

        /// <summary>How far the agent still walks along its path.</summary>
        public extern float remainingDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>How far the transform's origin lies above the point that stands on the mesh.</summary>
        public extern float baseOffset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent is crossing an off-mesh link.</summary>
        public extern bool isOnOffMeshLink
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the agent crosses off-mesh links by itself.</summary>
        public extern bool autoTraverseOffMeshLink
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent slows down before its destination.</summary>
        public extern bool autoBraking
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent plans again when its path breaks.</summary>
        public extern bool autoRepath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent has a path.</summary>
        public extern bool hasPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the agent's path is still being planned.</summary>
        public extern bool pathPending
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the mesh changed since the path was planned.</summary>
        public extern bool isPathStale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the agent's path is complete, partial or invalid.</summary>
        public extern NavMeshPathStatus pathStatus
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Where the agent's path ends.</summary>
        public Vector3 pathEndPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_pathEndPosition(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pathEndPosition(out Vector3 value);

        /// <summary>The areas the agent may walk on (its old name).</summary>
        public extern int walkableMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The areas the agent may walk on: bit n for area n.</summary>
        public extern int areaMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The highest speed the agent walks at.</summary>
        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fast the agent turns, in degrees a second.</summary>
        public extern float angularSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The agent's acceleration.</summary>
        public extern float acceleration
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent moves its transform.</summary>
        public extern bool updatePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent turns its transform.</summary>
        public extern bool updateRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The agent's radius.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The agent's height.</summary>
        public extern float height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How carefully the agent avoids others.</summary>
        public extern ObstacleAvoidanceType obstacleAvoidanceType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The agent's priority when avoiding others (0 most important, 99 least).</summary>
        public extern int avoidancePriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the agent stands on the navigation mesh.</summary>
        public extern bool isOnNavMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Plans a path to the target; false when no mesh lies near it.</summary>
        public bool SetDestination(Vector3 target) { return INTERNAL_CALL_SetDestination(ref target); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool INTERNAL_CALL_SetDestination(ref Vector3 target);

        /// <summary>Switches the off-mesh link the agent is on on or off.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ActivateCurrentOffMeshLink(bool activated);

        /// <summary>The off-mesh link the agent is on.</summary>
        public OffMeshLinkData currentOffMeshLinkData { get { return GetCurrentOffMeshLinkDataInternal(); } }
        /// <summary>The next off-mesh link on the agent's path.</summary>
        public OffMeshLinkData nextOffMeshLinkData { get { return GetNextOffMeshLinkDataInternal(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern OffMeshLinkData GetCurrentOffMeshLinkDataInternal();
        [MethodImpl(MethodImplOptions.InternalCall)] extern OffMeshLinkData GetNextOffMeshLinkDataInternal();

        /// <summary>Ends the crossing of the current off-mesh link at its end.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CompleteOffMeshLink();

        /// <summary>Moves the agent to a new place on the mesh; false when none lies near it.</summary>
        public bool Warp(Vector3 newPosition) { return INTERNAL_CALL_Warp(ref newPosition); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool INTERNAL_CALL_Warp(ref Vector3 newPosition);

        /// <summary>Moves the agent along the mesh by the offset.</summary>
        public void Move(Vector3 offset) { INTERNAL_CALL_Move(ref offset); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Move(ref Vector3 offset);

        /// <summary>Stops the agent on its path.</summary>
        public void Stop() { StopInternal(); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void StopInternal();

        /// <summary>Lets a stopped agent go on.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Resume();

        /// <summary>Forgets the agent's path.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ResetPath();

        /// <summary>Gives the agent a path calculated elsewhere; false when it cannot follow it.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetPath(NavMeshPath path);

        /// <summary>The agent's path.</summary>
        public NavMeshPath path
        {
            get
            {
                NavMeshPath copy = new NavMeshPath();
                CopyPathTo(copy);
                return copy;
            }
            set { SetPath(value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void CopyPathTo(NavMeshPath path);

        /// <summary>The nearest wall from the agent; false when none was found.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool FindClosestEdge(out NavMeshHit hit);

        /// <summary>Walks the surface from the agent toward the target: true when something stopped it.</summary>
        public bool Raycast(Vector3 targetPosition, out NavMeshHit hit)
        {
            return INTERNAL_CALL_Raycast(ref targetPosition, out hit);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool INTERNAL_CALL_Raycast(ref Vector3 targetPosition, out NavMeshHit hit);

        /// <summary>Calculates a path from the agent to the target into path.</summary>
        public bool CalculatePath(Vector3 targetPosition, NavMeshPath path)
        {
            path.ClearCorners();
            return INTERNAL_CALL_CalculatePathInternal(ref targetPosition, path);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool INTERNAL_CALL_CalculatePathInternal(ref Vector3 targetPosition, NavMeshPath path);

        /// <summary>Walks the agent's path up to maxDistance: true when an area outside the mask stopped it.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SamplePathPosition(int areaMask, float maxDistance, out NavMeshHit hit);

        /// <summary>The agent's own cost of an area (its old name).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLayerCost(int layer, float cost);
        /// <summary>The agent's own cost of an area (its old name).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetLayerCost(int layer);
        /// <summary>Sets the agent's own cost of an area.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAreaCost(int areaIndex, float areaCost);
        /// <summary>The agent's own cost of an area.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetAreaCost(int areaIndex);
    }
}
