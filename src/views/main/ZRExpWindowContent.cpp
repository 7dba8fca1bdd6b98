/*
 * Edits the current patch's expression-pedal assignments, three per page over three pages. Each of
 * the three columns holds a module list, a read-only effect list, a parameter list, and minimum
 * and maximum editors; the page buttons set pageBase to sixteen times the page. expAssignChanged
 * fills the columns from patchCopy, the view's own copy of the patch, but only while the manager's
 * expPanelRefresh flag is set, and it then clears the flag. User changes go out at once: parameter
 * choices through setExpTarget, only after a mouse press has set armed, and edited bounds through
 * setExpRange.
 */
#include "views/main/ZRExpWindowContent.h"

#include "controls/ResLoader.h"
#include "model/AlgorithmModel.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

namespace
{
// Used both as the OFF item's id in the module lists and as the module and parameter value sent
// for an unassigned slot.
constexpr int offItemId = 255;
// Component ids 10 to 12 and 100 to 102 let comboBoxChanged tell module lists from parameter
// lists; effect lists get no id, which reads as 0, so they are ignored.
constexpr int moduleListBaseId = 10;
constexpr int paramListBaseId = 100;

bool isModule (int module)
{
    return module >= 0 && module < 12;
}

void styleList (juce::ComboBox& list)
{
    list.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff444547));
    list.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff444547));
    list.setColour (juce::ComboBox::textColourId, juce::Colour (0xffeabb1a));
}

/** What both range editors show for a parameter's control; unknown leaves them as they are. */
struct EditorRange
{
    bool known = false;
    juce::StringArray names;  // none: free numeric entry
    float step = 1.0f, minimum = 0.0f, maximum = 0.0f;
    bool withUnit = false;    // otherwise the unit text stays
    juce::String unit;
};

EditorRange rangeFor (const AlgorithmModel& a, int p, panels::ControlKind kind, bool tempoSynced)
{
    using K = panels::ControlKind;
    // An unsynced knob takes its step, range and unit from the algorithm, with free entry. A
    // tempo-synced knob takes the value texts over 0 to 10 in steps of 1 and keeps the old unit. A
    // switch takes its value texts over 0 to 1, a list takes texts, step and range but no unit,
    // and kind none leaves known false.
    EditorRange r;
    r.known = kind != K::none;
    if (tempoSynced || kind == K::switchControl || kind == K::list)
        r.names = a.getValueTexts (p);
    r.step = (kind == K::knob && ! tempoSynced) || kind == K::list || kind == K::slider ? a.getStep (p) : 1.0f;
    r.minimum = tempoSynced || kind == K::switchControl ? 0.0f : a.getMin (p);
    r.maximum = tempoSynced ? 10.0f : (kind == K::switchControl ? 1.0f : a.getMax (p));
    r.withUnit = (kind == K::knob && ! tempoSynced) || kind == K::slider;
    if (r.withUnit)
        r.unit = a.getUnit (p);
    return r;
}

/** Empties a list; only a list that had a selection reports the change. */
void emptyList (juce::ComboBox& list)
{
    // A list with a selection notifies asynchronously, so the resulting comboBoxChanged arrives
    // after the refill has finished.
    list.clear (list.getSelectedId() != 0 ? juce::sendNotificationAsync : juce::dontSendNotification);
}
} // namespace

