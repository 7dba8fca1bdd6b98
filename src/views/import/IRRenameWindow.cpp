/*
 * Implements the rename dialog used for both user IR entries and clone entries. IRRenameContent
 * lays out a name field, a caption and the OK, Cancel and close buttons, all scaled by the shared
 * UI scale. On OK or Cancel it notifies its registered IR listeners first and then its clone
 * listeners. RenameWindowBase shows one content held as a member but not owned through the window.
 * IRRenameWindow and SCRenameWindow only choose the title, the fallback heading, the clone mode
 * and the kind of listener, and they register that listener after the base is built.
 */
#include "views/import/IRRenameWindow.h"

#include "controls/OwnDialogWindow.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "views/import/NameRule.h"

namespace
{
// The scale is read again on every paint and layout call rather than cached, so each repaint or
// resize uses the value current at that moment.
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}
} // namespace

// The heading is both the painted title and the name field's starting text. isClone only switches
// the caption between the SC and IR wording.
IRRenameContent::IRRenameContent (const juce::String& headingText, int slotNumber, bool cloneMode)
    : heading (headingText), slot (slotNumber), isClone (cloneMode)
{
    const float s = uiScale();

    nameField.setFont (juce::Font (17.0f * s));
    nameField.setJustificationType (juce::Justification::centredLeft);
    // Editing starts on a single click, and losing focus keeps the typed text instead of
    // discarding it.
    nameField.setEditable (true, false, false);
    nameField.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    nameField.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080));
    nameField.setText (heading, juce::dontSendNotification);
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    caption.setText (juce::translate (isClone ? "SC Name:" : "IR Name:"), juce::dontSendNotification);
    caption.setFont (juce::Font (17.0f * s));
    caption.setColour (juce::Label::textColourId, juce::Colour (0xff999999));
    addAndMakeVisible (caption);

    okButton.setButtonText (juce::translate ("OK"));
    okButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffebbc19));
    okButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffebbc19));
    okButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff444547));
    cancelButton.setButtonText (juce::translate ("Cancel"));
    cancelButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff2f2f2));
    cancelButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff313131));

    irname::setCloseButtonImages (closeButton);

    // Only the three buttons get the local look-and-feel; the field and the caption keep the
    // default one.
    for (auto* button : std::initializer_list<juce::Button*> { &okButton, &cancelButton, &closeButton })
    {
        button->setLookAndFeel (&look);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

// Undoes the constructor's wiring: the listeners are removed and the buttons' look-and-feel is
// reset to none.
IRRenameContent::~IRRenameContent()
{
    for (auto* button : std::initializer_list<juce::Button*> { &okButton, &cancelButton, &closeButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
    nameField.removeListener (this);
}

// All coordinates are unscaled units multiplied by s and then truncated. With s = 1.5 the heading
// box becomes (30, 37, 150, 22).
void IRRenameContent::paint (juce::Graphics& g)
{
    const float s = uiScale();
    g.fillAll (juce::Colour (0xff181817));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (17.0f * s));
    g.drawText (heading, juce::Rectangle<int> ((int) (20 * s), (int) (25 * s), (int) (100 * s), (int) (15 * s)),
                juce::Justification::centredLeft, true);
    g.setFont (juce::Font (13.0f * s));
    g.setColour (juce::Colour (0xff595f69));
    g.drawText (juce::translate ("Please enter a maximum of 16 English letters, 0-9 digits or symbols"),
                juce::Rectangle<int> ((int) (30 * s), (int) (70 * s), (int) (getWidth() - 60 * s), (int) (35 * s)),
                juce::Justification::centredLeft, true);
}

void IRRenameContent::resized()
{
    const float s = uiScale();
    const int w = getWidth();
    // The close button sits 40 scaled units from the right edge, which leaves a 15-unit margin
    // past its 25-unit width. With w = 340 and s = 1 it spans x 300 to 325.
    closeButton.setBounds ((int) (w - 40 * s), (int) (20 * s), (int) (25 * s), (int) (25 * s));
    caption.setBounds ((int) (20 * s), (int) (55 * s), (int) (80 * s), (int) (20 * s));
    nameField.setBounds ((int) (100 * s), (int) (55 * s), (int) (220 * s), (int) (24 * s));
    cancelButton.setBounds ((int) (30 * s), (int) (110 * s), (int) (70 * s), (int) (31 * s));
    okButton.setBounds ((int) (240 * s), (int) (110 * s), (int) (70 * s), (int) (31 * s));
}

void IRRenameContent::labelTextChanged (juce::Label* label)
{
    // Only edits of the name field are passed through the naming rule.
    if (label != &nameField)
        return;
    irname::applyWhileTyping (nameField);
}

void IRRenameContent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        confirm();
    else if (button == &cancelButton || button == &closeButton)
        cancel();
}

void IRRenameContent::confirm()
{
    // If the rule leaves an empty name, the dialog stays open and no listener is told.
    const auto name = irname::applyOnConfirm (nameField);
    if (name.isEmpty())
        return;

    // A listener may delete this content (the main view closes its child windows).
    juce::Component::SafePointer<IRRenameContent> alive (this);
    // The loops run over copies, last-added first, so they stay stable if a callback adds or
    // removes listeners. The SafePointer check stops further calls once a callback has deleted
    // this content.
    const auto ir = irListeners;
    const auto sc = scListeners;
    for (int i = ir.size(); --i >= 0 && alive != nullptr;)
        ir[i]->irRenameConfirmed (name, slot);
    for (int i = sc.size(); --i >= 0 && alive != nullptr;)
        sc[i]->cloneRenameConfirmed (name, slot);
}

void IRRenameContent::cancel()
{
    // Mirrors confirm but has no name check: the listeners are told of the cancel, and the loops
    // stop early only if the content is deleted.
    juce::Component::SafePointer<IRRenameContent> alive (this);
    const auto ir = irListeners;
    const auto sc = scListeners;
    for (int i = ir.size(); --i >= 0 && alive != nullptr;)
        ir[i]->irRenameCancelled();
    for (int i = sc.size(); --i >= 0 && alive != nullptr;)
        sc[i]->cloneRenameCancelled();
}

RenameWindowBase::RenameWindowBase (const juce::String& title, juce::Colour background, const juce::String& heading,
                                    int slot, bool isClone)
    : juce::DialogWindow (title, background, true, true), content (heading, slot, isClone)
{
    // The window shows the member content without owning it and does not resize to follow the
    // content's size changes.
    setContentNonOwned (&content, false);
}

RenameWindowBase::~RenameWindowBase()
{
    // Detaching the content first keeps the base window from referring to the member content,
    // which is destroyed before the DialogWindow base destructor runs.
    clearContentComponent();
}

void RenameWindowBase::closeButtonPressed()
{
    closeOwnDialogWindow (this);
}

bool RenameWindowBase::escapeKeyPressed()
{
    // The result of hiding is returned as whether Escape was handled.
    return hideOwnDialogWindow (*this);
}

// An empty name falls back to the translated title as the heading. A null listener is not
// registered, which leaves a dialog that tells no one.
IRRenameWindow::IRRenameWindow (const juce::String& name, RenameAndSaveIRListener* listener, int slot, juce::Colour background)
    : RenameWindowBase (juce::translate ("IR Rename"), background,
                        name.isEmpty() ? juce::translate ("IR Rename") : name, slot, false)
{
    if (listener != nullptr)
        content.addIRListener (listener);
}

// Same as the IR window but in clone mode, with a clone listener and the plain "Rename" title and
// fallback heading.
SCRenameWindow::SCRenameWindow (const juce::String& name, RenameAndSaveSCListener* listener, int slot, juce::Colour background)
    : RenameWindowBase (juce::translate ("Rename"), background,
                        name.isEmpty() ? juce::translate ("Rename") : name, slot, true)
{
    if (listener != nullptr)
        content.addSCListener (listener);
}
