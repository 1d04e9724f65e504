// The software pages behind the screen, shared by every platform: two (or more) pages of
// 32-bit pixels, which page is drawn on and which is shown. Backends open and select pages
// through here; tests and tools read the pixels back.
#pragma once

#include <cstdint>

// Drops the old pages and makes `count` black pages of width x height; page 0 becomes both
// the work page and the visible page.
void reset_pages(int width, int height, int count);

// Records the work and visible page (indices outside the pages are ignored).
void select_pages(int work, int visible);

int page_width();
int page_height();
int page_count();
int work_page();
int visible_page();

// Pixels of a page, row by row without padding; nullptr for a page that does not exist.
const uint32_t* page_pixels(int page);
uint32_t* work_pixels();
