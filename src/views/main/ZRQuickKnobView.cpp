/*
 * Lets each of three buttons pick the target of one quick knob: a module parameter, the patch
 * volume, the patch tempo or off. Labels come from the edit buffer at construction and from
 * quickKnobChanged later. A click builds a nested module, algorithm and parameter menu, maps the
 * chosen id back through an ItemTable filled while building, labels the button and sends the
 * record to PresetManager. records[] keeps the last target each knob was told about and feeds the
 * menu's ticks.
 */
#include "views/main/ZRQuickKnobView.h"

#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

namespace
{
constexpr int numMenuModules = 11;          // FX1 to RVB; VOL is not offered
constexpr int highIndexIdBase = 1000;       // ids of the parameter indices 10 and up

const PresetModel* editBuffer()
{
    return PresetManager::getInstance()->getEditBuffer();
}
} // namespace

ZRQuickKnobView::ZRQuickKnobView()
{
    for (int i = 0; i < 3; ++i)
    {
        buttons[i] = std::make_unique<juce::TextButton> ("KNOB" + juce::String (i + 1));
        buttons[i]->setLookAndFeel (&buttonLook);
        buttons[i]->addListener (this);
        addAndMakeVisible (*buttons[i]);
        // A provisional label of module i, parameter 0 until the patch's records replace it; the
        // button must exist first because setKnobLabel dereferences it.
        setKnobLabel (i, i, 0);
    }

    auto* manager = PresetManager::getInstance();
    manager->addUpdateUIListener (this);
    // Records with knob 3 or higher are skipped; knobs the patch does not list keep the
    // provisional label and a default-constructed record.
    if (auto* patch = manager->getEditBuffer())
        for (auto& record : patch->quickKnobs)
            if (record.knob < 3)
            {
                records[record.knob] = record;
                setKnobLabel (record.knob, record.target, record.paramIndex);
            }
}

ZRQuickKnobView::~ZRQuickKnobView()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    // The buttons go here, in the destructor body, while both look-and-feel members are still
    // alive.
    for (auto& button : buttons)
        button.reset();
}

int ZRQuickKnobView::itemIdFor (int module, int paramIndex)
{
    // Module 2, parameter 4 gives 25; the largest low id, module 10 parameter 9, is 110, under
    // patchVolumeId. Module 3, parameter 12 gives 1312.
    if (paramIndex < 10)
        return module * 10 + paramIndex + 1;
    return highIndexIdBase + module * 100 + paramIndex;
}

void ZRQuickKnobView::quickKnobChanged (QuickKnobRecord* record)
{
    if (record == nullptr || record->knob >= 3)
        return;
    records[record->knob] = *record;
    setKnobLabel (record->knob, record->target, record->paramIndex);
}

void ZRQuickKnobView::buttonClicked (juce::Button* button)
{
    // The stored target and index are passed so the menu ticks the current choice.
    for (int i = 0; i < 3; ++i)
        if (button == buttons[i].get())
            showKnobMenu (i, records[i].target, records[i].paramIndex, button);
}

void ZRQuickKnobView::setKnobLabel (int knob, int target, int paramIndex)
{
    if (! juce::isPositiveAndBelow (knob, 3))
        return;
    auto& button = *buttons[knob];
    // 0 to 11 names a module; algorithm and parameter names are appended only when the edit buffer
    // has a known algorithm there. A target matching no branch leaves the text as it was.
    if (target >= 0 && target <= 11)
    {
        juce::String text = moduleNameForId (target);
        if (auto* patch = editBuffer())
            if (auto* algorithm = panels::currentAlgorithm (*patch, target))
                text << "-" << algorithm->name << "-" << algorithm->getParamName (paramIndex);
        button.setButtonText (text);
    }
    else if (target == QUICK_KNOB_VOLUME)
        button.setButtonText (juce::translate ("Patch Volume"));
    else if (target == QUICK_KNOB_TEMPO)
        button.setButtonText (juce::translate ("Patch Tempo"));
    else if (target == QUICK_KNOB_OFF)
        button.setButtonText (juce::translate ("OFF"));
}

