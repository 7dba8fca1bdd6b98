#pragma once

#include "views/chain/CollectionView.h"

/** The component the main view places: a viewport around the signal chain. */
class ScrollView : public juce::Component
{
public:
    ScrollView();
    ~ScrollView() override;

    void resized() override;
    void paint (juce::Graphics&) override {}

    CollectionView& getCollectionView() { return *collectionView; }

    juce::Viewport viewport;

private:
    CollectionView* collectionView = nullptr;   // owned by the viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollView)
};
