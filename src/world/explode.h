// explode: a sprite's image cut into a grid of piece sprites, meant as
// particle images.
#pragma once
#include <cstdint>
#include <vector>

namespace zal {
struct Node;
}

namespace zal::world {

// Cuts the sprite's whole image into columns x rows hidden piece sprites,
// column by column, each placed over the part it came from. Nothing is
// created (and the result is empty) when the sprite is not live, has no
// image, or the grid does not give pieces of at least one pixel.
std::vector<uint32_t> explode_sprite(uint32_t sprite, int32_t columns, int32_t rows);

void bi_explode(Node*);

}  // namespace zal::world
