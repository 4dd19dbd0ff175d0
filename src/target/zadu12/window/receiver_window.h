// The window back-end's second window for the bench receiver.
#pragma once

// Opens the "Receiver" window (with --radio-bench receiver).
void RXWINDOW_Open();
// Brings it up to date, at most every 100 ms of firmware clock; 1 when
// something changed and wants a flush.
int RXWINDOW_Refresh();
