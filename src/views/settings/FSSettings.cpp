/*
 * Edits the footswitch settings of one mode at a time and sends each choice to the unit straight
 * away. The page keeps the mode, a copy of that mode's footswitch record and the two selector
 * values. System-settings pushes move the mode toggles and reload the record from the manager when
 * the mode changes, and footswitch pushes are taken only for the page's mode. Mode, Bank Sel.
 * Mode, Display Mode and reset go out as system params and function choices as one footswitch
 * param record; function button texts change only when a record is taken in.
 */
#include "views/settings/FSSettings.h"

#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "views/settings/FootswitchFunctions.h"

namespace fsf = footswitch_functions;

namespace
{
// Shared by both mode buttons, so turning one on with setToggleState turns the other off.
constexpr int modeRadioGroup = 12345;
// Function buttons get component IDs 26 to 33.
constexpr int firstFunctionId = 26;
constexpr int numFunctionButtons = 8;

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

void makeTransparent (juce::TextButton& b)
{
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
}

// An out-of-range index gives empty text, as with a stored Bank Sel. value of 2.
juce::String entryOf (const juce::StringArray& items, int index)
{
    return juce::isPositiveAndBelow (index, items.size()) ? items[index] : juce::String();
}
} // namespace

int footswitchFieldForButton (int button)
{
    // Buttons 0 to 2 edit fields 0, 2 and 4, buttons 3 to 5 fields 1, 3 and 5, and buttons 6 and 7
    // fields 20 and 21; button 4, for example, edits field 3.
    static const int fields[numFunctionButtons] = { 0, 2, 4, 1, 3, 5, 20, 21 };
    return juce::isPositiveAndBelow (button, numFunctionButtons) ? fields[button] : 0;
}

FSSettings::FSSettings()
{
    const float s = uiScale();
    modeLook.textHeight = 16.0f * s;
    modeLook.toggledTextColour = juce::Colour (0xffebbc19);

    modeNames = { juce::translate ("Preset Mode"), juce::translate ("Stomp Mode") };
    bankSelNames = { juce::translate ("Wait"), juce::translate ("Initial") };
    displayNames = { juce::translate ("Footswitch"), juce::translate ("Effect Chain") };
    fsf::fillNames (functionNames);
    // Gives the copy defined values before any record is taken in.
    initFootswitchRecord (footswitch);

    auto* manager = PresetManager::getInstance();
    // The starting mode comes from the manager's current system settings, read as a signed 16-bit
    // value.
    mode = (int16_t) manager->systemSettings.fsMode;

    bankSelButton.setComponentID ("fs pre choose");
    displayModeButton.setComponentID ("fs display mode");
    for (auto* b : { &bankSelButton, &displayModeButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
        makeTransparent (*b);
        b->setLookAndFeel (&buttonLook);
    }

    for (int m = 0; m < 2; ++m)
    {
        auto* b = modeButtons.add (new juce::TextButton (modeNames[m]));
        // A mode button's component ID is its mode number.
        b->setComponentID (juce::String (m));
        addAndMakeVisible (b);
        b->setRadioGroupId (modeRadioGroup);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff444547));
        b->setLookAndFeel (&modeLook);
        b->addListener (this);
    }

    for (int i = 0; i < numFunctionButtons; ++i)
    {
        auto* b = functionButtons.add (new juce::TextButton());
        b->setComponentID (juce::String (firstFunctionId + i));
        addAndMakeVisible (b);
        b->addListener (this);
        makeTransparent (*b);
        b->setLookAndFeel (&buttonLook);
    }

    resetButton.setName ("reset");
    addAndMakeVisible (resetButton);
    fsf::setPictureButtonImages (resetButton, juce::translate ("setting_fs_btn_reset"), false);
    resetButton.addListener (this);
    // Enabling follows the starting mode before the opening mode click below.
    updateEnabling();

    // Each opening tells the unit the mode it is in; modes without a button send nothing.
    if (juce::isPositiveAndBelow (mode, modeButtons.size()))
        buttonClicked (modeButtons[mode]);

    // Registered last, so the refill above came from the manager's stored records and not from a
    // push.
    manager->addUpdateUIListener (this);
}

FSSettings::~FSSettings()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    // Looks are cleared from each button before the look members are destroyed.
    for (auto* b : modeButtons)
        b->setLookAndFeel (nullptr);
    for (auto* b : functionButtons)
        b->setLookAndFeel (nullptr);
    bankSelButton.setLookAndFeel (nullptr);
    displayModeButton.setLookAndFeel (nullptr);
}

