/*
 * Draws one chain module and turns its controls into edits: the power strip sends a switch record,
 * the list sends the chosen algorithm's code, and a click inside the picture band sends the
 * selection. Press, drag and release go to every listener through callListeners, while a
 * ComponentDragger moves the cell under the mouse. The list holds the module's catalogue entries
 * cut to the count the unit's firmware offers, and algorithmIndex is the shown position or
 * noAlgorithm. Loop cells return early from construction and only paint their picture.
 */
#include "views/chain/ModuleCell.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

const juce::OwnedArray<AlgorithmModel>& entriesOf (const juce::String& moduleName)
{
    // Looked up on every call, so positions always index the current catalogue.
    return DataManager::getInstance()->getAlgorithms (moduleName);
}
} // namespace

ModuleCell::ModuleCell (const juce::String& name) : moduleName (name)
{
    setName (moduleName);
    // Loop cells never add the strip or list and never listen to the button.
    if (isLoopCell())
        return;

    addAndMakeVisible (powerButton);
    powerButton.addListener (this);
    showEntry (0);
    addAndMakeVisible (algorithmList);
    // The list reports a position; its first argument is ignored.
    algorithmList.onItemChosen = [this] (int, short position) { algorithmChosen (position); };
    setPowerState (false);
}

ModuleCell::~ModuleCell()
{
    powerButton.removeListener (this);
}

bool ModuleCell::isLoopCell() const
{
    const auto lower = moduleName.toLowerCase();
    return lower == "snd" || lower == "rtn";
}

int ModuleCell::getOfferedCount() const
{
    // Reads the firmware version on each call, so the count follows the connected unit.
    return getOfferedAlgorithmCount (moduleName, entriesOf (moduleName).size(),
                                     (int) PresetManager::getInstance()->firmwareVersion);
}

const AlgorithmModel* ModuleCell::entryAt (int position) const
{
    const auto& entries = entriesOf (moduleName);
    // Out-of-range positions, noAlgorithm among them, give null.
    return position >= 0 && position < entries.size() ? entries.getUnchecked (position) : nullptr;
}

juce::StringArray ModuleCell::getListedNames() const
{
    juce::StringArray names;
    const int n = getOfferedCount();
    // Catalogue order is kept, so list position i is catalogue entry i.
    for (int i = 0; i < n; ++i)
        names.add (getListedAlgorithmName (*entryAt (i)));
    return names;
}

void ModuleCell::showEntry (int position)
{
    // Items are rebuilt before choosing, so a firmware change since the last call shows; a
    // position without an entry gives noAlgorithm and a blank name.
    algorithmList.items = getListedNames();
    const auto* entry = entryAt (position);
    algorithmIndex = entry != nullptr ? entry->index : noAlgorithm;
    showCurrentEntry();
}

void ModuleCell::showCurrentEntry()
{
    const auto* entry = entryAt (algorithmIndex);
    algorithmList.setSelectedItem (algorithmIndex, entry != nullptr ? getListedAlgorithmName (*entry) : juce::String(), {});
}

void ModuleCell::setAlgorithmIndex (int index)
{
    // E.g. with 20 offered, 25 shows position 0 and -1 shows nothing.
    showEntry (index < 0 ? noAlgorithm : index < getOfferedCount() ? index : 0);
}

void ModuleCell::setPowerState (bool on)
{
    // The lock lets callers off the message thread change the button images.
    const juce::MessageManagerLock lock;
    isOn = on;
    const auto picture = on ? "home_btn_module_" + moduleName.toLowerCase() + ".png"
                            : juce::String ("home_btn_module_off.png");
    const auto image = ResLoader::getInstance()->getImage (picture);
    const juce::Colour none (0x00000000);
    // One picture serves all three states, at opacity 1.0 normal, 0.9 over and 0.8 down.
    powerButton.setImages (false, true, true, image, 1.0f, none, image, 0.9f, none, image, 0.8f, none);
    powerButton.setBounds (0, 0, getWidth(), (int) (30.0f * uiScale()));
}

void ModuleCell::algorithmChosen (int position)
{
    if (position == algorithmIndex)
        return;
    const auto* entry = entryAt (position);
    // Beyond the offered count, or a clone code that isCloneUsedElsewhere reports for another
    // module, the choice is refused; only an accepted one changes algorithmIndex before its record
    // goes out.
    const bool offered = entry != nullptr && position < getOfferedCount();
    const bool refused = offered && PresetManager::getInstance()->isCloneUsedElsewhere (moduleName, entry->code);
    if (refused)
        showAlertOneButton (TRANS ("warning"),
                            TRANS ("FX2 and AMP cannot both use Clone. Disable Clone on the other module first."),
                            TRANS ("OK"));
    if (! offered || refused)
    {
        // The list already shows the chosen name: put the current algorithm back.
        showCurrentEntry();
        return;
    }

    algorithmIndex = position;
    ModuleAlgorithmRecord record;
    record.module = (uint8_t) moduleIdForName (moduleName);
    record.algorithmCode = (uint32_t) entry->code;
    PresetManager::getInstance()->setModuleAlgorithm (&record, 1);
}