juce::PopupMenu ZRQuickKnobView::buildMenu (int target, int paramIndex, ItemTable& table)
{
    // The tick picture marks the current module and algorithm; if it fails to load, those rows
    // show without a mark.
    const auto tick = juce::ImageCache::getFromFile (
        juce::File (getResourcePath() + "Background/" + juce::translate ("select_on.png")));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    const auto* patch = editBuffer();
    // With no edit buffer the loop runs zero times and the menu holds only the three special
    // items.
    for (int m = 0; m < numMenuModules && patch != nullptr; ++m)
    {
        auto* algorithm = panels::currentAlgorithm (*patch, m);
        if (algorithm == nullptr)
            continue;   // a code missing from the catalogue offers nothing to choose

        juce::PopupMenu params;
        params.setLookAndFeel (&menuLook);
        for (const auto& item : panels::listParams (*algorithm))
        {
            const int id = itemIdFor (m, item.paramIndex);
            // Each parameter id is recorded so showKnobMenu can turn the chosen id back into
            // module and index.
            table[id] = { m, item.paramIndex };
            params.addItem (id, item.name, true, m == target && item.paramIndex == paramIndex);
        }

        juce::PopupMenu algorithms;
        algorithms.setLookAndFeel (&menuLook);
        const bool current = m == target;
        // The rows of the current module need Item objects to carry an image; other modules use
        // plain submenus.
        if (current && tick.isValid())
        {
            juce::PopupMenu::Item entry (algorithm->name);
            entry.subMenu = std::make_unique<juce::PopupMenu> (params);
            entry.image = std::make_unique<juce::DrawableImage> (tick);
            algorithms.addItem (std::move (entry));

            juce::PopupMenu::Item moduleEntry (moduleNameForId (m));
            moduleEntry.subMenu = std::make_unique<juce::PopupMenu> (algorithms);
            moduleEntry.image = std::make_unique<juce::DrawableImage> (tick);
            menu.addItem (std::move (moduleEntry));
        }
        else
        {
            algorithms.addSubMenu (algorithm->name, params);
            menu.addSubMenu (moduleNameForId (m), algorithms);
        }
    }
    menu.addItem (patchVolumeId, juce::translate ("Patch Volume"), true, target == QUICK_KNOB_VOLUME);
    menu.addItem (patchTempoId, juce::translate ("Patch Tempo"), true, target == QUICK_KNOB_TEMPO);
    menu.addItem (offId, juce::translate ("OFF"), true, target == QUICK_KNOB_OFF);
    return menu;
}

void ZRQuickKnobView::showKnobMenu (int knob, int target, int paramIndex, juce::Button* button)
{
    ItemTable table;
    const auto menu = buildMenu (target, paramIndex, table);
    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (20)
                             .withTargetComponent (button);
    juce::Component::SafePointer<ZRQuickKnobView> self (this);
    const int r = showPopupMenuModal (menu, options);
    if (self == nullptr)
        return;

    // Special targets are sent with 255 as the parameter index.
    if (r == patchVolumeId || r == patchTempoId || r == offId)
    {
        const int chosen = r == patchVolumeId ? QUICK_KNOB_VOLUME : (r == patchTempoId ? QUICK_KNOB_TEMPO : QUICK_KNOB_OFF);
        setKnobLabel (knob, chosen, 255);
        sendQuickKnob (knob, chosen, 255);
    }
    else if (auto found = table.find (r); r > 0 && found != table.end())
    {
        setKnobLabel (knob, found->second.first, found->second.second);
        sendQuickKnob (knob, found->second.first, found->second.second);
    }
    for (auto& b : buttons)
        b->repaint();
}

void ZRQuickKnobView::sendQuickKnob (int knob, int target, int paramIndex)
{
    QuickKnobRecord record;
    // knob and target are cut to 8 bits and the index to 16, so 255 passes unchanged.
    record.knob = (uint8_t) knob;
    record.target = (uint8_t) target;
    record.paramIndex = (uint16_t) paramIndex;
    PresetManager::getInstance()->setQuickKnob (&record, 1);
}

// The picture keeps the size it has in the one-panel window (400 x 180, a panel 398 wide) in
// every host, so that its captions stay beside the buttons.
juce::Rectangle<int> ZRQuickKnobView::getPictureBounds() const
{
    // 388 is the 398 wide panel less 5 px on each side, used for both sides of the box.
    return panels::windowPictureBounds (ResLoader::getInstance()->getImage (juce::translate ("preset_bg_knob.png")),
                                        5, 5, 388, 388);
}

void ZRQuickKnobView::paint (juce::Graphics& g)
{
    panels::drawPanelPicture (g, ResLoader::getInstance()->getImage (juce::translate ("preset_bg_knob.png")),
                              getPictureBounds());
}

void ZRQuickKnobView::resized()
{
    const float s = ConstVar::getInstance()->getUiScale();
    // Buttons stack 30 design pixels apart from y 20: at scale 2 knob index 1 sits at y 100.
    for (int i = 0; i < 3; ++i)
        buttons[i]->setBounds ((int) (200 * s), (int) ((float) (20 + 30 * i) * s), (int) (180 * s), (int) (24 * s));
}
