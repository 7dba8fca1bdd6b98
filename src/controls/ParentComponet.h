#pragma once

#include "link/DataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the views, pages and job components: a component with its own list of the
    DataListeners it hands its edits and requests to. The list does not own its entries. */
class ParentComponet : public juce::Component
{
public:
    ParentComponet() = default;
    ~ParentComponet() override;

    /** Appends the listener unless it is null or already listed. */
    void addDataListener (DataListener* listener);
    /** Removes the first entry equal to the listener, if any. */
    void removeDataListener (DataListener* listener);

protected:
    /** Calls every listener from the last to the first; a listener may remove entries while
        it is called without the walk reading past the end of the list. */
    template <typename Fn>
    void callDataListeners (Fn&& fn)
    {
        for (int i = dataListeners.size(); --i >= 0;)
        {
            if (i >= dataListeners.size())
                i = dataListeners.size() - 1;
            if (i < 0)
                break;
            if (auto* l = dataListeners.getUnchecked (i))
                fn (*l);
        }
    }

    juce::Array<DataListener*> dataListeners;

    JUCE_DECLARE_NON_COPYABLE (ParentComponet)
};