// Refills ----------------------------------------------------------------------------------

void FSSettings::footswitchChanged (FootswitchRecord* r, bool)
{
    // Records for other modes are dropped: a page on mode 1 ignores records 0 and 2, and a page
    // whose mode has no record ignores them all.
    if (r == nullptr || (int) r->recordIndex != mode)
        return;
    copyFootswitchRecord (footswitch, *r);
    bankSelValue = footswitch.bankSelectMode;
    displayValue = footswitch.displayMode;
    // Selector texts follow the record and are blank for values outside each two-item list.
    bankSelButton.setButtonText (entryOf (bankSelNames, bankSelValue));
    displayModeButton.setButtonText (entryOf (displayNames, displayValue));
    const auto settings = packFootswitchSettings (footswitch);
    // Each function button shows the name of its field's code, so button 7 shows field 21; codes
    // outside 0 to 23 show blank.
    for (int i = 0; i < numFunctionButtons; ++i)
        functionButtons[i]->setButtonText (fsf::nameOf (functionNames, settings[footswitchFieldForButton (i)]));
}

void FSSettings::systemSettingsChanged (SystemSettingsRecord* r)
{
    if (r == nullptr)
        return;
    const int previous = mode;
    mode = (int16_t) r->fsMode;
    // The toggles are set without notification, so no click runs and nothing goes back to the
    // unit.
    for (int m = 0; m < modeButtons.size(); ++m)
        modeButtons[m]->setToggleState (m == mode, juce::dontSendNotification);
    updateEnabling();
    // The footswitch records of this push came before the settings and were taken for the
    // old mode.
    if (mode != previous)
        refillFromManager();
}

void FSSettings::refillFromManager()
{
    // A mode without a record keeps the texts of the last record taken in.
    if (modeHasRecord())
        footswitchChanged (&PresetManager::getInstance()->footswitches[mode], true);
}

void FSSettings::updateEnabling()
{
    // A mode outside the unit's selectors or records must not reach another setting.
    bankSelButton.setEnabled (modeHasSelectors());
    displayModeButton.setEnabled (modeHasSelectors());
    // Function buttons and reset need a record for the mode, while the selectors need mode 0 or 1,
    // so mode 2 keeps the functions and reset but not the selectors.
    for (auto* b : functionButtons)
        b->setEnabled (modeHasRecord());
    resetButton.setEnabled (modeHasRecord());
}

// Clicks -----------------------------------------------------------------------------------

void FSSettings::buttonClicked (juce::Button* button)
{
    if (button == &resetButton)
    {
        // Sends only when the mode has a record and the confirmation returns 1, which is the OK
        // result here.
        if (modeHasRecord()
            && showAlertTwoButtons (juce::translate ("Reset footswitch settings."), juce::translate ("Are you sure to continue?"),
                                    juce::translate ("Cancel"), juce::translate ("OK")) == 1)
        {
            fsf::sendSystemParam (SYS_FS_RESET, mode);
            juce::Thread::sleep (30);
        }
    }
    else if (button == &bankSelButton || button == &displayModeButton)
    {
        const bool bankSel = button == &bankSelButton;
        if (modeHasSelectors())
        {
            // The menu ticks the current value, and choosing item r sends r - 1.
            const int r = showListMenu (bankSel ? bankSelNames : displayNames, bankSel ? bankSelValue : displayValue,
                                        *button);
            // Selectors are offset by the mode, so on mode 1 the Bank Sel. choice goes to
            // SYS_BANK_SEL_MODE + 1.
            if (r >= 1)
                fsf::sendSystemParam ((bankSel ? SYS_BANK_SEL_MODE : SYS_DISPLAY_MODE) + mode, r - 1);
        }
    }
    else if (const int m = modeButtons.indexOf (dynamic_cast<juce::TextButton*> (button)); m >= 0)
    {
        clickMode (m);
    }
    else if (const int b = functionButtons.indexOf (dynamic_cast<juce::TextButton*> (button)); b >= 0 && modeHasRecord())
    {
        // The stored code is ticked as id code + 1, so code 9 (Bank+) ticks id 10.
        const int field = footswitchFieldForButton (b);
        const int code = field < 24 ? footswitch.settings[field] : 0;
        showFunctionMenu (b, code + 1, *button);
    }

    // Every click marks the manager changed, including a cancelled menu or a refused reset.
    PresetManager::getInstance()->changed = 1;
}

