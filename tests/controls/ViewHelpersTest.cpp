/*
 * Tests the helpers that views rely on: the resource folder, font scaling, button pictures, and
 * the alert and popup-menu helpers. The alert and menu helpers are tested both through their
 * responder seams and with real JUCE windows driven from the message loop. Each test resets a
 * responder it installs before it ends, so later tests reach the real boxes and menus. ConstVar is
 * shared state, so values changed in it are set back.
 */
#include "controls/ViewHelpers.h"
#include "controls/MenuChoice.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

using testing_support::ScopedTempHome;

TEST (ViewHelpers, ResourcePathBesideTheExecutable)
{
    const auto path = getResourcePath();
    // The path is built as text from the executable file itself, so ".." steps out to the folder
    // that holds it. The next check shows both forms name the same folder.
    EXPECT_EQ (path, platform::getExecutableFile().getFullPathName() + "/../Resource/Korvalin II/");
    EXPECT_EQ (juce::File (path), platform::getExecutableFolder().getChildFile ("Resource/Korvalin II"));
    EXPECT_TRUE (juce::File (path).isDirectory());

    // Both device types give no edition folder. The type is set back to 9 afterwards because
    // ConstVar is shared by later tests.
    for (int type : { 9, 3 })
    {
        ConstVar::getInstance()->deviceType = type;
        EXPECT_EQ (getEditionFolder(), "");
    }
    ConstVar::getInstance()->deviceType = 9;
}

TEST (ViewHelpers, ScaledFontHeight)
{
    ScopedTempHome home;
    // The expected heights fit (size + 3) times the UI scale: 10 gives 13, 12 gives 15, and at
    // scale 1.2, (10 + 3) × 1.2 = 15.6.
    EXPECT_FLOAT_EQ (makeScaledFont (10).getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (makeScaledFont (12).getHeight(), 15.0f);
    ConstVar::getInstance()->setUiScale (1.2f);
    EXPECT_NEAR (makeScaledFont (10).getHeight(), 15.6f, 1e-4);
}

TEST (ViewHelpers, MissingButtonPictureIsInvalid)
{
    EXPECT_FALSE (loadButtonImageNormal ("no_such_button").isValid());
    EXPECT_FALSE (loadButtonImageClicked ("no_such_button").isValid());
}

TEST (ViewHelpers, OneButtonBoxAnswersZero)
{
    // Through the responder seam.
    AlertRequest seen;
    // The responder records the request it is given and answers 0 without showing anything.
    setAlertResponder ([&seen] (const AlertRequest& r) { seen = r; return 0; });
    EXPECT_EQ (showAlertOneButton ("Request timeout!", "", "OK"), 0);
    EXPECT_EQ (seen.title, "Request timeout!");
    EXPECT_EQ (seen.buttons, juce::StringArray ({ "OK" }));
    EXPECT_TRUE (seen.withIcon);
    // With no responder, the real alert window is shown.
    setAlertResponder (nullptr);

    // A real box closed with Escape returns 0, like its button.
    int result = -1;
    // Queued before the blocking call below, so it runs inside the box's modal loop once the
    // window is on the desktop. It searches the desktop's components from the top for the alert.
    juce::MessageManager::callAsync ([] {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            {
                EXPECT_EQ (alert->findColour (juce::AlertWindow::backgroundColourId).getARGB(), 0xff202123u);
                static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            }
    });
    // Blocks until the queued Escape closes the box.
    result = showAlertOneButton ("Title", "Message", "OK");
    EXPECT_EQ (result, 0);
}

// A closed box answers its dismiss result; a button still answers its position.
TEST (ViewHelpers, ClosedBoxAnswersItsDismissResult)
{
    auto pressInAlert = [] (const juce::String& buttonText)
    {
        juce::MessageManager::callAsync ([buttonText] {
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                {
                    if (buttonText.isEmpty())
                        static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                    else
                        for (auto* child : alert->getChildren())
                            if (auto* button = dynamic_cast<juce::Button*> (child))
                                if (button->getButtonText() == buttonText)
                                    button->triggerClick();
                }
        });
    };
    // The fifth field is the dismiss result, 1. So Escape answers 1, each button answers its
    // index, and Cancel also answers 1.
    const AlertRequest request { "New version", "Download now?", { "Download", "Cancel" }, true, 1, {}, nullptr };
    // Each press is queued before runAlert blocks, so it reaches the box that this call opens.
    pressInAlert ({});
    EXPECT_EQ (runAlert (request), 1);
    pressInAlert ("Download");
    EXPECT_EQ (runAlert (request), 0);
    pressInAlert ("Cancel");
    EXPECT_EQ (runAlert (request), 1);
}

TEST (ViewHelpers, PopupMenuSeamAnswersAsynchronouslyAndFindsItemsByText)
{
    juce::PopupMenu sub;
    sub.addItem (21, "Deep");
    sub.addItem (22, "Off", false);
    juce::PopupMenu menu;
    menu.addItem (1, "Top");
    menu.addSubMenu ("More", sub);
    menu.addItem (3, "Off");

    // Items inside submenus are searched too.
    EXPECT_EQ (findMenuItemId (menu, "Deep"), 21);
    EXPECT_EQ (findMenuItemId (menu, "Off"), 3);   // the disabled one in the submenu is skipped
    EXPECT_EQ (findMenuItemId (menu, "More"), 0);  // a submenu is no item
    EXPECT_EQ (findMenuItemId (menu, "None"), 0);

    int asked = 0;
    // The responder is asked synchronously, once per menu, and picks "Deep" from the menu it is
    // given.
    setPopupMenuResponder ([&] (const PopupMenuRequest& request) { ++asked; return findMenuItemId (request.menu, "Deep"); });
    int chosen = -1;
    showPopupMenuAsync (menu, {}, [&] (int id) { chosen = id; });
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (chosen, -1);   // the answer arrives through the message loop, as a real menu's does
    // runUntil pumps the message loop until the posted answer arrives.
    EXPECT_TRUE (testing_support::runUntil ([&] { return chosen != -1; }));
    EXPECT_EQ (chosen, 21);

    setPopupMenuResponder ([] (const PopupMenuRequest&) { return 0; });
    // The modal form returns the responder's answer directly, with no posting.
    EXPECT_EQ (showPopupMenuModal (menu, {}), 0);
    // An empty responder restores the real menus.
    setPopupMenuResponder ({});
}
