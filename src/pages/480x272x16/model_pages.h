// The model setup pages: model-wide settings, helicopter swash, protocol
// options, trainer / PPM input, and the list page that loads and saves models,
// templates, layouts and icons.
#pragma once

#include "common.h"
#include "gui/gui.h"
#include "pages/480x272x16/pages.h"

// The model name as the name button shows it: cut at the end and ended in
// ".." until it fits `width` less 2 pixels in the current font.
const char *MODELPAGE_ShortName(char *buf, int len, const char *name, u16 width);

// What the model page's protocol selector does when it lands on `protocol`
// (the model page must be shown): stop, load, channel count, power, options
// cleared into their ranges, channels re-ordered.
void MODELPAGE_ChangeProtocol(int protocol);

// The list page's view, for tests: entries, layout files among them, the
// selected row and the icon being previewed.
int LOADSAVE_Count();
int LOADSAVE_LayoutCount();
int LOADSAVE_Selected();
const char *LOADSAVE_IconPath();