void FSSettings::clickMode (int m)
{
    // The mode is set locally before sending, so enabling and the refill use the new mode at once.
    mode = m;
    fsf::sendSystemParam (SYS_FS_MODE, mode);
    updateEnabling();
    // Shows the manager's stored record for the new mode without waiting for a push.
    refillFromManager();
}

int FSSettings::showListMenu (const juce::StringArray& items, int current, juce::Button& target)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // Ids are index + 1 and the item at index current is ticked; a current outside the list ticks
    // none.
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i + 1 == current + 1);
    // Rows are 20 units times the UI scale, while the function menu's rows stay at 20 pixels.
    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight ((int) (20.0f * uiScale()))
                             .withTargetComponent (&target);
    return showPopupMenuModal (menu, options);
}

void FSSettings::showFunctionMenu (int button, int tickedId, juce::Button& target)
{
    // Buttons 3 to 5 get the Hold list, while 0 to 2 and 6 and 7 (6 / 3 = 2) get the Tap list.
    const int list = button / 3;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    fsf::addFunctionItems (menu, list == 1 ? fsf::holdFunctions() : fsf::tapFunctions(), functionNames, tickedId);
    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (20)
                             .withTargetComponent (&target);
    const int r = showPopupMenuModal (menu, options);
    // The mode is checked again once the menu returns, and a dismissed menu sends nothing.
    if (r <= 0 || ! modeHasRecord())
        return;

    // One field edit: button 7 choosing Tuner (id 8) sends the page's mode, field 21 and value 7;
    // the button text waits for the next record taken in.
    FootswitchParamRecord record;
    record.recordIndex = (uint16_t) mode;
    record.field = (uint8_t) footswitchFieldForButton (button);
    record.value = (uint8_t) (r - 1);
    PresetManager::getInstance()->setFootswitchParam (&record, 1);
}

// Layout and painting ----------------------------------------------------------------------

void FSSettings::resized()
{
    const float s = uiScale();
    // Mode tabs sit 104 units apart from x = 10, so at scale 1 the second one starts at x = 114.
    for (int m = 0; m < modeButtons.size(); ++m)
        modeButtons[m]->setBounds ((int) ((float) m * 104.0f * s + 10.0f * s), (int) (5.0f * s), (int) (94.0f * s),
                                   (int) (34.0f * s));
    bankSelButton.setBounds ((int) (130 * s), (int) (66 * s), (int) (88 * s), (int) (24 * s));
    displayModeButton.setBounds ((int) (330 * s), (int) (66 * s), (int) (88 * s), (int) (24 * s));

    const int left = (int) (45.0f * s);
    const int height = (int) (24.0f * s);
    for (int i = 0; i < numFunctionButtons; ++i)
    {
        // Buttons 0 to 5 form two rows of three at y 144 and 178, each 90 wide and 143 apart, and
        // buttons 6 and 7 share a third row at y 248, 150 wide and 215 apart; at scale 1 button 4
        // lands at (203, 178).
        const int row = i / 3, column = i % 3;
        if (row < 2)
            functionButtons[i]->setBounds ((int) ((float) column * 143.0f * s + (float) left + 15.0f * s),
                                           (int) ((row == 0 ? 144.0f : 178.0f) * s), (int) (90.0f * s), height);
        else
            functionButtons[i]->setBounds ((int) ((float) column * 215.0f * s + (float) left + 18.0f * s),
                                           (int) (248.0f * s), (int) (150.0f * s), height);
    }
    resetButton.setBounds ((int) (360 * s), (int) (340 * s), (int) (64 * s), (int) (28 * s));
}

void FSSettings::paint (juce::Graphics& g)
{
    const auto picture = ResLoader::getInstance()->getImage (juce::translate ("settings_bg_fs.png"));
    // An unloadable or zero-width picture draws nothing, which also keeps the height from dividing
    // by zero.
    if (! picture.isValid() || picture.getWidth() <= 0)
        return;
    const float s = uiScale();
    // Drawn at (5, 45) in scaled units and 10 units narrower than the page, but with its height
    // scaled by the full page width.
    g.drawImage (picture, (int) (5.0f * s), (int) (45.0f * s), (int) ((float) getWidth() - 10.0f * s),
                 picture.getHeight() * getWidth() / picture.getWidth(), 0, 0, picture.getWidth(), picture.getHeight());
}
