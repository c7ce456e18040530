// Animation control: plays the pictures of a picture ring one after another.
// Frames advance only while the control is shown.
#pragma once

enum {
    ATTR_ANIMATE_ENABLED = 700,      // int; on by default
    ATTR_ANIMATE_FRAME_DELAY = 701,  // double seconds per picture; 0.1 by default
    ATTR_ANIMATE_REPEAT = 702,       // int; 1 = start over (default), 0 = stop on the last picture
    ATTR_ANIMATE_FRAME = 703,        // int; the picture shown
};

// Returns the id of the animation control (the ring's own id) or a negative
// UIE_ code.
int AnimateCtrl_ConvertFromPictRing(int panel, int pictureRing);
int AnimateCtrl_SetAttribute(int panel, int animation, int attribute, ...);
int AnimateCtrl_GetAttribute(int panel, int animation, int attribute, void *value);
