list(APPEND KORVALIN_SOURCES
    # Patch list
    views/chain/PatchDragDrop.cpp
    views/chain/PatchMenu.cpp
    views/chain/PresetControllerView.cpp
    views/chain/PresetView.cpp
    views/chain/SearchBar.cpp
    views/chain/ZRValueTrees.cpp
    # Signal chain, algorithm list, parameter panel
    views/chain/CollectionView.cpp
    views/chain/ModuleCell.cpp
    views/chain/ModuleView.cpp
    views/chain/NormalView.cpp
    views/chain/ScrollView.cpp
)
