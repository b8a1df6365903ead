using System;
using System.Globalization;
using KavriEngine;

namespace KavriBindingTests
{
    // The humanoid model's tables and an avatar's human queries and setters from a script; the test
    // program makes the avatar "TestRig" before the queries run.
    public static class AvatarTests
    {
        static string F(float value)
        {
            return value.ToString("G6", CultureInfo.InvariantCulture);
        }

        static Avatar Find(string name)
        {
            foreach (Avatar avatar in Resources.FindObjectsOfTypeAll<Avatar>())
                if (avatar.name == name)
                    return avatar;
            return null;
        }

        public static string HumanTraitTables()
        {
            string[] muscles = HumanTrait.MuscleName;
            string[] bones = HumanTrait.BoneName;
            string text = HumanTrait.MuscleCount + " " + HumanTrait.BoneCount + " " +
                          HumanTrait.RequiredBoneCount + " " + muscles.Length + " " + muscles[0] + "|" +
                          muscles[91] + " " + bones.Length + " " + bones[0] + "|" + bones[53] + " ";
            text += HumanTrait.MuscleFromBone(24, 2) + " " + HumanTrait.MuscleFromBone(54, 0) + " " +
                    HumanTrait.BoneFromMuscle(91) + " " + HumanTrait.BoneFromMuscle(92) + " " +
                    HumanTrait.RequiredBone(24) + " " + HumanTrait.RequiredBone(10) + " ";
            text += F(HumanTrait.GetMuscleDefaultMin(61)) + " " + F(HumanTrait.GetMuscleDefaultMax(36)) + " " +
                    F(HumanTrait.GetMuscleDefaultMin(92));
            try
            {
                HumanTrait.HasCollider(null, 0);
                return text + " no exception";
            }
            catch (NullReferenceException e)
            {
                return text + " " + e.GetType().Name;
            }
        }

        public static string AvatarQueriesAndSetters()
        {
            Avatar rig = Find("TestRig");
            if (rig == null)
                return "no avatar";
            Vector3 sign = rig.GetLimitSign(1);
            Vector3 unmappedSign = rig.GetLimitSign(8);
            string text = rig.isValid + " " + rig.isHuman + " | " + HumanTrait.HasCollider(rig, 0) + " " +
                          HumanTrait.HasCollider(rig, 7) + " " + HumanTrait.HasCollider(rig, 24) + " | " +
                          F(rig.GetAxisLength(7)) + " " + F(rig.GetAxisLength(10)) + " | " + F(sign.x) + " " +
                          F(sign.y) + " " + F(sign.z) + " " + F(unmappedSign.y) + " | ";
            text += F(rig.GetPreRotation(53).w) + " " + F(rig.GetZYRoll(7, Vector3.zero).w) + " " +
                    F(rig.GetZYPostQ(8, Quaternion.identity, new Quaternion(0, 0.6f, 0, 0.8f)).w) + " " +
                    F(rig.GetPostRotation(1).x);
            rig.SetParameter(0, 0.25f);
            rig.SetParameter(7, 9.0f);
            rig.SetMuscleMinMax(0, -30.0f, 60.0f);
            return text;
        }
    }
}
