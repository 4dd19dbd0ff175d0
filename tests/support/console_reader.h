// Reads the captured console piece by piece: each call gives what the
// firmware printed since the previous one.
#pragma once

#include <cstddef>
#include <string>

#include "target.h"

class ConsoleReader {
   public:
    std::string fresh() {
        const std::string all = CONSOLE_Captured();
        std::string out = all.substr(seen_ < all.size() ? seen_ : all.size());
        seen_ = all.size();
        return out;
    }

   private:
    size_t seen_ = 0;
};
