using System.Reflection;
using KavriEngine;

namespace AnimatorTests
{
    // After the first frame's animator passes, logs what the Animators of the scene answer about
    // their avatars: the humanoid Hero (bones below Hero/Model, the right ankle higher than the
    // left), the Crate with a generic avatar whose root-motion bone is its Body, and the Plain
    // Animator without an avatar. Then quits. In the Hero's IK pass it logs how far the left
    // knee's hint lies from the knee.
    public class AvatarProbe : MonoBehaviour
    {
        const int kHips = 0, kLeftFoot = 5, kRightHand = 18, kJaw = 23, kLeftThumb = 24;

        static readonly MethodInfo isBoneTransform =
            typeof(Animator).GetMethod("IsBoneTransform", BindingFlags.NonPublic | BindingFlags.Instance);

        static string NameOf(Transform transform)
        {
            return transform != null ? transform.name : "null";
        }

        static bool IsBone(Animator animator, Transform transform)
        {
            return (bool)isBoneTransform.Invoke(animator, new object[] {transform});
        }

        static string Describe(Animator animator)
        {
            return animator.name + " human=" + animator.isHuman + " optimizable=" + animator.isOptimizable +
                   " rootMotion=" + animator.hasRootMotion + " left=" + animator.leftFeetBottomHeight.ToString("F3") +
                   " right=" + animator.rightFeetBottomHeight.ToString("F3") + " root=" +
                   NameOf(animator.avatarRoot) + " hips=" + NameOf(animator.GetBoneTransform(kHips)) + " jaw=" +
                   NameOf(animator.GetBoneTransform(kJaw));
        }

        // The IK layer's pass of the first frame: the left knee's hint is where the knee stands in
        // this frame's pose.
        bool ikLogged;
        void OnAnimatorIK(int layer)
        {
            if (ikLogged)
                return;
            ikLogged = true;
            Animator hero = GetComponent<Animator>();
            Vector3 knee = hero.GetBoneTransform(3).position; // the left lower leg
            Debug.Log("[AvatarIK] layer=" + layer + " hintToKnee=" +
                      (hero.GetIKHintPosition(AvatarIKHint.LeftKnee) - knee).magnitude.ToString("F3"));
        }

        void LateUpdate()
        {
            Animator hero = GetComponent<Animator>();
            Transform model = transform.Find("Model");
            Debug.Log("[Avatar] " + Describe(hero) + " leftFoot=" + NameOf(hero.GetBoneTransform(kLeftFoot)) +
                      " rightHand=" + NameOf(hero.GetBoneTransform(kRightHand)) + " thumb=" +
                      NameOf(hero.GetBoneTransform(kLeftThumb)) + " outside=" + NameOf(hero.GetBoneTransform(54)));
            Transform foot = model.Find("Armature/Hips/LUpLeg/LLeg/LFoot");
            Debug.Log("[AvatarBones] foot=" + IsBone(hero, foot) + " model=" + IsBone(hero, model) + " hero=" +
                      IsBone(hero, transform) + " prop=" + IsBone(hero, transform.Find("Prop")) + " null=" +
                      IsBone(hero, null));
            Animator crate = GameObject.Find("Crate").GetComponent<Animator>();
            Debug.Log("[Avatar] " + Describe(crate) + " lid=" + IsBone(crate, crate.transform.Find("Body/Lid")));
            Debug.Log("[Avatar] " + Describe(GameObject.Find("Plain").GetComponent<Animator>()));
            Application.Quit();
        }
    }
}
