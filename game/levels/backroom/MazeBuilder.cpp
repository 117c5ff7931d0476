// Building the maze from its grid, and placing the level's objects on the cells marked for them.
#include "game/levels/backroom/MazeBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Register.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/rendering/LightFlicker.h"

#include <algorithm>

namespace nc {

// Reads the grid into a MazeLayout, moves the linked objects onto their marked cells, and then
// creates the geometry under one "Geometry" object. Placing comes first because it is also the
// check of the marks: an error there stops the work before a single box is made. Floors, ceilings
// and light panels are then built over open cells, walls on solid ones, and dressing on the faces
// left free. Scattered pieces draw their numbers from CellDice and the stutter from the panel's
// index, not from a random generator, so the same grid and fields give the same maze.
NC_COMPONENT(MazeBuilder)

namespace {

// Unit steps by side (north, east, south, west) and the yaw that faces each way.
constexpr Vec3 kSideStep[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
// Indexed by the same side numbers as kSideStep, so the two tables must keep one order. Yaw 0
// looks along +z, which is south here, and opposite sides sit two entries apart, which PutOnWall
// relies on.
constexpr float kFacingYaw[4] = {180.0f, 90.0f, 0.0f, 270.0f};

// A number in 0..1 for a cell (and a side, and what it is drawn for), spread by multiplicative hashes.
float CellDice(MazeLayout::Cell cell, int side, unsigned salt) {
    // The casts to unsigned matter: these products overflow, which wraps harmlessly for unsigned
    // numbers but is undefined for signed ones.
    unsigned h = static_cast<unsigned>(cell.column) * 73856093u ^
                 static_cast<unsigned>(cell.row) * 19349663u ^ static_cast<unsigned>(side) * 83492791u ^
                 salt * 2654435761u;
    h = (h ^ (h >> 15)) * 2246822519u;
    h ^= h >> 13;
    // Sixteen bits over 65536 give 0 up to just under 1, so a share of 0 never hits and a share of
    // 1 hits every time.
    return static_cast<float>(h & 0xffffu) / 65536.0f;
}

// The list must not be empty, as size() - 1 would wrap round; callers test that first. With three
// choices a dice of 0.7 gives 2.1, hence the last one, index 2.
template <class T>
const T& Pick(const std::vector<T>& choices, float dice) {
    return choices[std::min(static_cast<std::size_t>(dice * static_cast<float>(choices.size())),
                            choices.size() - 1)];
}

}  // namespace

void MazeBuilder::OnCreate() {
    std::string error;
    if (!layout_.Read(layout, error) || !Place(error)) {
        // A half-built maze could shut the player in or out: build nothing and say why.
        Log::Error("MazeBuilder on " + Owner().Path() + ": layout " + error);
        return;
    }
    // Must exist before the build steps below, which parent what they make to it.
    geometry_ = Owner().GetScene().CreateObject("Geometry", &Owner());
    BuildFloorAndCeiling();
    BuildWalls();
    BuildDressing();
}

// Columns run along x and rows along z from the builder's own origin, and the half moves from the
// cell's corner to its middle. With cells of 2.5, column 3 and row 1 give a local (8.75, 0, 3.75).
Vec3 MazeBuilder::CellCentre(MazeLayout::Cell cell) const {
    const Vec3 local{(static_cast<float>(cell.column) + 0.5f) * cellSize, 0.0f,
                     (static_cast<float>(cell.row) + 0.5f) * cellSize};
    return GetTransform().TransformPoint(local);
}

bool MazeBuilder::Place(std::string& error) {
    // One mark for each linked object, and each mark once; a list takes its marks in order ('1', '2', ...).
    auto cellOf = [&](char mark, const std::string& what, MazeLayout::Cell& cell) {
        const std::vector<MazeLayout::Cell> cells = layout_.Find(mark);
        if (cells.size() == 1) {
            cell = cells[0];
            return true;
        }
        error = "has " + std::to_string(cells.size()) + " '" + mark + "' cells for " + what +
                "; it needs exactly one";
        return false;
    };
    auto placeList = [&](const std::vector<SceneObject*>& objects, char firstMark, const std::string& what,
                         auto put) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            MazeLayout::Cell cell;
            const std::string name = objects.size() > 1 ? what + " " + std::to_string(i + 1) : what;
            // An empty entry needs no mark but still uses up its place in the list: with the
            // second code area unset, the third still goes to '3'.
            if (!objects[i]) continue;
            if (!cellOf(static_cast<char>(firstMark + i), name, cell)) return false;
            put(*objects[i], cell);
        }
        return true;
    };
    auto onFloor = [this](SceneObject& o, MazeLayout::Cell cell) {
        // The object's local height is read before the move and added to the floor's, so it keeps
        // the height it was given in the scene.
        o.GetTransform().SetPosition(CellCentre(cell) + Vec3{0.0f, o.GetTransform().LocalPosition().y, 0.0f});
    };
    auto onWall = [this](SceneObject& o, MazeLayout::Cell cell) {
        PutOnWall(o, {cell, *layout_.WallSide(cell)});
    };
    auto atStart = [&](SceneObject& o, MazeLayout::Cell cell) {
        onFloor(o, cell);
        // Turns the object towards an open side of its cell, so that the player does not begin
        // face to face with a wall.
        o.GetTransform().SetRotation(GetTransform().Rotation() *
                                     Quat::Euler(0.0f, kFacingYaw[layout_.OpenSide(cell)], 0.0f));
    };
    if (!placeList({start}, 'S', "the start", atStart) || !placeList({keypad}, 'K', "the keypad", onWall) ||
        !placeList({exitDoor}, 'X', "the exit door", onWall) ||
        !placeList(codeAreas, '1', "code area", onFloor) ||
        !placeList(digitLabels, 'a', "digit label", onWall))
        return false;
    if (startMarker) atStart(*startMarker, layout_.Find('S').front());  // 'S' is there once, as checked
    const std::vector<MazeLayout::Cell> stops = layout_.Find('W');
    // All waypoints share one mark, so only the totals can be compared. Empty entries count too,
    // and pass over their cell in the loop below.
    if (stops.size() != waypoints.size()) {
        error = "has " + std::to_string(stops.size()) + " waypoint cells 'W' for " +
                std::to_string(waypoints.size()) + " waypoints";
        return false;
    }
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (waypoints[i]) onFloor(*waypoints[i], stops[i]);
    return true;
}

