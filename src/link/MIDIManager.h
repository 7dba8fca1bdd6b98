#pragma once

#include "link/MIDIUSBFsm.h"

#include <juce_events/juce_events.h>

/** Owns the connection state machine and its 200 ms timer; greets the unit while it has not
    answered yet; every message to the unit passes its sendMessage. */
class MIDIManager : private juce::DeletedAtShutdown,
                    public juce::Timer
{
public:
    ~MIDIManager() override;

    /** The singleton, created on first use (the timer is not started). */
    static MIDIManager* getInstance();
    static MIDIManager* getInstanceWithoutCreating();
    static void deleteInstance();

    void startConnectionTimer();
    /** The tick: drives the state machine and, while the ports are freshly opened, greets. */
    void timerCallback() override;

    /** Sends through the state machine once sending is allowed; dropped before that. */
    void sendMessage (const juce::MidiMessage& message);
    /** Wraps the bytes in F0 ... F7 and sends them. */
    void sendSysEx (const void* bytes, int length);

    void addMessageListener (MIDIMessageListener* listener);
    void removeMessageListener (MIDIMessageListener* listener);
    void addDeviceListener (MIDIDeviceListener* listener);
    void removeDeviceListener (MIDIDeviceListener* listener);

    /** Fires EV_DEVICE_LOST unless the unit is still listed. */
    void checkDevicePresent();

    MIDIUSBFsm& getFsm() { return fsm; }

    /** The hello: a read packet holding a bare 0x2001 record header. */
    static juce::MidiMessage makeHello();
    /** The software-state query ADDR_SYS_SOFTWARE_STATE. */
    static juce::MidiMessage makeSoftwareStateQuery();

private:
    MIDIManager();

    MIDIUSBFsm fsm;
    static MIDIManager* instance;
};
