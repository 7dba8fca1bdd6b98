list(APPEND KORVALIN_TEST_SOURCES
    # Patch list
    views/chain/PatchListRig.cpp
    views/chain/PatchToolbarTest.cpp
    views/chain/PatchTreeTest.cpp
    views/chain/PatchMenuTest.cpp
    views/chain/PatchDropTest.cpp
    views/chain/PatchListViewTest.cpp
    # Signal chain, algorithm list, parameter panel
    views/chain/ChainRenderTest.cpp
    views/chain/ChainViewTest.cpp
    views/chain/ModuleViewTest.cpp
    views/chain/NormalViewTest.cpp
)
