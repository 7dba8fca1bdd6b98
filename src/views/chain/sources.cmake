list(APPEND KORVALIN_SOURCES
    views/chain/CollectionView.cpp
    views/chain/ModuleCell.cpp
    views/chain/ModuleView.cpp
    views/chain/NormalView.cpp
    views/chain/ScrollView.cpp
    views/chain/SearchBar.cpp
)
