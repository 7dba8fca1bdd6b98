#pragma once

// What the IR and clone import tests share: finding a window, answering the dialogs, reading
// a slot name on the unit.

#include "app/AppHarness.h"
#include "controls/FileChoice.h"
#include "controls/ViewHelpers.h"

#include <functional>

namespace import_app_test
{
template <typename Window>
Window* findWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<Window*> (desktop.getComponent (i)))
            return w;
    return nullptr;
}

/** Answers message boxes (with `answer`, or what answerFor says) and file choices with the
    given file, logging the requests. */
struct Dialogs
{
    explicit Dialogs (juce::File file) : chosen (file)
    {
        setAlertResponder ([this] (const AlertRequest& r)
        {
            titles.add (r.title);
            requests.push_back (r);
            return answerFor ? answerFor (r) : answer;
        });
        setFileChooserResponder ([this] (const FileChooserRequest& r) { chooserStarts.add (r.startingPoint); patterns.add (r.patterns); return chosen; });
    }
    ~Dialogs()
    {
        setAlertResponder ({});
        setFileChooserResponder ({});
    }
    juce::File chosen;
    juce::StringArray titles, patterns;
    juce::Array<juce::File> chooserStarts;
    std::vector<AlertRequest> requests;
    int answer = 0;
    std::function<int (const AlertRequest&)> answerFor;
};

/** The slot's name as the unit keeps it. */
inline juce::String unitSlotName (app_test::AppRig& rig, bool ir, int slot)
{
    const std::lock_guard<std::mutex> lock (rig.records.getLock());
    const auto& name = ir ? rig.records.userIrs[(size_t) slot].name : rig.records.clones[(size_t) slot].name;
    return juce::String (juce::CharPointer_UTF8 ((const char*) name.data()), 16).trimCharactersAtEnd (juce::String::charToString (0));
}
} // namespace import_app_test
