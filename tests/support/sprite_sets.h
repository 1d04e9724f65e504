// Sprite sets built in memory, laid out as the catalogue lays out the sets it loads: one block
// of equal frame slots, each an image header and width x height pixels, top row first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "state/tables.h"

// A set whose frames are the given images; an image shorter than width x height pixels leaves
// the rest of its slot zero.
inline SpriteSet image_set(uint32_t width, uint32_t height,
                           const std::vector<std::vector<uint32_t>>& images) {
  SpriteSet set;
  const size_t slot = static_cast<size_t>(width) * height + 1;
  set.frames.assign(slot * images.size(), 0);
  for (size_t k = 0; k < images.size(); ++k) {
    uint32_t* image = set.frames.data() + k * slot;
    image[0] = image_header(width, height);
    std::copy(images[k].begin(), images[k].end(), image + 1);
    set.frame_images.push_back(image);
  }
  set.width = width;
  set.height = height;
  set.last_frame = static_cast<int16_t>(static_cast<int>(images.size()) - 1);
  return set;
}

// A set of `frames` frames, frame f all of colour(f).
inline SpriteSet solid_set(uint32_t width, uint32_t height, int frames,
                           const std::function<uint32_t(int frame)>& colour) {
  std::vector<std::vector<uint32_t>> images;
  images.reserve(static_cast<size_t>(std::max(frames, 0)));
  for (int f = 0; f < frames; ++f) {
    images.emplace_back(static_cast<size_t>(width) * height, colour(f));
  }
  return image_set(width, height, images);
}

// A set of one frame all of one colour.
inline SpriteSet solid_set(uint32_t width, uint32_t height, uint32_t colour) {
  return solid_set(width, height, 1, [colour](int) { return colour; });
}

// A catalogue of the given sets, numbered from 1 after the header set.
inline std::vector<SpriteSet> make_catalogue(std::vector<SpriteSet> sets) {
  std::vector<SpriteSet> sprites(1);
  sprites[0].last_frame = static_cast<int16_t>(sets.size());
  for (SpriteSet& set : sets) sprites.push_back(std::move(set));
  return sprites;
}

// A catalogue of `count` sets without frames, for a test to fill the ones it needs.
inline std::vector<SpriteSet> empty_catalogue(int count) {
  return make_catalogue(std::vector<SpriteSet>(static_cast<size_t>(count)));
}
