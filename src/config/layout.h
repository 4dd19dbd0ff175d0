// Main-screen layouts ([gui-480x272] of a model file, layout files).
#pragma once

#include <cstdio>

#include "common.h"

enum ElemType {
    ELEM_SMALLBOX = 0,
    ELEM_BIGBOX = 1,
    ELEM_TOGGLE = 2,
    ELEM_BAR = 3,
    ELEM_VTRIM = 4,
    ELEM_HTRIM = 5,
    ELEM_MODELICO = 6,
    ELEM_BATTERY = 7,
    ELEM_TXPOWER = 8,
    ELEM_LAST = 9,
};

// Element packing: the first four bytes read as a little-endian word hold x in
// bits 0-8, y in bits 9-17 and the type in bits 18-21; the fourth byte is src.
inline u32 elem_word(const struct elem *e) {
    return e->blob[0] | (e->blob[1] << 8) | ((u32)e->blob[2] << 16);
}
inline int ELEM_X(const struct elem *e) {
    return elem_word(e) & 0x1FF;
}
inline int ELEM_Y(const struct elem *e) {
    return (elem_word(e) >> 9) & 0x1FF;
}
inline int ELEM_TYPE(const struct elem *e) {
    return (elem_word(e) >> 18) & 0x0F;
}
inline int ELEM_USED(const struct elem *e) {
    return (elem_word(e) & 0x3FFFF) != 0;
}
inline void ELEM_SET(struct elem *e, int x, int y, int type) {
    u32 w = ((u32)x & 0x1FF) | (((u32)y & 0x1FF) << 9) | (((u32)type & 0x0F) << 18);
    e->blob[0] = w & 0xFF;
    e->blob[1] = (w >> 8) & 0xFF;
    e->blob[2] = (w >> 16) & 0xFF;
}

int layout_ini_handler(void *user, const char *section, const char *name, const char *value);
// Clears the layout and reads it from a layout file or another model's file.
int CONFIG_ReadLayout(const char *filename);
// Writes [gui-480x272] with every element and quick page.
void CONFIG_WriteLayout(FILE *fh);
