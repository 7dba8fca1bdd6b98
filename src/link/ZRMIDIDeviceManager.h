#pragma once

#include "link/MIDIUSBFsm.h"

#include <atomic>

/** Connection events as the rest of the editor hears them. */
class MIDIDeviceInterfaceListener
{
public:
    virtual ~MIDIDeviceInterfaceListener() = default;
    virtual void deviceOpened() {}
    virtual void deviceClosed() {}
    virtual void deviceCloseRequested() {}
};

/** The link's face towards the editor: passes on connection events, keeps the device variant
    and closes the link on request. */
class ZRMIDIDeviceManager : private juce::DeletedAtShutdown,
                            public MIDIDeviceListener
{
public:
    ~ZRMIDIDeviceManager() override;

    /** The singleton; creating it registers it with the state machine and starts the
        200 ms connection timer. */
    static ZRMIDIDeviceManager* getInstance();
    static ZRMIDIDeviceManager* getInstanceWithoutCreating();
    static void deleteInstance();

    void connectEvent (int event) override;

    void addListener (MIDIDeviceInterfaceListener* listener);
    void removeListener (MIDIDeviceInterfaceListener* listener);

    /** Stores the variant and sets the shared device type to 9. */
    void setDeviceVariant (int variant);
    int getDeviceVariant() const { return deviceVariant.load(); }
    bool isDefaultVariant() const { return deviceVariant.load() == 2; }
    juce::String getDeviceModelName() const { return "KTR-450"; }

    /** Closes the output, then the input, then sends the close request to the state machine. */
    void closeDevice();

private:
    ZRMIDIDeviceManager();

    std::atomic<int> deviceVariant { 2 };
    ListenerArray<MIDIDeviceInterfaceListener> listeners;
    static ZRMIDIDeviceManager* instance;
};