void ModuleCell::buttonClicked (juce::Button* button)
{
    if (button != &powerButton)
        return;
    // Local state flips first, then one record goes out with enabled 1 or 0.
    const bool on = ! isOn;
    setPowerState (on);
    repaint();

    ModuleSwitchRecord record;
    record.module = (uint8_t) moduleIdForName (moduleName);
    record.enabled = on ? 1 : 0;
    PresetManager::getInstance()->setModuleSwitch (&record, 1);
}

void ModuleCell::paint (juce::Graphics& g)
{
    const auto lower = moduleName.toLowerCase();
    const auto picture = isLoopCell() ? "home_module_icon_" + lower + ".png"
                                      : "home_module_icon_" + lower + (isOn ? "_on.png" : "_off.png");
    const auto image = ResLoader::getInstance()->getImage (picture);

    const auto cellWidth = (float) getWidth(), cellHeight = (float) getHeight();
    float x, y, width, height;
    // Loop cells draw a picture half the cell wide and 1.8 times as tall, centred: a 100-wide cell
    // gives 50 by 90. Others draw it nearly full width at 75:60 under the 30-pixel strip: 98 by
    // 78.4.
    if (isLoopCell())
    {
        width = 0.5f * cellWidth;
        height = 1.8f * width;
        x = (cellWidth - width) / 2.0f;
        y = (cellHeight - height) / 2.0f;
    }
    else
    {
        width = cellWidth - 2.0f;
        height = width * 60.0f / 75.0f;
        x = (cellWidth - width) / 2.0f;
        y = 30.0f * uiScale();
    }

    if (image.isValid())
        g.drawImage (image, (int) x, (int) y, (int) width, (int) height, 0, 0, image.getWidth(), image.getHeight());

    if (isSelected)
    {
        g.setColour (juce::Colour (0xffeabb1a));
        // The frame lies one pixel around the picture.
        g.drawRoundedRectangle (x - 1.0f, y - 1.0f, width + 1.0f, height + 1.0f, 5.0f, 1.0f);
    }
}

void ModuleCell::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto s = uiScale();
    // Minimum on-screen amounts equal to the cell's own size keep the whole cell inside the parent
    // while it is dragged.
    constrainer.setMinimumOnscreenAmounts (h, w, h, w);
    powerButton.setBounds (0, 0, w, (int) (30.0f * s));
    // The list sits 30 scaled pixels above the bottom and is 24 high.
    algorithmList.setBounds (0, (int) ((float) h - 30.0f * s), w, (int) (24.0f * s));
}

void ModuleCell::addListener (ModulStateChangedListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

template <typename Fn>
void ModuleCell::callListeners (Fn&& fn)
{
    // Walks the listeners backwards and stops once a callback destroys this cell; clamping i
    // tolerates listeners removed during a call.
    const SafePointer<ModuleCell> self (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        fn (*listeners.getUnchecked (i));
        if (self == nullptr)
            return;
        i = juce::jmin (i, listeners.size());
    }
}

void ModuleCell::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
    // The press x in parent coordinates, so the distance stays right while the cell moves.
    pressParentX = (float) getX() + e.position.x;
    callListeners ([this] (ModulStateChangedListener& l) { l.moduleDragStarted (this); });
}

void ModuleCell::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Measured before the dragger moves the cell: press at parent x 120, cell at 100 and mouse at
    // 45 give 25. x is read after the move.
    const int distance = juce::roundToInt ((float) getX() + e.position.x - pressParentX);
    dragger.dragComponent (this, e, &constrainer);
    const int x = getX();
    callListeners ([this, x, distance] (ModulStateChangedListener& l) { l.moduleDragged (this, x, distance); });
}

void ModuleCell::mouseUp (const juce::MouseEvent& e)
{
    const auto w = (float) getWidth();
    // Selecting needs press and release both inside a band 172/128 of the width tall, centred,
    // inset one pixel: a 128 by 200 cell accepts y from 15 to 185. Every release still reaches the
    // listeners.
    const auto band = w * 172.0f / 128.0f;
    const auto top = ((float) getHeight() - band) / 2.0f;
    auto inBand = [&] (float x, float y)
    {
        return x >= 1.0f && x <= w - 1.0f && y >= top + 1.0f && y <= top + band - 1.0f;
    };
    const auto release = e.getPosition();
    if (inBand (e.mouseDownPosition.x, e.mouseDownPosition.y) && inBand ((float) release.x, (float) release.y))
    {
        isSelected = true;
        sendSelectedModule();
        repaint();
    }
    callListeners ([this] (ModulStateChangedListener& l) { l.moduleDragEnded (this); });
}

void ModuleCell::sendSelectedModule()
{
    SelectedModuleRecord record;
    record.module = (uint8_t) moduleIdForName (moduleName);
    PresetManager::getInstance()->setSelectedModule (&record, 1);
}
