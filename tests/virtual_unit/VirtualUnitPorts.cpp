/*
 * Connects the virtual unit to the editor's MIDI port layer: the provider lists ports, opens Input
 * and Output objects for them and counts how many are live. A unit Input attaches a sink when
 * started, so the unit's thread calls the editor's handler with each delivered message, and
 * detaches on stop or destruction; an Output turns each MidiMessage into bytes for fromEditor.
 * Foreign ports open but never deliver or send. Plug state, names, foreign lists and open failures
 * are set under one mutex and read when listing or opening.
 */
#include "virtual_unit/VirtualUnitPorts.h"

namespace vu
{
class VirtualUnitPorts::Input final : public MidiInputPort
{
public:
    Input (VirtualUnitPorts& o, const juce::String& id, MidiPortInputHandler* h)
        : owner (o), identifier (id), handler (h)
    {
        // Counted from construction to destruction, whether or not started.
        ++owner.liveInputs;
    }

    ~Input() override
    {
        // Stopping detaches the sink, which waits out any running delivery, so the handler is not
        // called through this port afterwards.
        stop();
        --owner.liveInputs;
    }

    juce::String getIdentifier() const override { return identifier; }

    void start() override
    {
        // Foreign inputs have no handler and never attach; a second start is ignored.
        if (handler == nullptr || started)
            return;
        started = true;
        // Handler and id are captured by value, so the sink reads no field of this object from the
        // unit's thread.
        auto* h = handler;
        const auto id = identifier;
        // this is the owner key, so stopping another port cannot detach this one's sink; attaching
        // replaces whatever sink was attached before.
        owner.unit.attachSink ([h, id] (const Bytes& midi)
        {
            h->handlePortMessage (id, juce::MidiMessage (midi.data(), (int) midi.size()));
        }, this);
    }

    void stop() override
    {
        if (! started)
            return;
        started = false;
        owner.unit.detachSink (this);
    }

private:
    VirtualUnitPorts& owner;
    juce::String identifier;
    MidiPortInputHandler* handler;  // null for a foreign port: it never delivers
    bool started = false;
};

class VirtualUnitPorts::Output final : public MidiOutputPort
{
public:
    Output (VirtualUnitPorts& o, bool unitPort) : owner (o), toUnit (unitPort) { ++owner.liveOutputs; }
    ~Output() override { --owner.liveOutputs; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // Messages to foreign outputs are dropped.
        if (! toUnit)
            return;
        const auto* raw = message.getRawData();
        // The raw bytes go through unchanged, sysex with its F0 and F7.
        owner.unit.fromEditor (Bytes (raw, raw + message.getRawDataSize()));
    }

    void stopBackgroundThread() override {}

private:
    VirtualUnitPorts& owner;
    bool toUnit;
};

VirtualUnitPorts::VirtualUnitPorts (VirtualUnit& u) : unit (u)
{
}

VirtualUnitPorts::~VirtualUnitPorts()
{
    uninstall();
}

void VirtualUnitPorts::install()
{
    if (installed)
        return;
    // Remembers the provider in force so uninstall can restore it.
    previous = MidiPorts::installed();
    installed = true;
    MidiPorts::install (this);
}

void VirtualUnitPorts::uninstall()
{
    // Restores only while still the installed provider, so a provider installed later by other
    // code stays in place.
    if (installed && MidiPorts::installed() == this)
        MidiPorts::install (previous);
    installed = false;
}

void VirtualUnitPorts::unplug()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        plugged = false;
    }
    // The flag hides the unit's ports from lists and opens; the unit itself stops hearing and
    // delivering.
    unit.setConnected (false);
}

void VirtualUnitPorts::plug()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        plugged = true;
    }
    unit.setConnected (true);
}

void VirtualUnitPorts::setForeignPorts (const juce::StringArray& inputs, const juce::StringArray& outputs)
{
    const std::lock_guard<std::mutex> lock (mutex);
    foreignInputs = inputs;
    foreignOutputs = outputs;
}

void VirtualUnitPorts::setUnitPortNames (const juce::String& input, const juce::String& output)
{
    const std::lock_guard<std::mutex> lock (mutex);
    inputName = input;
    outputName = output;
}

void VirtualUnitPorts::setOpenFailure (bool output, bool input)
{
    const std::lock_guard<std::mutex> lock (mutex);
    failOutput = output;
    failInput = input;
}

juce::Array<MidiPortInfo> VirtualUnitPorts::getInputs()
{
    const std::lock_guard<std::mutex> lock (mutex);
    juce::Array<MidiPortInfo> ports;
    // Foreign ports come first, numbered by position, so the unit's port is listed last.
    for (int i = 0; i < foreignInputs.size(); ++i)
        ports.add ({ foreignInputs[i], "foreign-in-" + juce::String (i) });
    if (plugged && inputName.isNotEmpty())
        ports.add ({ inputName, inputIdentifier() });
    return ports;
}

juce::Array<MidiPortInfo> VirtualUnitPorts::getOutputs()
{
    const std::lock_guard<std::mutex> lock (mutex);
    juce::Array<MidiPortInfo> ports;
    for (int i = 0; i < foreignOutputs.size(); ++i)
        ports.add ({ foreignOutputs[i], "foreign-out-" + juce::String (i) });
    if (plugged && outputName.isNotEmpty())
        ports.add ({ outputName, outputIdentifier() });
    return ports;
}

std::unique_ptr<MidiInputPort> VirtualUnitPorts::openInput (const juce::String& identifier, MidiPortInputHandler& handler)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The unit's input opens only while plugged and not set to fail; any identifier with the
    // foreign prefix opens a port that never delivers, even past the listed count.
    if (identifier == inputIdentifier())
    {
        if (failInput || ! plugged)
            return nullptr;
        return std::make_unique<Input> (*this, identifier, &handler);
    }
    if (identifier.startsWith ("foreign-in-"))
        return std::make_unique<Input> (*this, identifier, nullptr);
    return nullptr;
}

std::unique_ptr<MidiOutputPort> VirtualUnitPorts::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Same rules as openInput: the unit's output needs plugged and no forced failure, and foreign
    // identifiers open an output that drops everything.
    if (identifier == outputIdentifier())
    {
        if (failOutput || ! plugged)
            return nullptr;
        return std::make_unique<Output> (*this, true);
    }
    if (identifier.startsWith ("foreign-out-"))
        return std::make_unique<Output> (*this, false);
    return nullptr;
}
} // namespace vu
