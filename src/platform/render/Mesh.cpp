// Flat-shaded primitive meshes.
#include "platform/render/Mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace tb {

// The normal comes from the winding: (0,0,0), (1,0,0), (0,1,0) gives a cross product of (0,0,1),
// so the face looks along +Z. Swapping two corners turns the face round. The primitives and Append
// add their triangles through here.
void MeshData::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, uint32_t color) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // The length is twice the triangle's area. Returning before the division keeps NaN normals
    // out, and it means a call may add no vertices.
    if (len < 1e-12f) return;  // degenerate: nothing to see, and no normal
    n /= len;
    vertices.push_back({a, n, color});
    vertices.push_back({b, n, color});
    vertices.push_back({c, n, color});
}

// Only positions and colours are taken over. AddTriangle works out the normals again from the
// moved corners, so they stay right under uneven scaling without an inverse transpose matrix.
void MeshData::Append(const MeshData& other, const glm::mat4& transform) {
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    // Steps by whole triangles; one or two vertices left over at the end are ignored.
    for (size_t i = 0; i + 2 < other.vertices.size(); i += 3) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = glm::vec3(transform * glm::vec4(other.vertices[i + k].position, 1.0f));
        // Mirroring reverses the winding, which would turn the new normal inwards. Swapping two
        // corners turns it back.
        if (mirrored) std::swap(p[1], p[2]);
        // The first corner's colour is used for the whole triangle.
        AddTriangle(p[0], p[1], p[2], other.vertices[i].color);
    }
}

// An empty mesh gives a zero-sized box at the origin, not an inverted or infinite one.
void MeshData::Bounds(glm::vec3& min, glm::vec3& max) const {
    if (vertices.empty()) {
        min = max = glm::vec3(0.0f);
        return;
    }
    min = max = vertices[0].position;
    for (const auto& v : vertices) {
        min = glm::min(min, v.position);
        max = glm::max(max, v.position);
    }
}

namespace primitives {
namespace {

// Collects triangles in unit space, then moves them with the transform; a
// mirroring transform flips the winding so faces keep pointing out.
struct Builder {
    // The mesh and the matrix are held by reference, so a Builder must not outlive the call that
    // made it.
    MeshData& mesh;
    const glm::mat4& xf;
    uint32_t color;
    // Worked out once per primitive. A scale of (-1, 1, 1) has determinant -1 and counts as
    // mirrored; (-1, -1, 1) has determinant 1 and is a plain half turn.
    bool mirrored;
    Builder(MeshData& m, const glm::mat4& t, uint32_t c)
        : mesh(m), xf(t), color(c), mirrored(glm::determinant(glm::mat3(t)) < 0.0f) {}
    glm::vec3 P(const glm::vec3& p) const { return glm::vec3(xf * glm::vec4(p, 1.0f)); }
    void Tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        if (mirrored)
            mesh.AddTriangle(P(a), P(c), P(b), color);
        else
            mesh.AddTriangle(P(a), P(b), P(c), color);
    }
    // Splits along the a to c diagonal. The corners must run counter-clockwise seen from outside
    // and lie in one plane, or the two halves get different normals.
    void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

}  // namespace

// Corners 0 to 3 are the -Z face and 4 to 7 the +Z face in the same order. Six quads make 12
// triangles.
void Box(MeshData& mesh, const glm::mat4& transform, uint32_t color) {
    Builder b(mesh, transform, color);
    const float h = 0.5f;
    glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                      {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    b.Quad(p[4], p[5], p[6], p[7]);  // +Z
    b.Quad(p[1], p[0], p[3], p[2]);  // -Z
    b.Quad(p[5], p[1], p[2], p[6]);  // +X
    b.Quad(p[0], p[4], p[7], p[3]);  // -X
    b.Quad(p[7], p[6], p[2], p[3]);  // +Y
    b.Quad(p[0], p[1], p[5], p[4]);  // -Y
}

void Cone(MeshData& mesh, const glm::mat4& transform, uint32_t color, int segments, float topRadius) {
    Builder b(mesh, transform, color);
    segments = std::clamp(segments, 3, 128);
    // The top radius is relative to the base: 1 gives 0.5, a straight wall, and 4 gives 2.0, which
    // reaches beyond the unit cube.
    const float r0 = 0.5f, r1 = 0.5f * std::clamp(topRadius, 0.0f, 4.0f);
    const glm::vec3 bottom(0, -0.5f, 0), top(0, 0.5f, 0);
    for (int i = 0; i < segments; ++i) {
        float a0 = glm::two_pi<float>() * i / segments, a1 = glm::two_pi<float>() * (i + 1) / segments;
        glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        glm::vec3 b0 = bottom + d0 * r0, b1 = bottom + d1 * r0;
        // The rim corners are in reverse order so that this cap faces down; the top cap uses them
        // in forward order.
        b.Tri(bottom, b1, b0);
        // With a pointed top the quad would have two equal corners and the cap no area, so one
        // triangle per segment does. Eight segments make 16 triangles here, but 32 with a flat
        // top.
        if (r1 <= 0.0f) {
            b.Tri(b0, b1, top);
        } else {
            glm::vec3 t0 = top + d0 * r1, t1 = top + d1 * r1;
            b.Quad(b0, b1, t1, t0);
            b.Tri(top, t0, t1);
        }
    }
}

void Cylinder(MeshData& mesh, const glm::mat4& transform, uint32_t color, int segments) {
    Cone(mesh, transform, color, segments, 1.0f);
}

void Sphere(MeshData& mesh, const glm::mat4& transform, uint32_t color, int subdivisions) {
    Builder b(mesh, transform, color);
    // The golden ratio, about 1.618, places the 12 corners of a regular icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) p = glm::normalize(p);
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    subdivisions = std::clamp(subdivisions, 0, 3);
    // Each pass splits every triangle into four, so 20 faces become 80, 320 and then 1280.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int c) {
            // The smaller index goes first, so the two triangles sharing an edge, which run along
            // it in opposite directions, find the same midpoint.
            auto key = std::minmax(a, c);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // Pushed out to the unit sphere; a plain midpoint would lie inside it and the shape
            // would stay an icosahedron. Corners are kept as indices because this push can move
            // the vector's storage.
            v.push_back(glm::normalize(v[a] + v[c]));
            int idx = static_cast<int>(v.size()) - 1;
            mid.emplace(key, idx);
            return idx;
        };
        std::vector<std::array<int, 3>> next;
        for (auto& tri : f) {
            int a = midpoint(tri[0], tri[1]), c = midpoint(tri[1], tri[2]), d = midpoint(tri[2], tri[0]);
            // Three corner triangles and the middle one, all wound like the parent so that they
            // keep facing out.
            next.push_back({tri[0], a, d});
            next.push_back({tri[1], c, a});
            next.push_back({tri[2], d, c});
            next.push_back({a, c, d});
        }
        f = std::move(next);
    }
    // The work was done at radius 1; halving gives the unit diameter.
    for (auto& tri : f) b.Tri(v[tri[0]] * 0.5f, v[tri[1]] * 0.5f, v[tri[2]] * 0.5f);
}