ZRExpWindowContent::ZRExpWindowContent()
{
    tabLook.textHeight = 18.0f;

    pageNames.add (juce::translate (" 1-A"));
    pageNames.add (juce::translate (" 1-B"));
    pageNames.add (juce::translate (" 2"));
    for (int i = 0; i < pageNames.size(); ++i)
    {
        auto* button = pageButtons.add (new juce::TextButton (juce::translate ("EXP") + pageNames[i]));
        // The button's index, which buttonClicked reads back to compute pageBase.
        button->setComponentID (juce::String (i));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (12345);
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff444547));
        button->setLookAndFeel (&tabLook);
        button->addListener (this);
        addAndMakeVisible (button);
    }
    pageButtons[0]->setToggleState (true, juce::dontSendNotification);
    pageBase = 0;

    auto* manager = PresetManager::getInstance();
    if (auto* editBuffer = manager->getEditBuffer())
        patchCopy.assign (*editBuffer);

    for (int c = 0; c < 3; ++c)
    {
        auto* modules = moduleLists.add (new juce::ComboBox());
        modules->addItem (juce::translate ("OFF"), offItemId);
        for (int m = 0; m < 12; ++m)
            modules->addItem (moduleNameForId (m), m + 1);
        modules->setComponentID (juce::String (moduleListBaseId + c));

        auto* effects = effectLists.add (new juce::ComboBox());
        effects->setEnabled (false);

        auto* params = paramLists.add (new juce::ComboBox());
        params->setComponentID (juce::String (paramListBaseId + c));

        for (auto* list : { modules, effects, params })
        {
            list->setLookAndFeel (&listLook);
            list->addListener (this);
            styleList (*list);
            addAndMakeVisible (list);
        }

        for (auto* editors : { &minEditors, &maxEditors })
        {
            // Both editors of a column carry the column as their id, and the lambda carries which
            // bound they edit: 0 for the minimum, 1 for the maximum.
            auto* editor = editors->add (new CustomTextEditor (100.0f, 0.0f));
            editor->setComponentID (juce::String (c));
            const int which = editors == &minEditors ? 0 : 1;
            editor->onValueChanged = [this, which] (juce::Component* e, float value) { editorEdited (e, value, which); };
            addAndMakeVisible (editor);
        }
    }

    manager->addUpdateUIListener (this);

    pageBase = 0;
    // Setting the flag first forces expAssignChanged to fill the columns now.
    manager->expPanelRefresh = 1;
    expAssignChanged (&patchCopy);

    // Listens to child components too, so a mouse press anywhere in the panel sets armed.
    addMouseListener (this, true);
}

ZRExpWindowContent::~ZRExpWindowContent()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    removeMouseListener (this);
    for (auto* button : pageButtons)
        button->setLookAndFeel (nullptr);
    for (auto* lists : { &moduleLists, &effectLists, &paramLists })
        for (auto* list : *lists)
            list->setLookAndFeel (nullptr);
    pageButtons.clear();
    minEditors.clear();
    maxEditors.clear();
    moduleLists.clear();
    effectLists.clear();
    paramLists.clear();
}

void ZRExpWindowContent::expAssignChanged (PresetModel* patch)
{
    // Cleared on every call, so that list changes made while refilling are not sent as user
    // choices before the next mouse press.
    armed = false;
    auto* manager = PresetManager::getInstance();
    if (manager->expPanelRefresh == 0 || patch == nullptr)
        return;
    // One refresh per raised flag: any other call is ignored until something sets the flag again.
    manager->expPanelRefresh = 0;

    if (patch != &patchCopy)
        patchCopy.assign (*patch);

    // A pageBase of 32 gives page 2, whose columns read expAssigns 6, 7 and 8.
    const int page = pageBase / 16;
    for (int c = 0; c < 3; ++c)
    {
        const auto& entry = patchCopy.expAssigns[page * 3 + c];
        // A module outside 0 to 11 is shown as OFF.
        const int module = isModule (entry.module) ? entry.module : offItemId;
        fillRow (c, module, entry.paramIndex);
        if (module != offItemId)
            showRange (c, entry);
    }
}

void ZRExpWindowContent::showOff (int column)
{
    for (auto* editor : { minEditors[column], maxEditors[column] })
    {
        editor->setValue (0.0f);
        editor->setValueNames ({ juce::translate ("OFF") });
    }
}

