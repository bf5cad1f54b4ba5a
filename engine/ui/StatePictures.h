#pragma once

#include "scene/Node.h"

namespace eng {

// Of a control's pictures (any may be null) shows the one for its state and hides the
// others: disabled wins over pressed; without a picture for the state the normal one shows.
inline void showStatePicture(Node* normal, Node* pressed, Node* disabled, bool enabled, bool isPressed) {
    Node* shown = normal;
    if (!enabled) {
        if (disabled) shown = disabled;
    } else if (isPressed && pressed) {
        shown = pressed;
    }
    for (Node* picture : {normal, pressed, disabled})
        if (picture) picture->setVisible(picture == shown);
}

}  // namespace eng
