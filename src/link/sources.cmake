list(APPEND KORVALIN_SOURCES
    link/CPackTrans.cpp
    link/DeliveryLock.cpp
    link/LinkClock.cpp
    link/MIDIManager.cpp
    link/MIDIUSBFsm.cpp
    link/MidiPorts.cpp
    link/ReceivedMsgHandle.cpp
    link/SendMsgHander.cpp
    link/ZRMIDIDeviceManager.cpp)
