/*
 * Supplies the MIDI ports the link uses, either the framework's MidiInput and MidiOutput devices
 * wrapped behind the MidiPortProvider interfaces, or a provider installed at run time.
 * MidiPorts::current reads an atomic pointer, so install may run on a different thread from the
 * lookups. A null pointer falls back to the one static SystemProvider, which is built on first
 * use.
 */
#include "link/MidiPorts.h"

#include <atomic>

namespace
{
juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::Array<MidiPortInfo> result;
    for (const auto& device : devices)
        result.add ({ device.name, device.identifier });
    return result;
}

// The device is opened in the constructor with this object as its callback. A failed open leaves
// input null, which isOpen reports and openInput turns into nullptr.
class SystemInputPort final : public MidiInputPort, private juce::MidiInputCallback
{
public:
    SystemInputPort (const juce::String& identifier, MidiPortInputHandler& h)
        : handler (h), input (juce::MidiInput::openDevice (identifier, this)), id (identifier)
    {
    }

    bool isOpen() const { return input != nullptr; }

    juce::String getIdentifier() const override { return id; }

    void start() override
    {
        if (input != nullptr)
            input->start();
    }

    void stop() override
    {
        // The framework's stop only disables the callback; deleting the device waits for a
        // running callback to return.
        if (input != nullptr)
            input->stop();
        // Deleting the device is what makes stop wait for a running callback, so nothing reaches
        // the handler after stop returns. A later start does nothing because input is null.
        input.reset();
    }

private:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        // A null source is passed on as an empty identifier.
        handler.handlePortMessage (source != nullptr ? source->getIdentifier() : juce::String(), message);
    }

    MidiPortInputHandler& handler;
    std::unique_ptr<juce::MidiInput> input;
    juce::String id;
};

class SystemOutputPort final : public MidiOutputPort
{
public:
    explicit SystemOutputPort (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}

    // output is never null here, because openOutput only builds this wrapper after checking that
    // the device opened.
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }
    void stopBackgroundThread() override { output->stopBackgroundThread(); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

class SystemProvider final : public MidiPortProvider
{
public:
    juce::Array<MidiPortInfo> getInputs() override  { return toPortInfos (juce::MidiInput::getAvailableDevices()); }
    juce::Array<MidiPortInfo> getOutputs() override { return toPortInfos (juce::MidiOutput::getAvailableDevices()); }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiPortInputHandler& handler) override
    {
        auto port = std::make_unique<SystemInputPort> (identifier, handler);
        if (! port->isOpen())
            return nullptr;
        return port;
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        auto output = juce::MidiOutput::openDevice (identifier);
        if (output == nullptr)
            return nullptr;
        return std::make_unique<SystemOutputPort> (std::move (output));
    }
};

// Null until install is called; installing nullptr makes current return the system devices again.
std::atomic<MidiPortProvider*> installedProvider { nullptr };
} // namespace

namespace MidiPorts
{
MidiPortProvider& systemDevices()
{
    static SystemProvider provider;
    return provider;
}

MidiPortProvider& current()
{
    if (auto* provider = installedProvider.load())
        return *provider;
    return systemDevices();
}

MidiPortProvider* installed()
{
    return installedProvider.load();
}

void install (MidiPortProvider* provider)
{
    installedProvider.store (provider);
}
} // namespace MidiPorts
