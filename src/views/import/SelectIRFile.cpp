#include "views/import/SelectIRFile.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/MainCommand.h"
#include "model/PresetManager.h"
#include "views/import/NameRule.h"

namespace
{
constexpr int userIrBaseCode = 0x0A100000;

juce::String slotText (int slot)
{
    return juce::translate ("User IR") + " " + juce::String (slot + 1);
}
} // namespace

SelectIRFile::SelectIRFile (const juce::String& titleText, int slotNumber, const juce::String& path)
    : slot (slotNumber), filePath (path), title (titleText)
{
    loadButton.setButtonText (juce::translate ("Load"));
    loadButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffebbc19));
    loadButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffebbc19));
    loadButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff444547));
    cancelButton.setButtonText (juce::translate ("Cancel"));
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff313131));
    cancelButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff2f2f2));
    cancelButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
    for (auto* b : { &loadButton, &cancelButton })
        b->setLookAndFeel (&plainLook);

    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &codeCaption, "IR Code:" }, { &nameCaption, "IR Name:" } })
    {
        label->setText (juce::translate (text), juce::dontSendNotification);
        label->setFont (makeScaledFont (14));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff999999));
        addAndMakeVisible (label);
    }

    slotButton.setLookAndFeel (&slotLook);
    slotButton.setButtonText (slotText (slot));

    nameField.setText (irname::applyWhileTyping (juce::File (filePath).getFileNameWithoutExtension()), juce::dontSendNotification);
    nameField.setJustificationType (juce::Justification::centredLeft);
    nameField.setEditable (true, false, false);
    nameField.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    nameField.setColour (juce::Label::backgroundColourId, juce::Colour (0xff1a191d));
    nameField.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080));
    nameField.setFont (makeScaledFont (14));
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    irname::setCloseButtonImages (closeButton);

    hintLabel.setFont (makeScaledFont (10));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff595f69));
    hintLabel.setText (juce::translate ("Please enter a maximum of 16 English letters, 0-9 digits or symbols"), juce::dontSendNotification);
    addAndMakeVisible (hintLabel);

    for (auto* b : std::initializer_list<juce::Button*> { &slotButton, &cancelButton, &loadButton, &closeButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    PresetManager::getInstance()->addUpdateUIListener (this);
}

SelectIRFile::~SelectIRFile()
{
    stopTimer (answerTimerId);
    endProgress();
    PresetManager::getInstance()->removeUpdateUIListener (this);
    for (auto* b : std::initializer_list<juce::Button*> { &slotButton, &cancelButton, &loadButton, &closeButton })
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
    nameField.removeListener (this);
}

void SelectIRFile::paint (juce::Graphics& g)
{
    const float s = ConstVar::getInstance()->getUiScale();
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (17.0f * s));
    g.drawText (title, juce::Rectangle<int> ((int) (20 * s), (int) (25 * s), (int) (100 * s), (int) (15 * s)),
                juce::Justification::centredLeft, true);
}

void SelectIRFile::resized()
{
    const float s = ConstVar::getInstance()->getUiScale();
    auto box = [s] (float x, float y, float w, float h)
    {
        return juce::Rectangle<int> ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s));
    };
    const int w = getWidth();
    closeButton.setBounds ((int) (w - 40 * s), (int) (20 * s), (int) (25 * s), (int) (25 * s));
    codeCaption.setBounds (box (30, 60, 80, 20));
    nameCaption.setBounds (box (30, 95, 80, 20));
    slotButton.setBounds (box (110, 60, 200, 30));
    nameField.setBounds (box (110, 95, 200, 24));
    cancelButton.setBounds (box (30, 150, 88, 31));
    loadButton.setBounds (box (222, 150, 88, 31));
    hintLabel.setBounds ((int) (30 * s), (int) (110 * s), (int) (w - 60 * s), (int) (44 * s));
}

void SelectIRFile::labelTextChanged (juce::Label* label)
{
    if (label != &nameField)
        return;
    irname::applyWhileTyping (nameField);
}

