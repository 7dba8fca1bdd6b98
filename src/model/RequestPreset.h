#pragma once

#include "model/PresetRequestJob.h"
#include "controls/ParentComponet.h"
#include "model/UpdateUIListener.h"

#include <juce_events/juce_events.h>

/** Reads everything the editor shows from the unit, one request at a time: the drum state,
    the user IR slots, the stored patches, the style names, the edit buffer and, from firmware
    1.2.0 on, the clone slots. Each accepted answer asks for the next step; a second without
    answers repeats the request, and three repeats give up. The owner hears 243 per answer or
    repeat, 259 at the end and 261 on giving up. */
class RequestPreset : public ParentComponet,
                      public UpdateUIListener,
                      public juce::MultiTimer,
                      public PresetRequestJob
{
public:
    static constexpr int timerId = 5;
    static constexpr int nextCommand = 4;

    explicit RequestPreset (juce::Component* owner);
    ~RequestPreset() override;

    void start() override;
    void requestNext();
    void requestProgress (int kind, int index, bool ok) override;
    void timerCallback (int id) override;
    void handleCommandMessage (int commandId) override;

    uint32_t getTotal() const { return total; }

private:
    void send (int kind, int index);
    void restart();
    void accept();
    void refuse();
    void post (int command);

    uint32_t total = 293;
    juce::Component::SafePointer<juce::Component> owner;
};

/** Resets a list of stored patches on the unit one after the other, each followed by a read
    of the patch. When the unit stops answering it ends the running request, reads the listed
    patches back and reports the failure. */
class DeletePreset : public ParentComponet,
                     public UpdateUIListener,
                     public juce::MultiTimer
{
public:
    static constexpr int timerId = 11;

    explicit DeletePreset (const juce::Array<int>& patches);
    ~DeletePreset() override;

    void start();
    void resetNext();
    void requestProgress (int kind, int index, bool ok) override;
    void timerCallback (int id) override;
    void handleCommandMessage (int) override {}

    int getPosition() const { return position; }
    bool hasGivenUp() const { return gaveUp; }

private:
    int position = 0;
    juce::Array<int> patches;
    int retries = 0;
    bool gaveUp = false;
};
