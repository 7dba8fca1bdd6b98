/*
 * Drives the USB MIDI link through a table-driven state machine: fireEvent looks up the cell for
 * the current state and the event, moves the state, then runs the cell's action, which may fire
 * further events. MIDIPortPair finds the unit's input and output by port name, opens, closes and
 * sends on them, with portLock guarding the port pointers shared between the message thread and
 * the input thread. Incoming messages pass only from the opened input and reach the message
 * listeners as EV_MESSAGE_IN.
 */
#include "link/MIDIUSBFsm.h"

#include "link/DeliveryLock.h"
#include "link/ZRMIDIDeviceManager.h"
#include "controls/ViewHelpers.h"

// machine ----------------------------------------------------------------------------------

void machine::allocateTable()
{
    // Five states by 96 events gives 480 cells, indexed state * numEvents + event; for example,
    // state 2 with event 3 is cell 195. Every cell starts as Cell() and the machine starts in
    // state 0.
    numStates = 5;
    numEvents = 96;
    table.assign ((size_t) (numStates * numEvents), Cell());
    currentState = 0;
}

void machine::addTransition (int state, int event, int nextState, FsmAction action)
{
    if (state < 0 || state >= numStates || event < 0 || event >= numEvents)
        return;
    auto& cell = table[(size_t) (state * numEvents + event)];
    cell.nextState = nextState;
    cell.action = action;
}

void machine::fireEvent (int event, void* owner, void* argument)
{
    FsmAction action = nullptr;
    {
        // The lookup and the state change happen together under the spin lock, so two threads
        // firing at once each see a consistent cell.
        const juce::SpinLock::ScopedLockType sl (lock);
        const int state = currentState.load();
        if (event < 0 || event >= numEvents || state < 0 || state >= numStates)
            return;
        const auto& cell = table[(size_t) (state * numEvents + event)];
        // A cell with no action is how an event is ignored in a state: the state stays as it was
        // and the argument is not used.
        if (cell.action == nullptr)
            return;
        currentState = cell.nextState;
        action = cell.action;
    }
    // The action runs after the lock is released and with the new state already set, so it may
    // fire the next event itself, as actionSend and actionSearch do, without deadlocking on the
    // spin lock.
    action (owner, argument);
}

bool machine::moveIfIn (int expectedState, int newState)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Unlike fireEvent it runs no action; it changes the state only if nothing has moved it away
    // from the expected one.
    if (currentState.load() != expectedState)
        return false;
    currentState = newState;
    return true;
}

// MIDIPortPair -----------------------------------------------------------------------------

MIDIPortPair::MIDIPortPair (MidiPortInputHandler& inputCallback) : callback (inputCallback)
{
}

MIDIPortPair::~MIDIPortPair()
{
    closePorts();
}

bool MIDIPortPair::isUnitPortName (const juce::String& name)
{
    return name.contains ("Korvalin II") || name.contains ("KTR-450");
}

void MIDIPortPair::findOutput()
{
    outputIndex = -1;
    outputName = {};
    const auto outputs = MidiPorts::current().getOutputs();
    // The first listed output whose name passes isUnitPortName wins; the index refers to the list
    // as it stands now, so openOutput checks it against a fresh list.
    for (int i = 0; i < outputs.size(); ++i)
    {
        if (isUnitPortName (outputs[i].name))
        {
            outputIndex = i;
            outputName = outputs[i].name;
            ZRMIDIDeviceManager::getInstance()->setDeviceVariant (2);
            return;
        }
    }
}

void MIDIPortPair::findInput()
{
    inputIndex = -1;
    inputName = {};
    const auto inputs = MidiPorts::current().getInputs();
    for (int i = 0; i < inputs.size(); ++i)
    {
        if (isUnitPortName (inputs[i].name))
        {
            inputIndex = i;
            inputName = inputs[i].name;
            ZRMIDIDeviceManager::getInstance()->setDeviceVariant (2);
            return;
        }
    }
}

bool MIDIPortPair::findPorts()
{
    findOutput();
    findInput();
    return outputIndex != -1 && inputIndex != -1;
}

void MIDIPortPair::reportOpenError (const juce::String& title)
{
    // Only the first failure of a run shows a box, until the report is reset after a successful
    // open.
    if (openErrorShown)
        return;
    openErrorShown = true;
    showAlertOneButton (TRANS (title), TRANS (juce::String()), TRANS ("OK"));
}