void SelectIRFile::buttonClicked (juce::Button* button)
{
    if (button == &slotButton)
        showSlotMenu();
    else if (button == &loadButton)
        load();
    else if (button == &cancelButton || button == &closeButton)
    {
        if (onFinished)
            onFinished();
    }
}

void SelectIRFile::showSlotMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&plainLook);
    for (int n = 1; n <= 15; ++n)
        menu.addItem (n, juce::translate ("User IR") + " " + juce::String (n));
    juce::Component::SafePointer<SelectIRFile> safe (this);
    showPopupMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&slotButton), [safe] (int id)
    {
        if (safe == nullptr || id < 1 || id > 15)
            return;
        safe->slot = id - 1;
        safe->slotButton.setButtonText (slotText (safe->slot));
    });
}

void SelectIRFile::load()
{
    if (filePath.isEmpty() || ! juce::File (filePath).exists())
    {
        showAlertOneButton (juce::translate ("Wrong file path"), {}, juce::translate ("OK"));
        return;
    }
    const auto name = nameField.getText();
    if (name.length() > irname::maxLength)
    {
        showAlertOneButton (juce::translate ("Please enter a maximum of 16 English letters, 0-9 digits or symbols"), {},
                            juce::translate ("OK"));
        return;
    }
    const auto info = DataManager::getInstance()->makeUserIrInfoRecord (userIrBaseCode + slot);
    if (info.state == 0)
    {
        if (showAlertTwoButtons (juce::translate ("Load"), juce::translate ("Are you sure to cover IR "),
                                 juce::translate ("Cancel"), juce::translate ("Load")) != 1)
            return;
    }

    PresetManager::getInstance()->busy = 1;
    auto* window = new ProgressThread (this, juce::translate ("Loading...."), false);
    progressThread = window;
    window->launchThread();
    uploadUserIr (name, filePath);
}

void SelectIRFile::uploadUserIr (const juce::String& name, const juce::String& path)
{
    if (! readIrSamples (path))
    {
        postCommandMessage (CMD_WRONG_WAV_FILE);
        return;
    }
    const auto record = irfile::makeUserIrDataRecord (slot, name, sampleBytes);
    byteSum = record.checksum;
    PresetManager::getInstance()->sendUserIrData (&record);
    startTimer (answerTimerId, answerTimeoutMs);
}

bool SelectIRFile::readIrSamples (const juce::String& path)
{
    return irfile::readIrSamples (path, wavHeader, sampleBytes);
}

void SelectIRFile::endProgress()
{
    if (auto* window = progressThread.get())
    {
        progressThread = nullptr;
        window->threadComplete (true);
    }
    progressThread = nullptr;
}

void SelectIRFile::handleCommandMessage (int command)
{
    PresetManager::getInstance()->busy = 0;
    switch (command)
    {
        case CMD_WRONG_WAV_FILE:
            endProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Wrong Wav file!"), {}, juce::translate ("OK"));
            break;
        case CMD_PROGRESS_FINISHED:
        case CMD_PROGRESS_CANCELLED:
            progressThread = nullptr;
            stopTimer (answerTimerId);
            break;
        case CMD_TRANSFER_FINISHED:
        {
            endProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Load success!"), {}, juce::translate ("OK"));
            for (auto* entry : DataManager::getInstance()->getAlgorithms ("CAB"))
                if (entry->code == userIrBaseCode + slot)
                {
                    entry->name = nameField.getText();
                    entry->slotValue = byteSum;
                    entry->slotState = 0;
                    break;
                }
            if (onFinished)
                onFinished();
            break;
        }
        case CMD_TRANSFER_FAILED:
            endProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Update error!"), {}, juce::translate ("OK"));
            break;
        case CMD_TRANSFER_TIMEOUT:
        {
            stopTimer (answerTimerId);
            endProgress();
            juce::MessageManager::callAsync ([]
            {
                showAlertOneButton (juce::translate ("Import timeout! Please try again."), {}, juce::translate ("OK"));
            });
            break;
        }
        default:
            break;
    }
}

void SelectIRFile::timerCallback (int timerId)
{
    if (timerId != answerTimerId)
        return;
    stopTimer (answerTimerId);
    postCommandMessage (CMD_TRANSFER_TIMEOUT);
}
