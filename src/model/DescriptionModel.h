#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One described algorithm of a module: its name, description text and ID. */
class DescriptionItem : public juce::Component
{
public:
    DescriptionItem (juce::XmlElement* element, const juce::String& moduleName);

    juce::String name;
    juce::String description;
    juce::String module;
    int id = 0;
    juce::XmlElement* element = nullptr;   // inside the model's document, not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescriptionItem)
};

/** Descriptive texts for the effect modules, read once from the description file of the
    current language. */
class DescriptionModel : private juce::DeletedAtShutdown
{
public:
    ~DescriptionModel() override;

    /** The singleton, created (and the file read) on first use. */
    static DescriptionModel* getInstance();

    /** The ten described modules, in list order. */
    static const juce::StringArray& describedModules();

    /** The items of a described module in file order; null for any other name. */
    const juce::OwnedArray<DescriptionItem>* getItems (const juce::String& moduleName) const;

    /** The file name the current translations give for "description.xml". */
    static juce::String descriptionFileName();

    /** True when the file was read and had a "Modules" element. */
    bool isLoaded() const { return loaded; }

    /** Reads a description document from a file; public so that tests can read any file. */
    explicit DescriptionModel (const juce::File& file);

private:
    DescriptionModel();
    void load (const juce::File& file);

    std::unique_ptr<juce::XmlElement> root;
    juce::OwnedArray<DescriptionItem> items[10];
    bool loaded = false;

    static DescriptionModel* instance;
};
