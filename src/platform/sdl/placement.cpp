// Where the picture sits in the window and how it is magnified: the largest whole factor that
// fits, centred, with black bars around it; the same placement read backwards puts the pointer
// on the picture. Kept apart from the window's upkeep so both can be read and tested alone.
#include <algorithm>
#include <cstring>

#include "platform/input/input_core.h"
#include "platform/sdl/sdl_platform.h"

Letterbox fit_picture(int area_w, int area_h, int picture_w, int picture_h) {
  Letterbox box;
  if (picture_w > 0 && picture_h > 0) {
    const int across = area_w / picture_w;
    const int down = area_h / picture_h;
    box.scale = across < down ? across : down;
  }
  if (box.scale < 1) box.scale = 1;
  box.x = (area_w - picture_w * box.scale) / 2;
  box.y = (area_h - picture_h * box.scale) / 2;
  return box;
}

void draw_picture(const uint32_t* picture, int picture_w, int picture_h, const Letterbox& box,
                  uint32_t* target, int target_w, int target_h, int target_pitch) {
  const int scale = box.scale > 0 ? box.scale : 1;
  const int left = std::max(0, box.x);
  const int top = std::max(0, box.y);
  const int right = std::min(target_w, box.x + picture_w * scale);
  const int bottom = std::min(target_h, box.y + picture_h * scale);
  if (left >= right || top >= bottom) return;
  const size_t span_bytes = static_cast<size_t>(right - left) * 4;
  for (int y = top; y < bottom;) {
    const int picture_y = (y - box.y) / scale;
    const int rows_end = std::min(bottom, box.y + (picture_y + 1) * scale);
    const uint32_t* in = picture + static_cast<size_t>(picture_y) * picture_w;
    uint32_t* out = target + static_cast<size_t>(y) * target_pitch + left;
    if (scale == 1) {
      std::memcpy(out, in + (left - box.x), span_bytes);
    } else {
      // Each picture pixel becomes a run of `scale` pixels; the first and last runs may be
      // cut by the target's edges.
      int picture_x = (left - box.x) / scale;
      int run = box.x + (picture_x + 1) * scale - left;
      for (int x = left; x < right; ++picture_x) {
        const int length = std::min(run, right - x);
        std::fill_n(out + (x - left), length, in[picture_x]);
        x += length;
        run = scale;
      }
    }
    // The row's copies below it are the same bytes.
    for (int copy = y + 1; copy < rows_end; ++copy)
      std::memcpy(target + static_cast<size_t>(copy) * target_pitch + left, out, span_bytes);
    y = rows_end;
  }
}

PicturePlace picture_place(const Letterbox& box, int picture_w, int picture_h, bool fullscreen) {
  const int scale = box.scale > 0 ? box.scale : 1;
  PicturePlace place;
  place.left = box.x;
  place.top = box.y;
  place.width = static_cast<double>(picture_w) * scale;
  place.height = static_cast<double>(picture_h) * scale;
  place.picture_w = picture_w;
  place.picture_h = picture_h;
  place.fullscreen = fullscreen;
  return place;
}

MouseState picture_mouse(const Letterbox& box, int picture_w, int picture_h, int area_x, int area_y,
                         int buttons, bool fullscreen) {
  return map_pointer(picture_place(box, picture_w, picture_h, fullscreen), area_x, area_y, buttons);
}
