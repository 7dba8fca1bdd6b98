/*
 * Tests DescriptionModel, which reads an algorithm description XML into per-module item lists and
 * picks its file name from the installed translations. Inline documents are written to temporary
 * files to show which module elements and item tags are read and how names and IDs are taken.
 * Broken, empty and missing files must report not loaded and leave each described module with an
 * empty list.
 */
#include "model/ConstVar.h"
#include "model/DescriptionModel.h"
#include "model/LanguageIndex.h"

#include <gtest/gtest.h>

namespace
{
juce::File sourceFile (const juce::String& name)
{
    return juce::File (KORVALIN_SOURCE_DIR).getChildFile ("resources/Resource/Korvalin II/File").getChildFile (name);
}

// Returns the file of a TemporaryFile the caller owns; the file is deleted when that object goes,
// so the model must be built while it lives.
juce::File writeTemp (juce::TemporaryFile& temp, const juce::String& text)
{
    temp.getFile().replaceWithText (text);
    return temp.getFile();
}
} // namespace

TEST (DescriptionModel, FileNameFollowsTheLanguageFile)
{
    const std::pair<const char*, const char*> cases[] = {
        { "English.lng", "description_en.xml" },
        { "SimplifiedChinese.lng", "description.xml" },
        { "Japanese.lng", "description.xml" } };
    for (auto& [file, expected] : cases)
    {
        // Installs the language file as the current translations. Only English maps the name to
        // description_en.xml.
        installTranslations (sourceFile (file));
        EXPECT_EQ (DescriptionModel::descriptionFileName(), expected) << file;
    }
    // With no translations installed, the name falls back to description.xml.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (DescriptionModel::descriptionFileName(), "description.xml");
}

TEST (DescriptionModel, ReadsModulesOfAnyTagAndSkipsOthers)
{
    juce::TemporaryFile temp (".xml");
    // Any child of Modules counts as a module by its Name, and any child of a module as an item,
    // so the Other element adds Boost to FX1. Names match case-sensitively, so "fx1" is ignored.
    // SND and RTN get no list, and an item without an ID reads as 0.
    const DescriptionModel model (writeTemp (temp, R"(<?xml version="1.0"?>
<Doc>
  <Modules>
    <M Name="FX1"><A Name="Drive" description="Warm drive" ID="7"/><B Name="Fuzz" description="Thick fuzz" ID="9"/></M>
    <M Name="SND"><A Name="Send" description="not described" ID="1"/></M>
    <X Name="RTN"><A Name="Return" description="not described" ID="1"/></X>
    <Other Name="FX1"><C Name="Boost" description="Clean boost"/></Other>
    <M Name="fx1"><A Name="Lower case" ID="3"/></M>
    <M Name="VOL"><Item Name="Pedal" description="Volume pedal" ID="-2"/></M>
  </Modules>
</Doc>)"));

    ASSERT_TRUE (model.isLoaded());
    const auto* fx1 = model.getItems ("FX1");
    ASSERT_NE (fx1, nullptr);
    ASSERT_EQ (fx1->size(), 3);
    const std::tuple<const char*, const char*, int> expected[] = {
        { "Drive", "Warm drive", 7 }, { "Fuzz", "Thick fuzz", 9 }, { "Boost", "Clean boost", 0 } };
    for (int i = 0; i < 3; ++i)
    {
        auto* item = (*fx1)[i];
        EXPECT_EQ (item->name, std::get<0> (expected[i]));
        EXPECT_EQ (item->description, std::get<1> (expected[i]));
        EXPECT_EQ (item->id, std::get<2> (expected[i]));
        // The ID is also stored as the PARAM_ID property.
        EXPECT_EQ ((int) item->getProperties()[PARAM_ID], std::get<2> (expected[i]));
        EXPECT_EQ (item->module, "FX1");
        ASSERT_NE (item->element, nullptr);
        EXPECT_EQ (item->element->getStringAttribute ("Name"), item->name);
    }

    ASSERT_NE (model.getItems ("VOL"), nullptr);
    ASSERT_EQ (model.getItems ("VOL")->size(), 1);
    EXPECT_EQ ((*model.getItems ("VOL"))[0]->id, -2);
    // Described modules with no entries give empty lists, not null.
    for (auto* name : { "FX2", "AMP", "NR", "RVB", "DLY", "MOD", "EQ", "CAB" })
        EXPECT_EQ (model.getItems (name)->size(), 0) << name;
    EXPECT_EQ (model.getItems ("SND"), nullptr);
    EXPECT_EQ (model.getItems ("RTN"), nullptr);
}

TEST (DescriptionModel, BrokenFilesLeaveTheListsEmpty)
{
    // The last one: the framework's reader would go back to the instruction for ever.
    const char* const texts[] = { "<Doc><Modules", "<Doc><Other/></Doc>", "", "<Doc><Modules><?p?>x</Modules></Doc>" };
    // Cases: a cut-off tag, no Modules element, empty text, and text after a processing
    // instruction.
    for (auto* text : texts)
    {
        juce::TemporaryFile temp (".xml");
        const DescriptionModel model (writeTemp (temp, text));
        EXPECT_FALSE (model.isLoaded()) << text;
        for (auto& name : DescriptionModel::describedModules())
            EXPECT_EQ (model.getItems (name)->size(), 0) << text;
    }

    const DescriptionModel missing (juce::File (KORVALIN_SOURCE_DIR).getChildFile ("no such description.xml"));
    EXPECT_FALSE (missing.isLoaded());
}
