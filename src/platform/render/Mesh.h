// CPU-side triangle meshes: flat-shaded (each triangle has its own three
// vertices carrying the face normal) and vertex-coloured.
#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace tb {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    uint32_t color;  // RGBA8, see PackColor
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // three per triangle

    int TriangleCount() const { return static_cast<int>(vertices.size() / 3); }
    // Adds one triangle (counter-clockwise seen from the front) with its face normal.
    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t color);
    // Appends another mesh moved by `transform`.
    void Append(const MeshData& other, const glm::mat4& transform);
    void Bounds(glm::vec3& min, glm::vec3& max) const;
};

// Unit primitives. Each fits the cube from -0.5 to 0.5 on every axis (the
// plane lies at y = 0) so that a primitive's scale is its size in metres.
// `transform` places it; the colour is RGBA8.
namespace primitives {

void Box(MeshData& mesh, const glm::mat4& transform, uint32_t color);
// Upright along Y; `segments` around (3 or more).
void Cylinder(MeshData& mesh, const glm::mat4& transform, uint32_t color, int segments);
// Base at y = -0.5, apex (or a top of `topRadius` × base radius) at y = 0.5.
void Cone(MeshData& mesh, const glm::mat4& transform, uint32_t color, int segments, float topRadius = 0.0f);
// Icosphere; subdivisions 0 (20 faces) to 3.
void Sphere(MeshData& mesh, const glm::mat4& transform, uint32_t color, int subdivisions);
// Square base, apex at the top centre.
void Pyramid(MeshData& mesh, const glm::mat4& transform, uint32_t color);
// Ramp: full height at -Z, sloping down to nothing at +Z.
void Wedge(MeshData& mesh, const glm::mat4& transform, uint32_t color);
// Flat square facing +Y.
void Plane(MeshData& mesh, const glm::mat4& transform, uint32_t color);
// Ring around Y; `tube` is the tube radius as a fraction of the outer radius.
void Torus(MeshData& mesh, const glm::mat4& transform, uint32_t color, int segments, int sides, float tube);

}  // namespace primitives
}  // namespace tb
