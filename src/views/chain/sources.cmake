list(APPEND KORVALIN_SOURCES
    # Patch list
    views/chain/PatchDragDrop.cpp
    views/chain/PatchMenu.cpp
    views/chain/PresetControllerView.cpp
    views/chain/PresetView.cpp
    views/chain/SearchBar.cpp
    views/chain/ZRValueTrees.cpp
)
