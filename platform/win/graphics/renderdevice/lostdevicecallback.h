// Base of the objects told when the device is lost and after it is reset.
#pragma once

class wsLostDeviceCallback {
public:
    // A registered object is added to the render device's listener list here
    // and leaves it in the destructor; an unregistered one is only told
    // directly by its owner (the post-effect manager, the 2D contexts).
    explicit wsLostDeviceCallback(bool registerWithDevice);
    virtual ~wsLostDeviceCallback();
    wsLostDeviceCallback(const wsLostDeviceCallback&) = delete;
    wsLostDeviceCallback& operator=(const wsLostDeviceCallback&) = delete;

    // Releases the object's device resources; may be called twice in a row.
    virtual void onLost() = 0;
    // Recreates them; false on failure.
    virtual bool onReset() = 0;

    bool registered = false;
};