bool MIDIPortPair::openOutput()
{
    if (hasOutput() && openedOutputName == outputName)
        return true;

    std::unique_ptr<MidiOutputPort> opened;
    const auto outputs = MidiPorts::current().getOutputs();
    if (juce::isPositiveAndBelow (outputIndex, outputs.size()))
        opened = MidiPorts::current().openOutput (outputs[outputIndex].identifier);

    // The swap happens under portLock, so sendMessage never sees a port half replaced; the old
    // port's thread is stopped only after the lock is released. An index out of range leaves
    // output empty, which closes the port and returns false.
    std::unique_ptr<MidiOutputPort> old;
    {
        const juce::ScopedLock sl (portLock);
        old = std::move (output);
        output = std::move (opened);
        openedOutputName = output != nullptr ? outputName : juce::String();
    }
    if (old != nullptr)
        old->stopBackgroundThread();

    return hasOutput();
}

bool MIDIPortPair::openInput()
{
    // The held input goes first, so that its thread has stopped before the new one starts.
    {
        std::unique_ptr<MidiInputPort> old;
        {
            const juce::ScopedLock sl (portLock);
            old = std::move (input);
            openedInputIdentifier = {};
        }
        if (old != nullptr)
        {
            const DeliveryLock::ScopedClosing closing;
            old->stop();
        }
    }

    std::unique_ptr<MidiInputPort> opened;
    const auto inputs = MidiPorts::current().getInputs();
    if (juce::isPositiveAndBelow (inputIndex, inputs.size()))
        opened = MidiPorts::current().openInput (inputs[inputIndex].identifier, callback);

    if (opened == nullptr)
        return false;

    // Started only after the port and its identifier are stored, so its first deliveries already
    // pass isFromOpenedInput.
    auto* started = opened.get();
    {
        const juce::ScopedLock sl (portLock);
        openedInputIdentifier = opened->getIdentifier();
        input = std::move (opened);
    }
    started->start();
    return true;
}

void MIDIPortPair::closeOutput()
{
    std::unique_ptr<MidiOutputPort> old;
    {
        const juce::ScopedLock sl (portLock);
        old = std::move (output);
        openedOutputName = {};
    }
    if (old != nullptr)
        old->stopBackgroundThread();
    outputIndex = -1;
    outputName = {};
}

// Records this thread as the delivering one and keeps the previous value, which the destructor
// restores so that nested deliveries unwind in order.
MIDIPortPair::ScopedDelivery::ScopedDelivery (MIDIPortPair& p)
    : pair (p), previous (p.deliveringThread.exchange (juce::Thread::getCurrentThreadId()))
{
}

MIDIPortPair::ScopedDelivery::~ScopedDelivery()
{
    pair.deliveringThread = previous;
}

void MIDIPortPair::closeInput()
{
    std::unique_ptr<MidiInputPort> old;
    {
        const juce::ScopedLock sl (portLock);
        old = std::move (input);
        openedInputIdentifier = {};
    }
    if (old != nullptr && deliveringThread.load() == juce::Thread::getCurrentThreadId())
    {
        // Closed from inside one of the input's own deliveries, which stopping would wait for:
        // nothing more is taken from it from now on, and it is stopped and deleted on the
        // message thread once this delivery has returned.
        std::shared_ptr<MidiInputPort> retired (old.release());
        juce::MessageManager::callAsync ([retired]
        {
            const DeliveryLock::ScopedClosing closing;
            retired->stop();
        });
    }
    else if (old != nullptr)
    {
        // Stopping waits for a running delivery; deliveries waiting for the message thread
        // give up meanwhile (DeliveryLock).
        const DeliveryLock::ScopedClosing closing;
        old->stop();
        old.reset();
    }
    inputIndex = -1;
    inputName = {};
}

void MIDIPortPair::closePorts()
{
    closeOutput();
    closeInput();
}

bool MIDIPortPair::isDevicePresent()
{
    // No input found means no device, whatever the output list says; names are compared, so any
    // listed port of the same name counts.
    if (inputIndex == -1)
        return false;
    const auto listed = [] (const juce::Array<MidiPortInfo>& ports, const juce::String& name)
    {
        for (const auto& port : ports)
            if (port.name == name)
                return true;
        return false;
    };
    // The output counts too: with it gone nothing reaches the unit, so the link is as lost.
    return listed (MidiPorts::current().getInputs(), inputName)
        && (outputIndex == -1 || listed (MidiPorts::current().getOutputs(), outputName));
}

