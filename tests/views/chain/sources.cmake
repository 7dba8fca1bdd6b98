list(APPEND KORVALIN_TEST_SOURCES
    views/chain/ChainRenderTest.cpp
    views/chain/ChainViewTest.cpp
    views/chain/ModuleViewTest.cpp
    views/chain/NormalViewTest.cpp
)
