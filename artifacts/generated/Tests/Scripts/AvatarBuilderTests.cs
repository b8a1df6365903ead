using System;
using System.Globalization;
using KavriEngine;

namespace KavriBindingTests
{
    // Avatars built from a script: a humanoid T-posture described bone by bone (limits and
    // parameters included), descriptions the hierarchy does not fit, and generic avatars.
    public static class AvatarBuilderTests
    {
        static readonly string[] s_Names =
        {
            "Hips", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot",
            "Spine", "Chest", "Neck", "Head", "LeftShoulder", "LeftUpperArm", "LeftLowerArm", "LeftHand",
            "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand"
        };
        static readonly int[] s_Parents = { -1, 0, 1, 2, 0, 4, 5, 0, 7, 8, 9, 8, 11, 12, 13, 8, 15, 16, 17 };
        static readonly Vector3[] s_Positions =
        {
            new Vector3(0, 1, 0), new Vector3(-0.1f, -0.05f, 0), new Vector3(0, -0.45f, 0),
            new Vector3(0, -0.42f, 0), new Vector3(0.1f, -0.05f, 0), new Vector3(0, -0.45f, 0),
            new Vector3(0, -0.42f, 0), new Vector3(0, 0.1f, 0), new Vector3(0, 0.2f, 0), new Vector3(0, 0.2f, 0),
            new Vector3(0, 0.1f, 0), new Vector3(-0.05f, 0.15f, 0), new Vector3(-0.15f, 0, 0),
            new Vector3(-0.25f, 0, 0), new Vector3(-0.25f, 0, 0), new Vector3(0.05f, 0.15f, 0),
            new Vector3(0.15f, 0, 0), new Vector3(0.25f, 0, 0), new Vector3(0.25f, 0, 0)
        };

        static GameObject MakeCharacter(string name)
        {
            var root = new GameObject(name);
            var made = new Transform[s_Names.Length];
            for (int i = 0; i < s_Names.Length; ++i)
            {
                var bone = new GameObject(s_Names[i]);
                bone.transform.parent = s_Parents[i] < 0 ? root.transform : made[s_Parents[i]];
                bone.transform.localPosition = s_Positions[i];
                made[i] = bone.transform;
            }
            return root;
        }

        static HumanDescription Describe(string rootName, bool withSkeleton)
        {
            var description = new HumanDescription();
            description.human = new HumanBone[s_Names.Length];
            for (int i = 0; i < s_Names.Length; ++i)
            {
                description.human[i].boneName = s_Names[i];
                description.human[i].humanName = s_Names[i];
                var limit = new HumanLimit();
                limit.useDefaultValues = true;
                description.human[i].limit = limit;
            }
            if (withSkeleton)
            {
                description.skeleton = new SkeletonBone[s_Names.Length + 1];
                description.skeleton[0].name = rootName;
                description.skeleton[0].rotation = Quaternion.identity;
                description.skeleton[0].scale = Vector3.one;
                for (int i = 0; i < s_Names.Length; ++i)
                {
                    description.skeleton[i + 1].name = s_Names[i];
                    description.skeleton[i + 1].position = s_Positions[i];
                    description.skeleton[i + 1].rotation = Quaternion.identity;
                    description.skeleton[i + 1].scale = Vector3.one;
                    description.skeleton[i + 1].transformModified = 5;
                }
            }
            description.upperArmTwist = 0.3f;
            description.legStretch = 0.1f;
            return description;
        }

        static string F(float value)
        {
            return value.ToString("G4", CultureInfo.InvariantCulture);
        }

        public static string HumanAvatars()
        {
            GameObject character = MakeCharacter("Builder");
            HumanDescription description = Describe("Builder", true);
            // Limits of their own on the left upper arm: a use-default flag of anything but 1 counts.
            var limit = new HumanLimit();
            limit.min = new Vector3(-90, -10, -10);
            limit.max = new Vector3(90, 10, 10);
            description.human[12].limit = limit;
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(character, description);
            string text = avatar.isValid + " " + avatar.isHuman + " " + F(avatar.GetAxisLength(13)) + " | ";

            // A human bone whose transform is missing: logged, and the avatar is not valid.
            HumanDescription missing = Describe("Builder", true);
            missing.human[3].boneName = "NoSuchFoot";
            Avatar broken = AvatarBuilder.BuildHumanAvatar(character, missing);
            text += broken.isValid + " | ";

            // No skeleton: the hierarchy's own transforms and poses are the skeleton.
            HumanDescription bare = Describe("Builder", false);
            text += AvatarBuilder.BuildHumanAvatar(character, bare).isValid + " | ";

            text += AvatarBuilder.BuildGenericAvatar(character, "").isValid + " ";
            text += AvatarBuilder.BuildGenericAvatar(character, "Nowhere").isValid + " | ";
            try
            {
                AvatarBuilder.BuildHumanAvatar(null, description);
                text += "no exception";
            }
            catch (NullReferenceException e)
            {
                text += e.GetType().Name;
            }
            return text;
        }
    }
}
