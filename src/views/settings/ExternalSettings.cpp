/*
 * Mirrors the unit's external-jack settings and sends each change back. PresetManager pushes copy
 * the system settings into the page, and refresh sets the button texts and visibility from that
 * copy; preset pushes only record the patch number and name for the CTRL/EXP dialog title. Each
 * click opens a popup, writes the chosen name to the button at once and sends the chosen index
 * through sendSystemParam. Dialogs opened by the set button are tracked by safe pointers, and the
 * device variant decides which buttons show, where they go and which picture is painted.
 */
#include "views/settings/ExternalSettings.h"

#include "controls/ControlPictures.h"
#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/PresetModel.h"
#include "views/main/ZREXPSettingView.h"
#include "views/settings/FootswitchFunctions.h"

namespace fsf = footswitch_functions;

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// With no device manager instance the page lays out and paints as the default variant.
bool isDefaultVariant()
{
    auto* devices = ZRMIDIDeviceManager::getInstanceWithoutCreating();
    return devices == nullptr || devices->isDefaultVariant();
}

/** The page picture of a mode: 1 one footswitch, 2 two, anything else the pedal. */
const char* pictureSuffix (int mode)
{
    return mode == 1 ? "2.png" : mode == 2 ? "3.png" : "1.png";
}
} // namespace

