#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** One MIDI port as the system lists it. */
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier;
};

/** Receives the messages of an opened input, on the input's own thread. */
class MidiPortInputHandler
{
public:
    virtual ~MidiPortInputHandler() = default;
    virtual void handlePortMessage (const juce::String& sourceIdentifier, const juce::MidiMessage& message) = 0;
};

/** An opened MIDI input. */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual juce::String getIdentifier() const = 0;
    virtual void start() = 0;
    /** Stops delivery; returns only when no delivery to the handler is running any more. */
    virtual void stop() = 0;
};

/** An opened MIDI output. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    /** Sends at once, not through a timed buffer. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    /** Stops the output's background thread, waiting at most 5000 ms. */
    virtual void stopBackgroundThread() = 0;
};

/** A source of MIDI ports: the system's MIDI service, or a stand-in. */
class MidiPortProvider
{
public:
    virtual ~MidiPortProvider() = default;
    virtual juce::Array<MidiPortInfo> getInputs() = 0;
    virtual juce::Array<MidiPortInfo> getOutputs() = 0;
    /** nullptr when the port cannot be opened. */
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiPortInputHandler& handler) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
};

namespace MidiPorts
{
/** The provider in force: an installed one, else the framework's MIDI devices. */
MidiPortProvider& current();
/** Installs a provider, which the caller keeps alive; nullptr restores the framework's devices. */
void install (MidiPortProvider* provider);
/** The installed provider, or nullptr when the framework's devices are in force. */
MidiPortProvider* installed();
/** The framework's MIDI devices (MidiInput and MidiOutput). */
MidiPortProvider& systemDevices();
} // namespace MidiPorts