void MazeBuilder::PutOnWall(SceneObject& object, MazeLayout::WallSpot spot) const {
    // The wall's face lies half a cell from the centre, 1.25 m for cells of 2.5. The step is
    // turned with the builder, so a rotated maze keeps its objects on the right walls.
    const Vec3 face =
        CellCentre(spot.cell) + GetTransform().Rotation() * (kSideStep[spot.side] * (0.5f * cellSize));
    object.GetTransform().SetPosition(face + Vec3{0.0f, object.GetTransform().LocalPosition().y, 0.0f});
    // Facing away from the wall, into the cell, where the player stands to read or use it.
    object.GetTransform().SetRotation(GetTransform().Rotation() *
                                      Quat::Euler(0.0f, kFacingYaw[(spot.side + 2) % 4], 0.0f));
}

// Position is in the parent's space and the size is applied as scale, so anything parented to a
// box would be stretched with it. No collider is added; callers add one where the player must be
// stopped or carried.
SceneObject* MazeBuilder::MakeBox(const std::string& name, SceneObject* parent, Vec3 position, Vec3 size,
                                  const std::shared_ptr<Material>& material, bool castShadows,
                                  bool lightmapStatic) {
    SceneObject* box = Owner().GetScene().CreateObject(name, parent);
    box->GetTransform().SetLocalPosition(position);
    box->GetTransform().SetLocalScale(size);
    auto* renderer = box->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Primitive("box");
    renderer->materials = {material};
    renderer->castShadows = castShadows;
    renderer->lightmapStatic = lightmapStatic;
    return box;
}

