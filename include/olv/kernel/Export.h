// Symbol visibility of the framework libraries.
//
// The component is built with hidden visibility and exports only its entry points; the kernel
// and the base library export the classes declared in include/ so that their type information
// (exceptions caught across libraries) is one object per process.
#pragma once

#define OLV_API __attribute__((visibility("default")))
