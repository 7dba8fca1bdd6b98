/*
 * Declares the rename dialog for user IR and clone entries, together with the two listener
 * interfaces it reports to. The content component keeps listener pointers of both kinds without
 * owning them, and it exposes its widgets, heading and slot. The window base embeds one content
 * and sends close and Escape to shared dialog helpers. The two subclasses differ only in how they
 * construct the base and which listener kind they register.
 */
#pragma once

#include "controls/NoBordsLookAndFeel.h"
#include "controls/SmallWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Told of the rename of a user IR entry. */
class RenameAndSaveIRListener
{
public:
    virtual ~RenameAndSaveIRListener() = default;
    /* Receives the name as returned by the confirm rule, which is never empty here, along with the
       slot the window was created for. */
    virtual void irRenameConfirmed (const juce::String& name, int slot) = 0;
    virtual void irRenameCancelled() = 0;
};

/** Told of the rename of a clone entry. */
class RenameAndSaveSCListener
{
public:
    virtual ~RenameAndSaveSCListener() = default;
    virtual void cloneRenameConfirmed (const juce::String& name, int slot) = 0;
    virtual void cloneRenameCancelled() = 0;
};

/** The content of the IR and clone rename windows: heading, name field, OK, Cancel, close. */
class IRRenameContent : public juce::Component,
                        private juce::Button::Listener,
                        private juce::Label::Listener
{
public:
    IRRenameContent (const juce::String& heading, int slot, bool isClone);
    ~IRRenameContent() override;

    /* Listeners are stored as raw pointers without ownership, so each must stay valid while the
       content can still notify it. Adding the same listener twice has no effect. */
    void addIRListener (RenameAndSaveIRListener* listener) { irListeners.addIfNotAlreadyThere (listener); }
    void addSCListener (RenameAndSaveSCListener* listener) { scListeners.addIfNotAlreadyThere (listener); }

    juce::Label& getNameField() { return nameField; }
    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    juce::ImageButton& getCloseButton() { return closeButton; }
    const juce::String& getHeading() const { return heading; }
    int getSlot() const { return slot; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void confirm();
    void cancel();

    /* Shown as the painted title and used as the name field's initial text. */
    juce::String heading;
    /* Passed back unchanged in every confirmation. */
    int slot = 0;
    bool isClone = false;
    juce::Array<RenameAndSaveIRListener*> irListeners;
    juce::Array<RenameAndSaveSCListener*> scListeners;

    /* Declared before the widgets that use it, so it is destroyed after them. */
    NoBordsLookAndFeel look;
    ZREditStyleViewLabel nameField;
    juce::Label caption;
    juce::TextButton okButton;
    juce::TextButton cancelButton;
    juce::ImageButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRRenameContent)
};

/** A dialog window holding an IRRenameContent; Escape hides it, a close request deletes it. */
class RenameWindowBase : public juce::DialogWindow
{
public:
    RenameWindowBase (const juce::String& title, juce::Colour background, const juce::String& heading, int slot, bool isClone);
    ~RenameWindowBase() override;

    IRRenameContent& getContent() { return content; }

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

protected:
    /* Protected so that subclass constructors can register their listener on it once the base is
       built. */
    IRRenameContent content;
};

/** Renames a user IR entry. */
class IRRenameWindow : public RenameWindowBase
{
public:
    IRRenameWindow (const juce::String& name, RenameAndSaveIRListener* listener, int slot, juce::Colour background);
};

/** Renames a clone entry. */
class SCRenameWindow : public RenameWindowBase
{
public:
    SCRenameWindow (const juce::String& name, RenameAndSaveSCListener* listener, int slot, juce::Colour background);
};
