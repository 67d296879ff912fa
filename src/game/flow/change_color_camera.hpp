#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class Camera;
class SpriteRenderer;
struct Sprite;

/// Colour schemes (background, overlay panel, polygon picture, backgrounds, and the running speed by level),
/// and the camera's view-size animations: level entry, game over, map zoom, purple speed mode, snail
/// colouring, plus the slow-down of the character at the finish.
class ChangeColorCamera : public Component {
  public:
    static InstanceSlot<ChangeColorCamera> _instance;

    /// Overlay panel (with an image) whose colour follows the scheme.
    Ref<SceneObject> panelColorOver;
    float Zoom1 = 0;
    /// View size the game-over zoom aims at.
    float Zoom2 = 0;
    Ref<SceneObject> scaleObj;
    Ref<SceneObject> scaleSnail;
    float ZoomIn1 = 0;
    float ZoomIn2 = 0;
    /// Length of the game-over zoom, seconds.
    float duration = 1;
    float elapsed = 0;
    float timeZoomIn = 0;
    bool transition = false;
    /// "Giam toc" is Vietnamese for "slow down": the character slows at the finish while set.
    bool GiamToc = false;
    bool zoomIn = false;
    /// Scheme colours, indices 0 to 9.
    std::vector<Color> color;
    Ref<Camera> _camera;
    std::vector<Ref<SpriteRenderer>> sprites;
    /// The map zoom heads out (`isZoomOut`) or back in (`isZoomIn`).
    bool isZoomOut = false;
    bool isZoomIn = false;
    /// Polygon pictures ("da giac": polygon), indices 0 to 6.
    std::vector<const Sprite*> daGiac;
    float timeMapout = 0;
    float timeMapIn = 0;
    /// Element 0 the normal background, element 1 the snail background.
    std::vector<Ref<SceneObject>> BG;
    /// "Mau tim": purple; the purple speed mode's view size is on.
    bool mauTimSpeed = false;
    bool SnailColor = false;

    void awake() override;
    void start() override;
    void update() override;

    /// Stops the map zoom either way.
    void stopZooms() {
        isZoomIn = false;
        isZoomOut = false;
    }
    /// Starts the level-entry zoom afresh (a level entry, a retry, a snail run): every other view-size
    /// animation of the game over and the map stops, and the view settles on the entry size within a second.
    void startEntryZoom();
    /// The entry zoom has run its full second (it holds the entry size from then on), or handed the view
    /// over.
    bool entrySettled() const { return timeZoomIn >= 1; }
    /// The player's own zoom takes the view over: the entry zoom ends as if it had run its course.
    void handOverEntryZoom() {
        zoomIn = false;
        if (timeZoomIn < 1) timeZoomIn = 1;
    }

    /// Applies scheme `colorStr` (0 to 6 colours with speed by level, 7 slow-down, 8 snail, 9 level map).
    void SwitchColor(int colorStr);
    /// The scheme painted last: 0 to 6, 8 (snail) or 9 (level map, also before any switch).
    int scheme() const { return scheme_; }

    /// One row of a speed-by-level table (defined with the tables).
    struct SpeedRow;

  private:
    void applySpeeds(const SpeedRow* rows, size_t count) const;
    void setCameraAnimSpeed(float speed) const;
    bool paint(int colour, const char* scheme);
    bool showBackgrounds(bool normal, const char* scheme);
    bool setPolygon(int index, const char* scheme);
    void setViewSize(Camera* camera, float size);
    void reportOnce(const std::string& key, const std::string& message) const;

    mutable LogOnce reported_;
    int scheme_ = 9;
};

}  // namespace engine
