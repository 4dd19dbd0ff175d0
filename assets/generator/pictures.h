#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "output.h"

namespace gen {
struct Picture {
    std::string path;  // relative to the data directory
    Bmp form;
    Canvas canvas;
};
std::vector<Picture> pictures();
Canvas usb_logo();
}  // namespace gen
