/*
 * A chooser drawn as a single text button filling the component. A click rebuilds a popup menu
 * from items, with the selected entry ticked, and runs it modally. The choice is then written on
 * the button. When onItemChosen is set, the index is also recorded and reported with tag on a
 * later message-loop pass. setSelectedItem changes the shown choice without reporting anything.
 */
#include "controls/ZRGradientsCombox.h"

#include "controls/MenuChoice.h"
#include "model/ConstVar.h"

ZRGradientsCombox::ZRGradientsCombox()
{
    button = std::make_unique<juce::TextButton>();
    addAndMakeVisible (*button);
    button->setLookAndFeel (&buttonLook);
    button->addListener (this);
    button->setButtonText ("Button");
}

ZRGradientsCombox::~ZRGradientsCombox()
{
    // buttonLook and menuLook are destroyed before button and menu, so both drop their looks here
    // first.
    button->removeListener (this);
    button->setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

void ZRGradientsCombox::setSelectedItem (int index, const juce::String& text, const juce::String&)
{
    selectedIndex = index;
    button->setButtonText (text);
}

void ZRGradientsCombox::setMenuParentComponent (juce::Component* parent)
{
    menuParent = parent;
}

int ZRGradientsCombox::showMenu (juce::PopupMenu& menuToShow, const juce::PopupMenu::Options& options)
{
    return showPopupMenuModal (menuToShow, options);
}

void ZRGradientsCombox::buttonClicked (juce::Button*)
{
    const float s = ConstVar::getInstance()->getUiScale();

    menu.clear();
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i == selectedIndex);
    menu.setLookAndFeel (&menuLook);

    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea (localAreaToGlobal (getLocalBounds()))
                       .withMaximumNumColumns (1)
                       .withStandardItemHeight ((int) (s * 20.0f));
    if (menuParent != nullptr)
        options = options.withParentComponent (menuParent.getComponent());

    SafePointer<ZRGradientsCombox> self (this);
    const int result = showMenu (menu, options);
    // The modal loop can run other events, so the control is checked for deletion before it is
    // touched again.
    if (self == nullptr || result == 0)
        return;   // deleted while the menu was open, or dismissed

    // The button shows any choice made, but selectedIndex is only updated below, when a callback
    // is set.
    button->setButtonText (items[result - 1]);
    if (! onItemChosen)
        return;

    selectedIndex = result - 1;
    // The owner hears of the choice after this click has returned; a control deleted by then
    // takes its callback with it, so the call is dropped.
    juce::MessageManager::callAsync ([self, index = result - 1]
    {
        if (self != nullptr && self->onItemChosen)
            self->onItemChosen (self->tag, (short) index);
    });
}

void ZRGradientsCombox::resized()
{
    button->setBounds (0, 0, getWidth(), getHeight());
}

void ZRGradientsCombox::paint (juce::Graphics&) {}
