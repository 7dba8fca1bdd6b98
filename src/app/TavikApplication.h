#pragma once

#include "app/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application object: names the program, allows one instance, opens the main window
    and closes the link when the program ends or the system suspends. */
class TavikApplication : public juce::JUCEApplication,
                         private juce::Timer
{
public:
    /** The document window; its only content is the main component. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        /** With no content given, a new MainComponent is made. */
        explicit MainWindow (const juce::String& title, std::unique_ptr<MainComponent> content = {});
        ~MainWindow() override;

        void closeButtonPressed() override;
        /** No frame round the content: the content is as wide as the window, so the
            disconnected screen's width gives back the scale the window was opened with. */
        juce::BorderSize<int> getBorderThickness() override { return {}; }

        MainComponent& getMainComponent() { return *mainComponent; }
        juce::ComponentBoundsConstrainer& getConstrainer() { return *constrainer; }

    private:
        MainComponent* mainComponent = nullptr;
        std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    };

    TavikApplication() = default;
    ~TavikApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override {}

    MainWindow* getMainWindow() { return mainWindow; }

    /** The window title: name, " V", version. */
    static juce::String makeWindowTitle();

    /** When the resource folder does not exist, says so naming it and returns true: the
        start must stop. */
    static bool reportMissingResourceFolder();

private:
    void timerCallback() override;

    MainWindow* mainWindow = nullptr;
};
