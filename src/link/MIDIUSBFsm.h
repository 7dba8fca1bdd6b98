#pragma once

#include "link/ListenerArray.h"
#include "link/MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <vector>

/** An action of the state machine: (owner, the event's argument). */
using FsmAction = void (*) (void* owner, void* argument);

/** A table-driven state machine: states x events cells, each a next state and an action.
    The spin lock covers only the lookup and the change of state; the action runs after it
    is released, on the thread that fired the event. */
class machine
{
public:
    struct Cell
    {
        int nextState = 0;
        FsmAction action = nullptr;
    };

    virtual ~machine() = default;

    /** 5 states, 96 events, every cell without action, current state 0. */
    void allocateTable();
    /** Fills a cell; a second registration of the same cell replaces the first. */
    void addTransition (int state, int event, int nextState, FsmAction action);
    /** Runs the transition of (current state, event); ignored when the cell has no action. */
    void fireEvent (int event, void* owner, void* argument);

    int getCurrentState() const { return currentState.load(); }

protected:
    /** Moves to a state when the machine is still in the expected one; true when it moved. */
    bool moveIfIn (int expectedState, int newState);

private:
    std::vector<Cell> table;
    int numStates = 0;
    int numEvents = 0;
    std::atomic<int> currentState { 0 };
    juce::SpinLock lock;
};

enum MidiFsmState
{
    FSM_SEARCHING = 0,
    FSM_OPENED    = 1,
    FSM_BUSY      = 2,
    FSM_IDLE      = 3,
    FSM_CLOSED    = 4
};

enum MidiFsmEvent
{
    EV_PORTS_FOUND = 0,
    EV_DEVICE_LOST = 1,
    EV_CLOSE       = 2,
    EV_MESSAGE_IN  = 4,
    EV_SEND        = 5,
    EV_DONE        = 6,
    EV_TICK        = 7
};

enum DeviceConnectEvent
{
    DEVICE_OPENED          = 0,
    DEVICE_CLOSED          = 1,
    DEVICE_CLOSE_REQUESTED = 2
};

/** Hears every MIDI message that the unit's input delivers. */
class MIDIMessageListener
{
public:
    virtual void handleMidiMessage (const juce::MidiMessage&) {}
    virtual ~MIDIMessageListener() = default;
};

/** Hears the connection events (DeviceConnectEvent). */
class MIDIDeviceListener
{
public:
    virtual void connectEvent (int) {}
    virtual ~MIDIDeviceListener() = default;
};

/** The unit's MIDI output and input: found by name, opened, closed and sent on. */
class MIDIPortPair
{
public:
    explicit MIDIPortPair (MidiPortInputHandler& inputCallback);
    ~MIDIPortPair();

    void findOutput();
    void findInput();
    /** Both found. */
    bool findPorts();
    /** Open; false when the port could not be opened. */
    bool openOutput();
    bool openInput();
    void closeOutput();
    void closeInput();
    void closePorts();
    bool isDevicePresent();
    void sendMessage (const juce::MidiMessage& message);

    int getOutputIndex() const { return outputIndex; }
    int getInputIndex() const { return inputIndex; }
    juce::String getOutputName() const { return outputName; }
    juce::String getInputName() const { return inputName; }
    bool hasOutput() const;
    bool hasInput() const;

    /** True when a message from this source belongs to the opened input. */
    bool isFromOpenedInput (const juce::String& sourceIdentifier) const;

    /** Marks the calling thread as delivering a message of the opened input for its lifetime. */
    struct ScopedDelivery
    {
        explicit ScopedDelivery (MIDIPortPair& p);
        ~ScopedDelivery();
        MIDIPortPair& pair;
        juce::Thread::ThreadID previous;
    };

    /** A successful open of both ports ends a streak of open failures, whose message box
        is shown once. */
    void resetOpenErrorReport() { openErrorShown = false; }
    /** The one-button box "Open Device error." (output) or "Open Device error" (input),
        unless one was shown since the last successful open. */
    void reportOpenError (const juce::String& title);

private:
    static bool isUnitPortName (const juce::String& name);

    int outputIndex = -1;
    juce::String outputName;
    int inputIndex = -1;
    juce::String inputName;
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
    juce::String openedInputIdentifier;
    MidiPortInputHandler& callback;

    // Guards the port pointers and the opened input's identifier between the message thread
    // (open, close, send) and the MIDI input thread (source check, sends of its listeners).
    mutable juce::CriticalSection portLock;
    juce::String openedOutputName;
    bool openErrorShown = false;
    std::atomic<juce::Thread::ThreadID> deliveringThread { nullptr };
};

/** The connection state machine of the USB MIDI link. */
class MIDIUSBFsm : public machine,
                   public juce::MidiInputCallback,
                   public MidiPortInputHandler
{
public:
    MIDIUSBFsm();
    ~MIDIUSBFsm() override;

    int getState() const { return getCurrentState(); }

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePortMessage (const juce::String& sourceIdentifier, const juce::MidiMessage& message) override;

    void addMessageListener (MIDIMessageListener* listener);
    void removeMessageListener (MIDIMessageListener* listener);
    void addDeviceListener (MIDIDeviceListener* listener);
    void removeDeviceListener (MIDIDeviceListener* listener);

    MIDIPortPair& getPortPair() { return *portPair; }

    std::atomic<bool> isCanSendUserMsg { false };

    static void actionSearch (void* owner, void* argument);
    static void actionOpen (void* owner, void* argument);
    static void actionSend (void* owner, void* argument);
    static void actionDeliver (void* owner, void* argument);
    static void actionClose (void* owner, void* argument);
    static void actionCheckPresence (void* owner, void* argument);
    static void actionCoolDown (void* owner, void* argument);
    static void actionCloseWhileBusy (void* owner, void* argument);
    static void actionNone (void* owner, void* argument);

    int getCoolDownCounter() const { return coolDownCounter; }

private:
    void notifyDevice (int event);

    ListenerArray<MIDIMessageListener> messageListeners;
    ListenerArray<MIDIDeviceListener> deviceListeners;
    std::unique_ptr<MIDIPortPair> portPair;
    int coolDownCounter = 0;
};
