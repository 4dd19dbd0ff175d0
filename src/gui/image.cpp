// Picture widgets: a window of a BMP file, optionally touchable.
#include <cstring>

#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {
// A null name gives 0, so a widget without a picture can still be compared in unchanged().
u32 name_crc(const char *file) {
    return file ? Crc(file, (u32)strlen(file)) : 0;
}

void set_picture(guiImage_t *image, const char *file, u16 x_off, u16 y_off) {
    // Only the pointer is kept, not the text. The buffer must outlive the widget, because
    // GUI_DrawImage() reads the name again at each draw.
    image->file = file;
    image->crc = name_crc(file);
    image->x_off = x_off;
    image->y_off = y_off;
    // Transparency belongs to the file, so it is worked out again with each new name; a null name
    // is never looked up and counts as not transparent.
    OBJ_SET_FLAG(&image->header, OBJ_TRANSPARENT, file && LCD_ImageIsTransparent(file));
}

// Same buffer, same text and same window: nothing to redraw. Callers often
// reuse one path buffer, so the text's checksum tells whether it changed.
u8 unchanged(const guiImage_t *image, const char *file, u16 x_off, u16 y_off) {
    return image->file == file && image->crc == name_crc(file) && image->x_off == x_off &&
           image->y_off == y_off;
}
}  // namespace

guiObject_t *GUI_CreateImageOffset(guiImage_t *image, u16 x, u16 y, u16 width, u16 height, u16 x_off,
                                   u16 y_off, const char *file, img_cb CallBack, const void *cb_data) {
    // The size is that of the whole widget, not just of the header, so that the picture's own
    // fields are covered too.
    GUI_ClearRecord(&image->header, sizeof(*image));
    guiObject_t *obj = &image->header;
    obj->box = {x, y, width, height};
    obj->Type = Image;
    set_picture(image, file, x_off, y_off);
    if (CallBack) obj->flags |= OBJ_SELECTABLE;
    image->callback = CallBack;
    image->cb_data = cb_data;
    connect_object(obj);
    return obj;
}

// The box keeps its size here, even if the new file has other dimensions; GUI_ReplaceImage() is
// the variant that adapts it.
void GUI_ChangeImage(guiImage_t *image, const char *file, u16 x_off, u16 y_off) {
    if (unchanged(image, file, x_off, y_off)) return;
    set_picture(image, file, x_off, y_off);
    OBJ_SET_DIRTY(&image->header, 1);
}

void GUI_ReplaceImage(guiImage_t *image, const char *file, u16 x_off, u16 y_off) {
    if (unchanged(image, file, x_off, y_off)) return;
    guiBox &box = image->header.box;
    u16 w = 0, h = 0;
    // With a null name or a file whose dimensions cannot be read, the box stays as it was and
    // nothing is erased.
    if (file && LCD_ImageDimensions(file, &w, &h)) {
        // Erase what the old, larger picture leaves uncovered.
        if (h < box.height) GUI_DrawBackground(box.x, (u16)(box.y + h), box.width, (u16)(box.height - h));
        // The right strip ends at the new picture's height, since the strip below already spans
        // the full old width. Going from 100x80 to 60x50 erases 100x30 at the bottom, then 40x50
        // at the right.
        if (w < box.width)
            GUI_DrawBackground((u16)(box.x + w), box.y, (u16)(box.width - w),
                               h < box.height ? h : box.height);
        // The box may change only now: both strips above are computed from the old size.
        box.width = w;
        box.height = h;
    }
    set_picture(image, file, x_off, y_off);
    OBJ_SET_DIRTY(&image->header, 1);
}

void GUI_DrawImage(guiObject_t *obj) {
    // This cast needs the header to be the first member of guiImage_t.
    guiImage_t *image = (guiImage_t *)obj;
    if (!image->file) return;
    LCD_DrawWindowedImageFromFile(obj->box.x, obj->box.y, image->file, (s16)obj->box.width,
                                  (s16)obj->box.height, image->x_off, image->y_off);
}

u8 GUI_TouchImage(guiObject_t *obj, struct touch *coords, s8 press_type) {
    (void)coords;
    guiImage_t *image = (guiImage_t *)obj;
    if (image->callback) image->callback(obj, press_type, image->cb_data);
    return 1;
}