void ZRExpWindowContent::showRange (int column, const ExpAssignRecord& entry)
{
    auto& minEditor = *minEditors[column];
    auto& maxEditor = *maxEditors[column];
    const int p = entry.paramIndex;
    float bound1 = entry.bound1, bound2 = entry.bound2;

    if (auto* algorithm = panels::algorithmForCode (entry.module, (int) patchCopy.modules[entry.module].algorithmCode))
    {
        const auto control = panels::findControl (*algorithm, p);
        const auto name = algorithm->getParamName (p);
        // offMode goes back to 0 for every other parameter before the two cut parameters set it on
        // one editor.
        minEditor.offMode = maxEditor.offMode = 0;
        if (name.equalsIgnoreCase ("Low Cut"))
            minEditor.offMode = 1;
        else if (name.equalsIgnoreCase ("High Cut") && control.kind == panels::ControlKind::knob && control.knobValueType == 2)
            maxEditor.offMode = 2;

        // Only knobs count as tempo-synced, so rangeFor's synced branches apply to knobs alone.
        const bool tempoSynced = control.kind == panels::ControlKind::knob && algorithm->isTempoSynced (p);
        const auto range = rangeFor (*algorithm, p, control.kind, tempoSynced);
        if (range.known)
            for (auto* editor : { &minEditor, &maxEditor })
            {
                editor->setValueNames (range.names);
                editor->setStep (range.step);
                editor->setMinimum (range.minimum);
                editor->setMaximum (range.maximum);
                if (range.withUnit)
                    editor->setSuffix (range.unit);
            }
        // A stored bound above 10 does not fit the synced 0 to 10 range, so it is shown as 0.
        if (tempoSynced && bound2 > 10.0f)
            bound2 = 0.0f;
    }

    // bound1 is shown in the maximum editor and bound2 in the minimum editor.
    maxEditor.setValue (bound1);
    minEditor.setValue (bound2);
}

void ZRExpWindowContent::fillRow (int column, int module, int paramIndex)
{
    if (! juce::isPositiveAndBelow (column, 3))
        return;
    auto& modules = *moduleLists[column];
    auto& effects = *effectLists[column];
    auto& params = *paramLists[column];
    // Empties the effect and parameter lists before refilling them; the module list keeps its
    // fixed items and only changes its selection.
    emptyList (effects);
    emptyList (params);

    // For OFF, each of the two dependent lists gets a single OFF item with id 1, and both editors
    // show OFF.
    if (! isModule (module))
    {
        modules.setSelectedId (offItemId, juce::dontSendNotification);
        effects.addItem (juce::translate ("OFF"), 1);
        effects.setSelectedId (1, juce::dontSendNotification);
        params.addItem (juce::translate ("OFF"), 1);
        params.setSelectedId (1, juce::dontSendNotification);
        showOff (column);
    }
    else
    {
        // A code missing from the catalogue leaves the effect and parameter lists empty.
        if (auto* algorithm = panels::currentAlgorithm (patchCopy, module))
        {
            // Parameter items use id paramIndex + 1, since a ComboBox item id cannot be 0.
            for (const auto& item : panels::listParams (*algorithm))
                params.addItem (item.name, item.paramIndex + 1);
            effects.addItem (juce::translate (algorithm->name), 1);
            effects.setSelectedId (1, juce::dontSendNotification);
        }
        modules.setSelectedId (module + 1, juce::dontSendNotification);
        // A paramIndex of -1 gives id 0, which leaves the list without a selection.
        params.setSelectedId (paramIndex + 1, juce::dontSendNotification);
    }

    // The SafePointers let the posted repaint skip any list that was deleted before it runs.
    juce::Component::SafePointer<juce::Component> lists[] = { &modules, &effects, &params };
    juce::MessageManager::callAsync ([lists]
    {
        for (auto& list : lists)
            if (auto* l = list.getComponent())
                l->repaint();
    });
}

void ZRExpWindowContent::sendExpTarget (int column, int module, int paramIndex)
{
    ExpTargetRecord record;
    // The slot is the page base plus the column, so page 1 (pageBase 16), column 2 gives slot 18.
    record.slot = (uint8_t) (pageBase + column);
    record.module = (uint8_t) module;
    record.paramIndex = (uint8_t) paramIndex;
    PresetManager::getInstance()->setExpTarget (&record, 1);
}

