/*
 * Wraps a CollectionView in a viewport that scrolls on drag for every input type. The viewport
 * owns the content and deletes it.
 */
#include "views/chain/ScrollView.h"

ScrollView::ScrollView()
{
    collectionView = new CollectionView();
    viewport.setViewedComponent (collectionView, true);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);
}

ScrollView::~ScrollView() = default;

void ScrollView::resized()
{
    viewport.setBounds (0, 5, getWidth(), getHeight());
    collectionView->setBounds (0, 5, getWidth() - viewport.getScrollBarThickness(), getHeight());
}