void Pyramid(MeshData& mesh, const glm::mat4& transform, uint32_t color) {
    Builder b(mesh, transform, color);
    const float h = 0.5f;
    glm::vec3 apex(0, h, 0);
    glm::vec3 p0(-h, -h, -h), p1(h, -h, -h), p2(h, -h, h), p3(-h, -h, h);
    b.Tri(p3, p2, apex);
    b.Tri(p2, p1, apex);
    b.Tri(p1, p0, apex);
    b.Tri(p0, p3, apex);
    b.Quad(p0, p1, p2, p3);
}

void Wedge(MeshData& mesh, const glm::mat4& transform, uint32_t color) {
    Builder b(mesh, transform, color);
    const float h = 0.5f;
    glm::vec3 p0(-h, -h, -h), p1(h, -h, -h), p2(h, -h, h), p3(-h, -h, h);
    glm::vec3 t0(-h, h, -h), t1(h, h, -h);
    b.Quad(p0, p1, p2, p3);   // bottom
    b.Quad(p1, p0, t0, t1);   // back (-Z)
    b.Quad(p3, p2, t1, t0);   // slope
    b.Tri(p2, p1, t1);        // +X side
    b.Tri(p0, p3, t0);        // -X side
}

// Two triangles facing one way only. A transform that mirrors Y leaves the points in place but
// turns the face down.
void Plane(MeshData& mesh, const glm::mat4& transform, uint32_t color) {
    Builder b(mesh, transform, color);
    const float h = 0.5f;
    b.Quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h});
}

void Torus(MeshData& mesh, const glm::mat4& transform, uint32_t color, int segments, int sides, float tube) {
    Builder b(mesh, transform, color);
    segments = std::clamp(segments, 3, 128);
    sides = std::clamp(sides, 3, 64);
    // With tube 0.25 the tube radius is 0.125 and the ring centre 0.375, which together reach 0.5.
    // At the upper limit of 0.5 both are 0.25 and the hole closes.
    const float rt = 0.5f * std::clamp(tube, 0.01f, 0.5f);  // tube radius
    const float rc = 0.5f - rt;                              // ring centre radius
    auto at = [&](int i, int j) {
        float u = glm::two_pi<float>() * i / segments, w = glm::two_pi<float>() * j / sides;
        glm::vec3 d(std::sin(u), 0, std::cos(u));
        // The tube is squashed to fit the unit height.
        return d * (rc + rt * std::cos(w)) + glm::vec3(0, std::sin(w) * std::min(rt, 0.5f), 0);
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

}  // namespace primitives
}  // namespace tb
