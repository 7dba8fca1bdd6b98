#pragma once

#include <juce_core/juce_core.h>

/** A list of listener pointers, each held once, called from the last added to the first with
    the position clamped to the current size before each call, so that a listener may remove
    itself during its call. Unlike the framework's listener list, calling keeps no state in
    the list, so two threads may call at the same time; adding and removing happen while no
    call runs. */
template <typename ListenerType>
class ListenerArray
{
public:
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerType* listener) { listeners.removeFirstMatchingValue (listener); }
    int size() const { return listeners.size(); }

    template <typename Callback>
    void call (Callback&& callback) const
    {
        for (int i = listeners.size(); --i >= 0;)
        {
            i = juce::jmin (i, listeners.size() - 1);
            if (i < 0)
                break;
            callback (*listeners.getUnchecked (i));
        }
    }

private:
    juce::Array<ListenerType*> listeners;
};