void MazeBuilder::BuildFloorAndCeiling() {
    int panels = 0;
    for (int r = 0; r < layout_.Rows(); ++r)
        for (int c = 0; c < layout_.Columns(); ++c) {
            if (layout_.IsWall(c, r)) continue;
            const std::string at = std::to_string(c) + "_" + std::to_string(r);
            const Vec3 centre{(static_cast<float>(c) + 0.5f) * cellSize, 0.0f,
                              (static_cast<float>(r) + 0.5f) * cellSize};
            // The slab is 0.1 thick and centred 0.05 down, which puts its top at height 0. The
            // ceiling is raised by the same half thickness, so its underside sits at wallHeight.
            SceneObject* floor = MakeBox("Floor_" + at, geometry_, centre + Vec3{0.0f, -0.05f, 0.0f},
                                         {cellSize, 0.1f, cellSize}, floorMaterial, true, true);
            floor->SetTag(floorTag);
            floor->AddComponent<BoxCollider>();
            MakeBox("Ceiling_" + at, geometry_, centre + Vec3{0.0f, wallHeight + 0.05f, 0.0f},
                    {cellSize, 0.1f, cellSize}, ceilingMaterial, false, true);
            // At least 1, since a spacing of 0 would divide by zero in the remainders below.
            const int spacing = std::max(panelSpacing, 1);
            // A spacing of 2 picks columns and rows 1, 3, 5 and so on. Wall cells were skipped
            // above, so the panel numbers run on without gaps.
            if ((c - 1) % spacing == 0 && (r - 1) % spacing == 0)
                BuildPanel(centre + Vec3{0.0f, wallHeight - 0.02f, 0.0f}, panels++);
        }
}

void MazeBuilder::BuildWalls() {
    for (int r = 0; r < layout_.Rows(); ++r)
        for (int c = 0; c < layout_.Columns(); ++c) {
            if (!layout_.IsWall(c, r)) continue;
            bool seen = false;  // walls nobody can see are left out
            // Only the four sides count. A block that meets an open cell just at a corner is
            // hidden by the two walls beside it, and gets neither mesh nor collider.
            for (const Vec3& step : kSideStep)
                seen = seen || !layout_.IsWall(c + static_cast<int>(step.x), r + static_cast<int>(step.z));
            if (!seen) continue;
            const Vec3 centre{(static_cast<float>(c) + 0.5f) * cellSize, 0.5f * wallHeight,
                              (static_cast<float>(r) + 0.5f) * cellSize};
            MakeBox("Wall_" + std::to_string(c) + "_" + std::to_string(r), geometry_, centre,
                    {cellSize, wallHeight, cellSize}, wallMaterial, true, true)
                ->AddComponent<BoxCollider>();
        }
}

void MazeBuilder::BuildDressing() {
    // Faces that hold the keypad, the exit door or a digit label keep clear of everything else.
    std::vector<std::pair<int, int>> taken;  // (cell index, side)
    // WallSide is also what Place uses to hang these objects, so the faces kept free are the ones
    // they occupy. Code areas stand on the floor and need no entry.
    for (char mark : std::string("KXabcd"))
        for (MazeLayout::Cell cell : layout_.Find(mark))
            if (auto side = layout_.WallSide(cell))
                taken.emplace_back(cell.row * layout_.Columns() + cell.column, *side);
    for (int r = 0; r < layout_.Rows(); ++r)
        for (int c = 0; c < layout_.Columns(); ++c) {
            if (layout_.IsWall(c, r)) continue;
            for (int side = 0; side < 4; ++side) {
                // Faces are visited from the open cell in front of them, so a wall between two
                // corridors is dressed separately on each side.
                const bool wall = layout_.IsWall(c + static_cast<int>(kSideStep[side].x),
                                                 r + static_cast<int>(kSideStep[side].z));
                const std::pair spot{r * layout_.Columns() + c, side};
                if (wall && std::find(taken.begin(), taken.end(), spot) == taken.end())
                    DressWall({{c, r}, side});
            }
            StainFloor({c, r});
        }
}

void MazeBuilder::DressWall(MazeLayout::WallSpot spot) {
    auto dice = [&](unsigned salt) { return CellDice(spot.cell, spot.side, salt); };
    // With cells of 2.5 this is 0.85 m either way from the middle; a dice of 0.75 becomes 0.5 and
    // shifts the piece by 0.425 m. Each decision has its own salt, so whether a piece appears says
    // nothing about which one or where, and one face can carry both a fixture and a stain.
    const float room = 0.5f * cellSize - 0.4f;  // keeps pieces off the corners
    if (skirting) Dress(skirting, spot, 0.0f);
    if (!wallFixtures.empty() && dice(1) < fixtureShare)
        Dress(Pick(wallFixtures, dice(2)), spot, (dice(3) * 2.0f - 1.0f) * room);
    if (!wallStains.empty() && dice(4) < wallStainShare)
        Dress(Pick(wallStains, dice(5)), spot, (dice(6) * 2.0f - 1.0f) * room);
}

