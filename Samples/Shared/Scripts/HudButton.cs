using System.Collections.Generic;
using KavriEngine;

namespace Samples
{
    // A button on a canvas: a quad over its rect transform's rectangle in normalColor, hoverColor
    // while the pointer is over it and pressedColor while the left button, pressed on it, is held.
    // Releasing the button over it is a click: the target game object (this one when none is
    // given) receives the message (SendMessage, so any script there with a method of that name
    // answers). Its text is a HudLabel on a child object. Needs a CanvasRenderer on its game
    // object, below a screen-space overlay Canvas (the pointer is read in screen pixels).
    public class HudButton : MonoBehaviour
    {
        public Color32 normalColor = new Color32(60, 80, 120, 255);
        public Color32 hoverColor = new Color32(90, 110, 150, 255);
        public Color32 pressedColor = new Color32(40, 50, 80, 255);
        public GameObject target;
        public string message = "OnButtonClick";

        private CanvasRenderer canvasRenderer;
        private RectTransform rectTransform;
        private bool pressed;
        private readonly List<UIVertex> vertices = new List<UIVertex>();

        // Whether the pointer is over the button, and whether a press that began on it is held.
        public bool Hovered { get; private set; }
        public bool Pressed { get { return pressed; } }

        void Start()
        {
            canvasRenderer = GetComponent<CanvasRenderer>();
            rectTransform = transform as RectTransform;
            if (canvasRenderer == null || rectTransform == null)
            {
                Debug.LogError("[HudButton] '" + name + "' needs a CanvasRenderer and a RectTransform");
                enabled = false;
                return;
            }
            canvasRenderer.SetMaterial(Canvas.GetDefaultCanvasMaterial(), null);
        }

        void Update()
        {
            Hovered = RectTransformUtility.RectangleContainsScreenPoint(rectTransform, Input.mousePosition);
            if (Hovered && Input.GetMouseButtonDown(0))
                pressed = true;
            if (pressed && Input.GetMouseButtonUp(0))
            {
                pressed = false;
                if (Hovered)
                    Click();
            }
            Color32 look = pressed && Hovered ? pressedColor : (Hovered ? hoverColor : normalColor);
            HudQuad.Fill(vertices, rectTransform.rect, look);
            canvasRenderer.SetVertices(vertices);
        }

        void OnDisable()
        {
            // A button hidden while held (its panel closed by the click) starts afresh.
            pressed = false;
            Hovered = false;
        }

        // What a release over the button does; scripts may call it to press the button themselves.
        public void Click()
        {
            GameObject receiver = target != null ? target : gameObject;
            receiver.SendMessage(message, SendMessageOptions.DontRequireReceiver);
            Debug.Log("[HudButton] '" + name + "' clicked: '" + message + "' sent to '" + receiver.name + "'");
        }
    }
}
