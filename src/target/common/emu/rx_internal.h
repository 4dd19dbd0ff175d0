// Between the bench receiver files of the CC2500 and NRF24L01 families.
#pragma once

#include "target/common/emu/rx_decode.h"
#include "telemetry.h"

extern const RxDecoder rxd_frsky2way, rxd_frsky1way, rxd_frskyx, rxd_skyartec, rxd_sfhss;
const RxDecoder *RXD_FindNrf24(int protocol);