void MazeBuilder::StainFloor(MazeLayout::Cell cell) {
    auto dice = [&](unsigned salt) { return CellDice(cell, 0, salt); };
    if (floorStains.empty() || dice(7) >= floorStainShare) return;
    SceneObject* stain = MakePiece(Pick(floorStains, dice(8)));
    const float reach = 0.3f * cellSize;
    const Vec3 offset{(dice(9) * 2.0f - 1.0f) * reach, 0.0f, (dice(10) * 2.0f - 1.0f) * reach};
    stain->GetTransform().SetPosition(CellCentre(cell) + GetTransform().Rotation() * offset);
    stain->GetTransform().SetRotation(GetTransform().Rotation() * Quat::Euler(0.0f, dice(11) * 360.0f, 0.0f));
    // Sizes run from 0.7 to just under 1.8, and the depth is 0.7 to 1.3 times the width, so that
    // one mesh gives differing shapes.
    const float size = 0.7f + 1.1f * dice(12);
    stain->GetTransform().SetLocalScale({size, 1.0f, size * (0.7f + 0.6f * dice(13))});
}

void MazeBuilder::Dress(const std::shared_ptr<Mesh>& mesh, MazeLayout::WallSpot spot, float along) {
    SceneObject* piece = MakePiece(mesh);
    PutOnWall(*piece, spot);
    // PutOnWall has to come first: the shift follows the piece's own x axis, which runs along the
    // wall only once the piece has been turned.
    piece->GetTransform().SetPosition(piece->GetTransform().Position() +
                                      piece->GetTransform().Rotation() * Vec3{along, 0.0f, 0.0f});
}

// Has no collider, so dressing never blocks the player.
SceneObject* MazeBuilder::MakePiece(const std::shared_ptr<Mesh>& mesh) {
    SceneObject* piece = Owner().GetScene().CreateObject("Dressing", geometry_);
    auto* renderer = piece->AddComponent<MeshRenderer>();
    renderer->mesh = mesh;
    renderer->castShadows = false;
    return piece;
}

void MazeBuilder::BuildPanel(Vec3 at, int index) {
    SceneObject* panel = Owner().GetScene().CreateObject("Panel_" + std::to_string(index), geometry_);
    panel->GetTransform().SetLocalPosition(at);
    SceneObject* glow = MakeBox("Glow", panel, {}, {1.2f, 0.04f, 0.6f}, panelMaterial, false, false);
    // Hung from the panel and not from the glow, whose flattening scale would shrink the 0.3 m
    // drop.
    SceneObject* bulb = Owner().GetScene().CreateObject("Light", panel);
    bulb->GetTransform().SetLocalPosition({0.0f, -0.3f, 0.0f});
    auto* light = bulb->AddComponent<Light>();
    light->color = panelLightColor;
    light->intensity = panelLightIntensity;
    light->range = panelLightRange;
    auto* flicker = panel->AddComponent<LightFlicker>();
    flicker->light = light;
    flicker->panel = glow->GetComponent<MeshRenderer>();
    flicker->shimmer = 0.04f;
    // A fixed share of the panels stutter, spread evenly over the maze by a multiplicative hash.
    const unsigned spread = (static_cast<unsigned>(index) * 2654435761u) >> 16;
    // Panel 0 hashes to 0 and stutters at any share above 0; panel 1 gives 40503, hence 503, and
    // stays steady at a share of 0.2, where the limit is 200.
    const bool stutters = static_cast<float>(spread % 1000) < flickeringPanels * 1000.0f;
    flicker->burstsPerMinute = stutters ? 9.0f : 0.0f;
    // A steady panel's light is baked (its faint shimmer is not worth a pixel light on a phone); one
    // that stutters stays a light at run time, so its dropouts show everywhere.
    light->bake = stutters ? LightBake::Realtime : LightBake::Baked;
}

}  // namespace nc
