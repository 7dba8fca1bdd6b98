#pragma once

// Plugs the virtual unit into the editor's MIDI port layer: it lists the unit's ports (named
// like a real unit's) among optional foreign ones and opens them.

#include "link/MidiPorts.h"
#include "virtual_unit/VirtualUnit.h"

#include <atomic>
#include <mutex>

namespace vu
{
class VirtualUnitPorts : public MidiPortProvider
{
public:
    explicit VirtualUnitPorts (VirtualUnit& unit);
    ~VirtualUnitPorts() override;

    /** Makes these ports the editor's; uninstall (or destruction) brings back the ports that
        were in force before. */
    void install();
    void uninstall();

    /** Unplugged: the unit's ports vanish from the lists and the unit goes quiet. */
    void unplug();
    void plug();

    /** Ports listed before the unit's own, which belong to other devices. */
    void setForeignPorts (const juce::StringArray& inputs, const juce::StringArray& outputs);
    /** The names of the unit's ports; an empty name leaves that side unlisted. */
    void setUnitPortNames (const juce::String& input, const juce::String& output);
    /** Makes opening the unit's output or input fail. */
    void setOpenFailure (bool output, bool input);

    static juce::String inputIdentifier()  { return "virtual-ktr450-in"; }
    static juce::String outputIdentifier() { return "virtual-ktr450-out"; }

    /** Ports currently open. */
    int openInputs() const  { return liveInputs.load(); }
    int openOutputs() const { return liveOutputs.load(); }

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiPortInputHandler& handler) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

private:
    class Input;
    class Output;

    VirtualUnit& unit;
    mutable std::mutex mutex;
    juce::StringArray foreignInputs, foreignOutputs;
    juce::String inputName { "KTR-450 MIDI 1" }, outputName { "KTR-450 MIDI 1" };
    bool plugged = true, failOutput = false, failInput = false, installed = false;
    MidiPortProvider* previous = nullptr;
    std::atomic<int> liveInputs { 0 }, liveOutputs { 0 };
};
} // namespace vu