void MIDIPortPair::sendMessage (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (portLock);
    // Sends only while both ports are held; holding portLock keeps closeOutput from taking the
    // output away during the send.
    if (input != nullptr && output != nullptr)
        output->sendMessageNow (message);
}

bool MIDIPortPair::hasOutput() const
{
    const juce::ScopedLock sl (portLock);
    return output != nullptr;
}

bool MIDIPortPair::hasInput() const
{
    const juce::ScopedLock sl (portLock);
    return input != nullptr;
}

bool MIDIPortPair::isFromOpenedInput (const juce::String& sourceIdentifier) const
{
    const juce::ScopedLock sl (portLock);
    return input != nullptr && sourceIdentifier == openedInputIdentifier;
}

// MIDIUSBFsm -------------------------------------------------------------------------------

MIDIUSBFsm::MIDIUSBFsm()
{
    allocateTable();
    // Events with no row here are ignored in that state: a send while FSM_SEARCHING or FSM_CLOSED
    // is dropped, and an EV_DEVICE_LOST fired in FSM_BUSY is only acted on by a later tick in
    // FSM_IDLE.
    addTransition (FSM_SEARCHING, EV_TICK,        FSM_SEARCHING, actionSearch);
    addTransition (FSM_SEARCHING, EV_PORTS_FOUND, FSM_OPENED,    actionOpen);
    addTransition (FSM_OPENED,    EV_TICK,        FSM_OPENED,    actionCheckPresence);
    // A send from FSM_OPENED keeps the state, since EV_DONE has no row there; from FSM_IDLE it
    // passes through FSM_BUSY and EV_DONE brings it back to FSM_IDLE.
    addTransition (FSM_OPENED,    EV_SEND,        FSM_OPENED,    actionSend);
    addTransition (FSM_OPENED,    EV_MESSAGE_IN,  FSM_BUSY,      actionDeliver);
    addTransition (FSM_OPENED,    EV_DEVICE_LOST, FSM_CLOSED,    actionClose);
    addTransition (FSM_OPENED,    EV_CLOSE,       FSM_CLOSED,    actionClose);
    addTransition (FSM_BUSY,      EV_TICK,        FSM_BUSY,      actionCheckPresence);
    addTransition (FSM_BUSY,      EV_SEND,        FSM_BUSY,      actionSend);
    addTransition (FSM_BUSY,      EV_MESSAGE_IN,  FSM_BUSY,      actionDeliver);
    addTransition (FSM_BUSY,      EV_DONE,        FSM_IDLE,      actionNone);
    // A close asked for mid-delivery only tells the device listeners DEVICE_CLOSE_REQUESTED; the
    // ports stay open and the state stays FSM_BUSY.
    addTransition (FSM_BUSY,      EV_CLOSE,       FSM_BUSY,      actionCloseWhileBusy);
    addTransition (FSM_IDLE,      EV_TICK,        FSM_IDLE,      actionCheckPresence);
    addTransition (FSM_IDLE,      EV_SEND,        FSM_BUSY,      actionSend);
    addTransition (FSM_IDLE,      EV_MESSAGE_IN,  FSM_BUSY,      actionDeliver);
    addTransition (FSM_IDLE,      EV_DEVICE_LOST, FSM_CLOSED,    actionClose);
    addTransition (FSM_IDLE,      EV_CLOSE,       FSM_CLOSED,    actionClose);
    addTransition (FSM_CLOSED,    EV_TICK,        FSM_CLOSED,    actionCoolDown);
    addTransition (FSM_CLOSED,    EV_DONE,        FSM_SEARCHING, actionNone);
    portPair = std::make_unique<MIDIPortPair> (*this);
}

MIDIUSBFsm::~MIDIUSBFsm()
{
    portPair->closePorts();
    portPair.reset();
}

void MIDIUSBFsm::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    handlePortMessage (source != nullptr ? source->getIdentifier() : juce::String(), message);
}

void MIDIUSBFsm::handlePortMessage (const juce::String& sourceIdentifier, const juce::MidiMessage& message)
{
    if (portPair->isFromOpenedInput (sourceIdentifier))
    {
        const MIDIPortPair::ScopedDelivery delivery (*portPair);
        // The message is passed by pointer and only read by actionDeliver; an input message in
        // FSM_SEARCHING or FSM_CLOSED has no row and is dropped.
        fireEvent (EV_MESSAGE_IN, this, const_cast<juce::MidiMessage*> (&message));
    }
}