ExternalSettings::ExternalSettings()
{
    // Index order is the stored and sent mode value, 0 EXP, 1 Single FS, 2 Dual FS; storedMode,
    // applyVisibility and the mode menu all index by it.
    modeNames = { juce::translate ("EXP"), juce::translate ("Single FS"), juce::translate ("Dual FS") };
    fsf::fillNames (functionNames);

    for (auto* b : { &modeButton, &fs1TapButton, &fs2TapButton })
    {
        b->setLookAndFeel (&buttonLook);
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // Added hidden, so only applyVisibility can show it; true makes the button take its picture's
    // size.
    fsf::setPictureButtonImages (setButton, juce::translate ("settings_exp2_btn_set"), true);
    addChildComponent (setButton);
    setButton.addListener (this);

    // The three variant buttons exist on every variant; refresh hides them on the default one, and
    // resized places them only on the others.
    for (int i = 0; i < 3; ++i)
    {
        auto* b = altButtons.add (new juce::TextButton());
        b->setLookAndFeel (&buttonLook);
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // Registered after every button exists, since a push goes straight to refresh and the button
    // texts.
    PresetManager::getInstance()->addUpdateUIListener (this);
}

ExternalSettings::~ExternalSettings()
{
    // Open dialogs are deleted first, while windowLook, the look they use, is still alive; a
    // pointer whose window is already gone reads null and is skipped.
    for (auto& d : dialogs)
        if (auto* window = d.getComponent())
            delete window;
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    // Looks are cleared from the buttons before the look members are destroyed after this body.
    for (auto* b : { &modeButton, &fs1TapButton, &fs2TapButton })
        b->setLookAndFeel (nullptr);
    for (auto* b : altButtons)
        b->setLookAndFeel (nullptr);
}

juce::Array<DialogSettingWindow*> ExternalSettings::getOpenDialogs() const
{
    juce::Array<DialogSettingWindow*> open;
    for (auto& d : dialogs)
        if (auto* window = d.getComponent())
            open.add (window);
    return open;
}

// Refills ----------------------------------------------------------------------------------

void ExternalSettings::systemSettingsChanged (SystemSettingsRecord* r)
{
    // A null push leaves the last copy and the buttons unchanged.
    if (r == nullptr)
        return;
    copySystemSettingsRecord (settings, *r);
    refresh();
}

void ExternalSettings::presetChanged (PresetModel* editBuffer)
{
    if (editBuffer == nullptr)
        return;
    // Only the dialog title reads these, so no refresh follows.
    patchIndex = editBuffer->header.patchIndex;
    patchName = readPatchName (editBuffer->header);
}

void ExternalSettings::refresh()
{
    // resized places the variant buttons only off the default variant, so a variant change since
    // the last layout runs it again.
    const bool defaultVariant = isDefaultVariant();
    for (auto* b : altButtons)
        b->setVisible (! defaultVariant);
    if (defaultVariant != laidOutForDefault)
        resized();

    const int mode = storedMode();
    // A stored mode outside 0 to 2, such as -1, leaves the mode button blank.
    modeButton.setButtonText (juce::isPositiveAndBelow (mode, modeNames.size()) ? modeNames[mode] : juce::String());
    fs1TapButton.setButtonText (fsf::nameOf (functionNames, settings.extFs1Tap));
    fs2TapButton.setButtonText (fsf::nameOf (functionNames, settings.extFs2Tap));
    applyVisibility();
    repaint();
}

void ExternalSettings::applyVisibility()
{
    const int mode = storedMode();
    // Mode 0 shows neither tap button, mode 1 only FS1, mode 2 both; on the default variant the
    // set button is not touched here and stays hidden.
    fs1TapButton.setVisible (mode == 1 || mode == 2);
    fs2TapButton.setVisible (mode == 2);
    if (! isDefaultVariant())
        setButton.setVisible (mode != 1 && mode != 2);
}

// Clicks -----------------------------------------------------------------------------------

int ExternalSettings::runMenu (juce::PopupMenu& menu, juce::Button& target)
{
    // The menu drops under the target and is at least as wide, with rows 25 units times the UI
    // scale; callers take a result above 0 as the chosen item id.
    menu.setLookAndFeel (&menuLook);
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (target.getScreenBounds())
                             .withMinimumWidth (target.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight ((int) (25.0f * uiScale()))
                             .withParentComponent (this);
    return showPopupMenuModal (menu, options);
}

void ExternalSettings::showFunctionMenu (juce::TextButton& button, int selector, int storedCode)
{
    juce::PopupMenu menu;
    // Ids are code + 1, so a stored code of 8 ticks id 9, and picking id 10 writes and sends code
    // 9.
    fsf::addFunctionItems (menu, fsf::tapFunctions(), functionNames, storedCode + 1);
    const int r = runMenu (menu, button);
    if (r <= 0)
        return;
    button.setButtonText (fsf::nameOf (functionNames, r - 1));
    fsf::sendSystemParam (selector, r - 1);
}

void ExternalSettings::buttonClicked (juce::Button* button)
{
    // Alternate footswitch codes are read as signed bytes, so a stored 255 becomes -1 and ticks id
    // 0, which no item has.
    if (button == &modeButton)
    {
        juce::PopupMenu menu;
        // Mode ids are index + 1; the stored mode's item is ticked, and none is when the mode is
        // out of range.
        for (int i = 0; i < modeNames.size(); ++i)
            menu.addItem (i + 1, modeNames[i], true, i == storedMode());
        const int r = runMenu (menu, modeButton);
        if (r > 0)
        {
            // r is 1 to 3 here, so r - 1 is a valid index into modeNames and is also the mode
            // value sent.
            modeButton.setButtonText (modeNames[r - 1]);
            fsf::sendSystemParam (SYS_EXP2_MODE, r - 1);
        }
    }
    else if (button == &fs1TapButton)
        showFunctionMenu (fs1TapButton, SYS_EXT_FS1_TAP, settings.extFs1Tap);
    else if (button == &fs2TapButton)
        showFunctionMenu (fs2TapButton, SYS_EXT_FS2_TAP, settings.extFs2Tap);
    else if (button == altButtons[1])
        showFunctionMenu (*altButtons[1], SYS_ALT_FS1_FUNC, (int8_t) settings.altFs1Func);
    else if (button == altButtons[2])
        showFunctionMenu (*altButtons[2], SYS_ALT_FS2_FUNC, (int8_t) settings.altFs2Func);
    else if (button == &setButton)
        openCtrlExpDialog();
}

void ExternalSettings::openCtrlExpDialog()
{
    // The translated caption is followed by the patch label and name that presetChanged last
    // stored.
    const auto title = juce::translate ("  CTRL/EXP  Settings                     ") + formatPatchLabel (patchIndex) + "  "
                     + patchName;
    auto* view = new ZREXPSettingView();
    view->showTab (ZREXPSettingView::expTab);
    auto* window = new DialogSettingWindow (title, juce::Colour (0xff202123), view);
    // Tracked before the modal loop starts, so the page's destructor can still delete it if the
    // page goes first.
    dialogs.add (window);
    view->setOwnerWindow (window);
    window->setLookAndFeel (&windowLook);

    const float s = uiScale();
    // Sizes follow the UI scale: at 1.5 the window is 1200 by 624 and the title bar 90 high.
    window->centreWithSize ((int) (800.0f * s), (int) (416.0f * s));
    window->setResizable (false, false);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarTextCentred (false);
    window->setTitleBarHeight ((int) (30.0f * s + 30.0f * s));
    window->setVisible (true);
    // Blocks until the modal loop ends; this method never deletes the window.
    window->runModalLoop();
}

// Layout and painting ----------------------------------------------------------------------

void ExternalSettings::resized()
{
    // Records which variant the layout is for, so refresh can tell when to lay out again.
    laidOutForDefault = isDefaultVariant();
    // One design unit is width / 510: a 765-wide page gives u = 1.5, which puts modeButton at
    // (225, 72) with a size of 150 by 37.
    const float u = (float) ((double) getWidth() / 510.0);
    auto place = [u] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds ((int) (x * u), (int) (y * u), (int) (w * u), (int) (h * u));
    };
    place (modeButton, 150, 48, 100, 25);
    place (fs1TapButton, 150, 88, 100, 25);
    place (fs2TapButton, 380, 88, 100, 25);
    setButton.setTopLeftPosition (0, 0);
    // On the default variant the variant buttons keep their old bounds, and refresh has hidden
    // them.
    if (laidOutForDefault)
        return;
    // The variants' own footswitches share the row under the external ones.
    for (int i = 0; i < altButtons.size(); ++i)
        place (*altButtons[i], 150.0f + 115.0f * (float) i, 126, 100, 25);
}

juce::String ExternalSettings::getPictureName() const
{
    // Mode 2 on the default variant, for example, looks up the translated
    // "settings_bg_exp2_3.png".
    const auto suffix = pictureSuffix (storedMode());
    if (isDefaultVariant())
        return juce::translate (juce::String ("settings_bg_exp2_") + suffix);
    return getResourcePath() + "RW/Settings/" + juce::translate (juce::String ("rw_settings_bg_exp 2_") + suffix);
}

void ExternalSettings::paint (juce::Graphics& g)
{
    // Visibility is set again on each paint, from the same stored mode the picture uses.
    applyVisibility();
    const auto name = getPictureName();
    if (isDefaultVariant())
    {
        const float u = (float) ((double) getWidth() / 510.0);
        const auto picture = ResLoader::getInstance()->getImage (name);
        drawPictureStretched (g, picture, (int) (8 * u), (int) (8 * u), (int) ((float) getWidth() - 16 * u),
                              (int) ((float) getHeight() - 16 * u));
        return;
    }
    // The picture spans the full width, and its height is scaled to keep proportions, so a 1020 by
    // 600 picture on a 510-wide page draws 300 high.
    const auto picture = juce::ImageCache::getFromFile (juce::File (name));
    // An unloadable or zero-width picture draws nothing, which also keeps the height from dividing
    // by zero.
    if (picture.isValid() && picture.getWidth() > 0)
        drawPictureStretched (g, picture, 0, 0, getWidth(), picture.getHeight() * getWidth() / picture.getWidth());
}
