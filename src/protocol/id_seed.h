#pragma once
#include "common.h"
// Start value of the id generator shared by the NRF24L01 modules and Hubsan.
constexpr u32 PROTO_ID_SEED = 0x4C5D3A7Bu;