void MIDIUSBFsm::addMessageListener (MIDIMessageListener* listener)
{
    messageListeners.add (listener);
}

void MIDIUSBFsm::removeMessageListener (MIDIMessageListener* listener)
{
    messageListeners.remove (listener);
}

void MIDIUSBFsm::addDeviceListener (MIDIDeviceListener* listener)
{
    deviceListeners.add (listener);
}

void MIDIUSBFsm::removeDeviceListener (MIDIDeviceListener* listener)
{
    deviceListeners.remove (listener);
}

void MIDIUSBFsm::notifyDevice (int event)
{
    deviceListeners.call ([event] (MIDIDeviceListener& l) { l.connectEvent (event); });
}

void MIDIUSBFsm::actionSearch (void* owner, void*)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    // fireEvent has already set FSM_SEARCHING again, so EV_PORTS_FOUND finds its row, moves to
    // FSM_OPENED and runs actionOpen.
    if (fsm->portPair->findPorts())
        fsm->fireEvent (EV_PORTS_FOUND, fsm, nullptr);
}

void MIDIUSBFsm::actionOpen (void* owner, void*)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    auto& ports = *fsm->portPair;
    const bool outputOpened = ports.openOutput();
    // The input is tried only when the output opened; the title of the error box below depends on
    // which of the two steps failed.
    const bool inputOpened = outputOpened && ports.openInput();
    if (inputOpened)
    {
        ports.resetOpenErrorReport();
        fsm->notifyDevice (DEVICE_OPENED);
        return;
    }

    // A port that cannot be opened: nothing is reported as opened; the machine goes to its
    // cool-down and searches again afterwards. The box is shown once per run of failures,
    // after the state has changed, since its modal loop lets the ticks go on.
    ports.closePorts();
    fsm->coolDownCounter = 0;
    // moveIfIn runs no action, so no DEVICE_CLOSED is reported for a link that never reported
    // opening, and it leaves alone a state that something else already changed.
    fsm->moveIfIn (FSM_OPENED, FSM_CLOSED);
    ports.reportOpenError (outputOpened ? "Open Device error" : "Open Device error.");
}

void MIDIUSBFsm::actionSend (void* owner, void* argument)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    if (argument != nullptr)
    {
        const juce::MidiMessage copy (*static_cast<const juce::MidiMessage*> (argument));
        fsm->portPair->sendMessage (copy);
    }
    // Fired even for a null argument: from FSM_BUSY it leads to FSM_IDLE, while from FSM_OPENED it
    // has no row and changes nothing.
    fsm->fireEvent (EV_DONE, fsm, nullptr);
}

void MIDIUSBFsm::actionDeliver (void* owner, void* argument)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    if (argument != nullptr)
    {
        const auto& message = *static_cast<const juce::MidiMessage*> (argument);
        fsm->messageListeners.call ([&message] (MIDIMessageListener& l) { l.handleMidiMessage (message); });
    }
    fsm->fireEvent (EV_DONE, fsm, nullptr);
}

void MIDIUSBFsm::actionClose (void* owner, void*)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    fsm->coolDownCounter = 0;
    fsm->portPair->closeOutput();
    fsm->portPair->closeInput();
    fsm->notifyDevice (DEVICE_CLOSED);
}

void MIDIUSBFsm::actionCheckPresence (void* owner, void*)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    if (! fsm->portPair->isDevicePresent())
        fsm->fireEvent (EV_DEVICE_LOST, fsm, nullptr);
}

void MIDIUSBFsm::actionCoolDown (void* owner, void*)
{
    auto* fsm = static_cast<MIDIUSBFsm*> (owner);
    // At MIDIManager's 200 ms ticks, the 26th tick after a close, about 5.2 s later, fires EV_DONE
    // and searching starts again; the counter goes back to 0 for the next close.
    if (++fsm->coolDownCounter >= 26)
    {
        fsm->coolDownCounter = 0;
        fsm->fireEvent (EV_DONE, fsm, nullptr);
        return;
    }
    fsm->portPair->closeOutput();
    fsm->portPair->closeInput();
}

void MIDIUSBFsm::actionCloseWhileBusy (void* owner, void*)
{
    static_cast<MIDIUSBFsm*> (owner)->notifyDevice (DEVICE_CLOSE_REQUESTED);
}

void MIDIUSBFsm::actionNone (void*, void*)
{
}
