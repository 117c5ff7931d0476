// Turns the maze grid into the level: carpet and walls that collide, ceiling tiles and humming light
// panels, and moves the level's own objects (player start, keypad, exit door, code areas, digit
// labels, creature waypoints) to the cells the grid marks for them.
#pragma once

#include "engine/core/Object.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/RenderCodecs.h"
#include "game/levels/backroom/MazeLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace nc {

class MazeBuilder : public Component {
    NC_COMPONENT_BODY(MazeBuilder)
public:
    NC_FIELD(std::vector<std::string>, layout);  // rows of the grid; the characters are in MazeLayout.h
    NC_FIELD(float, cellSize) = 2.5f;            // metres a side
    NC_FIELD(float, wallHeight) = 2.8f;
    NC_FIELD(std::shared_ptr<Material>, wallMaterial);
    NC_FIELD(std::shared_ptr<Material>, floorMaterial);
    NC_FIELD(std::string, floorTag) = "carpet";  // the surface the footsteps hear on the floor tiles
    NC_FIELD(std::shared_ptr<Material>, ceilingMaterial);
    NC_FIELD(std::shared_ptr<Material>, panelMaterial);  // the glowing face of a light panel
    NC_FIELD(int,
             panelSpacing) = 2;  // a panel over every n-th cell each way, from the first inside the border
    NC_FIELD(Color, panelLightColor){1.0f, 0.93f, 0.7f, 1.0f};
    NC_FIELD(float, panelLightIntensity) = 2.6f;
    NC_FIELD(float, panelLightRange) = 7.0f;
    NC_FIELD(float, flickeringPanels) = 0.2f;  // share of panels whose tube stutters now and then
    // Dressing, drawn with the materials of its model files and never baked. Which face or cell gets
    // which piece, where along it and turned how, follows from a hash of the cell, so that the
    // maze looks the same every run and no pattern repeats from one cell to the next.
    NC_FIELD(std::shared_ptr<Mesh>, skirting);                   // one cell long, along every wall face
    NC_FIELD(std::vector<std::shared_ptr<Mesh>>, wallFixtures);  // vents, outlets, thermostats
    NC_FIELD(float, fixtureShare) = 0.15f;                       // share of wall faces with one
    NC_FIELD(std::vector<std::shared_ptr<Mesh>>, wallStains);    // water marks, scuffs
    NC_FIELD(float, wallStainShare) = 0.2f;
    NC_FIELD(std::vector<std::shared_ptr<Mesh>>, floorStains);  // damp on the carpet
    NC_FIELD(float, floorStainShare) = 0.35f;
    // The level's objects the grid places; each list must match its marks in number.
    NC_FIELD(SceneObject*, start) = nullptr;        // 'S': the player
    NC_FIELD(SceneObject*, startMarker) = nullptr;  // 'S' too: where the opening hands the player over
    NC_FIELD(SceneObject*, keypad) = nullptr;
    NC_FIELD(SceneObject*, exitDoor) = nullptr;
    NC_FIELD(std::vector<SceneObject*>, codeAreas);    // '1'..'4'
    NC_FIELD(std::vector<SceneObject*>, digitLabels);  // 'a'..'d'
    NC_FIELD(std::vector<SceneObject*>, waypoints);    // 'W'

    // Builds in OnCreate, so that the level stands before anything in it starts.
    void OnCreate() override;

    // The centre of a cell on the floor, in world space.
    Vec3 CellCentre(MazeLayout::Cell cell) const;
    const MazeLayout& Layout() const { return layout_; }

private:
    bool Place(std::string& error);
    void BuildFloorAndCeiling();
    void BuildWalls();
    void BuildPanel(Vec3 at, int index);
    void BuildDressing();
    void DressWall(MazeLayout::WallSpot spot);
    void StainFloor(MazeLayout::Cell cell);
    // A piece of dressing on the wall face of `spot`, `along` metres from the face's middle.
    void Dress(const std::shared_ptr<Mesh>& mesh, MazeLayout::WallSpot spot, float along);
    SceneObject* MakePiece(const std::shared_ptr<Mesh>& mesh);
    // Static boxes (the maze's fabric) take part in the lightmap bake.
    SceneObject* MakeBox(const std::string& name, SceneObject* parent, Vec3 position, Vec3 size,
                         const std::shared_ptr<Material>& material, bool castShadows, bool lightmapStatic);
    void PutOnWall(SceneObject& object, MazeLayout::WallSpot spot) const;

    MazeLayout layout_;
    SceneObject* geometry_ = nullptr;
};

}  // namespace nc
