#pragma once
// Symbols of the host library. The host is one shared library so that its
// registries exist once per process, whoever touches them.
#define KEST_API __attribute__((visibility("default")))
