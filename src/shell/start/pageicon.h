#pragma once

// The program's icon for the title bars Qt draws in the page, as pixels made
// from its pictures when the program is built (cmake/webicon.cmake): each size
// row by row, in QImage's Format_ARGB32_Premultiplied.
struct PageIconPixels
{
    int size;
    unsigned int argb[32 * 32];
};

inline constexpr PageIconPixels pageIconPixels[] = {
#include "page_icon_pixels.inc"
};
