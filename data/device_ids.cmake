# The USB identity of the K8 mouse and its wireless receiver. This file is the one source:
# CMake reads it to generate core's id header, the udev rule and the AppStream hardware
# list. Ids are four hex digits, without 0x.
set(HARROW_VENDOR_ID "3e53")
set(HARROW_MOUSE_PRODUCT_ID "38d5")
set(HARROW_RECEIVER_PRODUCT_ID "38dc")
set(HARROW_MOUSE_NAME "Harrow 800 Gaming Mouse")
set(HARROW_RECEIVER_NAME "Harrow 800 Receiver")
