#pragma once

namespace eng {
class Node;
}

// Mixed into a scene layer that can host modal windows: the node the windows go on, and
// whether open windows currently pause the container.
class HvWindowsContainer {
public:
    // Leaves the window manager without a dangling host.
    virtual ~HvWindowsContainer();
    // The windows layer; stops the program when the owner has not assigned one yet.
    eng::Node* getLayer() const;
    virtual void pauseByWindow() { _pausedByWindow = true; }
    virtual void resumeByWindow() { _pausedByWindow = false; }
    bool isPausedByWindow() const { return _pausedByWindow; }

protected:
    eng::Node* _windowsLayer = nullptr;
    bool _pausedByWindow = false;
};
