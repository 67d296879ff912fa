#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class Image;
class ScrollSnapRect;

/// A row of dots under the level map, one per page: the dot of the page the pager shows is lit and larger.
class PageDots : public Component {
  public:
    Ref<ScrollSnapRect> pager;
    /// One per page, in page order.
    std::vector<Ref<Image>> dots;
    Color lit{1, 1, 1, 1};
    Color dim{1, 1, 1, 0.35f};

    void update() override;
    /// The page whose dot is lit; -1 before the first frame or without a pager.
    int litPage() const { return lit_; }

  private:
    int lit_ = -1;
};

}  // namespace engine
