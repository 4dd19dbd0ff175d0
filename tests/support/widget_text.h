// The text a widget shows now, as its callbacks give it.
#pragma once

#include <string>

#include "gui/gui.h"

namespace widget_text {

inline std::string label_text(guiLabel_t *l) {
    const char *t = l->strCallback ? l->strCallback(&l->header, l->cb_data) : (const char *)l->cb_data;
    return t ? t : "";
}
inline std::string button_text(guiButton_t *b) {
    const char *t = b->strCallback ? b->strCallback(&b->header, b->cb_data) : "";
    return t ? t : "";
}
inline std::string select_text(guiTextSelect_t *s) {
    const char *t = s->ValueCB(&s->header, 0, s->cb_data);
    return t ? t : "";
}

}  // namespace widget_text
