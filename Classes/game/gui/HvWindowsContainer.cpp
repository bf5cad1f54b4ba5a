/*
 * Hands out the windows layer and unhooks a dying container from the manager.
 */
#include "game/gui/HvWindowsContainer.h"

#include "base/Log.h"
#include "game/gui/HvWindowManager.h"

eng::Node* HvWindowsContainer::getLayer() const {
    ENG_ASSERT_MSG(_windowsLayer != nullptr, "_windowsLayer can't be null");
    return _windowsLayer;
}

// Derived parts are already destroyed here, so overrides of resumeByWindow no longer run.
HvWindowsContainer::~HvWindowsContainer() { HvWindowManager::forgetContainer(this); }
