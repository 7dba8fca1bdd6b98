/*
 * Makes an import dialog's finish callback: it closes the main view's child windows, or does
 * nothing once the view is deleted.
 */
#include "views/import/LoadIRWindow.h"

#include "views/main/MainView.h"

std::function<void()> closeChildWindowsOf (MainView* owner)
{
    juce::Component::SafePointer<MainView> view (owner);
    return [view]
    {
        if (view != nullptr)
            view->closeChildWindows();
    };
}
