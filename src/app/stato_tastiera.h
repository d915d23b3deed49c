#pragma once
// The Caps Lock and Num Lock states for the status bar. Only the X11
// desktop tells them; elsewhere they are unknown.

#include <optional>

struct KeyboardLocks {
    bool capsLock = false;
    bool numLock = false;
};

std::optional<KeyboardLocks> currentKeyboardLocks();
