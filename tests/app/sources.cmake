list(APPEND KORVALIN_TEST_SOURCES
    app/AppHarness.cpp
    app/AppScreenshotsTest.cpp
    app/AppStartTest.cpp
    app/CheckUpdateTest.cpp
    app/FirmwareFilesTest.cpp
    app/FirmwareExchangeTest.cpp
    app/FirmwareFlowTest.cpp
    app/FirmwareUpdateTest.cpp
    app/MainComponentTest.cpp
    app/ShellViewsTest.cpp
    app/UnplugTest.cpp
    app/UnsavedQuestionBoxTest.cpp)