void ZRExpWindowContent::comboBoxChanged (juce::ComboBox* list)
{
    const int id = list->getComponentID().getIntValue();
    if (id >= moduleListBaseId && id < moduleListBaseId + 3)
    {
        const int column = id - moduleListBaseId;
        const int item = list->getSelectedId();
        if (item == offItemId)
        {
            // The 1 is ignored, since fillRow's OFF branch does not read paramIndex.
            fillRow (column, offItemId, 1);
        }
        else if (item >= 1 && item <= 12)
        {
            const int module = item - 1;
            const auto* algorithm = panels::algorithmForCode (module, (int) patchCopy.modules[module].algorithmCode);
            // A newly chosen module preselects its algorithm's parameter for key 0, or none if the
            // catalogue lacks the code; nothing is sent until a parameter list changes.
            fillRow (column, module, algorithm != nullptr ? algorithm->getParamIndexForKey (0) : -1);
        }
    }
    else if (id >= paramListBaseId && id < paramListBaseId + 3)
    {
        const int column = id - paramListBaseId;
        const int moduleItem = moduleLists[column]->getSelectedId();
        // For an OFF module, both the module and the parameter are sent as offItemId.
        int module = offItemId, paramIndex = offItemId;
        if (moduleItem != offItemId)
        {
            // Nothing chosen yet (an empty list, or a parameter without a control): nothing to send.
            if (moduleItem < 1 || moduleItem > 12 || list->getSelectedId() < 1)
                return;
            module = moduleItem - 1;
            paramIndex = list->getSelectedId() - 1;
        }
        // Selections made by code between the last refill and the next mouse press are not sent.
        if (armed)
            sendExpTarget (column, module, paramIndex);
    }
}

void ZRExpWindowContent::editorEdited (juce::Component* editor, float value, int which)
{
    ExpRangeRecord record;
    record.which = (uint8_t) which;
    // The editor's component id is its column, so the slot follows the same page-base-plus-column
    // rule as sendExpTarget.
    record.slot = (uint8_t) (pageBase + editor->getComponentID().getIntValue());
    record.unused = 0;
    record.value = value;
    PresetManager::getInstance()->setExpRange (&record, 1);
}

void ZRExpWindowContent::buttonClicked (juce::Button* button)
{
    // Turning one radio button on turns the previous one off; only the button that is now on
    // switches the page.
    if (! button->getToggleState())
        return;
    // Page index times 16: the third button, with id 2, gives pageBase 32.
    pageBase = button->getComponentID().getIntValue() << 4;
    PresetManager::getInstance()->expPanelRefresh = 1;
    // Refills from patchCopy, not from the edit buffer.
    expAssignChanged (&patchCopy);
}

void ZRExpWindowContent::mouseDown (const juce::MouseEvent&)
{
    armed = true;
}

// The picture keeps the size it has in the one-panel window (590 x 295, a panel 588 wide) in
// every host, so that its captions stay beside the lists.
juce::Rectangle<int> ZRExpWindowContent::getPictureBounds() const
{
    return panels::windowPictureBounds (ResLoader::getInstance()->getImage (juce::translate ("preset_bg_exp.png")),
                                        5, 5, 578, 588);
}

void ZRExpWindowContent::paint (juce::Graphics& g)
{
    panels::drawPanelPicture (g, ResLoader::getInstance()->getImage (juce::translate ("preset_bg_exp.png")),
                              getPictureBounds());
}

void ZRExpWindowContent::resized()
{
    const float s = ConstVar::getInstance()->getUiScale();
    const auto px = [s] (float v) { return (int) (v * s); };
    for (int i = 0; i < pageButtons.size(); ++i)
        pageButtons[i]->setBounds (px (20), px ((float) (30 + 30 * i)), px (68), px (22));
    for (int c = 0; c < 3; ++c)
    {
        // Columns are 150 design units apart from x 190; each stacks its five controls with 7-unit
        // gaps and a further 40 before the minimum editor.
        const int x = px ((float) (190 + 150 * c)), w = px (66), h = px (20), gap = px (7);
        moduleLists[c]->setBounds (x, px (56), w, h);
        effectLists[c]->setBounds (x, moduleLists[c]->getBottom() + gap, w, h);
        paramLists[c]->setBounds (x, effectLists[c]->getBottom() + gap, w, h);
        minEditors[c]->setBounds (x, paramLists[c]->getBottom() + gap + px (40), w, h);
        maxEditors[c]->setBounds (x, minEditors[c]->getBottom() + gap, w, h);
    }
}
